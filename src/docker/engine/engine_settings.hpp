// Where the Docker Engine listens, which API version every request names,
// how long a request may wait for the head of the engine's answer, and how
// long a body may go without a byte after it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace docker {

struct engine_settings {
  // "unix:///path/to/socket" or "npipe:////./pipe/name", as DOCKER_HOST writes it.
  std::string host;
  // The version prefix of every request path, without the "v": "1.47".
  // Empty: agreed with the engine (engine_client).
  std::string api_version{};
  // Counts from the start of a request until the answer's head has arrived;
  // streamed bodies after the head are not limited by it.
  std::chrono::nanoseconds request_timeout = std::chrono::seconds(120);
  // Once the head has arrived, the longest wait for the next byte of the
  // body (pull progress, archive bytes, any answer's body). The raw stream of
  // an attached container is not limited by it: a job may be silent for long,
  // and the container monitor has its own rules for that.
  std::chrono::nanoseconds body_idle_timeout = std::chrono::seconds(120);
};

// DOCKER_HOST (else the platform's local engine) and DOCKER_API_VERSION, read
// as the Docker tools read them. Without DOCKER_API_VERSION the version is
// agreed with the engine.
engine_settings engine_settings_from_environment();

// The socket's path of a "unix://" address; nothing for any other.
std::optional<std::string> unix_socket_path(std::string_view host);

}  // namespace docker
