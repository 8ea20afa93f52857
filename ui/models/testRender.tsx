// Renders model screens as the page does: texts, a fresh query cache, the
// question dialog and the pull receiver.
import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { I18nextProvider } from "react-i18next";
import { MemoryRouter } from "react-router";

import { AskPopup } from "../components/AskPopup";
import { i18n } from "../i18n/i18n";
import { testQueryClient } from "../test/testQueryClient";
import { DockerPullingLogs } from "./DockerPullingLogs";

export function renderModels(ui: ReactNode, path = "/main/manage-models", client = testQueryClient()) {
  return render(
    <I18nextProvider i18n={i18n}>
      <QueryClientProvider client={client}>
        <MemoryRouter initialEntries={[path]}>
          <DockerPullingLogs />
          {ui}
          <AskPopup />
        </MemoryRouter>
      </QueryClientProvider>
    </I18nextProvider>,
  );
}

export const systemFacts = (ram = 16384, disk = 100000, vram = 8192) => ({
  get_system_overview: () => ({
    total_ram: ram,
    used_ram: 1000,
    os_name: "linux",
    system_name: "Linux",
    cpu_info: [],
    network_type: "ethernet",
    free_disk_space: disk,
  }),
  get_all_gpu_info: () => (vram ? [{ name: "GPU", total_memory: vram, used_memory: 0, usage: 0, is_nvidia: true }] : []),
});
