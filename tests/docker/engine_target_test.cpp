/*
 * Checks how values are percent-encoded for a path segment and for a query string, so that
 * reserved characters in them cannot alter the request.
 */
#include "docker/engine/engine_target.hpp"

#include <gtest/gtest.h>

namespace {

struct encoding_case {
  std::string value;
  std::string segment;
  std::string form;
};

TEST(EngineTarget, ValuesFromThePageCannotChangeTheRequest) {
  // The encodings differ on three characters: a space is %20 or +, ~ stays or becomes %7E, and *
  // becomes %2A or stays. Other bytes are encoded singly, so é gives two escapes.
  const encoding_case cases[] = {
      {"mervane-42", "mervane-42", "mervane-42"},
      {"a?b#c%d/e", "a%3Fb%23c%25d%2Fe", "a%3Fb%23c%25d%2Fe"},
      {"my file.txt", "my%20file.txt", "my+file.txt"},
      {"x&y=z", "x%26y%3Dz", "x%26y%3Dz"},
      {"~*", "~%2A", "%7E*"},
      {"\xC3\xA9", "%C3%A9", "%C3%A9"},
      {"..", "..", ".."},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(docker::path_segment(c.value), c.segment) << c.value;
    EXPECT_EQ(docker::form_value(c.value), c.form) << c.value;
  }
}

TEST(EngineTarget, QueryKeepsTheOrderGiven) {
  EXPECT_EQ(docker::query({}), "");
  EXPECT_EQ(docker::query({{"name", "a b"}, {"platform", "linux/amd64"}}),
            "?name=a+b&platform=linux%2Famd64");
}

}  // namespace
