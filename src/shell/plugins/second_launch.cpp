#include "shell/plugins/second_launch.hpp"

#include <cstdio>

namespace shell::plugins {

void on_second_instance(shell::app_handle& app, const std::vector<std::string>&,
                        const std::string&) {
  auto window = app.get_window("main");
  if (!window) {
    std::fprintf(stderr, "no main window\n");
    return;
  }
  (void)window->set_focus();
}

}  // namespace shell::plugins
