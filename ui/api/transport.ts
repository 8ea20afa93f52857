// Where the page may send its requests: plain http and ws only to this
// computer; every other host only over https and wss, so the bearer token
// and the signed bodies never cross a network in clear.

export class TransportRefused extends Error {}

function isLoopback(hostname: string): boolean {
  const host = hostname.replace(/^\[|\]$/g, "").toLowerCase();
  return host === "localhost" || host === "::1" || /^127(\.\d{1,3}){3}$/.test(host);
}

// Null when the address may be used, else the reason.
export function transportProblem(address: string): string | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return `The service address "${address}" is not valid`;
  }
  if (url.protocol === "https:" || url.protocol === "wss:") return null;
  if (url.protocol === "http:" || url.protocol === "ws:") {
    return isLoopback(url.hostname) ? null : `Refused to reach ${url.host} without encryption: use https`;
  }
  return `The service address "${address}" is not an http or https address`;
}

export function checkTransport(address: string): void {
  const problem = transportProblem(address);
  if (problem) throw new TransportRefused(problem);
}
