/*
 * Copies chosen members of parsed JSON into ordered objects, checking each value against a shape.
 * Both entry points start with an empty path; read_fields walks the shape and hands values to
 * read_value, which calls back into read_fields or read_list for nested records. The path grows on
 * the way down, so an error names the place it came from. The first failure ends the whole read
 * and no partial record is returned.
 */
#include "docker/engine/engine_record_shape.hpp"

#include <optional>

namespace engine_records {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

std::string at_path(const std::string& path) { return path.empty() ? "" : " at " + path; }

failure wrong_type(const json& value, std::string_view expected, const std::string& path) {
  return fail("invalid type: " + std::string(value.is_null() ? "null" : value.type_name()) +
              ", expected " + std::string(expected) + at_path(path));
}

// Declared ahead because read_fields and read_value call each other.
result<ordered_json> read_value(const json& value, const member& m, const std::string& path);

result<ordered_json> read_fields(const json& value, const shape& fields, const std::string& path) {
  if (!value.is_object()) return wrong_type(value, "a map", path);
  ordered_json out = ordered_json::object();
  for (const member& m : fields) {
    const std::string key(m.key);
    // No dot at the root: "Id" there, but "[0].Id" inside the first list element.
    const std::string member_path = path + (path.empty() ? "" : ".") + key;
    auto it = value.find(key);
    const bool absent = it == value.end();
    // This must come before the type check, which would reject a null text. A null member marked
    // always goes on to read_value, which accepts it only for lists and maps.
    if (m.when == presence::when_sent && (absent || it->is_null())) continue;
    if (absent) return fail("missing field `" + key + "`" + at_path(path));
    auto read = read_value(*it, m, member_path);
    if (!read) return std::move(read).take_failure();
    // ordered_json keeps insertion order, so the output follows the shape, whatever order the
    // engine sent.
    out[key] = std::move(*read);
  }
  return out;
}

result<ordered_json> read_list(const json& value, const shape& fields, const std::string& path) {
  // Null fails here; read_value turns a null record_list into an empty array before calling.
  if (!value.is_array()) return wrong_type(value, "a sequence", path);
  ordered_json out = ordered_json::array();
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto read = read_fields(value[i], fields, path + "[" + std::to_string(i) + "]");
    if (!read) return std::move(read).take_failure();
    out.push_back(std::move(*read));
  }
  return out;
}

result<ordered_json> read_value(const json& value, const member& m, const std::string& path) {
  switch (m.type) {
    case member_type::text:
      if (!value.is_string()) return wrong_type(value, "a string", path);
      return ordered_json(value.get<std::string>());
    case member_type::integer:
      if (!value.is_number_integer()) return wrong_type(value, "i64", path);
      // is_number_integer() also accepts unsigned values, and the conversion below would wrap a
      // large one: 9223372036854775808 would come out negative.
      if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
        return fail("invalid value: integer out of range for i64" + at_path(path));
      }
      return ordered_json(value.get<std::int64_t>());
    case member_type::boolean:
      if (!value.is_boolean()) return wrong_type(value, "a boolean", path);
      return ordered_json(value.get<bool>());
    case member_type::text_list: {
      ordered_json out = ordered_json::array();
      if (value.is_null()) return out;
      if (!value.is_array()) return wrong_type(value, "a sequence", path);
      for (std::size_t i = 0; i < value.size(); ++i) {
        // Null stands for an empty list only as a whole; a null element fails, with its index in
        // the path.
        if (!value[i].is_string()) {
          return wrong_type(value[i], "a string", path + "[" + std::to_string(i) + "]");
        }
        out.push_back(value[i].get<std::string>());
      }
      return out;
    }
    case member_type::text_map: {
      ordered_json out = ordered_json::object();
      if (value.is_null()) return out;
      if (!value.is_object()) return wrong_type(value, "a map", path);
      for (const auto& [key, item] : value.items()) {
        if (!item.is_string()) return wrong_type(item, "a string", path + "." + key);
        out[key] = item.get<std::string>();
      }
      return out;
    }
    case member_type::record:
      // The shape must set fields for record and record_list, since both dereference it unchecked.
      return read_fields(value, *m.fields, path);
    case member_type::record_list:
      if (value.is_null()) return ordered_json::array();
      return read_list(value, *m.fields, path);
  }
  return fail("unknown member type");
}

}  // namespace

result<ordered_json> read_record(const json& value, const shape& fields) {
  return read_fields(value, fields, "");
}

result<ordered_json> read_record_list(const json& value, const shape& fields) {
  return read_list(value, fields, "");
}

}  // namespace engine_records
