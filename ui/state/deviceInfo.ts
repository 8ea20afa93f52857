// The computer's description, built once at start-up.
import { nativeCommands } from "../native/commands";
import { os, osFacts } from "../native/shell";
import type { DeviceInfo } from "./records";

export async function getDeviceInfo(): Promise<DeviceInfo> {
  const identifierForVendor = await nativeCommands.getDeviceIdentifier();
  const facts = osFacts();
  const [hostname, locale] = await Promise.all([os.hostname(), os.locale()]);
  // The key order is that of the signed request text.
  return {
    platform: facts.platform,
    arch: facts.arch,
    eol: facts.eol,
    exeExtension: facts.exe_extension,
    family: facts.family,
    hostname,
    locale,
    type: facts.os_type,
    version: facts.version,
    isPhysicalDevice: false,
    device: null,
    identifierForVendor,
  };
}
