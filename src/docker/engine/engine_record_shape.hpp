// Reading the engine's JSON records into the members the page receives, in a
// fixed order, with the types checked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace engine_records {

enum class member_type { text, integer, boolean, text_list, text_map, record, record_list };

enum class presence {
  always,     // a reply without it fails; null reads as empty for lists and maps
  when_sent,  // left out when absent or null
};

struct member;
using shape = std::vector<member>;

struct member {
  std::string_view key;
  member_type type;
  presence when;
  const shape* fields = nullptr;  // for record and record_list
};

// The members of `shape` taken from the engine's object, in the shape's order;
// members the shape does not name are dropped. Fails with the reader's message,
// e.g. "missing field `RepoDigests` at [0]".
result<nlohmann::ordered_json> read_record(const nlohmann::json& value, const shape& fields);
// The same for every element of a JSON array.
result<nlohmann::ordered_json> read_record_list(const nlohmann::json& value, const shape& fields);

}  // namespace engine_records
