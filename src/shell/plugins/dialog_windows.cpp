// Windows bodies of the dialogs (not part of the Linux build).
#include <windows.h>

#include "shell/plugins/dialog.hpp"

namespace shell::plugins {
namespace {

std::wstring wide(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), length);
  return out;
}

}  // namespace

bool show_message_dialog(const message_dialog& d) {
  UINT flags = d.kind == "error" ? MB_ICONERROR : d.kind == "warning" ? MB_ICONWARNING : MB_ICONINFORMATION;
  flags |= d.reject_label.empty() ? MB_OK : MB_OKCANCEL;
  int answer = MessageBoxW(nullptr, wide(d.message).c_str(), wide(d.title).c_str(), flags);
  return answer == IDOK;
}

std::vector<std::string> show_file_dialog(const file_dialog&) {
  // File choosers are not used by the page; none is offered here.
  return {};
}

}  // namespace shell::plugins
