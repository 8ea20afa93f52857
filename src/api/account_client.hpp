// Sign-in and sign-out against the account API. Each call makes its own HTTP
// client, runs its transfer off the worker pool and keeps nothing. The
// password in the body and the tokens in the reply are never written out.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "api/account_response.hpp"
#include "api/http_transfer.hpp"
#include "config/env_config.hpp"
#include "result.hpp"

namespace api {

// Signs `json_data` for "ACCOUNT" with the configuration's ENV and posts it,
// unchanged, to ACCOUNT_BASE_URL + "/v2/api/account/login". Answers the tokens
// of a reply with HTTP status 2xx and `status` 200.
boost::asio::awaitable<result<LoginResponse>> send_login_request(const EnvConfig& config,
                                                                 std::string json_data,
                                                                 transfer_limits limits = {});

// Tells the account API that this client signs out: GET ACCOUNT_BASE_URL +
// "/v2/api/account/logout", done as soon as the reply's head arrives,
// whatever it says.
boost::asio::awaitable<status> logout_account(const EnvConfig& config, transfer_limits limits = {});

}  // namespace api
