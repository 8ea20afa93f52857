#include "system_info/linux_sources.hpp"

#include "system_info/read_text_file.hpp"

result<std::string> linux_device_identity(const std::string& root) {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    auto id = read_trimmed_file(under_root(root, path));
    if (id && !id->empty()) return *std::move(id);
  }
  return fail(
      "Failed to read the machine identity: neither /etc/machine-id nor "
      "/var/lib/dbus/machine-id holds one");
}
