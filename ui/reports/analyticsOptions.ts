// The configuration the analytics client starts with: only the values known.
import type { DeviceInfo, MemberInfo } from "../state/records";
import type { AnalyticsOptions } from "./analytics";

export function analyticsOptions(member: MemberInfo | null, device: DeviceInfo | null, version: string | null): AnalyticsOptions {
  const options: AnalyticsOptions = {};
  if (member) options.user_id = member.accountId;
  if (device) options.client_id = device.identifierForVendor;
  if (version) options.app_version = version;
  return options;
}
