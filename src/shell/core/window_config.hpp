// How the shell creates one window of the application context.
#pragma once

#include <string>

namespace shell {

struct window_config {
  std::string label;
  std::string title;
  std::string start_path;  // a path on the page origin, "/"
  int width = 800;
  int height = 600;
  // A window that cannot be resized cannot be maximised either.
  bool resizable = true;
  bool visible = true;
};

}  // namespace shell
