#include <windows.h>
#include <intrin.h>
#include <pdh.h>
#include <powrprof.h>

#include <cstring>
#include <string>

#include "system_info/windows_sources.hpp"

namespace {

// The record of CallNtPowerInformation(ProcessorInformation), one per
// processor; the SDK documents it without declaring it.
struct processor_power_information {
  ULONG Number;
  ULONG MaxMhz;
  ULONG CurrentMhz;
  ULONG MhzLimit;
  ULONG MaxIdleState;
  ULONG CurrentIdleState;
};

// The 48-byte brand string of CPUID leaves 0x80000002 to 0x80000004, cut at
// its first NUL; empty when it is not valid UTF-8.
std::string brand_string() {
  int regs[4];
  __cpuid(regs, 0x80000000);
  if (static_cast<unsigned>(regs[0]) < 0x80000004u) return {};
  char brand[48];
  for (int leaf = 0; leaf < 3; ++leaf) {
    __cpuid(regs, 0x80000002 + leaf);
    std::memcpy(brand + leaf * 16, regs, 16);
  }
  std::string text(brand, strnlen(brand, sizeof brand));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                            static_cast<int>(text.size()), nullptr, 0) == 0 &&
      !text.empty()) {
    return {};
  }
  return text;
}

// Clocks from the power information, load as 100 minus each processor's
// "% Idle Time" counter between two collections.
class counted_processors : public processor_source {
 public:
  counted_processors() : m_brand(brand_string()) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    m_count = info.dwNumberOfProcessors;
    if (::PdhOpenQueryW(nullptr, 0, &m_query) != ERROR_SUCCESS) m_query = nullptr;
    for (DWORD i = 0; i < m_count; ++i) {
      PDH_HCOUNTER counter = nullptr;
      const std::wstring path = L"\\Processor(" + std::to_wstring(i) + L")\\% Idle Time";
      if (m_query) ::PdhAddEnglishCounterW(m_query, path.c_str(), 0, &counter);
      m_counters.push_back(counter);
    }
    if (m_query) ::PdhCollectQueryData(m_query);
  }
  ~counted_processors() override {
    if (m_query) ::PdhCloseQuery(m_query);
  }

  std::vector<processor_facts> refresh() override {
    if (m_query) ::PdhCollectQueryData(m_query);
    std::vector<processor_power_information> power(m_count);
    const bool clocks =
        ::CallNtPowerInformation(ProcessorInformation, nullptr, 0, power.data(),
                                 static_cast<ULONG>(power.size() * sizeof power[0])) == 0;
    std::vector<processor_facts> facts;
    for (DWORD i = 0; i < m_count; ++i) {
      processor_facts f{m_brand, clocks ? static_cast<float>(power[i].CurrentMhz) : 0.0f, 0};
      PDH_FMT_COUNTERVALUE value{};
      if (m_counters[i] && ::PdhGetFormattedCounterValue(m_counters[i], PDH_FMT_DOUBLE, nullptr,
                                                         &value) == ERROR_SUCCESS) {
        f.usage = static_cast<float>(100.0 - value.doubleValue);
      }
      facts.push_back(std::move(f));
    }
    return facts;
  }

 private:
  std::string m_brand;
  DWORD m_count = 0;
  PDH_HQUERY m_query = nullptr;
  std::vector<PDH_HCOUNTER> m_counters;
};

}  // namespace

std::unique_ptr<processor_source> windows_processors() {
  return std::make_unique<counted_processors>();
}
