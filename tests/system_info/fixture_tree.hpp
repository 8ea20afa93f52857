// A throw-away folder standing in for a machine's root: /proc, /sys and /etc
// files written by the test, removed with the object.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class fixture_tree {
 public:
  fixture_tree() {
    std::random_device seed;
    m_root = std::filesystem::temp_directory_path() /
             ("zeva-sysinfo-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(m_root);
  }
  ~fixture_tree() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  fixture_tree(const fixture_tree&) = delete;
  fixture_tree& operator=(const fixture_tree&) = delete;

  std::string root() const { return m_root.string(); }

  // Writes `text` to the absolute machine path `path` inside the tree.
  void write(const std::string& path, const std::string& text) const {
    const auto file = m_root / path.substr(1);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void make_folder(const std::string& path) const {
    std::filesystem::create_directories(m_root / path.substr(1));
  }

 private:
  std::filesystem::path m_root;
};

// A PCI display adapter under /sys/class/drm/card<n>.
inline void write_drm_card(const fixture_tree& tree, int n, const std::string& vendor,
                           const std::string& device, const std::string& uevent) {
  const std::string folder = "/sys/class/drm/card" + std::to_string(n) + "/device/";
  tree.write(folder + "vendor", vendor + "\n");
  tree.write(folder + "device", device + "\n");
  tree.write(folder + "uevent", uevent);
}
