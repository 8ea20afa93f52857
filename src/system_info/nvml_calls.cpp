#include "system_info/nvml_calls.hpp"

#include <cstring>

namespace {

// Our declarations of the library's records and entry points.
using nvml_return = int;
constexpr nvml_return nvml_success = 0;
using nvml_handle = struct nvml_device_opaque*;

struct nvml_memory {  // first version: total, free, used bytes
  unsigned long long total;
  unsigned long long free;
  unsigned long long used;
};

struct nvml_utilization {
  unsigned int gpu;
  unsigned int memory;
};

struct nvml_pci_info {  // third version
  char bus_id_legacy[16];
  unsigned int domain;
  unsigned int bus;
  unsigned int device;
  unsigned int pci_device_id;
  unsigned int pci_sub_system_id;
  char bus_id[32];
};

constexpr unsigned name_buffer_size = 96;
// The library serves at most this many devices.
constexpr unsigned int max_devices = 64;

using init_fn = nvml_return (*)();
using shutdown_fn = nvml_return (*)();
using count_fn = nvml_return (*)(unsigned int*);
using handle_fn = nvml_return (*)(unsigned int, nvml_handle*);
using pci_fn = nvml_return (*)(nvml_handle, nvml_pci_info*);
using name_fn = nvml_return (*)(nvml_handle, char*, unsigned int);
using memory_fn = nvml_return (*)(nvml_handle, nvml_memory*);
using utilization_fn = nvml_return (*)(nvml_handle, nvml_utilization*);

template <class Fn>
Fn entry(const nvml_symbol_lookup& find, const char* name) {
  return reinterpret_cast<Fn>(find(name));
}

std::string text_of(const char* buffer, std::size_t size) {
  return std::string(buffer, strnlen(buffer, size));
}

nvml_device read_device(nvml_handle handle, pci_fn pci, name_fn name, memory_fn memory,
                        utilization_fn utilization) {
  nvml_device device;
  if (pci) {
    nvml_pci_info info{};
    if (pci(handle, &info) == nvml_success)
      device.pci_bus_id = text_of(info.bus_id, sizeof info.bus_id);
  }
  if (name) {
    char buffer[name_buffer_size] = {};
    if (name(handle, buffer, sizeof buffer) == nvml_success)
      device.name = text_of(buffer, sizeof buffer);
  }
  if (memory) {
    nvml_memory figures{};
    if (memory(handle, &figures) == nvml_success) {
      device.total_memory_bytes = figures.total;
      device.used_memory_bytes = figures.used;
    }
  }
  if (utilization) {
    nvml_utilization rates{};
    if (utilization(handle, &rates) == nvml_success) device.gpu_utilization = rates.gpu;
  }
  return device;
}

}  // namespace

std::optional<std::vector<nvml_device>> read_nvml_devices(const nvml_symbol_lookup& find) {
  auto init = entry<init_fn>(find, "nvmlInit_v2");
  if (!init || init() != nvml_success) return std::nullopt;

  auto count = entry<count_fn>(find, "nvmlDeviceGetCount_v2");
  auto handle = entry<handle_fn>(find, "nvmlDeviceGetHandleByIndex_v2");
  auto pci = entry<pci_fn>(find, "nvmlDeviceGetPciInfo_v3");
  auto name = entry<name_fn>(find, "nvmlDeviceGetName");
  auto memory = entry<memory_fn>(find, "nvmlDeviceGetMemoryInfo");
  auto utilization = entry<utilization_fn>(find, "nvmlDeviceGetUtilizationRates");

  std::vector<nvml_device> devices;
  unsigned int n = 0;
  if (count && handle && count(&n) == nvml_success) {
    for (unsigned int i = 0; i < n && i < max_devices; ++i) {
      nvml_handle h = nullptr;
      if (handle(i, &h) != nvml_success) continue;
      devices.push_back(read_device(h, pci, name, memory, utilization));
    }
  }
  if (auto shutdown = entry<shutdown_fn>(find, "nvmlShutdown")) shutdown();
  return devices;
}
