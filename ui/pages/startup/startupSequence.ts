// The one-time start-up sequence that fills the application store.
import type { DeviceInfo, MemberInfo, RemoteAppConfig } from "../../state/records";

export interface StartupSteps {
  getVersion: () => Promise<string>;
  isMSIX: () => Promise<boolean>;
  initSecureStore: () => Promise<void>;
  getDeviceInfo: () => Promise<DeviceInfo>;
  getRecord: (key: "device" | "accessToken") => Promise<string | null>;
  insertRecord: (key: "device", value: string) => Promise<unknown>;
  registerDevice: () => Promise<{ device: string }>;
  getAppConfig: () => Promise<RemoteAppConfig>;
  getMemberInfo: () => Promise<MemberInfo>;
}

export interface StartupStore {
  setAppVersion: (value: string) => void;
  setIsMSIX: (value: boolean) => void;
  setDeviceInfo: (value: DeviceInfo) => void;
  setAccessToken: (value: string | null) => void;
  setDevice: (value: string) => void;
  setAppConfig: (value: RemoteAppConfig) => void;
  setMemberInfo: (value: MemberInfo) => void;
}

// Runs the steps strictly in order; the only parallel work is the version
// with the installation kind, and inside the device description.
export async function runStartup(steps: StartupSteps, store: StartupStore): Promise<void> {
  const [version, msix] = await Promise.all([steps.getVersion(), steps.isMSIX()]);
  store.setAppVersion(version);
  store.setIsMSIX(msix);
  await steps.initSecureStore();
  const deviceInfo = await steps.getDeviceInfo();
  const storedDevice = await steps.getRecord("device");
  const storedToken = await steps.getRecord("accessToken");
  store.setDeviceInfo(deviceInfo);
  store.setAccessToken(storedToken);
  let device = storedDevice;
  if (!device) {
    device = (await steps.registerDevice()).device;
    await steps.insertRecord("device", device);
  }
  store.setDevice(device);
  store.setAppConfig(await steps.getAppConfig());
  if (storedToken) store.setMemberInfo(await steps.getMemberInfo());
}
