#include "system_info/gpu_info.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "system_info/nvidia_flag.hpp"

namespace {

struct pci_address {
  unsigned domain = 0, bus = 0, device = 0, function = 0;
  bool operator==(const pci_address&) const = default;
};

bool read_hex(std::string_view& text, unsigned& out, char stop) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (stop == '\0') return text.empty();
  if (text.empty() || text.front() != stop) return false;
  text.remove_prefix(1);
  return true;
}

// "domain:bus:device.function" in hexadecimal, whatever the digit count or
// case, as the kernel ("0000:01:00.0") and the library ("00000000:01:00.0")
// write it.
std::optional<pci_address> parse_pci_address(std::string_view text) {
  pci_address a;
  if (read_hex(text, a.domain, ':') && read_hex(text, a.bus, ':') &&
      read_hex(text, a.device, '.') && read_hex(text, a.function, '\0')) {
    return a;
  }
  return std::nullopt;
}

bool same_device(const display_adapter& adapter, const nvml_device& device) {
  if (adapter.pci_bus_id && device.pci_bus_id) {
    auto a = parse_pci_address(*adapter.pci_bus_id);
    auto b = parse_pci_address(*device.pci_bus_id);
    if (a && b) return *a == *b;
  }
  return !adapter.name.empty() && adapter.name == device.name;
}

constexpr std::uint64_t mib(std::uint64_t bytes) { return bytes >> 20; }

bool names_nvidia(const std::string& name) { return name.find("NVIDIA") != std::string::npos; }

// The library's memory and load in place of what `gpu` holds, where it gave them.
void take_device_figures(GpuInfo& gpu, const nvml_device& device) {
  if (device.total_memory_bytes && device.used_memory_bytes) {
    gpu.total_memory = mib(*device.total_memory_bytes);
    gpu.used_memory = mib(*device.used_memory_bytes);
  }
  if (device.gpu_utilization) gpu.usage = static_cast<double>(*device.gpu_utilization);
}

}  // namespace

gpu_facts merge_gpu_facts(const std::vector<display_adapter>& adapters,
                          const std::optional<std::vector<nvml_device>>& devices) {
  const std::size_t device_count = devices ? devices->size() : 0;
  std::vector<bool> taken(device_count, false);
  std::vector<std::optional<std::size_t>> paired(adapters.size());
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    for (std::size_t i = 0; i < device_count; ++i) {
      if (taken[i] || !same_device(adapters[a], (*devices)[i])) continue;
      taken[i] = true;
      paired[a] = i;
      break;
    }
  }
  // An NVIDIA adapter with no bus id whose description the library names
  // otherwise takes the library's next device left, in order.
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    if (paired[a] || adapters[a].pci_bus_id || !adapters[a].nvidia_vendor) continue;
    for (std::size_t i = 0; i < device_count; ++i) {
      if (taken[i]) continue;
      taken[i] = true;
      paired[a] = i;
      break;
    }
  }

  gpu_facts facts;
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    const display_adapter& adapter = adapters[a];
    // Once the library starts, an adapter that names an NVIDIA card is one,
    // whatever devices the library lists: after a driver update it may list
    // none until the machine restarts.
    GpuInfo gpu{adapter.name, mib(adapter.dedicated_memory_bytes), 0, 0,
                devices.has_value() && names_nvidia(adapter.name)};
    if (paired[a]) {
      const nvml_device& device = (*devices)[*paired[a]];
      if (!device.name.empty()) gpu.name = device.name;
      gpu.is_nvidia = gpu.is_nvidia || names_nvidia(gpu.name);
      take_device_figures(gpu, device);
    }
    facts.gpus.push_back(std::move(gpu));
  }
  // A device no adapter stands for (no display driver of its own, or a
  // description the library names otherwise) is still the library's GPU.
  for (std::size_t i = 0; i < device_count; ++i) {
    if (taken[i]) continue;
    const nvml_device& device = (*devices)[i];
    GpuInfo gpu{device.name, 0, 0, 0, true};
    take_device_figures(gpu, device);
    facts.gpus.push_back(std::move(gpu));
  }
  // A call that lists nothing offers the flag nothing, as one whose library
  // did not start.
  if (devices && !facts.gpus.empty()) {
    bool any = false;
    for (const auto& gpu : facts.gpus) any = any || gpu.is_nvidia;
    facts.nvidia = any;
  }
  return facts;
}

std::vector<GpuInfo> read_gpu_facts(display_adapter_source& adapters, nvml_source& library) {
  auto listed = adapters.list();
  auto facts = merge_gpu_facts(listed, library.read());
  if (facts.nvidia) set_is_nvidia_once(*facts.nvidia);
  return std::move(facts.gpus);
}

shell::json_text gpu_info_json(const std::vector<GpuInfo>& gpus) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& gpu : gpus) {
    nlohmann::ordered_json entry;
    entry["name"] = gpu.name;
    entry["total_memory"] = gpu.total_memory;
    entry["used_memory"] = gpu.used_memory;
    entry["usage"] = gpu.usage;
    entry["is_nvidia"] = gpu.is_nvidia;
    list.push_back(std::move(entry));
  }
  return shell::json_value(list);
}
