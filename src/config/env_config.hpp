// The thirteen settings that tie the client to one deployment of the network.
#pragma once

#include <string>

#include "result.hpp"

struct EnvConfig {
  std::string APP_SOCKET_URL;
  std::string APP_SOCKET_USERNAME;
  std::string APP_SOCKET_PASSWORD;
  std::string ACCOUNT_SERVICE_NAME;
  std::string ZEVA_AI_API_KEY;
  std::string ENV;
  std::string JOB_LOG_SOCKET_URL;
  std::string JOB_LOG_SOCKET_USERNAME;
  std::string JOB_LOG_SOCKET_PASSWORD;
  std::string ZEVA_AI_BASE_URL;
  std::string ACCOUNT_BASE_URL;
  std::string WEBSITE_BUY_NODE_URL;
  std::string ACCOUNT_LOGIN_BASE_URL;

  // The value set of an environment name. Only "PRODUCTION" has one; any
  // other name fails with "Invalid environment".
  static result<EnvConfig> make(const std::string& environment);
};

// The compact JSON object of all thirteen fields in declaration order.
std::string env_config_json(const EnvConfig& config);
