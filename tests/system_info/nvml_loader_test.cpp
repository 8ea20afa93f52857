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
  bool any_nvidia = false;
  for (const auto& gpu : gpus) any_nvidia = any_nvidia || gpu["is_nvidia"].get<bool>();
  // The library started, so the flag is decided: true only when one of this
  // machine's adapters is a device of the library.
  ASSERT_TRUE(is_nvidia().has_value());
  EXPECT_EQ(*is_nvidia(), any_nvidia);
}

}  // namespace
