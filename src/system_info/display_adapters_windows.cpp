#include <windows.h>
#include <dxgi.h>

#include "system_info/wide_text_windows.hpp"
#include "system_info/windows_sources.hpp"

namespace {

// The adapters DXGI enumerates, in its order. DXGI tells no PCI bus id, so
// the library's devices are paired with them by name, else by the vendor.
class dxgi_adapters : public display_adapter_source {
 public:
  std::vector<display_adapter> list() override {
    // The thread may already be initialised another way; either is fine.
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<display_adapter> adapters;
    IDXGIFactory1* factory = nullptr;
    if (FAILED(::CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
      return adapters;
    }
    IDXGIAdapter1* adapter = nullptr;
    for (UINT i = 0; factory->EnumAdapters1(i, &adapter) == S_OK; ++i) {
      DXGI_ADAPTER_DESC1 desc{};
      adapter->GetDesc1(&desc);
      adapters.push_back({utf8_of(std::wstring_view(desc.Description, 128)),
                          static_cast<std::uint64_t>(desc.DedicatedVideoMemory), std::nullopt,
                          desc.VendorId == 0x10DE});
      adapter->Release();
    }
    factory->Release();
    return adapters;
  }
};

}  // namespace

std::unique_ptr<display_adapter_source> windows_display_adapters() {
  return std::make_unique<dxgi_adapters>();
}
