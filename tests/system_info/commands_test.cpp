// The three commands through the program's command table, reading this
// machine.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lib/command_table.hpp"
#include "system_info/nvidia_flag.hpp"
#include "system_info/system_info.hpp"
#include "test_app.hpp"

namespace {

struct routed {
  test_support::test_app t;
  shell::command_router router;
  routed() {
    install_command_table(router);
    t.app.state().manage(SystemInfo::make());
  }
};

std::string file_text(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(GetDeviceUuid, AnswersTheMachineIdAsAString) {
  routed r;
  auto first = r.t.call(r.router, "get_device_uuid");
  ASSERT_TRUE(first.ok) << first.payload;
  auto expected = file_text("/etc/machine-id");
  if (expected.empty()) expected = file_text("/var/lib/dbus/machine-id");
  EXPECT_EQ(nlohmann::json::parse(first.payload), expected);
  EXPECT_EQ(r.t.call(r.router, "get_device_uuid").payload, first.payload);
}

TEST(GetAllGpuInfo, AnswersAnArrayOfTheMachinesAdapters) {
  routed r;
  auto answer = r.t.call(r.router, "get_all_gpu_info", nullptr);
  ASSERT_TRUE(answer.ok) << answer.payload;
  auto gpus = nlohmann::json::parse(answer.payload);
  ASSERT_TRUE(gpus.is_array());
  for (const auto& gpu : gpus) {
    std::vector<std::string> keys;
    for (auto it = gpu.begin(); it != gpu.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(gpu.size(), 5u);
    EXPECT_TRUE(gpu["name"].is_string());
    EXPECT_TRUE(gpu["total_memory"].is_number_unsigned());
    EXPECT_TRUE(gpu["usage"].is_number_float());
    EXPECT_TRUE(gpu["is_nvidia"].is_boolean());
  }
  // Without the NVIDIA library here the flag stays unset.
  EXPECT_FALSE(is_nvidia().has_value());
}

TEST(GetSystemOverview, AnswersTheMachinesFigures) {
  routed r;
  auto answer = r.t.call(r.router, "get_system_overview");
  ASSERT_TRUE(answer.ok) << answer.payload;
  auto o = nlohmann::ordered_json::parse(answer.payload);
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"total_ram", "used_ram", "os_name", "system_name",
                                            "cpu_info", "network_type", "free_disk_space"}));
  const double pages = static_cast<double>(::sysconf(_SC_PHYS_PAGES));
  const double page_size = static_cast<double>(::sysconf(_SC_PAGE_SIZE));
  EXPECT_NEAR(o["total_ram"].get<double>(), pages * page_size / 1048576.0, 1.0);
  EXPECT_GT(o["used_ram"].get<double>(), 0.0);
  EXPECT_LE(o["used_ram"].get<double>(), o["total_ram"].get<double>());
  EXPECT_EQ(o["os_name"], "linux");
  EXPECT_EQ(o["system_name"], "Linux");
  ASSERT_EQ(o["cpu_info"].size(), static_cast<std::size_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  for (const auto& cpu : o["cpu_info"]) {
    EXPECT_EQ(cpu["name"], o["cpu_info"][0]["name"]);
    EXPECT_GE(cpu["usage"].get<double>(), 0.0);
    EXPECT_LE(cpu["usage"].get<double>(), 100.0);
    EXPECT_GE(cpu["frequency"].get<double>(), 0.0);
  }
  EXPECT_TRUE(o["network_type"].is_string());
  EXPECT_GT(o["free_disk_space"].get<double>(), 0.0);
}

TEST(GetSystemOverview, ManyCallsAtOnceTakeTurns) {
  routed r;
  std::vector<std::future<test_support::answer>> answers;
  for (int i = 0; i < 8; ++i) {
    answers.push_back(
        std::async(std::launch::async, [&] { return r.t.call(r.router, "get_system_overview"); }));
  }
  for (auto& a : answers) {
    auto answer = a.get();
    EXPECT_TRUE(answer.ok) << answer.payload;
  }
}

TEST(GetSystemOverview, HomeFromThePasswordFileWithoutHome) {
  routed r;
  ::unsetenv("HOME");
  auto answer = r.t.call(r.router, "get_system_overview");
  EXPECT_TRUE(answer.ok) << answer.payload;
}

}  // namespace
