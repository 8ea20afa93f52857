// The system overview answer: memory, processors, network and free disk space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/core/json_text.hpp"
#include "system_info/sources.hpp"

struct CpuInfo {
  std::string name;
  float frequency = 0;  // MHz
  float usage = 0;      // percent
};

struct SystemOverview {
  float total_ram = 0;  // MiB
  float used_ram = 0;   // MiB
  std::string os_name;
  std::string system_name;
  std::vector<CpuInfo> cpu_info;
  std::string network_type;
  float free_disk_space = 0;  // MiB
};

// Bytes as MiB: divided by 1024 twice in 64-bit, then narrowed.
float memory_mib(std::uint64_t bytes);
// Bytes as MiB: narrowed first, then divided by 1024 twice in 32-bit.
float disk_mib(std::uint64_t bytes);

// The interface names without virtual switches ("vEthernet") and packet
// capture adapters ("Npcap"), sorted by bytes and joined with ", ".
std::string network_type(std::vector<std::string> names);

// Compact JSON, keys in field order, each float the shortest decimal that
// reads back as the same 32-bit value.
shell::json_text overview_json(const SystemOverview& overview);
