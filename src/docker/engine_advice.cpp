/*
 * Turns an engine fault or a denial into text for the user and JSON for the page. Both forms show
 * the address through engine_address, so they name the engine alike. The text functions work on
 * what the caller passes in, while engine_problem_json looks up the denial itself when access was
 * refused.
 */
#include "docker/engine_advice.hpp"

#include "docker/engine/engine_settings.hpp"

namespace {

// The word serves twice in the JSON: as the value of "denial" and as the key that holds the name.
const char* denial_key(engine_denial::kind kind) {
  switch (kind) {
    case engine_denial::kind::group:
      return "group";
    case engine_denial::kind::owner:
      return "owner";
    case engine_denial::kind::folder:
      return "folder";
    case engine_denial::kind::other:
      return "other";
  }
  // Reached only by a value outside the enumerators.
  return "other";
}

}  // namespace

std::string engine_address(const std::string& host) {
  return docker::unix_socket_path(host).value_or(host);
}

std::string engine_access_advice(const std::string& host, const engine_denial& denial) {
  std::string cure;
  switch (denial.what) {
    case engine_denial::kind::group:
      cure = "add this user to the \"" + denial.name + "\" group, then sign out and sign in again";
      break;
    case engine_denial::kind::owner:
      cure = "its socket lets in only its owner \"" + denial.name +
             "\"; use the engine as that user, or point DOCKER_HOST at an engine this user may "
             "use";
      break;
    case engine_denial::kind::folder:
      cure = "this user may not enter the folder " + denial.name +
             " on the way to it; point DOCKER_HOST at an engine this user may reach";
      break;
    case engine_denial::kind::other:
      // This kind names nothing, so `denial.name` is left out of the text.
      cure =
          "the modes of its socket and of the folders on the way let this user in, so something "
          "else refuses it (an access control list or a security module)";
      break;
  }
  return "Permission denied on the Docker engine at " + engine_address(host) + ": " + cure;
}

std::string engine_unreachable_advice(const std::string& host, const std::string& detail) {
  return "The Docker engine at " + engine_address(host) + " cannot be reached: " + detail;
}

nlohmann::ordered_json engine_denial_json(const engine_denial& denial) {
  nlohmann::ordered_json fields = {{"denial", denial_key(denial.what)}};
  // A group named "docker" gives {"denial": "group", "group": "docker"}; the kind "other" gives
  // {"denial": "other"} alone.
  if (denial.what != engine_denial::kind::other) fields[denial_key(denial.what)] = denial.name;
  return fields;
}

nlohmann::ordered_json engine_problem_json(const std::string& host, docker::engine_fault fault) {
  // Stays for each fault that the two tests below do not match.
  const char* cause = "unreachable";
  if (fault == docker::engine_fault::access_denied) cause = "access-denied";
  if (fault == docker::engine_fault::no_engine) cause = "no-engine";
  nlohmann::ordered_json problem = {{"cause", cause}, {"address", engine_address(host)}};
  if (fault == docker::engine_fault::access_denied) {
    // Looked up only for a refusal, and at the time of this call. The update merges the fields
    // beside "cause" and "address" instead of nesting them.
    problem.update(engine_denial_json(engine_denial_at(host)));
  }
  return problem;
}
