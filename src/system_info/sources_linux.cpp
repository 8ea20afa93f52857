// The readers of the running Linux machine.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "system_info/free_disk.hpp"
#include "system_info/linux_sources.hpp"

system_sources platform_system_sources() {
  return {linux_memory("/"), linux_processors("/"),
          linux_disks("/"),  linux_network("/"),
          "linux",           "Linux"};
}

std::unique_ptr<display_adapter_source> platform_display_adapters() {
  return linux_display_adapters("/");
}

std::unique_ptr<nvml_source> platform_nvml() { return linux_nvml(); }

result<std::string> platform_device_identity() { return linux_device_identity("/"); }

result<std::string> platform_home_directory() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return std::string(found->pw_dir);
  }
  return fail("unknown path");
}

// Docker Desktop's settings do not apply here; the engine's data root is
// filled in by the caller that knows it.
docker_data_hint platform_docker_data_hint(const std::string&) { return {}; }
