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
      {"unix:///var/run/docker.sock", engine_fault::access_denied, "access-denied",
       "/var/run/docker.sock"},
      {"unix:///run/user/1000/docker.sock", engine_fault::no_engine, "no-engine",
       "/run/user/1000/docker.sock"},
      {"unix:///var/run/docker.sock", engine_fault::other, "unreachable", "/var/run/docker.sock"},
      {"tcp://build-host:2375", engine_fault::other, "unreachable", "tcp://build-host:2375"},
      {"ssh://me@build-host", engine_fault::no_engine, "no-engine", "ssh://me@build-host"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(engine_address(r.host), r.address) << r.host;
    EXPECT_EQ(
        engine_problem_json(r.host, r.fault).dump(),
        nlohmann::ordered_json({{"cause", r.cause}, {"address", r.address}, {"group", "docker"}})
            .dump())
        << r.host;
    EXPECT_EQ(engine_access_advice(r.host),
              "Permission denied on the Docker engine at " + r.address +
                  ": add this user to the \"docker\" group, then sign out and sign in again");
    EXPECT_EQ(engine_unreachable_advice(r.host, "Timeout error"),
              "The Docker engine at " + r.address + " cannot be reached: Timeout error");
  }
}

}  // namespace
