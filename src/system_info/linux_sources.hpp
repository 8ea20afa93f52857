// The Linux readers of the system facts. Each takes the root folder of the
// machine ("/" for the running one) so that a prepared tree can stand in for
// /proc, /sys and /etc; the parsers take the files' text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "system_info/sources.hpp"

// /proc/meminfo: MemTotal and MemAvailable (MemFree on kernels without it).
memory_figures parse_meminfo(std::string_view text);

// One "processor" block of /proc/cpuinfo.
struct cpuinfo_entry {
  unsigned index = 0;
  std::string model_name;
  std::optional<float> mhz;
};
std::vector<cpuinfo_entry> parse_cpuinfo(std::string_view text);

// The times of one "cpuN" line of /proc/stat, in clock ticks.
struct cpu_times {
  std::uint64_t idle = 0;   // idle and waiting for I/O
  std::uint64_t total = 0;  // every column up to steal
};
std::map<unsigned, cpu_times> parse_proc_stat(std::string_view text);

// Percent of the time between two readings that was not idle; 0 when no
// time passed.
float cpu_load(const cpu_times& before, const cpu_times& after);

// One line of a mount table, its octal escapes decoded.
struct mount_entry {
  std::string source;
  std::string mount_point;
  std::string fs_type;
};
std::vector<mount_entry> parse_mount_table(std::string_view text);
// Whether the mount is of a local block device that can hold data.
bool is_disk_mount(const mount_entry& entry);

// What the readers know of one network interface.
struct link_facts {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  std::string hardware_address;  // "02:fc:00:00:00:01"; empty when none
  bool has_device = false;       // backed by hardware, not a virtual link
};
// Reads the hardware address and the device link under <root>/sys/class/net.
link_facts read_link_facts(const std::string& root, std::string name, unsigned flags);
// The names of the links that are up, carry a signal, have a non-zero
// hardware address and a device behind them, loopback left out.
std::vector<std::string> connected_hardware_links(const std::vector<link_facts>& links);

std::unique_ptr<memory_source> linux_memory(std::string root);
std::unique_ptr<processor_source> linux_processors(std::string root);
std::unique_ptr<disk_source> linux_disks(std::string root);
std::unique_ptr<network_source> linux_network(std::string root);
std::unique_ptr<display_adapter_source> linux_display_adapters(std::string root);
// `library` is the file name or path handed to the dynamic loader.
std::unique_ptr<nvml_source> linux_nvml(std::string library = "libnvidia-ml.so.1");

// <root>/etc/machine-id, else <root>/var/lib/dbus/machine-id.
result<std::string> linux_device_identity(const std::string& root);
