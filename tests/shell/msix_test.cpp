#include "lib/msix.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CheckIsMsix, PathCases) {
  struct row {
    const char* path;
    bool msix;
  };
  const row rows[] = {
      {R"(C:\Program Files\WindowsApps\Zeva_0.2.2_x64\ZEVA_AI.exe)", true},
      {R"(c:\PROGRAM FILES\WINDOWSAPPS\x\ZEVA_AI.exe)", true},
      {R"(D:\Program Files\WindowsApps\x\ZEVA_AI.exe)", true},
      {R"(\\?\C:\program files\windowsapps\ZEVA_AI.exe)", true},
      {R"(C:\Program Files (x86)\WindowsApps\x\ZEVA_AI.exe)", false},
      {R"(C:\Program Files\Zeva AI\ZEVA_AI.exe)", false},
      {"/opt/zeva/ZEVA_AI", false},
      {"C:\\Program Files\\WindowsApps\xff\\ZEVA_AI.exe", true},
      {"C:\\Program\xff Files\\WindowsApps\\ZEVA_AI.exe", false},
      {"", false},
  };
  for (const auto& r : rows) EXPECT_EQ(is_msix_path(r.path), r.msix) << r.path;
}

TEST(CheckIsMsix, RunningExecutableIsNoStoreInstall) { EXPECT_FALSE(check_is_msix()); }

}  // namespace
