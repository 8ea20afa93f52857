// A minimal ustar writer for image layers: folders, files and symbolic links.

export type TarEntry =
  | { kind: "dir"; name: string; mode?: number }
  | { kind: "file"; name: string; data: Buffer; mode?: number }
  | { kind: "link"; name: string; target: string };

function octal(value: number, width: number): string {
  return value.toString(8).padStart(width - 1, "0") + "\0";
}

function header(name: string, mode: number, size: number, type: string, link: string): Buffer {
  if (Buffer.byteLength(name) > 100 || Buffer.byteLength(link) > 100) throw new Error(`tar name too long: ${name}`);
  const h = Buffer.alloc(512, 0);
  h.write(name, 0, 100, "utf8");
  h.write(octal(mode, 8), 100, 8, "ascii");
  h.write(octal(0, 8), 108, 8, "ascii");
  h.write(octal(0, 8), 116, 8, "ascii");
  h.write(octal(size, 12), 124, 12, "ascii");
  h.write(octal(1764547200, 12), 136, 12, "ascii"); // 2025-12-01, fixed so layers are reproducible
  h.write("        ", 148, 8, "ascii");
  h.write(type, 156, 1, "ascii");
  h.write(link, 157, 100, "utf8");
  h.write("ustar\0", 257, 6, "ascii");
  h.write("00", 263, 2, "ascii");
  h.write("root", 265, 32, "ascii");
  h.write("root", 297, 32, "ascii");
  let sum = 0;
  for (const b of h) sum += b;
  h.write(octal(sum, 7) + " ", 148, 8, "ascii");
  return h;
}

export function tarOf(entries: TarEntry[]): Buffer {
  const parts: Buffer[] = [];
  for (const e of entries) {
    if (e.kind === "dir") parts.push(header(e.name.endsWith("/") ? e.name : e.name + "/", e.mode ?? 0o755, 0, "5", ""));
    else if (e.kind === "link") parts.push(header(e.name, 0o777, 0, "2", e.target));
    else {
      parts.push(header(e.name, e.mode ?? 0o644, e.data.length, "0", ""));
      parts.push(e.data);
      const pad = (512 - (e.data.length % 512)) % 512;
      if (pad) parts.push(Buffer.alloc(pad));
    }
  }
  parts.push(Buffer.alloc(1024));
  return Buffer.concat(parts);
}
