// How long localnet took to answer a request: from its record to the last
// byte of the answer handed to the socket. Benchmarks subtract it from what
// the client spent.
import type { Response } from "express";
import type { RequestRecord } from "./state.ts";

export function timeAnswer(record: RequestRecord, res: Response): void {
  const started = process.hrtime.bigint();
  res.once("finish", () => {
    record.durationMs = Number(process.hrtime.bigint() - started) / 1e6;
  });
}
