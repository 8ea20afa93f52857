// What the user is told when the Docker engine cannot be used, by what kept
// the client from it: the texts of the job log and the page's view of the
// cause.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "docker/engine/engine_result.hpp"
#include "docker/engine_denial.hpp"

// The engine's address as the user knows it: the socket's path of a unix://
// address, else the address as DOCKER_HOST writes it.
std::string engine_address(const std::string& host);

// "Permission denied on the Docker engine at {address}: " and the cure the
// denial names:
// - group: "add this user to the "{group}" group, then sign out and sign in
//   again";
// - owner: "its socket lets in only its owner "{owner}"; use the engine as
//   that user, or point DOCKER_HOST at an engine this user may use";
// - folder: "this user may not enter the folder {folder} on the way to it;
//   point DOCKER_HOST at an engine this user may reach";
// - other: "the modes of its socket and of the folders on the way let this
//   user in, so something else refuses it (an access control list or a
//   security module)".
std::string engine_access_advice(const std::string& host, const engine_denial& denial);

// "The Docker engine at {address} cannot be reached: {detail}".
std::string engine_unreachable_advice(const std::string& host, const std::string& detail);

// The cause for the page: {"cause": "access-denied" | "no-engine" |
// "unreachable", "address": engine_address(host)}, and for "access-denied"
// what the socket and its folders allow, as engine_denial_at(host) finds it:
// "denial": "group" | "owner" | "folder" | "other", with "group", "owner" or
// "folder" naming the group, the owner or the folder.
nlohmann::ordered_json engine_problem_json(const std::string& host, docker::engine_fault fault);

// The fields of a denial in that answer: "denial", and its name under the
// denial's own key.
nlohmann::ordered_json engine_denial_json(const engine_denial& denial);
