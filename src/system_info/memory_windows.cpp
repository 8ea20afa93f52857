#include <windows.h>

#include "system_info/windows_sources.hpp"

namespace {

class global_memory : public memory_source {
 public:
  memory_figures read() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) return {};
    return {status.ullTotalPhys, status.ullAvailPhys};
  }
};

}  // namespace

std::unique_ptr<memory_source> windows_memory() { return std::make_unique<global_memory>(); }
