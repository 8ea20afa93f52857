#include "system_info/linux_sources.hpp"

#include <sys/statvfs.h>

#include "system_info/read_text_file.hpp"
#include "system_info/text_lines.hpp"

namespace {

int octal_digit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// The kernel writes space, tab, line feed and backslash in mount tables as
// \040, \011, \012 and \134.
std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const int a = octal_digit(field[i + 1]), b = octal_digit(field[i + 2]),
                c = octal_digit(field[i + 3]);
      if (a >= 0 && b >= 0 && c >= 0) {
        out.push_back(static_cast<char>(a * 64 + b * 8 + c));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

class mounted_disks : public disk_source {
 public:
  explicit mounted_disks(const std::string& root)
      : m_root(root), m_table_path(under_root(root, "/proc/self/mounts")) {}

  std::vector<disk> list() override {
    std::vector<disk> disks;
    for (auto& entry : parse_mount_table(read_text_file(m_table_path).value_or(""))) {
      if (!is_disk_mount(entry)) continue;
      struct statvfs info;
      if (::statvfs(under_root(m_root, entry.mount_point).c_str(), &info) != 0) continue;
      disks.push_back({std::move(entry.mount_point),
                       static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize});
    }
    return disks;
  }

 private:
  std::string m_root;
  std::string m_table_path;
};

}  // namespace

std::vector<mount_entry> parse_mount_table(std::string_view text) {
  std::vector<mount_entry> entries;
  for_each_line(text, [&](std::string_view line) {
    auto fields = split_fields(line);
    if (fields.size() < 3) return;
    entries.push_back({unescape(fields[0]), unescape(fields[1]), std::string(fields[2])});
  });
  return entries;
}

bool is_disk_mount(const mount_entry& entry) {
  // Read-only images (snaps, optical discs) hold no data of their own.
  return entry.source.starts_with("/dev/") && entry.fs_type != "squashfs" &&
         entry.fs_type != "iso9660";
}

std::unique_ptr<disk_source> linux_disks(std::string root) {
  return std::make_unique<mounted_disks>(root);
}
