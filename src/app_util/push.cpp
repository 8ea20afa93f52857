#include "app_util/push.hpp"

#include <optional>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "json_fast_read.hpp"
#include "shell/core/json_text.hpp"

namespace app_util {
namespace {

constexpr std::size_t max_depth = 127;
// A long string inside a long JSON line keeps this many bytes.
constexpr std::size_t shown_string_bytes = 512;

// Accepts every value and fails the read once nesting passes the limit; on
// the way it notes a top-level "status" of "error".
class line_reader : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& text) override {
    if (m_status_key && text == "error") m_error = true;
    return value();
  }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override {
    m_status_key = false;
    return ++m_depth <= max_depth;
  }
  bool key(string_t& name) override {
    m_status_key = m_depth == 1 && name == "status";
    return true;
  }
  bool end_object() override {
    --m_depth;
    return true;
  }
  bool start_array(std::size_t) override {
    m_status_key = false;
    return ++m_depth <= max_depth;
  }
  bool end_array() override {
    --m_depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
  bool error() const { return m_error; }

 private:
  bool value() {
    m_status_key = false;
    return true;
  }
  std::size_t m_depth = 0;
  bool m_status_key = false;
  bool m_error = false;
};

struct line_facts {
  bool json = false;
  bool error = false;
};

line_facts read_line(std::string_view line) {
  // The reader skips a byte-order mark at the start, which neither JSON nor
  // the page's JSON.parse allows: such a line is text.
  if (line.starts_with("\xEF\xBB\xBF")) return {};
  // The reader takes a NUL byte for the end of the text, as a C string ends,
  // and reads no further; JSON has none (a string writes it \u0000), and in
  // the page's script one would be a syntax error.
  if (line.find('\0') != std::string_view::npos) return {};
  line_reader reader;
  const bool json = nlohmann::json::sax_parse(line.begin(), line.end(), &reader,
                                              nlohmann::json::input_format_t::json, true);
  return {json, json && reader.error()};
}

// The longest start of `text` of at most `size` bytes that ends on a
// character's boundary.
std::string_view utf8_start(std::string_view text, std::size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

// The start of a text of more than `size` bytes, with its full size; a
// shorter text as it is.
std::string cut_to(std::string_view text, std::size_t size) {
  if (text.size() <= size) return std::string(text);
  std::string shown(utf8_start(text, size));
  shown += "\xE2\x80\xA6 (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

std::string cut_text(std::string_view line) { return cut_to(line, shown_line_bytes); }

void cut_strings(nlohmann::ordered_json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (text.size() > shown_string_bytes) text = cut_to(text, shown_string_bytes);
  } else if (value.is_structured()) {
    for (auto& member : value) cut_strings(member);
  }
}

// A line longer than the page is shown, read by simdjson at gigabytes a
// second, where the reader above takes tens of milliseconds a megabyte:
// whether its status is "error", and, when it is JSON, its form with long
// strings cut if that is small enough (else the page gets it as cut text).
struct long_line_facts {
  bool error = false;
  std::optional<std::string> shown;
};

// Appends the value with its long strings cut, as the full reader's value
// would be written; false once the text passes the size the page is shown.
bool write_cut(simdjson::dom::element value, std::string& out) {
  using type = simdjson::dom::element_type;
  switch (value.type()) {
    case type::ARRAY: {
      simdjson::dom::array items;
      if (value.get(items) != simdjson::SUCCESS) return false;
      out += '[';
      bool first = true;
      for (simdjson::dom::element item : items) {
        if (!first) out += ',';
        first = false;
        if (!write_cut(item, out)) return false;
      }
      out += ']';
      break;
    }
    case type::OBJECT: {
      simdjson::dom::object members;
      if (value.get(members) != simdjson::SUCCESS) return false;
      out += '{';
      bool first = true;
      for (simdjson::dom::key_value_pair member : members) {
        if (!first) out += ',';
        first = false;
        out += shell::quote_json_string(member.key);
        out += ':';
        if (!write_cut(member.value, out)) return false;
      }
      out += '}';
      break;
    }
    case type::STRING:
      out +=
          shell::quote_json_string(cut_to(value.get_string().value_unsafe(), shown_string_bytes));
      break;
    case type::INT64:
      out += std::to_string(value.get_int64().value_unsafe());
      break;
    case type::UINT64:
      out += std::to_string(value.get_uint64().value_unsafe());
      break;
    case type::DOUBLE:
      out += nlohmann::json(value.get_double().value_unsafe()).dump();
      break;
    case type::BOOL:
      out += value.get_bool().value_unsafe() ? "true" : "false";
      break;
    case type::NULL_VALUE:
      out += "null";
      break;
  }
  return out.size() <= shown_line_bytes;
}

// Nothing when simdjson cannot tell: a number it refuses, or nesting near
// the limit, which it counts one deeper for a value inside the innermost
// array; the full reader decides then.
std::optional<long_line_facts> read_long_line(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) return long_line_facts{};
  simdjson::dom::parser parser;
  if (parser.allocate(line.size(), max_depth) != simdjson::SUCCESS) return std::nullopt;
  auto parsed = read_json_fast(parser, line);
  if (parsed.error() == simdjson::NUMBER_ERROR || parsed.error() == simdjson::DEPTH_ERROR) {
    return std::nullopt;
  }
  if (parsed.error() != simdjson::SUCCESS) return long_line_facts{};
  const simdjson::dom::element value = parsed.value_unsafe();
  long_line_facts out;
  if (simdjson::dom::object members; value.get(members) == simdjson::SUCCESS) {
    for (simdjson::dom::key_value_pair member : members) {
      if (member.key == "status" && member.value.is_string() &&
          member.value.get_string().value_unsafe() == "error") {
        out.error = true;
      }
    }
  }
  std::string shown;
  if (write_cut(value, shown)) out.shown = std::move(shown);
  return out;
}

void push(const shell::app_handle& app, std::string_view function, std::string_view line,
          line_kind kind) {
  auto window = get_main_window(app);
  if (!window) return;
  window->call(line_call(function, line, kind));
}

}  // namespace

std::shared_ptr<shell::window> get_main_window(const shell::app_handle& app) {
  return app.get_window("main");
}

bool is_json_value(std::string_view line) { return read_line(line).json; }

std::string script_argument(std::string_view line) {
  if (is_json_value(line)) return std::string(line);
  return shell::quote_json_string(line);
}

shell::page_call line_call(std::string_view function, std::string_view line, line_kind kind) {
  shell::page_call call{.function = function,
                        .argument = {},
                        .json = false,
                        .droppable = kind == line_kind::droppable};
  if (line.size() <= shown_line_bytes) {
    const line_facts facts = read_line(line);
    call.json = facts.json;
    call.droppable = call.droppable && !facts.error;
    call.argument = line;
    return call;
  }
  if (auto read = read_long_line(line)) {
    call.droppable = call.droppable && !read->error;
    if (read->shown) {
      call.json = true;
      call.argument = std::move(*read->shown);
    } else {
      call.argument = cut_text(line);
    }
    return call;
  }
  const line_facts facts = read_line(line);
  call.droppable = call.droppable && !facts.error;
  if (facts.json) {
    auto value = nlohmann::ordered_json::parse(line, nullptr, false);
    cut_strings(value);
    std::string shown = value.dump();
    if (shown.size() <= shown_line_bytes) {
      call.json = true;
      call.argument = std::move(shown);
      return call;
    }
  }
  call.argument = cut_text(line);
  return call;
}

void push_docker_log(const shell::app_handle& app, std::string_view line, line_kind kind) {
  push(app, "handleDockerLogs", line, kind);
}

void push_docker_pulling_log(const shell::app_handle& app, std::string_view line, line_kind kind) {
  push(app, "handleDockerPullingLogs", line, kind);
}

}  // namespace app_util
