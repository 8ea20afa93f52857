/*
 * Checks the functions that turn an HTTP status with its body, or a connection's error code, into
 * the text and the fault a caller gets. They are called directly with literal values, so no engine
 * or socket is involved. The last test also ties the combined failure value to the two functions
 * that work out its fault and its text separately.
 */
#include "docker/engine/engine_errors.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>

namespace {

TEST(EngineErrors, StatusTextTakesTheEnginesMessage) {
  // The message field alone is taken from a JSON body. Any other body is used as it stands without
  // its trailing newline, and an empty one leaves the text ending in a colon and a space.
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

// The fault a caller branches on, from the connection's error alone.
TEST(EngineErrors, AFailedConnectionNamesItsFault) {
  using docker::engine_fault;
  namespace errc = boost::system::errc;
  struct row {
    boost::system::error_code ec;
    engine_fault fault;
  };
  // Codes of the generic category and of Asio's own enums are mixed, so the match must hold across
  // categories. A timeout or an unreachable host is not taken as proof that no engine exists.
  const row rows[] = {
      {errc::make_error_code(errc::permission_denied), engine_fault::access_denied},
      {errc::make_error_code(errc::operation_not_permitted), engine_fault::access_denied},
      {boost::asio::error::access_denied, engine_fault::access_denied},
      {errc::make_error_code(errc::no_such_file_or_directory), engine_fault::no_engine},
      {boost::asio::error::connection_refused, engine_fault::no_engine},
      {boost::asio::error::timed_out, engine_fault::other},
      {errc::make_error_code(errc::not_a_directory), engine_fault::other},
      {boost::asio::error::host_unreachable, engine_fault::other},
      {boost::beast::error::timeout, engine_fault::other},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(docker::connection_fault(r.ec), r.fault) << r.ec.message();
    const auto failure = docker::connection_failure("unix:///x", r.ec);
    EXPECT_EQ(failure.fault, r.fault) << r.ec.message();
    EXPECT_EQ(failure.text, docker::connection_error_text("unix:///x", r.ec));
    // Zero stands for a failure that came before any HTTP answer.
    EXPECT_EQ(failure.http_status, 0u);
  }
}

}  // namespace
