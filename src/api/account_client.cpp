#include "api/account_client.hpp"

#include "api/http_transfer.hpp"
#include "api/login_reply.hpp"
#include "config/settings.hpp"
#include "security/sign_data.hpp"
#include "transfer/blocking_call.hpp"

namespace api {
namespace {

constexpr const char* login_path = "/v2/api/account/login";
constexpr const char* logout_path = "/v2/api/account/logout";

std::string service_name(const EnvConfig& config) {
  return "Service " + config.ACCOUNT_SERVICE_NAME;
}

http_request login_request(const EnvConfig& config, std::string signature, std::string json_data) {
  http_request request;
  request.method = "POST";
  request.url = config.ACCOUNT_BASE_URL + login_path;
  request.headers = {
      {"Signal", std::move(signature)}, {"servicename", service_name(config)},
      {"appPlatform", "windows"},       {"appVersion", "1.0.0"},
      {"appBuildNumber", "1"},          {"Content-Type", "application/json"},
      {"appVersionNumber", "1.0.0"},    {"zeva-ai-network", config::setting("CLIENT_IDENTIFIER")},
  };
  request.body = std::move(json_data);
  return request;
}

http_request logout_request(const EnvConfig& config) {
  http_request request;
  request.method = "GET";
  request.url = config.ACCOUNT_BASE_URL + logout_path;
  request.headers = {
      {"servicename", service_name(config)},
      {"appPlatform", "windows"},
      {"appVersion", "1.0.0"},
      {"appBuildNumber", "1"},
  };
  request.head_only = true;
  return request;
}

}  // namespace

// The work handed to a thread of its own is a named object, never a
// temporary inside the co_await expression, which GCC 12 may destroy twice.
boost::asio::awaitable<result<LoginResponse>> send_login_request(const EnvConfig& config,
                                                                 std::string json_data,
                                                                 transfer_limits limits) {
  auto signature = generate_signature(config.ENV, "ACCOUNT", json_data);
  if (!signature) co_return std::move(signature).take_failure();
  http_request request = login_request(config, std::move(*signature), std::move(json_data));
  request.limits = limits;
  auto exchange = [request = std::move(request)](transfer::abort_signal& abort) {
    auto reply = perform_transfer(request, &abort);
    if (!reply) return result<LoginResponse>(std::move(reply).take_failure());
    return read_login_reply(*reply);
  };
  co_return co_await transfer::on_own_thread<result<LoginResponse>>(std::move(exchange));
}

boost::asio::awaitable<status> logout_account(const EnvConfig& config, transfer_limits limits) {
  http_request request = logout_request(config);
  request.limits = limits;
  auto exchange = [request = std::move(request)](transfer::abort_signal& abort) {
    auto reply = perform_transfer(request, &abort);
    if (!reply) return status(std::move(reply).take_failure());
    return ok_status();
  };
  co_return co_await transfer::on_own_thread<status>(std::move(exchange));
}

}  // namespace api
