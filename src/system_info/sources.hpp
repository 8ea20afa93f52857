// The hardware sources of the system facts: one small reader per source, with
// a platform implementation behind each.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"

struct memory_figures {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

class memory_source {
 public:
  virtual ~memory_source() = default;
  virtual memory_figures read() = 0;
};

struct processor_facts {
  std::string brand;        // the chip's model name, the same for every processor of it
  float frequency_mhz = 0;  // the current clock
  float usage = 0;          // load in percent since the previous refresh
};

class processor_source {
 public:
  virtual ~processor_source() = default;
  // One entry per logical processor; the load covers the time since the
  // previous refresh (or since the source was made).
  virtual std::vector<processor_facts> refresh() = 0;
};

struct disk {
  std::string mount_point;
  std::uint64_t free_bytes = 0;
};

class disk_source {
 public:
  virtual ~disk_source() = default;
  // A fresh list, one entry per mount point of each local volume.
  virtual std::vector<disk> list() = 0;
};

class network_source {
 public:
  virtual ~network_source() = default;
  // The names of the connected hardware network interfaces, fresh on each call.
  virtual std::vector<std::string> interface_names() = 0;
};

struct display_adapter {
  std::string name;
  std::uint64_t dedicated_memory_bytes = 0;
  std::optional<std::string> pci_bus_id;  // "0000:01:00.0", when the platform tells it
  bool nvidia_vendor = false;             // PCI vendor 0x10DE, where the platform tells it
};

class display_adapter_source {
 public:
  virtual ~display_adapter_source() = default;
  virtual std::vector<display_adapter> list() = 0;
};

// One device as the NVIDIA management library reports it; a figure the
// library did not give is absent.
struct nvml_device {
  std::string name;
  std::optional<std::string> pci_bus_id;
  std::optional<std::uint64_t> total_memory_bytes;
  std::optional<std::uint64_t> used_memory_bytes;
  std::optional<unsigned> gpu_utilization;
};

class nvml_source {
 public:
  virtual ~nvml_source() = default;
  // Loads and starts the library, reads every device, stops and unloads it.
  // Nothing when the library cannot be loaded or does not start.
  virtual std::optional<std::vector<nvml_device>> read() = 0;
};

// The readers of the system overview, with the platform's names.
struct system_sources {
  std::unique_ptr<memory_source> memory;
  std::unique_ptr<processor_source> processors;
  std::unique_ptr<disk_source> disks;
  std::unique_ptr<network_source> network;
  std::string os_name;
  std::string system_name;
};

// The platform's readers of the running machine.
system_sources platform_system_sources();
std::unique_ptr<display_adapter_source> platform_display_adapters();
std::unique_ptr<nvml_source> platform_nvml();

// The machine's identity text, or why it cannot be read.
result<std::string> platform_device_identity();

// The user's home folder, or the resolver's text ("unknown path").
result<std::string> platform_home_directory();
