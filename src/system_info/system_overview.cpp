#include "system_info/system_overview.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

// JSON whose numbers are 32-bit floats, so that they print at that precision.
using float_json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                        std::int64_t, std::uint64_t, float>;

}  // namespace

float memory_mib(std::uint64_t bytes) {
  return static_cast<float>(static_cast<double>(bytes) / 1024.0 / 1024.0);
}

float disk_mib(std::uint64_t bytes) { return static_cast<float>(bytes) / 1024.0f / 1024.0f; }

std::string network_type(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) {
    return name.find("vEthernet") != std::string::npos || name.find("Npcap") != std::string::npos;
  });
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

shell::json_text overview_json(const SystemOverview& overview) {
  float_json cpus = float_json::array();
  for (const auto& cpu : overview.cpu_info) {
    float_json entry;
    entry["name"] = cpu.name;
    entry["frequency"] = cpu.frequency;
    entry["usage"] = cpu.usage;
    cpus.push_back(std::move(entry));
  }
  float_json answer;
  answer["total_ram"] = overview.total_ram;
  answer["used_ram"] = overview.used_ram;
  answer["os_name"] = overview.os_name;
  answer["system_name"] = overview.system_name;
  answer["cpu_info"] = std::move(cpus);
  answer["network_type"] = overview.network_type;
  answer["free_disk_space"] = overview.free_disk_space;
  return {answer.dump(-1, ' ', false, float_json::error_handler_t::replace)};
}
