/*
 * Reads typed arguments out of a command's JSON and checks the exact text of each refusal. Each
 * test builds an invocation by hand and passes it to one of the readers, without a router or an
 * application. A refusal names the argument and the command first, then the reason; optional
 * readers give a result that holds an optional, so "absent" and "wrong type" stay apart.
 */
#include "shell/core/command_args.hpp"

#include <gtest/gtest.h>

namespace {

shell::invocation call_with(const char* command, nlohmann::json args) {
  shell::invocation call;
  call.command = command;
  call.args = std::move(args);
  return call;
}

TEST(CommandArgs, RequiredTextRejections) {
  struct row {
    nlohmann::json args;
    std::string expected;
  };
  const std::string head = "invalid args `image` for command `docker_pull_image`: ";
  // A missing key and a key set to null are different refusals for required text. Scalars show
  // their value in the message, as in "integer `5`", while arrays and objects show just their
  // kind. The braces {{"image", 5}} build the JSON object {"image": 5}, because the inner pair
  // begins with a string.
  const row rows[] = {
      {nlohmann::json::object(), head + "command docker_pull_image missing required key image"},
      {{{"image", nullptr}}, head + "invalid type: null, expected a string"},
      {{{"image", 5}}, head + "invalid type: integer `5`, expected a string"},
      {{{"image", -5}}, head + "invalid type: integer `-5`, expected a string"},
      {{{"image", 1.5}}, head + "invalid type: floating point `1.5`, expected a string"},
      {{{"image", true}}, head + "invalid type: boolean `true`, expected a string"},
      {{{"image", nlohmann::json::array()}}, head + "invalid type: sequence, expected a string"},
      {{{"image", nlohmann::json::object()}}, head + "invalid type: map, expected a string"},
  };
  for (const auto& r : rows) {
    auto value = shell::arg_text(call_with("docker_pull_image", r.args), "image");
    ASSERT_FALSE(value) << r.args;
    EXPECT_EQ(value.error(), r.expected);
  }
  auto good = shell::arg_text(call_with("docker_pull_image", {{"image", "a:1"}}), "image");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, "a:1");
}

TEST(CommandArgs, OptionalValuesTakeAbsentAndNullAsNone) {
  for (auto args : {nlohmann::json::object(), nlohmann::json{{"prevImage", nullptr}}}) {
    auto call = call_with("docker_pull_image", args);
    auto text = shell::arg_optional_text(call, "prevImage");
    // The outer result succeeds and the optional inside it is empty: absent is an answer here, not
    // an error.
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->has_value());
  }
  auto call = call_with("docker_run_container", {{"env", {"A=1", "B=2"}}, {"disableGpu", true}});
  auto env = shell::arg_optional_text_list(call, "env");
  ASSERT_TRUE(env);
  // The first star opens the result and the second the optional. The inner braces {"A=1", "B=2"}
  // stay a JSON array, since their items are plain strings and not pairs.
  EXPECT_EQ(**env, (std::vector<std::string>{"A=1", "B=2"}));
  auto gpu = shell::arg_optional_bool(call, "disableGpu");
  ASSERT_TRUE(gpu);
  EXPECT_TRUE(**gpu);
}

TEST(CommandArgs, OptionalValuesOfTheWrongType) {
  const std::string head = "invalid args `env` for command `docker_run_container`: ";
  auto list =
      shell::arg_optional_text_list(call_with("docker_run_container", {{"env", "A=1"}}), "env");
  ASSERT_FALSE(list);
  // The value is no list at all, so a sequence is expected; in the next case the list is right and
  // its element is wrong, so a string is expected. Both messages name the key env, and neither
  // gives a position.
  EXPECT_EQ(list.error(), head + "invalid type: string \"A=1\", expected a sequence");
  auto item =
      shell::arg_optional_text_list(call_with("docker_run_container", {{"env", {1}}}), "env");
  ASSERT_FALSE(item);
  EXPECT_EQ(item.error(), head + "invalid type: integer `1`, expected a string");
  auto flag = shell::arg_optional_bool(call_with("docker_run_container", {{"disableGpu", "no"}}),
                                       "disableGpu");
  ASSERT_FALSE(flag);
  EXPECT_EQ(flag.error(),
            "invalid args `disableGpu` for command `docker_run_container`: invalid type: string "
            "\"no\", expected a boolean");
}

TEST(CommandArgs, BytesPayloadHasNoKeys) {
  auto call = call_with("generate_signature", nullptr);
  // The flag tells the reader that the call carried raw bytes, so the message speaks of the
  // payload instead of a missing key.
  call.bytes_payload = true;
  auto value = shell::arg_text(call, "serviceType");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error(),
            "invalid args `serviceType` for command `generate_signature`: command "
            "generate_signature expected a value for key serviceType but the IPC call used a "
            "bytes payload");
}

}  // namespace

// Integer arguments (event ids, resource ids, exit codes) hold 32 bits: a
// wider number is refused rather than cut down to another id.
TEST(CommandArgs, IntegersOutsideThe32BitRangeAreRefused) {
  const std::string head = "invalid args `eventId` for command `plugin:event|unlisten`: ";
  struct row {
    nlohmann::json value;
    std::string error;  // empty: accepted
  };
  // Both ends of the range are accepted and the next number beyond each is refused. 4294967301 is
  // 2^32 + 5, so keeping its low 32 bits would turn it into id 5. 18446744073709551615 is 2^64 -
  // 1; read as a signed number it would be -1, which fits the range, so it has to be checked and
  // printed as unsigned.
  const std::vector<row> rows = {
      {2147483647, ""},
      {-2147483648LL, ""},
      {2147483648LL, head + "invalid value: integer `2147483648`, expected i32"},
      {-2147483649LL, head + "invalid value: integer `-2147483649`, expected i32"},
      {4294967301ULL, head + "invalid value: integer `4294967301`, expected i32"},
      {18446744073709551615ULL,
       head + "invalid value: integer `18446744073709551615`, expected i32"},
  };
  for (const auto& r : rows) {
    auto id =
        shell::arg_integer(call_with("plugin:event|unlisten", {{"eventId", r.value}}), "eventId");
    if (r.error.empty()) {
      ASSERT_TRUE(id.ok()) << r.value;
      // The comparison is made in long long, so a value changed on the way to the result would
      // show.
      EXPECT_EQ(*id, r.value.get<long long>());
    } else {
      ASSERT_FALSE(id.ok()) << r.value;
      EXPECT_EQ(id.error(), r.error);
    }
  }
}
