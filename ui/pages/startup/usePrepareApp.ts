// Runs the start-up sequence once per page load while the loading screen
// shows.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";

import { useGetAppConfig } from "../../api/appConfig";
import { useGetMemberInfo } from "../../api/memberInfo";
import { useRegisterDevice } from "../../api/registerDevice";
import { nativeCommands } from "../../native/commands";
import { getVersion } from "../../native/shell";
import { useAppStore } from "../../state/appStore";
import { getDeviceInfo } from "../../state/deviceInfo";
import { notify } from "../../state/notifications";
import { secureStore } from "../../state/secureStore";
import { i18n } from "../../i18n/i18n";
import { runStartup } from "./startupSequence";

// Keeps two runs from overlapping even if the cache calls the fetch twice.
let started = false;

export function usePrepareApp() {
  const [hasError, setHasError] = useState(false);
  const [isLoading, setIsLoading] = useState(true);
  const registerDevice = useRegisterDevice();
  const appConfig = useGetAppConfig();
  const memberInfo = useGetMemberInfo();

  const prepare = async (): Promise<boolean> => {
    if (started) return true;
    started = true;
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
          getAppConfig: () => appConfig.mutateAsync(),
          getMemberInfo: () => memberInfo.mutateAsync(),
        },
        useAppStore.getState(),
      );
      setIsLoading(false);
      return true;
    } catch (error) {
      console.error("error", error);
      setHasError(true);
      setIsLoading(false);
      return false;
    }
  };

  useQuery({
    queryKey: ["prepareApp"],
    queryFn: prepare,
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
    refetchOnMount: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });

  return { prepare, hasError, isLoading };
}
