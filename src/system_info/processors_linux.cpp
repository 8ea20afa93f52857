#include "system_info/linux_sources.hpp"

#include <sys/stat.h>

#include "system_info/read_text_file.hpp"
#include "system_info/text_lines.hpp"
#include "trim.hpp"

namespace {

std::optional<float> parse_float(std::string_view text) {
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

bool file_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// Brands from /proc/cpuinfo (read once: they do not change), clocks from
// cpufreq when the kernel has it (else from /proc/cpuinfo again), load from
// the difference of two /proc/stat readings.
class proc_processors : public processor_source {
 public:
  explicit proc_processors(const std::string& root)
      : m_root(root),
        m_cpuinfo_path(under_root(root, "/proc/cpuinfo")),
        m_stat_path(under_root(root, "/proc/stat")) {
    m_processors = parse_cpuinfo(read_text_file(m_cpuinfo_path).value_or(""));
    m_previous = read_times();
    if (m_processors.empty()) {
      for (const auto& [index, times] : m_previous) m_processors.push_back({index, "", {}});
    }
    m_use_cpufreq = !m_processors.empty() && file_exists(cpufreq_path(m_processors[0].index));
  }

  std::vector<processor_facts> refresh() override {
    auto now = read_times();
    std::map<unsigned, float> cpuinfo_mhz;
    if (!m_use_cpufreq) {
      for (const auto& entry : parse_cpuinfo(read_text_file(m_cpuinfo_path).value_or(""))) {
        if (entry.mhz) cpuinfo_mhz[entry.index] = *entry.mhz;
      }
    }
    std::vector<processor_facts> facts;
    facts.reserve(m_processors.size());
    for (const auto& p : m_processors) {
      processor_facts f{p.model_name, 0, 0};
      if (m_use_cpufreq) {
        auto khz = read_trimmed_file(cpufreq_path(p.index));
        if (auto value = khz ? parse_unsigned(*khz) : std::nullopt)
          f.frequency_mhz = *value / 1000.0f;
      } else if (auto it = cpuinfo_mhz.find(p.index); it != cpuinfo_mhz.end()) {
        f.frequency_mhz = it->second;
      }
      auto before = m_previous.find(p.index);
      auto after = now.find(p.index);
      if (before != m_previous.end() && after != now.end()) {
        f.usage = cpu_load(before->second, after->second);
      }
      facts.push_back(std::move(f));
    }
    m_previous = std::move(now);
    return facts;
  }

 private:
  std::map<unsigned, cpu_times> read_times() const {
    return parse_proc_stat(read_text_file(m_stat_path).value_or(""));
  }
  std::string cpufreq_path(unsigned index) const {
    return under_root(m_root, "/sys/devices/system/cpu/cpu" + std::to_string(index) +
                                  "/cpufreq/scaling_cur_freq");
  }

  std::string m_root;
  std::string m_cpuinfo_path;
  std::string m_stat_path;
  std::vector<cpuinfo_entry> m_processors;
  std::map<unsigned, cpu_times> m_previous;
  bool m_use_cpufreq = false;
};

}  // namespace

std::vector<cpuinfo_entry> parse_cpuinfo(std::string_view text) {
  std::vector<cpuinfo_entry> entries;
  for_each_line(text, [&](std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const auto key = trim(line.substr(0, colon));
    const auto value = trim(line.substr(colon + 1));
    if (key == "processor") {
      if (auto index = parse_unsigned(value))
        entries.push_back({static_cast<unsigned>(*index), "", {}});
    } else if (entries.empty()) {
      return;
    } else if (key == "model name") {
      entries.back().model_name = std::string(value);
    } else if (key == "cpu MHz") {
      entries.back().mhz = parse_float(value);
    }
  });
  return entries;
}

std::map<unsigned, cpu_times> parse_proc_stat(std::string_view text) {
  std::map<unsigned, cpu_times> times;
  for_each_line(text, [&](std::string_view line) {
    auto fields = split_fields(line);
    if (fields.size() < 5 || !fields[0].starts_with("cpu")) return;
    auto index = parse_unsigned(fields[0].substr(3));
    if (!index) return;
    // user nice system idle iowait irq softirq steal; guest time is in user.
    cpu_times t;
    for (std::size_t i = 1; i < fields.size() && i <= 8; ++i) {
      const std::uint64_t ticks = parse_unsigned(fields[i]).value_or(0);
      t.total += ticks;
      if (i == 4 || i == 5) t.idle += ticks;
    }
    times[static_cast<unsigned>(*index)] = t;
  });
  return times;
}

float cpu_load(const cpu_times& before, const cpu_times& after) {
  if (after.total <= before.total) return 0;
  const double total = static_cast<double>(after.total - before.total);
  const double idle = after.idle > before.idle ? static_cast<double>(after.idle - before.idle) : 0;
  if (idle >= total) return 0;
  return static_cast<float>((total - idle) / total * 100.0);
}

std::unique_ptr<processor_source> linux_processors(std::string root) {
  return std::make_unique<proc_processors>(root);
}
