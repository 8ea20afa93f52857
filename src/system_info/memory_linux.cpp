#include "system_info/linux_sources.hpp"

#include "system_info/read_text_file.hpp"
#include "system_info/text_lines.hpp"

namespace {

// The figure of a "Name:   1234 kB" line, in bytes.
std::optional<std::uint64_t> kib_field(std::string_view text, std::string_view name) {
  std::optional<std::uint64_t> bytes;
  for_each_line(text, [&](std::string_view line) {
    if (bytes || !line.starts_with(name) || line.substr(name.size(), 1) != ":") return;
    auto fields = split_fields(line.substr(name.size() + 1));
    if (fields.empty()) return;
    if (auto kib = parse_unsigned(fields[0])) bytes = *kib * 1024;
  });
  return bytes;
}

class meminfo_reader : public memory_source {
 public:
  explicit meminfo_reader(const std::string& root) : m_path(under_root(root, "/proc/meminfo")) {}
  memory_figures read() override { return parse_meminfo(read_text_file(m_path).value_or("")); }

 private:
  std::string m_path;
};

}  // namespace

memory_figures parse_meminfo(std::string_view text) {
  memory_figures figures;
  figures.total_bytes = kib_field(text, "MemTotal").value_or(0);
  auto available = kib_field(text, "MemAvailable");
  if (!available) available = kib_field(text, "MemFree");
  figures.available_bytes = available.value_or(0);
  return figures;
}

std::unique_ptr<memory_source> linux_memory(std::string root) {
  return std::make_unique<meminfo_reader>(root);
}
