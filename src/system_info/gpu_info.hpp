// The GPU facts: every display adapter with its memory and load, and the
// process-wide NVIDIA flag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/json_text.hpp"
#include "system_info/sources.hpp"

struct GpuInfo {
  std::string name;
  std::uint64_t total_memory = 0;  // MiB
  std::uint64_t used_memory = 0;   // MiB
  double usage = 0;                // percent
  bool is_nvidia = false;
};

struct gpu_facts {
  std::vector<GpuInfo> gpus;
  // The value for the NVIDIA flag; nothing when the library did not start.
  std::optional<bool> nvidia;
};

// Pairs each adapter with the library device on the same PCI bus (by name
// where either side lacks a bus id), each device with at most one adapter;
// then each NVIDIA adapter left without a bus id with the next device left.
// A paired adapter takes the library's name, memory and load. Once the
// library has started, an adapter is an NVIDIA GPU when its own name or the
// library's for it contains "NVIDIA", paired or not. A device paired with no
// adapter follows the adapters, in the library's order, with the library's
// name, memory and load, as an NVIDIA GPU. The flag is true when any entry is
// one; it has no value when the library did not start or nothing is listed.
gpu_facts merge_gpu_facts(const std::vector<display_adapter>& adapters,
                          const std::optional<std::vector<nvml_device>>& devices);

// Reads both sources, offers the flag its value and answers the list.
std::vector<GpuInfo> read_gpu_facts(display_adapter_source& adapters, nvml_source& library);

// A JSON array of objects with the fields in declaration order.
shell::json_text gpu_info_json(const std::vector<GpuInfo>& gpus);
