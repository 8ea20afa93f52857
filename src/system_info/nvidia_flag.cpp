#include "system_info/nvidia_flag.hpp"

#include <atomic>

namespace {
// 0: unset, 1: false, 2: true.
std::atomic<int> g_flag{0};
}  // namespace

bool set_is_nvidia_once(bool value) {
  int expected = 0;
  return g_flag.compare_exchange_strong(expected, value ? 2 : 1);
}

std::optional<bool> is_nvidia() {
  const int flag = g_flag.load();
  if (flag == 0) return std::nullopt;
  return flag == 2;
}
