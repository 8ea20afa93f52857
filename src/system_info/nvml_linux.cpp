#include <dlfcn.h>

#include "system_info/linux_sources.hpp"
#include "system_info/nvml_calls.hpp"

namespace {

class loaded_nvml : public nvml_source {
 public:
  explicit loaded_nvml(std::string library) : m_library(std::move(library)) {}

  std::optional<std::vector<nvml_device>> read() override {
    void* handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    auto devices = read_nvml_devices([handle](const char* name) { return ::dlsym(handle, name); });
    ::dlclose(handle);
    return devices;
  }

 private:
  std::string m_library;
};

}  // namespace

std::unique_ptr<nvml_source> linux_nvml(std::string library) {
  return std::make_unique<loaded_nvml>(std::move(library));
}
