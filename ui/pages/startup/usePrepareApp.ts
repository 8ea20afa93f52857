// Runs the start-up sequence once per page load while the loading screen
// shows.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";

import { i18n } from "../../i18n/i18n";
import { nativeCommands } from "../../native/commands";
import { getVersion } from "../../native/shell";
import { useAppStore } from "../../state/appStore";
import { getDeviceInfo } from "../../state/deviceInfo";
import { notify } from "../../state/notifications";
import { secureStore } from "../../state/secureStore";
import { prepareAppQueryOptions } from "./prepareAppQuery";
import { runStartup } from "./startupSequence";

const loadRequests = () => import("./startupRequests");

export function usePrepareApp() {
  const queryClient = useQueryClient();
  const registerDevice = useMutation({ mutationFn: async () => (await loadRequests()).registerDevice() });

  // Answers whether the page was prepared; a failed step ends the sequence.
  const prepare = async (): Promise<boolean> => {
    // Fetched while the native steps run; a failure to load shows in the
    // first step that needs it.
    const requests = loadRequests();
    requests.catch(() => undefined);
    try {
      await runStartup(
        {
          getVersion,
          isMSIX: nativeCommands.isMSIX,
          initSecureStore: async () => {
            await secureStore.init();
            if (!secureStore.persistent) notify("info", i18n.t("app.label.sign_in_not_remembered"));
          },
          getDeviceInfo,
          getRecord: (key) => secureStore.getRecord(key),
          insertRecord: (key, value) => secureStore.insertRecord(key, value),
          registerDevice: () => registerDevice.mutateAsync(),
          // Each read is tried once: the sequence fails on its first failure.
          getAppConfig: async () => queryClient.fetchQuery({ ...(await requests).appConfigQueryOptions(), retry: false }),
          getMemberInfo: async () => queryClient.fetchQuery({ ...(await requests).memberInfoQueryOptions(), retry: false }),
        },
        useAppStore.getState(),
      );
      return true;
    } catch (error) {
      console.error("error", error);
      return false;
    }
  };

  const { data: prepared } = useQuery(prepareAppQueryOptions(prepare));
  return { hasError: prepared === false, isLoading: prepared === undefined };
}
