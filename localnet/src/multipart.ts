// Reads the upload's multipart form, keeping the order of its fields.
import busboy from "busboy";
import type { IncomingHttpHeaders } from "node:http";
import { Readable } from "node:stream";
import type { Fields } from "./envelope_checks.ts";

export type FormFile = { filename: string; contentType: string; bytes: Buffer };

export function readMultipart(
  headers: IncomingHttpHeaders,
  raw: Buffer,
): Promise<{ fields: Fields; file: FormFile | null } | string> {
  return new Promise((resolve) => {
    let parser: busboy.Busboy;
    try {
      parser = busboy({ headers, limits: { fileSize: 256 * 1024 * 1024, files: 4, fields: 32 } });
    } catch (error) {
      resolve(`the form cannot be read: ${(error as Error).message}`);
      return;
    }
    const fields: Fields = [];
    let file: FormFile | null = null;
    let problem: string | null = null;
    parser.on("file", (name, stream, info) => {
      const chunks: Buffer[] = [];
      stream.on("data", (chunk: Buffer) => chunks.push(chunk));
      stream.on("end", () => {
        if (name !== "file" || file) problem = `unexpected file field ${name}`;
        else file = { filename: info.filename ?? "", contentType: info.mimeType, bytes: Buffer.concat(chunks) };
      });
      fields.push([name, "<file>"]);
    });
    parser.on("field", (name, value) => fields.push([name, value]));
    parser.on("error", (error: Error) => resolve(`the form cannot be read: ${error.message}`));
    parser.on("close", () => resolve(problem ?? { fields, file }));
    Readable.from([raw]).pipe(parser);
  });
}
