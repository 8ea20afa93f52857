#include "api/commands.hpp"

#include "api/account_client.hpp"
#include "config/env_config.hpp"
#include "security/sign_data.hpp"
#include "shell/core/command_args.hpp"

namespace {

using shell::invocation;
using shell::json_text;

result<json_text> generate_signature_command(const invocation& call, shell::app_handle& app) {
  auto service_type = shell::arg_text(call, "serviceType");
  if (!service_type) return std::move(service_type).take_failure();
  auto data = shell::arg_text(call, "data");
  if (!data) return std::move(data).take_failure();
  auto signature = generate_signature(app.state<EnvConfig>().ENV, *service_type, *data);
  if (!signature) return std::move(signature).take_failure();
  return shell::json_string(*signature);
}

boost::asio::awaitable<result<json_text>> login_with_account(invocation call,
                                                             shell::app_handle& app) {
  auto json_data = shell::arg_text(call, "jsonData");
  if (!json_data) co_return std::move(json_data).take_failure();
  auto tokens = co_await api::send_login_request(app.state<EnvConfig>(), std::move(*json_data));
  if (!tokens) co_return std::move(tokens).take_failure();
  co_return shell::json_value(api::login_response_json(*tokens));
}

boost::asio::awaitable<result<json_text>> logout_account(invocation call, shell::app_handle& app) {
  auto done = co_await api::logout_account(app.state<EnvConfig>());
  if (!done) co_return std::move(done).take_failure();
  co_return shell::json_null();
}

}  // namespace

std::vector<shell::command_row> account_commands() {
  std::vector<shell::command_row> rows;
  rows.push_back(shell::sync_command("generate_signature", generate_signature_command));
  rows.push_back(shell::async_command("login_with_account", login_with_account));
  rows.push_back(shell::async_command("logout_account", logout_account));
  return rows;
}
