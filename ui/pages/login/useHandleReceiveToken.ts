// The token hand-over as a mutation: each view that signs in has its own,
// and reads its pending flag. A failure restores the token held before and
// tells the user.
import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";

import { getErrorMessage } from "../../api/errors";
import { getMemberInfo } from "../../api/memberInfo";
import { useAppStore } from "../../state/appStore";
import { notify } from "../../state/notifications";
import { secureStore } from "../../state/secureStore";
import { type ConfirmAccount, handOverToken, type HandOverSteps } from "./handOver";

export const pageHandOverSteps: HandOverSteps = {
  setAccessToken: (token) => useAppStore.getState().setAccessToken(token),
  isSignedIn: () => useAppStore.getState().memberInfo !== null,
  fetchMember: getMemberInfo,
  storeToken: (token) => secureStore.insertRecord("accessToken", token),
  setMemberInfo: (member) => useAppStore.getState().setMemberInfo(member),
};

export function useHandleReceiveToken(confirm?: ConfirmAccount) {
  const { t } = useTranslation();
  return useMutation({
    mutationFn: (payload: unknown) => handOverToken(payload, pageHandOverSteps, confirm),
    onError: (error) => {
      console.error("error", error);
      notify("error", t("login.label.sign_in_failed", { reason: getErrorMessage(error) }));
    },
  });
}
