// Windows body of the protected records (not part of the Linux build): one
// file per key under %LOCALAPPDATA%\{application}\records, its value sealed
// with DPAPI for the signed-in user, with the application and the key as
// extra entropy so a sealed value cannot be moved to another key.
#include "shell/plugins/secure_store.hpp"

#include <windows.h>
#include <dpapi.h>
#include <shlobj.h>

namespace shell::plugins {
namespace {

failure system_failure(const std::string& step) {
  return fail(step + ": os error " + std::to_string(GetLastError()));
}

// Keys become file names in hexadecimal, so no key can name a path.
std::string file_name_of(const std::string& key) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : key) {
    name += hex[c >> 4];
    name += hex[c & 15];
  }
  return name + ".bin";
}

DATA_BLOB blob_of(const std::string& bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()),
                   reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

class dpapi_vault : public record_vault {
 public:
  dpapi_vault(std::wstring folder, std::string application)
      : m_folder(std::move(folder)), m_application(std::move(application)) {}

  result<std::optional<std::string>> read(const std::string& key) override {
    const std::wstring path = path_of(key);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
      return system_failure("cannot open the record");
    }
    std::string sealed;
    char buffer[4096];
    DWORD n = 0;
    BOOL ok = TRUE;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &n, nullptr)) && n > 0)
      sealed.append(buffer, n);
    CloseHandle(file);
    if (!ok) return system_failure("cannot read the record");

    DATA_BLOB in = blob_of(sealed);
    const std::string extra = entropy(key);
    DATA_BLOB salt = blob_of(extra);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
      return system_failure("cannot unseal the record");
    }
    std::string value(reinterpret_cast<char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return std::optional<std::string>(std::move(value));
  }

  status write(const std::string& key, const std::string& value) override {
    DATA_BLOB in = blob_of(value);
    const std::string extra = entropy(key);
    DATA_BLOB salt = blob_of(extra);
    DATA_BLOB out{};
    const std::wstring description = L"Zeva AI record";
    if (!CryptProtectData(&in, description.c_str(), &salt, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      return system_failure("cannot seal the record");
    }
    const std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);

    // Written beside the record and moved over it, so a failed write leaves
    // the old record whole.
    const std::wstring target = path_of(key);
    const std::wstring temporary = target + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return system_failure("cannot create the record");
    DWORD written = 0;
    const bool ok =
        WriteFile(file, sealed.data(), static_cast<DWORD>(sealed.size()), &written, nullptr) &&
        written == sealed.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok) {
      DeleteFileW(temporary.c_str());
      return system_failure("cannot write the record");
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileW(temporary.c_str());
      return system_failure("cannot replace the record");
    }
    return ok_status();
  }

  status erase(const std::string& key) override {
    const std::wstring path = path_of(key);
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      return system_failure("cannot remove the record");
    }
    return ok_status();
  }

 private:
  std::wstring path_of(const std::string& key) const {
    const std::string name = file_name_of(key);
    return m_folder + L"\\" + std::wstring(name.begin(), name.end());
  }
  std::string entropy(const std::string& key) const { return m_application + "\n" + key; }

  std::wstring m_folder;
  std::string m_application;
};

}  // namespace

result<std::unique_ptr<record_vault>> open_system_vault(const std::string& application_id) {
  PWSTR local = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local) != S_OK) {
    CoTaskMemFree(local);
    return fail("the local application data folder is unknown");
  }
  std::wstring folder(local);
  CoTaskMemFree(local);
  folder += L"\\" + std::wstring(application_id.begin(), application_id.end());
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\records";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return system_failure("cannot create the records folder");
  }
  return std::unique_ptr<record_vault>(
      std::make_unique<dpapi_vault>(std::move(folder), application_id));
}

}  // namespace shell::plugins
