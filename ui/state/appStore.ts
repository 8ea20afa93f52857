// The page's in-memory application store: a new page load starts afresh.
import { create } from "zustand";

import type { DeviceInfo, MemberInfo, PendingUpdate, RemoteAppConfig } from "./records";

export interface AppState {
  appVersion: string | null;
  deviceInfo: DeviceInfo | null;
  accessToken: string | null;
  device: string | null;
  appConfig: RemoteAppConfig | null;
  memberInfo: MemberInfo | null;
  memberBalance: number;
  isMSIX: boolean;
  hasPendingUpdateInstall: PendingUpdate | null;
  hasUpdate?: boolean;
}

export interface AppActions {
  setAppVersion: (value: string | null) => void;
  setDeviceInfo: (value: DeviceInfo | null) => void;
  setAccessToken: (value: string | null) => void;
  setDevice: (value: string | null) => void;
  setAppConfig: (value: RemoteAppConfig | null) => void;
  setMemberInfo: (value: MemberInfo | null) => void;
  setMemberBalance: (value: number) => void;
  setIsMSIX: (value: boolean) => void;
  setHasPendingUpdateInstall: (value: PendingUpdate | null) => void;
  setHasUpdate: (value: boolean) => void;
  // Signs the member out of the page; device, balance and the rest stay.
  clearStore: () => void;
  increaseMemberBalance: (amount: number) => void;
}

export const initialAppState: AppState = {
  appVersion: null,
  deviceInfo: null,
  accessToken: null,
  device: null,
  appConfig: null,
  memberInfo: null,
  memberBalance: 0,
  isMSIX: false,
  hasPendingUpdateInstall: null,
};

export const useAppStore = create<AppState & AppActions>()((set) => ({
  ...initialAppState,
  setAppVersion: (appVersion) => set({ appVersion }),
  setDeviceInfo: (deviceInfo) => set({ deviceInfo }),
  setAccessToken: (accessToken) => set({ accessToken }),
  setDevice: (device) => set({ device }),
  setAppConfig: (appConfig) => set({ appConfig }),
  setMemberInfo: (memberInfo) => set({ memberInfo }),
  setMemberBalance: (memberBalance) => set({ memberBalance }),
  setIsMSIX: (isMSIX) => set({ isMSIX }),
  setHasPendingUpdateInstall: (hasPendingUpdateInstall) => set({ hasPendingUpdateInstall }),
  setHasUpdate: (hasUpdate) => set({ hasUpdate }),
  clearStore: () => set({ accessToken: null, memberInfo: null }),
  increaseMemberBalance: (amount) => set((state) => ({ memberBalance: state.memberBalance + amount })),
}));
