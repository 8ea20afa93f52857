// Bytes that a command hands to its page outside the answer's JSON text: the
// answer names them by a one-shot path on the asset origin, and the page
// reads them from there once, as a binary response. The name is random and
// unguessable, the bytes are served once and then forgotten, and bytes the
// page never reads are forgotten after `keep_for`.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class one_shot_bytes {
 public:
  using clock_type = std::chrono::steady_clock;
  // Every path begins so; nothing of the asset table does.
  static constexpr std::string_view prefix = "/.once/";

  explicit one_shot_bytes(clock_type::duration keep_for = std::chrono::minutes(2))
      : m_keep_for(keep_for) {}

  // Any thread. Holds the bytes and answers the path that serves them.
  std::string add(std::string bytes);
  // Any thread. The bytes of the path, once; nothing for a path that was
  // served already, has expired or never was.
  std::optional<std::string> take(std::string_view path);

 private:
  struct entry {
    std::string path;
    std::string bytes;
    clock_type::time_point added;
  };
  void forget_expired(clock_type::time_point now);

  clock_type::duration m_keep_for;
  std::mutex m_mutex;
  std::vector<entry> m_entries;
};

}  // namespace shell
