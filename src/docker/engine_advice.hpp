// What the user is told when the Docker engine cannot be used, by what kept
// the client from it: the texts of the job log and the page's view of the
// cause.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "docker/engine/engine_result.hpp"

// The engine's address as the user knows it: the socket's path of a unix://
// address, else the address as DOCKER_HOST writes it.
std::string engine_address(const std::string& host);

// "Permission denied on the Docker engine at {address}: add this user to the
// "{group}" group, then sign out and sign in again".
std::string engine_access_advice(const std::string& host);

// "The Docker engine at {address} cannot be reached: {detail}".
std::string engine_unreachable_advice(const std::string& host, const std::string& detail);

// The cause for the page: {"cause": "access-denied" | "no-engine" |
// "unreachable", "address": engine_address(host), "group": the group that
// may use the engine}.
nlohmann::ordered_json engine_problem_json(const std::string& host, docker::engine_fault fault);
