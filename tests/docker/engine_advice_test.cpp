/*
 * Checks what the user is told when the Docker engine cannot be used, both as JSON and as a
 * sentence. One table covers an engine that cannot be reached, the other a socket that refuses
 * this user. Every row goes through the JSON and the text functions, so the two forms are held to
 * the same cause. No engine is needed, since the functions work from the values passed in.
 */
#include "docker/engine_advice.hpp"

#include <gtest/gtest.h>

namespace {

using docker::engine_fault;

TEST(EngineAdvice, EachCauseIsToldWithTheAddressTheUserKnows) {
  struct row {
    std::string host;
    engine_fault fault;
    std::string cause;
    std::string address;
  };
  const row rows[] = {
      {"unix:///run/user/1000/docker.sock", engine_fault::no_engine, "no-engine",
       "/run/user/1000/docker.sock"},
      {"unix:///var/run/docker.sock", engine_fault::other, "unreachable", "/var/run/docker.sock"},
      {"tcp://build-host:2375", engine_fault::other, "unreachable", "tcp://build-host:2375"},
      {"ssh://me@build-host", engine_fault::no_engine, "no-engine", "ssh://me@build-host"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(engine_address(r.host), r.address) << r.host;
    // Comparing the dumped text of an ordered object makes the key order part of the check: cause
    // first, then address.
    EXPECT_EQ(engine_problem_json(r.host, r.fault).dump(),
              nlohmann::ordered_json({{"cause", r.cause}, {"address", r.address}}).dump())
        << r.host;
    EXPECT_EQ(engine_unreachable_advice(r.host, "Timeout error"),
              "The Docker engine at " + r.address + " cannot be reached: Timeout error");
  }
}

TEST(EngineAdvice, ADenialNamesTheCureThatHelps) {
  using kind = engine_denial::kind;
  struct row {
    engine_denial denial;
    std::string json;
    std::string cure;  // after "Permission denied on the Docker engine at /run/docker.sock: "
  };
  const row rows[] = {
      {{kind::group, "docker"},
       R"({"denial":"group","group":"docker"})",
       "add this user to the \"docker\" group, then sign out and sign in again"},
      {{kind::group, "docker-users"},
       R"({"denial":"group","group":"docker-users"})",
       "add this user to the \"docker-users\" group, then sign out and sign in again"},
      {{kind::owner, "alice"},
       R"({"denial":"owner","owner":"alice"})",
       "its socket lets in only its owner \"alice\"; use the engine as that user, or point "
       "DOCKER_HOST at an engine this user may use"},
      {{kind::folder, "/run/user/1000"},
       R"({"denial":"folder","folder":"/run/user/1000"})",
       "this user may not enter the folder /run/user/1000 on the way to it; point DOCKER_HOST at "
       "an engine this user may reach"},
      {{kind::other, ""},
       R"({"denial":"other"})",
       "the modes of its socket and of the folders on the way let this user in, so something else "
       "refuses it (an access control list or a security module)"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(engine_denial_json(r.denial).dump(), r.json);
    // The host is the same for every row, so the group, owner or folder named in the text can only
    // come from the denial.
    EXPECT_EQ(engine_access_advice("unix:///run/docker.sock", r.denial),
              "Permission denied on the Docker engine at /run/docker.sock: " + r.cure);
  }
}

}  // namespace
