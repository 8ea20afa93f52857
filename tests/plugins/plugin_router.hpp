// Files a plug-in's rows into a router under "plugin:{name}|{command}", as
// start-up does, and runs its set-up.
#pragma once

#include <gtest/gtest.h>

#include "shell/core/plugin.hpp"

namespace test_support {

inline void install_plugin(shell::command_router& router, shell::app_handle& app, shell::plugin p) {
  if (p.setup) {
    auto ready = p.setup(app);
    ASSERT_TRUE(ready.ok()) << ready.error();
  }
  for (auto& row : p.commands) {
    row.name = shell::plugin_command_name(p.name, row.name);
    router.add(std::move(row));
  }
}

}  // namespace test_support
