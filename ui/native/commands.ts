// The page's wrappers of the native commands.
import { invoke } from "./invoke";
import { readOneShotBytes } from "./oneShotBytes";

export interface CpuInfo {
  name: string;
  frequency: number;
  usage: number;
}

export interface SystemOverview {
  total_ram: number;
  used_ram: number;
  os_name: string;
  system_name: string;
  cpu_info: CpuInfo[];
  network_type: string;
  free_disk_space: number;
}

export interface GpuInfo {
  name: string;
  total_memory: number;
  used_memory: number;
  usage: number;
  is_nvidia: boolean;
}

export interface LoginResponse {
  accessToken: string;
  refreshToken: string;
}

export interface ImageSummary {
  Id: string;
  RepoTags: string[];
  [key: string]: unknown;
}

// Why the Docker engine does not answer: its socket refuses this user, there
// is no engine at `address` (the socket's path, or DOCKER_HOST as written),
// or the address cannot be reached. A refusal comes with what the socket and
// the folders on the way to it allow: the socket lets in its `group`, or its
// `owner` alone, or this user may not enter `folder` on the way; "other"
// where the modes let this user in.
export interface EngineProblem {
  cause: "access-denied" | "no-engine" | "unreachable";
  address: string;
  denial?: "group" | "owner" | "folder" | "other" | null;
  group?: string | null;
  owner?: string | null;
  folder?: string | null;
}

export interface PullImageArgs {
  image: string;
  prevImage?: string | null;
}

export const nativeCommands = {
  docker: {
    ping: () => invoke<string>("docker_ping"),
    isInstalled: () => invoke<boolean>("docker_is_docker_desktop_installed"),
    downloadFromContainer: async (args: { container: string; path: string }) =>
      readOneShotBytes(await invoke<string>("docker_download_from_container", args)),
    runContainer: (args: { image: string; name: string; env: string[]; disableGpu: boolean }) =>
      invoke<unknown>("docker_run_container", args),
    removeContainer: (args: { container: string }) => invoke<null>("docker_remove_container", args),
    removeImage: (args: { image: string }) => invoke<null>("docker_remove_image", args),
    pullImage: (args: PullImageArgs) => {
      // Never ask the native side to remove the image it has just pulled.
      if (args.prevImage === args.image) args.prevImage = null;
      return invoke<null>("docker_pull_image", args as unknown as Record<string, unknown>);
    },
    configAndStart: () => invoke<null>("docker_config_and_start"),
    // Null while the engine answers its ping.
    engineProblem: () => invoke<EngineProblem | null>("docker_engine_problem"),
    getListImages: async (): Promise<ImageSummary[]> => {
      try {
        return await invoke<ImageSummary[]>("docker_get_list_images");
      } catch (e) {
        console.error("Error fetching local Docker images", e);
        return [];
      }
    },
    inspectRegistryImage: (args: { image: string }) =>
      invoke<{ Descriptor: unknown; Platforms: unknown[] }>("docker_inspect_registry_image", args),
    removeAllMervaneContainers: () => invoke<null>("docker_remove_all_mervane_containers"),
  },
  generateSignature: (args: { serviceType: string; data: string }) => invoke<string>("generate_signature", args),
  getSystemOverview: () => invoke<SystemOverview>("get_system_overview"),
  getGpusInfo: () => invoke<GpuInfo[]>("get_all_gpu_info"),
  getDeviceIdentifier: () => invoke<string>("get_device_uuid"),
  isMSIX: () => invoke<boolean>("check_is_msix"),
  loginWithAccount: (args: { jsonData: string }) => invoke<LoginResponse>("login_with_account", args),
  logoutAccount: () => invoke<null>("logout_account"),
};
