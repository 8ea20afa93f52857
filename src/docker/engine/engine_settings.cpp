/*
 * Reads the engine's address and API version from the environment, each with a fallback, and
 * extracts the path from a unix socket address.
 */
#include "docker/engine/engine_settings.hpp"

#include <cstdlib>

#include "docker/engine/engine_transport.hpp"

namespace docker {
namespace {

std::string environment_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (value == nullptr || *value == '\0') return fallback;
  return value;
}

}  // namespace

engine_settings engine_settings_from_environment() {
  engine_settings settings;
  settings.host = environment_or("DOCKER_HOST", default_engine_host());
  settings.api_version = environment_or("DOCKER_API_VERSION", "");
  return settings;
}

std::optional<std::string> unix_socket_path(std::string_view host) {
  constexpr std::string_view scheme = "unix://";
  if (!host.starts_with(scheme)) return std::nullopt;
  return std::string(host.substr(scheme.size()));
}

}  // namespace docker
