#include "report/release.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ReleaseName, IsPackageAtVersionComputedOnce) {
  std::vector<const std::string*> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &report::release_name(); });
  for (auto& t : threads) t.join();
  for (const auto* name : seen) EXPECT_EQ(name, &report::release_name());
  EXPECT_EQ(report::release_name(), "zeva-ai@0.2.2");
}

}  // namespace
