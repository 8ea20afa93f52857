#include "security/sign_data.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/env_config.hpp"
#include "lib/command_table.hpp"
#include "test_app.hpp"

namespace {

SigningKeys same_key_everywhere(const std::string& key) { return SigningKeys{key, key, key, key}; }

// RFC 4231, test cases 1 to 7 (HMAC-SHA-256), with the Base64 form of each.
TEST(GenerateSignature, MatchesRfc4231Vectors) {
  struct vector {
    std::string key;
    std::string data;
    std::string hex;
    std::string base64;
  };
  const vector vectors[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
       "sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c="},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
       "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
       "dz6pHjaADkaFTbjr0JGBpylZCYs++MEi2WNVFM7VZf4="},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
       "\x17\x18\x19",
       std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b",
       "glWKOJpEPA6kzIGYmfIIOoXw+qPlePgHei4/9GcpZls="},
      // Test case 5 gives only the first 128 bits; the whole value is checked here.
      {std::string(20, '\x0c'), "Test With Truncation",
       "a3b6167473100ee06e0c796c2955552bfa6f7c0a6a8aef8b93f860aab0cd20c5",
       "o7YWdHMQDuBuDHlsKVVVK/pvfApqiu+Lk/hgqrDNIMU="},
      // Keys longer than the 64-byte block are hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
       "YOQxWR7gtn8Niiaqy/W3f44LxiE3KMUUBUYEDw7jf1Q="},
      {std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The "
       "key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2",
       "mwn/pxuUL8snY1+81bDpRL/cY2RPBxOTin9RU1w6NeI="},
  };
  for (const auto& v : vectors) {
    const SigningKeys keys = same_key_everywhere(v.key);
    for (const char* environment : {"PRODUCTION", "DEVELOPMENT"}) {
      auto hex = generate_signature(keys, environment, "ZEVA_AI", v.data);
      ASSERT_TRUE(hex.ok()) << hex.error();
      EXPECT_EQ(*hex, v.hex) << v.data;
      auto base64 = generate_signature(keys, environment, "ACCOUNT", v.data);
      ASSERT_TRUE(base64.ok()) << base64.error();
      EXPECT_EQ(*base64, v.base64) << v.data;
    }
  }
}

TEST(GenerateSignature, ChoosesTheKeyOfEachPair) {
  // RFC 4231 case 2 under one slot at a time; the other slots hold other keys.
  const std::string jefe_hex = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
  const std::string jefe_base64 = "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=";
  const std::string data = "what do ya want for nothing?";
  struct row {
    std::string SigningKeys::*slot;
    const char* environment;
    const char* service;
    std::string expected;
  };
  const row rows[] = {
      {&SigningKeys::zeva_ai_production, "PRODUCTION", "ZEVA_AI", jefe_hex},
      {&SigningKeys::zeva_ai_development, "DEVELOPMENT", "ZEVA_AI", jefe_hex},
      {&SigningKeys::account_production, "PRODUCTION", "ACCOUNT", jefe_base64},
      {&SigningKeys::account_development, "DEVELOPMENT", "ACCOUNT", jefe_base64},
  };
  for (const auto& r : rows) {
    SigningKeys keys{"zp", "zd", "ap", "ad"};
    keys.*r.slot = "Jefe";
    for (const auto& other : rows) {
      auto signature = generate_signature(keys, other.environment, other.service, data);
      ASSERT_TRUE(signature.ok());
      if (&other == &r) {
        EXPECT_EQ(*signature, r.expected) << r.environment << " " << r.service;
      } else {
        EXPECT_NE(*signature, other.expected) << other.environment << " " << other.service;
      }
    }
  }
}

TEST(GenerateSignature, TableOfCases) {
  const SigningKeys keys{"zeva-production", "zeva-development", "account-production",
                         "account-development"};
  struct row {
    const char* what;
    std::string environment;
    std::string service;
    std::string data;
    bool ok;
    std::string expected;  // the signature or the error text
  };
  const row rows[] = {
      {"empty data, hex", "PRODUCTION", "ZEVA_AI", "", true,
       "b53a0ebe894a4668aa3a5236b96be9e7650e1b8f7442ac8f4889bb2016679adf"},
      {"empty data, Base64", "PRODUCTION", "ACCOUNT", "", true,
       "eWmQn5MJiNYZSHQ0UxyfT/a2s/TQlH3lOX3WB7FRMpA="},
      {"non-ASCII data over its UTF-8 bytes", "DEVELOPMENT", "ZEVA_AI", "caf\xc3\xa9 \xe2\x82\xac",
       true, "b525c4d063ca8d374f92d19f06b4677c154bedc4bf4d283777f2ccdc757766dd"},
      {"JSON body", "DEVELOPMENT", "ACCOUNT", R"({"email":"a@b.c","password":"x"})", true,
       "Qk1tv6AfjGCTpXmxXkUOEgTBZc31PHBKZaOd/Q527to="},
      {"service type in lower case", "PRODUCTION", "zeva_ai", "x", false, "Invalid service type"},
      {"blank before the service type", "PRODUCTION", " ACCOUNT", "x", false,
       "Invalid service type"},
      {"empty service type", "PRODUCTION", "", "x", false, "Invalid service type"},
      {"unknown environment", "STAGING", "ZEVA_AI", "x", false, "Invalid environment"},
      {"environment in lower case", "production", "ACCOUNT", "x", false, "Invalid environment"},
      {"both wrong: the service type is checked first", "STAGING", "OTHER", "x", false,
       "Invalid service type"},
  };
  for (const auto& r : rows) {
    auto signature = generate_signature(keys, r.environment, r.service, r.data);
    ASSERT_EQ(signature.ok(), r.ok) << r.what;
    EXPECT_EQ(r.ok ? *signature : signature.error(), r.expected) << r.what;
  }
}

TEST(GenerateSignature, SignsWithAnEmptyKey) {
  auto signature = generate_signature(SigningKeys{}, "PRODUCTION", "ZEVA_AI", "");
  ASSERT_TRUE(signature.ok());
  EXPECT_EQ(*signature, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(GenerateSignature, DependsOnEveryByteOfTheBody) {
  const SigningKeys keys{"z", "zd", "a", "ad"};
  auto once = generate_signature(keys, "PRODUCTION", "ZEVA_AI", R"({"a":1,"b":2})");
  auto again = generate_signature(keys, "PRODUCTION", "ZEVA_AI", R"({"a":1,"b":2})");
  auto reordered = generate_signature(keys, "PRODUCTION", "ZEVA_AI", R"({"b":2,"a":1})");
  auto spaced = generate_signature(keys, "PRODUCTION", "ZEVA_AI", R"({"a": 1,"b":2})");
  auto account = generate_signature(keys, "PRODUCTION", "ACCOUNT", R"({"a":1,"b":2})");
  EXPECT_EQ(*once, *again);
  EXPECT_NE(*once, *reordered);
  EXPECT_NE(*once, *spaced);
  EXPECT_EQ(once->size(), 64u);
  EXPECT_EQ(once->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(account->size(), 44u);
  EXPECT_EQ(account->back(), '=');
}

// The command row reads the keys from the settings and the environment from
// EnvConfig's ENV.
class SignatureCommand : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SIGNING_KEY_ZEVA_AI_PRODUCTION", "key-zeva-production", 1);
    setenv("SIGNING_KEY_ZEVA_AI_DEVELOPMENT", "key-zeva-development", 1);
    setenv("SIGNING_KEY_ACCOUNT_PRODUCTION", "key-account-production", 1);
    setenv("SIGNING_KEY_ACCOUNT_DEVELOPMENT", "key-account-development", 1);
  }

  test_support::answer call(const std::string& environment, nlohmann::json args) {
    test_support::test_app t;
    auto config = *EnvConfig::make("PRODUCTION");
    config.ENV = environment;
    t.app.state().manage(std::make_shared<EnvConfig>(config));
    shell::command_router router;
    install_command_table(router);
    return t.call(router, "generate_signature", std::move(args));
  }
};

TEST_F(SignatureCommand, SignsWithTheSettingsKeysAndTheRunningEnvironment) {
  const SigningKeys keys{"key-zeva-production", "key-zeva-development", "key-account-production",
                         "key-account-development"};
  for (const char* environment : {"PRODUCTION", "DEVELOPMENT"}) {
    for (const char* service : {"ZEVA_AI", "ACCOUNT"}) {
      auto answer = call(environment, {{"serviceType", service}, {"data", "{\"n\":1}"}});
      ASSERT_TRUE(answer.ok) << answer.payload;
      EXPECT_EQ(answer.payload,
                "\"" + *generate_signature(keys, environment, service, "{\"n\":1}") + "\"");
    }
  }
}

TEST_F(SignatureCommand, RejectsWithTheTexts) {
  struct row {
    std::string environment;
    nlohmann::json args;
    std::string rejection;
  };
  const row rows[] = {
      {"PRODUCTION", {{"serviceType", "account"}, {"data", "x"}}, "Invalid service type"},
      {"STAGING", {{"serviceType", "ZEVA_AI"}, {"data", "x"}}, "Invalid environment"},
      {"STAGING", {{"serviceType", "NONE"}, {"data", "x"}}, "Invalid service type"},
      {"PRODUCTION",
       {{"serviceType", "ZEVA_AI"}},
       "invalid args `data` for command `generate_signature`: command generate_signature missing "
       "required key data"},
      {"PRODUCTION",
       {{"data", 5}},
       "invalid args `serviceType` for command `generate_signature`: command generate_signature "
       "missing required key serviceType"},
      {"PRODUCTION",
       {{"serviceType", "ZEVA_AI"}, {"data", 5}},
       "invalid args `data` for command `generate_signature`: invalid type: integer `5`, expected "
       "a string"},
  };
  for (const auto& r : rows) {
    auto answer = call(r.environment, r.args);
    EXPECT_FALSE(answer.ok) << r.args.dump();
    EXPECT_EQ(answer.payload, r.rejection) << r.args.dump();
  }
}

TEST_F(SignatureCommand, KeysNeverReachThePage) {
  test_support::test_app t;
  t.app.state().manage(std::make_shared<EnvConfig>(*EnvConfig::make("PRODUCTION")));
  shell::command_router router;
  install_command_table(router);
  ASSERT_TRUE(t.call(router, "load_env_config").ok);
  for (const auto& script : t.main_window->scripts()) {
    for (const char* key : {"key-zeva-production", "key-zeva-development", "key-account-production",
                            "key-account-development"}) {
      EXPECT_EQ(script.find(key), std::string::npos) << script;
    }
  }
}

}  // namespace
