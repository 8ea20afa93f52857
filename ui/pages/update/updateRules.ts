// The self-update's rules: what a check's answer leads to, the notes as
// shown and the progress bar's fill.
import type { Update } from "../../native/updater";

export type Offer = "none" | "pending-notice" | "offer-held" | "offer-found";

export interface OfferState {
  // The version waiting for the job queue to empty.
  pendingVersion: string | null;
  // The version offered in the dialog (kept after "Later" or a dismissal).
  heldVersion: string | null;
  // The version the user chose "Later" for.
  putOffVersion: string | null;
  // The user chose "Later" or closed the dialog after the check was asked:
  // that answers a forced check too, which then counts as a periodic one.
  answeredSinceAsked: boolean;
}

export function isNewVersion(found: Update | null): found is Update {
  return found !== null && found.version !== found.currentVersion;
}

export function decideOffer(found: Update | null, state: OfferState, force: boolean): Offer {
  if (!isNewVersion(found)) return "none";
  if (state.pendingVersion === found.version) return "pending-notice";
  if (force && !state.answeredSinceAsked) return state.heldVersion === found.version ? "offer-held" : "offer-found";
  if (found.version === state.putOffVersion || found.version === state.heldVersion) return "none";
  return "offer-found";
}

// The updater handles a check's answer leaves without a user, to be closed:
// the answer's own unless it becomes the offer, else the offer it replaces;
// never one that is being downloaded or waits to be installed (`inUse`).
export function unusedHandles(found: Update | null, offer: Offer, held: Update | null, inUse: readonly number[]): number[] {
  if (!found) return [];
  const kept = offer === "offer-found" ? found : held;
  const dropped = offer === "offer-found" ? held : found;
  if (!dropped || dropped.rid === kept?.rid || inUse.includes(dropped.rid)) return [];
  return [dropped.rid];
}

// One line break taken from the start and one from the end.
export function notesAsShown(body: string | null | undefined): string {
  if (!body) return "";
  return body.replace(/^\r?\n/, "").replace(/\r?\n$/, "");
}

export function progressPercent(current: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.min(100, Math.max(0, (current / total) * 100));
}

export type AfterDownload = "install" | "hold";

// After the pause that follows the download: install only while no job
// runs or waits.
export function afterDownload(queuedJobs: number): AfterDownload {
  return queuedJobs === 0 ? "install" : "hold";
}
