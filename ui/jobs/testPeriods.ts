// Shortened periods of the job loop that a test run of the client sets
// through the page settings ("ping=200,poll=300,pause=100,success=50,
// request=3000,upload=5000,download=2000"; request and upload are the stall
// limits); unknown names and values that are not positive whole numbers are
// ignored.
import { stallLimits } from "../api/client";
import { pageSettings } from "../api/config";
import { jobTimings } from "./jobTimings";

export function parsePeriods(text: string): Record<string, number> {
  const periods: Record<string, number> = {};
  for (const part of text.split(",")) {
    const [name, value] = part.split("=").map((s) => s.trim());
    if (name && value && /^\d+$/.test(value) && Number(value) > 0) periods[name] = Number(value);
  }
  return periods;
}

export function applyTestPeriods(): void {
  let text: string | undefined;
  try {
    text = pageSettings().TEST_JOB_LOOP_PERIODS;
  } catch {
    return;
  }
  if (!text) return;
  const p = parsePeriods(text);
  if (p.ping) jobTimings.dockerPingMs = p.ping;
  if (p.poll) jobTimings.startJobPollMs = p.poll;
  if (p.pause) jobTimings.pauseAfterJobMs = p.pause;
  if (p.success) jobTimings.successDelayMs = p.success;
  if (p.download) jobTimings.downloadLimitMs = p.download;
  if (p.request) stallLimits.request = p.request;
  if (p.upload) stallLimits.upload = p.upload;
  console.log("Job loop periods for this test run", p);
}
