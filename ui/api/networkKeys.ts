// The query keys of the network's reads: every queryOptions of ui/api takes
// its key from here, and so does any cache call about such a read.
const member = ["member"] as const;
const history = ["history"] as const;

export const networkKeys = {
  appConfig: ["app-config"] as const,
  loginQr: ["login-qr"] as const,
  memberInfo: [...member, "info"] as const,
  memberBalance: [...member, "balance"] as const,
  trainingHistory: [...history, "training"] as const,
};
