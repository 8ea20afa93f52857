// A display-free application for tests: a main window that records the
// scripts handed to it, a main thread that runs tasks at once, and a real
// worker pool.
#pragma once

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/app_handle.hpp"
#include "shell/core/command_router.hpp"

namespace test_support {

class recording_window : public shell::window {
 public:
  explicit recording_window(std::string label) : m_label(std::move(label)) {}
  const std::string& label() const override { return m_label; }
  void eval(std::string script) override {
    std::lock_guard lock(m_mutex);
    m_scripts.push_back(std::move(script));
  }
  // Recorded as the script of the call alone.
  void call(shell::page_call call) override { eval(shell::call_script(call)); }
  status show() override {
    m_visible = true;
    return ok_status();
  }
  status hide() override {
    m_visible = false;
    return ok_status();
  }
  status set_focus() override { return ok_status(); }
  status close() override { return ok_status(); }
  bool is_visible() const override { return m_visible; }

  std::vector<std::string> scripts() const {
    std::lock_guard lock(m_mutex);
    return m_scripts;
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
  }

 private:
  std::string m_label;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_scripts;
  bool m_visible = false;
};

class inline_main_thread : public shell::main_thread {
 public:
  void post(shell::task work) override {
    std::lock_guard lock(m_mutex);
    work();
  }
  bool is_current() const override { return std::this_thread::get_id() == m_id; }

 private:
  std::recursive_mutex m_mutex;
  std::thread::id m_id = std::this_thread::get_id();
};

struct answer {
  bool ok = false;
  std::string payload;  // JSON text when ok, else the rejection text
};

struct test_app {
  std::shared_ptr<recording_window> main_window = std::make_shared<recording_window>("main");
  shell::app_handle app{std::make_shared<inline_main_thread>(), 4};

  test_app() { app.add_window(main_window); }
  // What the test started runs to its end first.
  ~test_app() { app.join_work(); }

  // Routes one call and waits for its answer (at most `limit`).
  answer call(const shell::command_router& router, const std::string& command,
              nlohmann::json args = nlohmann::json::object(),
              std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto settled = std::make_shared<std::promise<answer>>();
    auto future = settled->get_future();
    shell::invocation call;
    call.command = command;
    call.args = std::move(args);
    call.window_label = "main";
    call.reply = shell::responder(command, [settled](bool ok, std::string payload) {
      settled->set_value(answer{ok, std::move(payload)});
    });
    router.dispatch(std::move(call), app);
    if (future.wait_for(limit) != std::future_status::ready) return {false, "no answer in time"};
    return future.get();
  }
};

}  // namespace test_support
