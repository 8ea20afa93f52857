#include "api/account_response.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ParseResponse, ReadsTheEnvelope) {
  auto full = api::parse_response(
      R"({"data":{"accessToken":"a","refreshToken":"r","more":{"x":1}},"status":200,)"
      R"("message":"ok","errors":[{"parameter":"email","message":"bad"},{}],"other":[1]})");
  ASSERT_TRUE(full.ok()) << full.error();
  ASSERT_TRUE(full->data.has_value());
  EXPECT_EQ(full->data->accessToken, "a");
  EXPECT_EQ(full->data->refreshToken, "r");
  EXPECT_EQ(full->status, 200);
  EXPECT_EQ(full->message, "ok");
  ASSERT_TRUE(full->errors.has_value());
  ASSERT_EQ(full->errors->size(), 2u);
  EXPECT_EQ((*full->errors)[0].parameter, "email");
  EXPECT_FALSE((*full->errors)[1].message.has_value());

  auto bare =
      api::parse_response(" \n{\"status\":0,\"data\":null,\"message\":null,\"errors\":null}\t");
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->status, 0);
  EXPECT_FALSE(bare->data.has_value());
  EXPECT_FALSE(bare->message.has_value());
  EXPECT_FALSE(bare->errors.has_value());

  auto highest = api::parse_response(R"({"status":65535,"message":""})");
  ASSERT_TRUE(highest.ok());
  EXPECT_EQ(highest->status, 65535);
  EXPECT_EQ(highest->message, "");
}

TEST(ParseResponse, DescribesWhatIsWrong) {
  struct row {
    const char* text;
    const char* description;
  };
  const row rows[] = {
      {"{\"data\":null}", "missing field `status`"},
      {R"({"status":"200"})",
       "invalid type: string, expected an integer from 0 to 65535 at `status`"},
      {R"({"status":200.0})",
       "invalid type: floating point, expected an integer from 0 to 65535 at `status`"},
      {R"({"status":null})", "invalid type: null, expected an integer from 0 to 65535 at `status`"},
      {R"({"status":-1})",
       "invalid value: integer `-1`, expected an integer from 0 to 65535 at `status`"},
      {R"({"status":65536})",
       "invalid value: integer `65536`, expected an integer from 0 to 65535 at `status`"},
      {R"({"status":200,"message":5})", "invalid type: integer, expected a string at `message`"},
      {R"({"status":200,"data":"tok"})",
       "invalid type: string, expected struct LoginResponse at `data`"},
      {R"({"status":200,"data":{"accessToken":"a"}})", "missing field `refreshToken` at `data`"},
      {R"({"status":200,"data":{"accessToken":1,"refreshToken":"r"}})",
       "invalid type: integer, expected a string at `data.accessToken`"},
      {R"({"status":200,"errors":{}})", "invalid type: map, expected a sequence at `errors`"},
      {R"({"status":200,"errors":[{"parameter":false}]})",
       "invalid type: boolean, expected a string at `errors[0].parameter`"},
      {"[1,2]", "invalid type: sequence, expected struct Response"},
      {R"({"status":200,"data":{"accessToken":1e999}})", "number out of range"},
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"<html>",
       "parse error at line 1, column 1: syntax error while parsing value - invalid literal"},
      {"{\"status\":200} x",
       "parse error at line 1, column 16: syntax error while parsing value - invalid literal"},
  };
  for (const auto& r : rows) {
    auto response = api::parse_response(r.text);
    ASSERT_FALSE(response.ok()) << r.text;
    EXPECT_EQ(response.error(), r.description) << r.text;
  }
}

TEST(ParseResponse, NeverQuotesTheReply) {
  // A reply cut inside a token: the reader's description must not repeat it.
  const char* cut[] = {R"({"status":200,"data":{"accessToken":"tok-secret-123)",
                       R"({"status":200,"data":{"accessToken":"tok-secret-123"} tok-secret-123)",
                       "{\"status\":200,\"data\":{\"accessToken\":\"tok-secret-123\n\"}}"};
  for (const char* text : cut) {
    auto response = api::parse_response(text);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().find("tok-secret"), std::string::npos) << response.error();
    EXPECT_NE(response.error().find("line "), std::string::npos) << response.error();
  }
}

TEST(LoginResponseJson, HasBothTokensInOrder) {
  EXPECT_EQ(api::login_response_json({"a\"1", "r"}).dump(),
            R"({"accessToken":"a\"1","refreshToken":"r"})");
}

}  // namespace
