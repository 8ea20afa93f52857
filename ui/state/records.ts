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

// A text the network may leave out, send as null or as something else: empty.
const text = z.string().catch("");

// The member's details; the network may leave them out or send null.
const memberDetails = z.object({ fullName: text, email: text, phone: text, avatar: text });

// The `data` of the member-info reply. A member without details (absent,
// null or unreadable) is still the member: the default picture, and no name
// or contact lines.
export const memberInfoSchema = z.object({
  accountId: z.union([z.string(), z.number()]).transform(String),
  memberInfo: memberDetails.optional().catch(undefined),
});

export type MemberInfo = z.infer<typeof memberInfoSchema>;

// A link the network may leave out, send as null or as something that is no
// text: absent, so its button does nothing.
const link = z.string().optional().catch(undefined);

const linkGroup = <T extends z.core.$ZodLooseShape>(shape: T) => z.looseObject(shape).optional().catch(undefined);

// The `data` of the app-config reply: the about and follow-us links; fields
// the page does not read are kept as they come. A reply without data is a
// configuration without links.
export const remoteAppConfigSchema = z.preprocess(
  (data) => data ?? {},
  z.looseObject({
    aboutUsWebviewUrl: linkGroup({ tabAboutUs: link }),
    information: linkGroup({ facebook: link, x: link, youtube: link, telegramGlobalChannel: link }),
  }),
);

export type RemoteAppConfig = z.infer<typeof remoteAppConfigSchema>;

// A downloaded update waiting for the job queue to empty.
export interface PendingUpdate {
  version: string;
  [key: string]: unknown;
}
