#include "docker/docker_manager.hpp"

result<std::shared_ptr<DockerManager>> DockerManager::make() {
  return std::make_shared<DockerManager>();
}
