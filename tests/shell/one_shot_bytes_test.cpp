#include "shell/core/one_shot_bytes.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(OneShotBytes, ServesEachPathOnce) {
  shell::one_shot_bytes store;
  const std::string a = store.add(std::string("a\0b", 3));
  const std::string b = store.add("");
  EXPECT_NE(a, b);
  for (const auto& path : {a, b}) {
    EXPECT_TRUE(path.starts_with(shell::one_shot_bytes::prefix)) << path;
    EXPECT_EQ(path.size(), shell::one_shot_bytes::prefix.size() + 32) << path;
  }
  const std::pair<std::string, std::optional<std::string>> reads[] = {
      {a, std::string("a\0b", 3)},
      {a, std::nullopt},  // served already
      {b, ""},
      {"/.once/0123456789abcdef0123456789abcdef", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, bytes] : reads) EXPECT_EQ(store.take(path), bytes) << path;
}

TEST(OneShotBytes, ForgetsBytesNobodyReads) {
  shell::one_shot_bytes store(std::chrono::milliseconds(20));
  const std::string path = store.add("late");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(store.take(path), std::nullopt);
}

}  // namespace
