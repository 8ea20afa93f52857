#include "docker/engine/engine_errors.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>

namespace {

TEST(EngineErrors, StatusTextTakesTheEnginesMessage) {
  EXPECT_EQ(docker::status_error_text(404, R"({"message":"No such container: x"})"),
            "Docker responded with status code 404: No such container: x");
  EXPECT_EQ(docker::status_error_text(500, "plain failure\n"),
            "Docker responded with status code 500: plain failure");
  EXPECT_EQ(docker::status_error_text(304, ""), "Docker responded with status code 304: ");
}

TEST(EngineErrors, TheRequestTimeOutReadsTimeoutError) {
  EXPECT_EQ(docker::transport_error_text(boost::beast::error::timeout), "Timeout error");
  EXPECT_EQ(docker::connection_error_text("unix:///x", boost::beast::error::timeout),
            "Timeout error");
  EXPECT_EQ(docker::connection_error_text("unix:///x", boost::asio::error::connection_refused),
            "Cannot connect to the Docker engine at unix:///x: Connection refused");
}

}  // namespace
