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
