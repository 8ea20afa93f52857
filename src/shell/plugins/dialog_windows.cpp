// Windows bodies of the dialogs (not part of the Linux build).
#include "shell/plugins/dialog.hpp"

#include <windows.h>

namespace shell::plugins {
namespace {

std::wstring wide(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), length);
  return out;
}

}  // namespace

// MessageBoxW runs its own modal loop; the answer is handed on when it returns.
void show_message_dialog(const message_dialog& d, std::function<void(bool accepted)> done) {
  UINT flags = d.kind == "error"     ? MB_ICONERROR
               : d.kind == "warning" ? MB_ICONWARNING
                                     : MB_ICONINFORMATION;
  flags |= d.reject_label.empty() ? MB_OK : MB_OKCANCEL;
  int answer = MessageBoxW(nullptr, wide(d.message).c_str(), wide(d.title).c_str(), flags);
  done(answer == IDOK);
}

void show_file_dialog(const file_dialog&,
                      std::function<void(std::vector<std::string> chosen)> done) {
  // File choosers are not used by the page; none is offered here.
  done({});
}

}  // namespace shell::plugins
