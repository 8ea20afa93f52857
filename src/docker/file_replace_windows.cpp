// Built only on Windows.
#include "docker/file_replace.hpp"

#include <windows.h>

#include "docker/windows_text.hpp"

namespace {

failure system_failure(const char* step) {
  return fail(std::string(step) + ": os error " + std::to_string(GetLastError()));
}

}  // namespace

status replace_file_atomically(const std::string& path, std::string_view content) {
  const std::wstring target = to_wide(path);
  const std::wstring temporary = target + L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return system_failure("open");
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
            written == content.size() && FlushFileBuffers(file);
  status outcome = ok ? ok_status() : status(system_failure("write"));
  CloseHandle(file);
  if (outcome && !MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    outcome = system_failure("rename");
  }
  if (!outcome) DeleteFileW(temporary.c_str());
  return outcome;
}
