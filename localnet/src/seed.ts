// The demo world localnet starts with: members, their reward history, the
// app configuration and the model list.

export type Member = {
  accountId: string;
  fullName: string;
  email: string;
  phone: string;
  password: string;
  avatar: string;
  balance: number;
  history: HistoryEntry[];
  // How many days, today included, the history's chart covers.
  historyDays: number;
  // How many of the history's newest entries the reply sends unreadable.
  unreadableEntries: number;
  // How the member-info reply carries the member's details: as the object,
  // without the key, or as null.
  details: MemberDetails;
};

export const MEMBER_DETAILS = ["object", "absent", "null"] as const;
export type MemberDetails = (typeof MEMBER_DETAILS)[number];

export type HistoryEntry = {
  id: string;
  createdAt: string;
  modelType: string;
  type: string;
  trainTime: number;
  amount: number;
};

export type HistoryType = { key: string; label: string; color: string; type: string };

export const HISTORY_TYPES: HistoryType[] = [
  { key: "text", label: "Text generation", color: "#4F7CFF", type: "TEXT_GENERATION" },
  { key: "image", label: "Image generation", color: "#22C3A6", type: "IMAGE_GENERATION" },
  { key: "audio", label: "Audio enhancement", color: "#F5A524", type: "AUDIO_ENHANCE" },
  { key: "upscale", label: "Upscaling", color: "#E5484D", type: "UPSCALE" },
];

const MODEL_TYPE_OF: Record<string, string> = {
  TEXT_GENERATION: "Text Runner",
  IMAGE_GENERATION: "Image Studio",
  AUDIO_ENHANCE: "Audio Clean",
  UPSCALE: "Legacy Upscaler",
};

export type SeedMember = Omit<Member, "history" | "balance" | "historyDays" | "unreadableEntries" | "details">;

export const HISTORY_DAYS = 14;

export const SEED_MEMBERS: SeedMember[] = [
  {
    accountId: "acc-demo-0001",
    fullName: "Demo Member",
    email: "demo@localnet.test",
    phone: "0123456789",
    password: "demo-pass-1",
    avatar: "",
  },
  {
    accountId: "acc-second-0002",
    fullName: "Second Member",
    email: "second@localnet.test",
    phone: "0987654321",
    password: "second-pass-2",
    avatar: "/assets/avatar.png",
  },
];

// A small deterministic generator, so the demo history is the same every start.
function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// Rewarded jobs over the last `days` days, today included, newest first:
// one to five a day (three today), or `count` in all spread over the days.
export function makeHistory(seed: number, now: Date, days = HISTORY_DAYS, count?: number): HistoryEntry[] {
  const random = generator(seed);
  const entries: HistoryEntry[] = [];
  const today = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate()));
  for (let day = days - 1; day >= 0; day--) {
    const share = count === undefined ? 0 : Math.floor(count / days) + (day < count % days ? 1 : 0);
    const perDay = count !== undefined ? share : day === 0 ? 3 : 1 + Math.floor(random() * 5);
    for (let i = 0; i < perDay; i++) {
      const type = HISTORY_TYPES[Math.floor(random() * HISTORY_TYPES.length)].type;
      const at = new Date(today.getTime() - day * 86400000 + Math.floor(random() * 86400000));
      const when = at.getTime() > now.getTime() ? new Date(now.getTime() - (i + 1) * 60000) : at;
      entries.push({
        id: `hist-${seed}-${day}-${i}`,
        createdAt: when.toISOString(),
        modelType: MODEL_TYPE_OF[type],
        type,
        trainTime: 20 + Math.floor(random() * 400),
        amount: Math.round((0.4 + random() * 2.6) * 100) / 100,
      });
    }
  }
  return entries.sort((a, b) => b.createdAt.localeCompare(a.createdAt));
}

function dayLabel(date: Date): string {
  const dd = String(date.getUTCDate()).padStart(2, "0");
  const mm = String(date.getUTCMonth() + 1).padStart(2, "0");
  return `${dd}/${mm}`;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

// An entry as a broken network sends it: no kind, a time that is no text and
// an amount that is no number.
function unreadable(entry: HistoryEntry): Record<string, unknown> {
  return { id: entry.id, createdAt: Date.parse(entry.createdAt), modelType: entry.modelType, amount: String(entry.amount) };
}

// The history record the page reads: total, types, one chart point per day
// (oldest first) and the entries, the newest `unreadableEntries` of them
// sent unreadable (they still count in the total and the chart).
export function trainingHistory(entries: HistoryEntry[], now: Date, days = HISTORY_DAYS, unreadableEntries = 0) {
  const today = Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate());
  const chart = [];
  for (let day = days - 1; day >= 0; day--) {
    const start = today - day * 86400000;
    const point: Record<string, string | number> = { date: dayLabel(new Date(start)) };
    for (const t of HISTORY_TYPES) {
      const sum = entries
        .filter((e) => e.type === t.type)
        .filter((e) => {
          const at = Date.parse(e.createdAt);
          return at >= start && at < start + 86400000;
        })
        .reduce((s, e) => s + e.amount, 0);
      point[t.key] = round2(sum);
    }
    chart.push(point);
  }
  return {
    totalAmount: round2(entries.reduce((s, e) => s + e.amount, 0)),
    types: HISTORY_TYPES,
    chart,
    histories: entries.map((e, i): Record<string, unknown> => (i < unreadableEntries ? unreadable(e) : e)),
  };
}

export type AppConfig = Record<string, unknown>;

export function appConfig(base: string): AppConfig {
  return {
    aboutUsWebviewUrl: { tabAboutUs: `${base}/pages/about-us` },
    information: {
      facebook: `${base}/pages/facebook`,
      x: `${base}/pages/x`,
      youtube: `${base}/pages/youtube`,
      telegramGlobalChannel: `${base}/pages/telegram`,
    },
    supportEmail: "support@localnet.test",
  };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// The configuration with `changes` laid over it: objects are merged key by
// key, every other value (null and lists included) takes the place of the
// configuration's.
export function withChanges(config: AppConfig, changes: Record<string, unknown>): AppConfig {
  const out: AppConfig = { ...config };
  for (const [key, value] of Object.entries(changes)) {
    const current = out[key];
    out[key] = isRecord(value) && isRecord(current) ? withChanges(current, value) : value;
  }
  return out;
}
