#include "shell/plugins/secure_store.hpp"

#include <iostream>

#include "shell/core/command_args.hpp"
#include "transfer/blocking_call.hpp"

namespace shell::plugins {
namespace {

using answer = boost::asio::awaitable<result<shell::json_text>>;

status check_key(const std::string& key) {
  if (key.empty()) return fail("Invalid record key: the key is empty");
  return ok_status();
}

// Runs one blocking store call on a thread of its own, away from the main
// thread and the pool: the credential store may wait for the user to unlock
// it.
template <class Work>
boost::asio::awaitable<result<shell::json_text>> off_thread(Work work) {
  return transfer::on_own_thread<result<shell::json_text>>(std::move(work));
}

}  // namespace

bool secure_store::open_locked() {
  if (!m_opened) {
    m_opened = true;
    auto vault = m_open();
    if (vault) {
      m_vault = std::move(*vault);
    } else {
      std::cerr << "The desktop has no usable credential store (" << vault.error()
                << "); the sign-in is kept for this run only." << std::endl;
    }
  }
  return m_vault != nullptr;
}

bool secure_store::init() {
  std::lock_guard lock(m_mutex);
  return open_locked();
}

result<std::optional<std::string>> secure_store::get(const std::string& key) {
  if (auto valid = check_key(key); !valid) return std::move(valid).take_failure();
  std::lock_guard lock(m_mutex);
  if (!open_locked()) {
    auto found = m_memory.find(key);
    if (found == m_memory.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  auto value = m_vault->read(key);
  if (!value) return fail("Failed to read the credential store: " + value.error());
  return value;
}

status secure_store::insert(const std::string& key, const std::string& value) {
  if (auto valid = check_key(key); !valid) return valid;
  std::lock_guard lock(m_mutex);
  if (!open_locked()) {
    m_memory[key] = value;
    return ok_status();
  }
  auto written = m_vault->write(key, value);
  if (!written) return fail("Failed to write to the credential store: " + written.error());
  return written;
}

status secure_store::remove(const std::string& key) {
  if (auto valid = check_key(key); !valid) return valid;
  std::lock_guard lock(m_mutex);
  if (!open_locked()) {
    m_memory.erase(key);
    return ok_status();
  }
  auto erased = m_vault->erase(key);
  if (!erased) return fail("Failed to delete from the credential store: " + erased.error());
  return erased;
}

shell::plugin secure_store_plugin(vault_opener open) {
  shell::plugin p;
  p.name = "secure-store";
  p.setup = [open](shell::app_handle& app) -> status {
    app.state().manage(std::make_shared<secure_store>(open));
    return ok_status();
  };
  p.commands.push_back(
      shell::async_command("init", [](shell::invocation, shell::app_handle& app) -> answer {
        auto work = [&store = app.state<secure_store>()]() -> result<shell::json_text> {
          return shell::json_value(nlohmann::ordered_json{{"persistent", store.init()}});
        };
        co_return co_await off_thread(std::move(work));
      }));
  p.commands.push_back(
      shell::async_command("get", [](shell::invocation call, shell::app_handle& app) -> answer {
        auto key = shell::arg_text(call, "key");
        if (!key) co_return std::move(key).take_failure();
        auto work = [&store = app.state<secure_store>(),
                     key = std::move(*key)]() -> result<shell::json_text> {
          auto value = store.get(key);
          if (!value) return std::move(value).take_failure();
          return *value ? shell::json_string(**value) : shell::json_null();
        };
        co_return co_await off_thread(std::move(work));
      }));
  p.commands.push_back(
      shell::async_command("insert", [](shell::invocation call, shell::app_handle& app) -> answer {
        auto key = shell::arg_text(call, "key");
        if (!key) co_return std::move(key).take_failure();
        auto value = shell::arg_text(call, "value");
        if (!value) co_return std::move(value).take_failure();
        auto work = [&store = app.state<secure_store>(), key = std::move(*key),
                     value = std::move(*value)]() -> result<shell::json_text> {
          auto written = store.insert(key, value);
          if (!written) return std::move(written).take_failure();
          return shell::json_null();
        };
        co_return co_await off_thread(std::move(work));
      }));
  p.commands.push_back(
      shell::async_command("delete", [](shell::invocation call, shell::app_handle& app) -> answer {
        auto key = shell::arg_text(call, "key");
        if (!key) co_return std::move(key).take_failure();
        auto work = [&store = app.state<secure_store>(),
                     key = std::move(*key)]() -> result<shell::json_text> {
          auto erased = store.remove(key);
          if (!erased) return std::move(erased).take_failure();
          return shell::json_null();
        };
        co_return co_await off_thread(std::move(work));
      }));
  return p;
}

}  // namespace shell::plugins
