// Windows body of the opener (not part of the Linux build).
#include "shell/plugins/opener.hpp"

#include <windows.h>
#include <shellapi.h>

namespace shell::plugins {

status open_with_default_handler(const std::string& url) {
  int length = MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, url.c_str(), -1, wide.data(), length);
  auto code = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (code > 32) return ok_status();
  return fail("Failed to open url " + url + ": error " + std::to_string(code));
}

}  // namespace shell::plugins
