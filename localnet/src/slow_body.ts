// Reads a request's body as a slow or stalled link delivers it: at a steady
// rate, or up to a count of bytes and then no further. While it is not read,
// the sender's writes fill the connection's buffers and stop.
import type { Request } from "express";
import type { Fault, Faults } from "./faults.ts";

export function slowsBody(fault: Fault | null): fault is Fault {
  return fault?.readBytesPerSecond !== undefined || fault?.stallAfterBytes !== undefined;
}

// The whole body, read at the fault's rate; never settles when the fault
// stalls the body (the connection is held, to be cut when the faults are
// cleared or localnet resets or stops).
export function readBodySlowly(req: Request, fault: Fault, faults: Faults): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let read = 0;
    const started = Date.now();
    // How long until the bytes read so far are due at the fault's rate.
    const ahead = () =>
      fault.readBytesPerSecond === undefined ? 0 : (read / fault.readBytesPerSecond) * 1000 - (Date.now() - started);
    req.on("data", (chunk: Buffer) => {
      chunks.push(chunk);
      read += chunk.length;
      if (fault.stallAfterBytes !== undefined && read >= fault.stallAfterBytes) {
        req.pause();
        faults.hold(req.socket);
        return;
      }
      const wait = ahead();
      if (wait > 0) {
        req.pause();
        setTimeout(() => req.resume(), wait);
      }
    });
    req.on("end", () => setTimeout(() => resolve(Buffer.concat(chunks)), Math.max(0, ahead())));
    req.on("error", reject);
  });
}
