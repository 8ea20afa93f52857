import { beforeEach, describe, expect, it, vi } from "vitest";

import { nativeCommands } from "./commands";

type Call = { cmd: string; args: unknown };

let calls: Call[] = [];
let answer: (cmd: string) => Promise<unknown> = () => Promise.resolve(null);

beforeEach(() => {
  calls = [];
  answer = () => Promise.resolve(null);
  window.__zeva_ipc = {
    invoke: (cmd: string, args: unknown) => {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
      return answer(cmd);
    },
    listen: () => Promise.resolve(() => Promise.resolve(null)),
  };
});

describe("nativeCommands", () => {
  it("sends prevImage as null when it equals image", async () => {
    const args = { image: "models/a:2", prevImage: "models/a:2" as string | null };
    await nativeCommands.docker.pullImage(args);
    expect(calls).toEqual([{ cmd: "docker_pull_image", args: { image: "models/a:2", prevImage: null } }]);
    expect(args.prevImage).toBeNull();
  });

  it("keeps a different previous image", async () => {
    await nativeCommands.docker.pullImage({ image: "models/a:2", prevImage: "models/a:1" });
    expect(calls[0].args).toEqual({ image: "models/a:2", prevImage: "models/a:1" });
  });

  it("lists no images when the listing fails", async () => {
    answer = () => Promise.reject("Failed to list images: Docker is down");
    await expect(nativeCommands.docker.getListImages()).resolves.toEqual([]);
  });

  it("reads the downloaded file from the one-shot path the command answers", async () => {
    const served: string[] = [];
    const body = (bytes: number[], length = bytes.length) =>
      new Response(new Uint8Array(bytes), { headers: { "Content-Length": String(length) } });
    const cases: { bytes: number[]; length?: number; status?: number; outcome: number[] | string }[] = [
      { bytes: [0, 1, 255], outcome: [0, 1, 255] },
      { bytes: [], outcome: [] },
      { bytes: [1, 2], length: 3, outcome: "The native side sent fewer bytes than it announced" },
      { bytes: [1, 2, 3], length: 2, outcome: "The native side sent more bytes than it announced" },
      { bytes: [], status: 404, outcome: "The native side's bytes could not be read (status 404)" },
    ];
    for (const c of cases) {
      answer = () => Promise.resolve("/.once/0123abcd");
      vi.stubGlobal("fetch", (path: string) => {
        served.push(path);
        return Promise.resolve(c.status ? new Response(null, { status: c.status }) : body(c.bytes, c.length));
      });
      const download = nativeCommands.docker.downloadFromContainer({ container: "mervane-1", path: "/out" });
      if (typeof c.outcome === "string") {
        await expect(download).rejects.toBe(c.outcome);
      } else {
        const bytes = await download;
        expect(bytes).toBeInstanceOf(Uint8Array);
        expect(Array.from(bytes)).toEqual(c.outcome);
      }
    }
    vi.unstubAllGlobals();
    expect(served).toEqual(Array(cases.length).fill("/.once/0123abcd"));
    expect(calls.at(-1)).toEqual({ cmd: "docker_download_from_container", args: { container: "mervane-1", path: "/out" } });
  });

  it("passes a refused download on without reading anything", async () => {
    answer = () => Promise.reject("Docker error: gone");
    vi.stubGlobal("fetch", () => Promise.reject(new Error("no read expected")));
    await expect(nativeCommands.docker.downloadFromContainer({ container: "c", path: "/p" })).rejects.toBe("Docker error: gone");
    vi.unstubAllGlobals();
  });

  it("passes rejections of other commands on unchanged", async () => {
    answer = () => Promise.reject("Docker is not running: gone");
    await expect(nativeCommands.docker.ping()).rejects.toBe("Docker is not running: gone");
  });
});
