/*
 * Turns failures of an engine request into the text callers pass on and, for a failed connection,
 * into a fault they can branch on. An HTTP error answer, a broken exchange, a stalled body and a
 * failed connection each have their own function. connection_failure derives both text and fault
 * from one error code, so the two agree.
 */
#include "docker/engine/engine_errors.hpp"

#include <boost/beast/core/error.hpp>
#include <nlohmann/json.hpp>

#include "docker/engine/duration_text.hpp"

namespace docker {

std::string status_error_text(unsigned status, std::string_view body) {
  std::string message(body);
  // With exceptions off, a body that isn't valid JSON gives a discarded value, for which
  // is_object() is false, so the raw body stays the message.
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_object() && parsed.contains("message") && parsed["message"].is_string()) {
    message = parsed["message"].get<std::string>();
  } else {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
  }
  return "Docker responded with status code " + std::to_string(status) + ": " + message;
}

std::string transport_error_text(const boost::system::error_code& ec) {
  if (ec == boost::beast::error::timeout) return "Timeout error";
  return "Docker engine connection failed: " + ec.message();
}

std::string body_idle_text(std::chrono::nanoseconds limit) {
  return "No data from the Docker engine for " + limit_text(limit);
}

std::string connection_error_text(std::string_view host, const boost::system::error_code& ec) {
  if (ec == boost::beast::error::timeout) return "Timeout error";
  return "Cannot connect to the Docker engine at " + std::string(host) + ": " + ec.message();
}

engine_fault connection_fault(const boost::system::error_code& ec) {
  namespace errc = boost::system::errc;
  // These compare against portable conditions, so the error's category maps platform codes onto
  // them.
  if (ec == errc::permission_denied || ec == errc::operation_not_permitted) {
    return engine_fault::access_denied;
  }
  if (ec == errc::no_such_file_or_directory || ec == errc::connection_refused) {
    return engine_fault::no_engine;
  }
  return engine_fault::other;
}

engine_failure connection_failure(std::string_view host, const boost::system::error_code& ec) {
  return {connection_error_text(host, ec), 0, connection_fault(ec)};
}

}  // namespace docker
