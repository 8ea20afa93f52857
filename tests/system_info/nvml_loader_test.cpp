// The command finds the library by its file name through the loader's search
// path; CTest points LD_LIBRARY_PATH at the stand-in library.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "system_info/commands.hpp"
#include "system_info/nvidia_flag.hpp"
#include "test_app.hpp"

namespace {

TEST(GetAllGpuInfo, LoadsTheLibraryByNameAndDecidesTheFlag) {
  test_support::test_app t;
  shell::command_router router;
  for (auto& row : system_info_commands()) router.add(std::move(row));
  auto answer = t.call(router, "get_all_gpu_info");
  ASSERT_TRUE(answer.ok) << answer.payload;
  auto gpus = nlohmann::json::parse(answer.payload);
  // The library started and counts two devices: they are listed whether or
  // not one of this machine's display adapters pairs with them, and the flag
  // is set.
  int nvidia = 0;
  for (const auto& gpu : gpus) nvidia += gpu["is_nvidia"].get<bool>() ? 1 : 0;
  EXPECT_EQ(nvidia, 2);
  EXPECT_EQ(is_nvidia(), true);
}

}  // namespace
