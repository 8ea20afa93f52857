#include "lib/command_table.hpp"

#include "api/commands.hpp"
#include "docker/container_commands.hpp"
#include "docker/image_commands.hpp"
#include "lib/shell_commands.hpp"
#include "system_info/commands.hpp"

status install_command_table(shell::command_router& router) {
  for (auto rows : {shell_commands(), system_info_commands(), account_commands(),
                    docker_container_commands(), docker_image_commands()}) {
    for (auto& row : rows) {
      if (auto added = router.add(std::move(row)); !added) return added;
    }
  }
  return ok_status();
}
