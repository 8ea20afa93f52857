// Runs the start-up sequence once per page load while the loading screen
// shows.
import { useQuery, useQueryClient } from "@tanstack/react-query";

import { appConfigQueryOptions } from "../../api/appConfig";
import { memberInfoQueryOptions } from "../../api/memberInfo";
import { useRegisterDevice } from "../../api/registerDevice";
import { i18n } from "../../i18n/i18n";
import { nativeCommands } from "../../native/commands";
import { getVersion } from "../../native/shell";
import { useAppStore } from "../../state/appStore";
import { getDeviceInfo } from "../../state/deviceInfo";
import { notify } from "../../state/notifications";
import { secureStore } from "../../state/secureStore";
import { prepareAppQueryOptions } from "./prepareAppQuery";
import { runStartup } from "./startupSequence";

export function usePrepareApp() {
  const queryClient = useQueryClient();
  const registerDevice = useRegisterDevice();

  // Answers whether the page was prepared; a failed step ends the sequence.
  const prepare = async (): Promise<boolean> => {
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
          getAppConfig: () => queryClient.fetchQuery({ ...appConfigQueryOptions(), retry: false }),
          getMemberInfo: () => queryClient.fetchQuery({ ...memberInfoQueryOptions(), retry: false }),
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
