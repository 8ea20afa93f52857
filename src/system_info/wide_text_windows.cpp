#include "system_info/wide_text_windows.hpp"

#include <windows.h>

std::string utf8_of(std::wstring_view text) {
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  if (text.empty()) return {};
  // Without WC_ERR_INVALID_CHARS, unpaired surrogates are written as U+FFFD.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}
