#include "docker/engine_advice.hpp"

#include <string_view>

#include "docker/docker_desktop_platform.hpp"

std::string engine_address(const std::string& host) {
  constexpr std::string_view scheme = "unix://";
  if (host.starts_with(scheme)) return host.substr(scheme.size());
  return host;
}

std::string engine_access_advice(const std::string& host) {
  return "Permission denied on the Docker engine at " + engine_address(host) +
         ": add this user to the \"" + docker_desktop::engine_access_group() +
         "\" group, then sign out and sign in again";
}

std::string engine_unreachable_advice(const std::string& host, const std::string& detail) {
  return "The Docker engine at " + engine_address(host) + " cannot be reached: " + detail;
}

nlohmann::ordered_json engine_problem_json(const std::string& host, docker::engine_fault fault) {
  const char* cause = "unreachable";
  if (fault == docker::engine_fault::access_denied) cause = "access-denied";
  if (fault == docker::engine_fault::no_engine) cause = "no-engine";
  return {{"cause", cause},
          {"address", engine_address(host)},
          {"group", docker_desktop::engine_access_group()}};
}
