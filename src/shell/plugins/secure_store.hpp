// The page's protected records: short text keys ("accessToken", "device")
// with text values, kept in the desktop's credential store. When the desktop
// has none, the records live in memory for this run only; they are never
// written anywhere in clear.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

// Where the records persist. Calls block; the store serializes them.
class record_vault {
 public:
  virtual ~record_vault() = default;
  // The value under the key, or nothing; a failure is the cause alone.
  virtual result<std::optional<std::string>> read(const std::string& key) = 0;
  virtual status write(const std::string& key, const std::string& value) = 0;
  // Removing an absent record is no failure.
  virtual status erase(const std::string& key) = 0;
};

// The OS body (secure_store_linux.cpp: the Secret Service through libsecret;
// secure_store_windows.cpp: files protected with DPAPI). Fails with the
// reason when the desktop has no usable credential store. Blocks.
result<std::unique_ptr<record_vault>> open_system_vault(const std::string& application_id);

using vault_opener = std::function<result<std::unique_ptr<record_vault>>()>;

// The records of one run. Any thread; calls run one at a time.
class secure_store {
 public:
  explicit secure_store(vault_opener open) : m_open(std::move(open)) {}

  // Opens the vault on the first call (also when a record call comes first);
  // answers whether the records outlive this run.
  bool init();
  // Failures: "Failed to read the credential store: {cause}",
  // "Failed to write to the credential store: {cause}",
  // "Failed to delete from the credential store: {cause}";
  // an empty key: "Invalid record key: the key is empty".
  result<std::optional<std::string>> get(const std::string& key);
  status insert(const std::string& key, const std::string& value);
  status remove(const std::string& key);

 private:
  bool open_locked();

  std::mutex m_mutex;
  vault_opener m_open;
  bool m_opened = false;
  std::unique_ptr<record_vault> m_vault;        // null: memory only
  std::map<std::string, std::string> m_memory;  // when there is no vault
};

// "init" -> {"persistent": bool}; "get" {key} -> text or null;
// "insert" {key, value} -> null; "delete" {key} -> null. The calls run on a
// thread of their own, since the credential store answers over D-Bus or the
// disk and may wait for the user to unlock it. Set-up registers the store as
// the application's state; the vault opens on the first call.
shell::plugin secure_store_plugin(vault_opener open);

}  // namespace shell::plugins
