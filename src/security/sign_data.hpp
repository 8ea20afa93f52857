// The request signature: an HMAC-SHA256 of a request body, keyed by the
// service the request goes to and the environment the client runs in.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

// The four HMAC keys, one per service type and environment. They come from
// the build's settings and never reach the page, a log or an error text.
struct SigningKeys {
  std::string zeva_ai_production;
  std::string zeva_ai_development;
  std::string account_production;
  std::string account_development;

  // The keys of the settings SIGNING_KEY_{ZEVA_AI,ACCOUNT}_{PRODUCTION,DEVELOPMENT}.
  static SigningKeys from_settings();
};

// The keys of the running client, read from the settings on first use and
// unchanged afterwards. Any thread.
const SigningKeys& signing_keys();

// The signature of the UTF-8 bytes of `data`: 64 lower-case hexadecimal
// digits for "ZEVA_AI", 44 characters of padded standard Base64 for
// "ACCOUNT". Fails with "Invalid service type" (checked first) or
// "Invalid environment". Pure; any thread.
result<std::string> generate_signature(const SigningKeys& keys, std::string_view environment,
                                       std::string_view service_type, std::string_view data);

// The same with the running client's keys.
result<std::string> generate_signature(std::string_view environment, std::string_view service_type,
                                       std::string_view data);
