#include "docker/image_commands.hpp"

#include "docker/docker_desktop.hpp"

namespace {

result<shell::json_text> is_docker_desktop_installed(const shell::invocation&, shell::app_handle&) {
  return shell::json_bool(docker_is_docker_desktop_installed());
}

}  // namespace

std::vector<shell::command_row> docker_image_commands() {
  std::vector<shell::command_row> rows;
  rows.push_back(shell::sync_command("docker_is_docker_desktop_installed", is_docker_desktop_installed));
  return rows;
}
