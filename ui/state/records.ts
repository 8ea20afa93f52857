// The records the page keeps about the computer, the member and the
// network's app configuration. The member and the app configuration arrive
// from the network: their schemas read the replies, and their types are the
// schemas' output.
import { z } from "zod";

// The computer's description sent as `client_info` with every request. The
// key order is part of the signed request text.
export interface DeviceInfo {
  platform: string;
  arch: string;
  eol: string;
  exeExtension: string;
  family: string;
  hostname: string;
  locale: string | null;
  type: string;
  version: string;
  isPhysicalDevice: false;
  device: null;
  identifierForVendor: string;
}

const text = z
  .string()
  .nullish()
  .transform((value) => value ?? "");

// The `data` of the member-info reply; absent texts read as empty.
export const memberInfoSchema = z.object({
  accountId: z.union([z.string(), z.number()]).transform(String),
  memberInfo: z.object({ fullName: text, email: text, phone: text, avatar: text }),
});

export type MemberInfo = z.infer<typeof memberInfoSchema>;

const link = z.string().optional();

// The `data` of the app-config reply: the about and follow-us links; fields
// the page does not read are kept as they come.
export const remoteAppConfigSchema = z.looseObject({
  aboutUsWebviewUrl: z.looseObject({ tabAboutUs: link }).optional(),
  information: z.looseObject({ facebook: link, x: link, youtube: link, telegramGlobalChannel: link }).optional(),
});

export type RemoteAppConfig = z.infer<typeof remoteAppConfigSchema>;

// A downloaded update waiting for the job queue to empty.
export interface PendingUpdate {
  version: string;
  [key: string]: unknown;
}
