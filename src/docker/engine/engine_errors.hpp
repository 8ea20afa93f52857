// The client's error texts, which reach the page inside the commands' texts.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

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

}  // namespace docker
