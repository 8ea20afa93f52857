#include "docker/engine/duration_text.hpp"

#include <cstdint>

namespace docker {
namespace {

// whole, then "." and the fraction of `digits` digits without trailing zeros.
std::string with_fraction(std::int64_t whole, std::int64_t fraction, int digits) {
  std::string text = std::to_string(whole);
  if (fraction == 0) return text;
  std::string tail = std::to_string(fraction);
  tail.insert(0, static_cast<std::size_t>(digits) - tail.size(), '0');
  while (tail.back() == '0') tail.pop_back();
  return text + "." + tail;
}

}  // namespace

std::string duration_text(std::chrono::nanoseconds duration) {
  std::int64_t ns = duration.count() < 0 ? 0 : duration.count();
  if (ns >= 1'000'000'000) return with_fraction(ns / 1'000'000'000, ns % 1'000'000'000, 9) + "s";
  if (ns >= 1'000'000) return with_fraction(ns / 1'000'000, ns % 1'000'000, 6) + "ms";
  if (ns >= 1'000) return with_fraction(ns / 1'000, ns % 1'000, 3) + "\xC2\xB5s";
  return std::to_string(ns) + "ns";
}

std::string limit_text(std::chrono::nanoseconds limit) {
  constexpr std::chrono::nanoseconds minute = std::chrono::minutes(1);
  if (limit >= minute && limit % minute == std::chrono::nanoseconds::zero()) {
    auto minutes = limit / minute;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  return duration_text(limit);
}

}  // namespace docker
