// Decoding of a call's camelCase arguments, with the rejection texts the page
// receives when a value is missing or of the wrong type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "shell/core/invocation.hpp"

namespace shell {

// Each answers the value, or the whole rejection text
// "invalid args `{key}` for command `{name}`: {cause}".
result<std::string> arg_text(const invocation& call, std::string_view key);
result<std::optional<std::string>> arg_optional_text(const invocation& call, std::string_view key);
result<std::optional<std::vector<std::string>>> arg_optional_text_list(const invocation& call,
                                                                       std::string_view key);
result<std::optional<bool>> arg_optional_bool(const invocation& call, std::string_view key);
result<std::optional<long long>> arg_optional_integer(const invocation& call, std::string_view key);
result<long long> arg_integer(const invocation& call, std::string_view key);

// How the JSON reader names a value it did not expect: "null",
// "integer `5`", "string \"x\"", "sequence", "map" and so on.
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace shell
