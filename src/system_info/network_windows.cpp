// The IP helper headers need what these two declare first.
#include <winsock2.h>
#include <ws2ipdef.h>

#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <cstring>

#include "system_info/wide_text_windows.hpp"
#include "system_info/windows_sources.hpp"

namespace {

bool passes(const MIB_IF_ROW2& row) {
  if (row.TransmitLinkSpeed == 0 && row.ReceiveLinkSpeed == 0) return false;
  if (row.MediaConnectState == MediaConnectStateDisconnected) return false;
  return row.PhysicalAddressLength != 0;
}

// The interface GUID without its first 32 bits: the rows that Windows adds
// for filters on one adapter share it.
bool same_adapter(const GUID& a, const GUID& b) {
  return a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

class interface_table : public network_source {
 public:
  std::vector<std::string> interface_names() override {
    std::vector<std::string> names;
    MIB_IF_TABLE2* table = nullptr;
    if (::GetIfTable2(&table) != NO_ERROR) return names;
    std::vector<const MIB_IF_ROW2*> kept;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
      if (passes(table->Table[i])) kept.push_back(&table->Table[i]);
    }
    for (const auto* row : kept) {
      bool shared = false;
      for (const auto* other : kept) {
        shared = shared || (other != row && same_adapter(row->InterfaceGuid, other->InterfaceGuid));
      }
      if (!shared)
        names.push_back(
            utf8_of(std::wstring_view(row->Alias, wcsnlen(row->Alias, IF_MAX_STRING_SIZE + 1))));
    }
    ::FreeMibTable(table);
    return names;
  }
};

}  // namespace

std::unique_ptr<network_source> windows_network() { return std::make_unique<interface_table>(); }
