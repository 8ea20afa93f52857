// The crash-report client is a script of its own: it is fetched and started
// once the first screen is painted, and whatever needs it before waits for it.
type ReportClient = typeof import("./reportClient");

let loading: Promise<ReportClient> | null = null;

export function reportClient(): Promise<ReportClient> {
  loading ??= import("./reportClient").then((client) => {
    client.startReports();
    return client;
  });
  return loading;
}
