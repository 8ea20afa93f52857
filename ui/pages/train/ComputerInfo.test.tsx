import { screen, waitFor, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { installBridge } from "../../test/nativeBridge";
import { assertNoJunk, renderScreen, useEnglish } from "../../test/renderScreen";
import { ComputerInfo } from "./ComputerInfo";

beforeAll(useEnglish);
vi.setConfig({ testTimeout: 30_000 });
// A loaded machine renders slowly; the rules, not the speed, are tested here.
const slow = { timeout: 10_000 };

const overview = {
  total_ram: 32563.2,
  used_ram: 16281.6,
  os_name: "linux",
  system_name: "Linux",
  cpu_info: Array.from({ length: 8 }, () => ({ name: "AMD Ryzen 7", frequency: 3600, usage: 25 })),
  network_type: "ethernet",
  free_disk_space: 102400,
};

const rowsOf = () =>
  within(screen.getByTestId("computer-info"))
    .getAllByText(/:$/)
    .map((title) => title.parentElement!.textContent);

describe("ComputerInfo", () => {
  beforeEach(() => installBridge());

  it("shows the empty values before any fact arrives, never NaN", () => {
    installBridge({ get_system_overview: () => new Promise(() => {}), get_all_gpu_info: () => new Promise(() => {}) });
    const { container } = renderScreen(<ComputerInfo />);
    expect(rowsOf()).toEqual(["Operating System:", "RAM:0.0/0.0 GB 00%", "Free Disk Space:0.0 GB"]);
    assertNoJunk(container);
  });

  it("shows this machine's facts, the frequency in use and the adapters that count", async () => {
    installBridge({
      get_system_overview: () => overview,
      get_all_gpu_info: () => [
        { name: "Intel(R) UHD Graphics", total_memory: 128, used_memory: 0, usage: 0, is_nvidia: false },
        { name: "NVIDIA GeForce RTX 4070", total_memory: 12282, used_memory: 1003.52, usage: 7.4, is_nvidia: true },
      ],
    });
    const { container } = renderScreen(<ComputerInfo />);
    await waitFor(() => expect(rowsOf()).toHaveLength(5), slow);
    expect(rowsOf()).toEqual([
      "Operating System:Linux",
      "CPU:AMD Ryzen 7 0.90 GHz (25%)",
      "GPU:NVIDIA GeForce RTX 4070 0.98/11.99 GB (07%)",
      "RAM:15.9/31.8 GB 50%",
      "Free Disk Space:100.0 GB",
    ]);
    assertNoJunk(container);
  });

  it("shows a partial overview without NaN", async () => {
    installBridge({
      get_system_overview: () => ({ system_name: "Linux", cpu_info: [{ name: "X" }] }),
      get_all_gpu_info: () => [],
    });
    const { container } = renderScreen(<ComputerInfo />);
    await waitFor(() => expect(rowsOf()).toContain("CPU:X 0.00 GHz (0%)"), slow);
    expect(rowsOf()).toContain("RAM:0.0/0.0 GB 00%");
    assertNoJunk(container);
  });
});
