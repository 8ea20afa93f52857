// The client's error texts, which reach the page inside the commands' texts.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

#include "docker/engine/engine_result.hpp"

namespace docker {

// "Docker responded with status code {status}: {message}", the message taken
// from the engine's error answer {"message": ...}, else its body as it came.
std::string status_error_text(unsigned status, std::string_view body);

// "Timeout error" for the request time-out, else what failed on the wire.
std::string transport_error_text(const boost::system::error_code& ec);

// "No data from the Docker engine for {limit}": a body that stalled.
std::string body_idle_text(std::chrono::nanoseconds limit);

// "Cannot connect to the Docker engine at {host}: {cause}", or "Timeout error".
std::string connection_error_text(std::string_view host, const boost::system::error_code& ec);

// What a failed connection says of the engine: access_denied for a refusal
// of this user (EACCES, EPERM; on Windows ERROR_ACCESS_DENIED), no_engine for
// no socket there or nothing listening on it (ENOENT, ECONNREFUSED; on
// Windows ERROR_FILE_NOT_FOUND), other for anything else.
engine_fault connection_fault(const boost::system::error_code& ec);

// The failed connection to `host`: its text and its fault.
engine_failure connection_failure(std::string_view host, const boost::system::error_code& ec);

}  // namespace docker
