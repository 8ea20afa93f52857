// What the page tells the job socket: its extra headers and the "register"
// payload with its log line.

export function jobSocketHeaders(device: string | null, identifierForVendor: string | undefined, appVersion: string | null) {
  return {
    "my-platform": "windows",
    "identifier-for-vendor": identifierForVendor ?? "",
    "device-token": device ?? "",
    "app-version": appVersion ?? "0.0.0",
  };
}

// The "register" payload and its log line.
export function registration(types: string[]): { payload: string; line: string } {
  return { payload: JSON.stringify({ models: types }), line: `Enabled ${types.length} models: ${types.join(", ")}` };
}
