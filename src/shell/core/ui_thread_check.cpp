#include "shell/core/ui_thread_check.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace shell {
namespace {

std::atomic<std::thread::id> ui_thread;

}  // namespace

void mark_ui_thread() { ui_thread.store(std::this_thread::get_id()); }

void expect_ui_thread(const char* where) {
#ifdef ZEVA_UI_THREAD_CHECKS
  const std::thread::id marked = ui_thread.load();
  if (marked == std::thread::id() || marked == std::this_thread::get_id()) return;
  std::fprintf(stderr, "GTK called off the main thread: %s\n", where);
  std::fflush(stderr);
  std::abort();
#else
  (void)where;
#endif
}

}  // namespace shell
