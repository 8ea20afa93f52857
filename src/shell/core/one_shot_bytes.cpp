#include "shell/core/one_shot_bytes.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>

namespace shell {
namespace {

// 128 random bits as 32 hex digits.
std::string random_name() {
  unsigned char bits[16];
  if (RAND_bytes(bits, sizeof bits) != 1) std::abort();
  static constexpr char hex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char b : bits) {
    name.push_back(hex[b >> 4]);
    name.push_back(hex[b & 0xf]);
  }
  return name;
}

}  // namespace

std::string one_shot_bytes::add(std::string bytes) {
  const auto now = clock_type::now();
  std::string path = std::string(prefix) + random_name();
  std::lock_guard lock(m_mutex);
  forget_expired(now);
  m_entries.push_back({path, std::move(bytes), now});
  return path;
}

std::optional<std::string> one_shot_bytes::take(std::string_view path) {
  std::lock_guard lock(m_mutex);
  forget_expired(clock_type::now());
  auto found = std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const entry& e) { return e.path == path; });
  if (found == m_entries.end()) return std::nullopt;
  std::string bytes = std::move(found->bytes);
  m_entries.erase(found);
  return bytes;
}

void one_shot_bytes::forget_expired(clock_type::time_point now) {
  std::erase_if(m_entries, [&](const entry& e) { return now - e.added > m_keep_for; });
}

}  // namespace shell
