// The records the page keeps about the computer, the member and the
// network's app configuration.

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

export interface MemberInfo {
  accountId: string;
  memberInfo: {
    fullName: string;
    email: string;
    phone: string;
    avatar: string;
  };
}

export interface RemoteAppConfig {
  aboutUsWebviewUrl?: { tabAboutUs?: string };
  information?: {
    facebook?: string;
    x?: string;
    youtube?: string;
    telegramGlobalChannel?: string;
  };
  [key: string]: unknown;
}

// A downloaded update waiting for the job queue to empty.
export interface PendingUpdate {
  version: string;
  [key: string]: unknown;
}
