#include "system_info/linux_sources.hpp"

#include <dirent.h>

#include <algorithm>

#include "system_info/read_text_file.hpp"
#include "system_info/text_lines.hpp"

namespace {

// The numbers of the "cardN" entries under the DRM class folder, in order;
// connector entries ("card0-HDMI-A-1") are left out.
std::vector<unsigned> card_numbers(const std::string& folder) {
  std::vector<unsigned> numbers;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return numbers;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!name.starts_with("card")) continue;
    if (auto n = parse_unsigned(name.substr(4))) numbers.push_back(static_cast<unsigned>(*n));
  }
  ::closedir(dir);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string uevent_value(std::string_view uevent, std::string_view key) {
  std::string value;
  for_each_line(uevent, [&](std::string_view line) {
    if (line.starts_with(key) && line.substr(key.size(), 1) == "=")
      value = line.substr(key.size() + 1);
  });
  return value;
}

// "0x10de" as "10de".
std::string hex_id(const std::optional<std::string>& text) {
  if (!text) return "";
  std::string_view id = *text;
  if (id.starts_with("0x")) id.remove_prefix(2);
  return std::string(id);
}

// The kernel knows no product names; the vendor and device ids name the
// adapter as a PCI listing does without its names database.
std::string adapter_name(const std::string& vendor, const std::string& device,
                         const std::string& driver) {
  if (vendor.empty()) return driver;
  std::string maker;
  if (vendor == "10de")
    maker = "NVIDIA Corporation";
  else if (vendor == "1002")
    maker = "Advanced Micro Devices, Inc. [AMD/ATI]";
  else if (vendor == "8086")
    maker = "Intel Corporation";
  else
    maker = "Vendor " + vendor;
  return maker + " Device " + device;
}

class drm_adapters : public display_adapter_source {
 public:
  explicit drm_adapters(const std::string& root) : m_folder(under_root(root, "/sys/class/drm")) {}

  std::vector<display_adapter> list() override {
    std::vector<display_adapter> adapters;
    for (unsigned n : card_numbers(m_folder)) {
      const std::string device = m_folder + "/card" + std::to_string(n) + "/device";
      const std::string uevent = read_text_file(device + "/uevent").value_or("");
      display_adapter adapter;
      adapter.name = adapter_name(hex_id(read_trimmed_file(device + "/vendor")),
                                  hex_id(read_trimmed_file(device + "/device")),
                                  uevent_value(uevent, "DRIVER"));
      if (auto vram = read_trimmed_file(device + "/mem_info_vram_total")) {
        adapter.dedicated_memory_bytes = parse_unsigned(*vram).value_or(0);
      }
      if (auto slot = uevent_value(uevent, "PCI_SLOT_NAME"); !slot.empty())
        adapter.pci_bus_id = slot;
      adapters.push_back(std::move(adapter));
    }
    return adapters;
  }

 private:
  std::string m_folder;
};

}  // namespace

std::unique_ptr<display_adapter_source> linux_display_adapters(std::string root) {
  return std::make_unique<drm_adapters>(root);
}
