import { beforeEach, describe, expect, it } from "vitest";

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

  it("turns downloaded byte values into a byte array", async () => {
    answer = () => Promise.resolve([0, 1, 255]);
    const bytes = await nativeCommands.docker.downloadFromContainer({ container: "mervane-1", path: "/out" });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(Array.from(bytes)).toEqual([0, 1, 255]);
    answer = () => Promise.resolve([]);
    expect((await nativeCommands.docker.downloadFromContainer({ container: "c", path: "/p" })).length).toBe(0);
  });

  it("passes rejections of other commands on unchanged", async () => {
    answer = () => Promise.reject("Docker is not running: gone");
    await expect(nativeCommands.docker.ping()).rejects.toBe("Docker is not running: gone");
  });
});
