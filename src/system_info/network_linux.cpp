#include "system_info/linux_sources.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include "system_info/read_text_file.hpp"

namespace {

// The interfaces the kernel lists, each with its flags.
std::map<std::string, unsigned> interface_flags() {
  std::map<std::string, unsigned> flags;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return flags;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (it->ifa_name) flags[it->ifa_name] |= it->ifa_flags;
  }
  ::freeifaddrs(list);
  return flags;
}

bool is_zero_address(const std::string& address) {
  return address.find_first_not_of("0:") == std::string::npos;
}

class kernel_links : public network_source {
 public:
  explicit kernel_links(std::string root) : m_root(std::move(root)) {}

  std::vector<std::string> interface_names() override {
    std::vector<link_facts> links;
    for (auto& [name, flags] : interface_flags())
      links.push_back(read_link_facts(m_root, name, flags));
    return connected_hardware_links(links);
  }

 private:
  std::string m_root;
};

}  // namespace

link_facts read_link_facts(const std::string& root, std::string name, unsigned flags) {
  const std::string folder = under_root(root, "/sys/class/net/" + name);
  link_facts link;
  link.up = (flags & IFF_UP) != 0;
  link.running = (flags & IFF_RUNNING) != 0;
  link.loopback = (flags & IFF_LOOPBACK) != 0;
  link.hardware_address = read_trimmed_file(folder + "/address").value_or("");
  struct stat info;
  link.has_device = ::stat((folder + "/device").c_str(), &info) == 0;
  link.name = std::move(name);
  return link;
}

std::vector<std::string> connected_hardware_links(const std::vector<link_facts>& links) {
  std::vector<std::string> names;
  for (const auto& link : links) {
    if (link.up && link.running && !link.loopback && link.has_device &&
        !link.hardware_address.empty() && !is_zero_address(link.hardware_address)) {
      names.push_back(link.name);
    }
  }
  return names;
}

std::unique_ptr<network_source> linux_network(std::string root) {
  return std::make_unique<kernel_links>(std::move(root));
}
