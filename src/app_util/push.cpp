#include "app_util/push.hpp"

#include <nlohmann/json.hpp>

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

std::string cut_text(std::string_view line) {
  std::string shown(utf8_start(line, shown_line_bytes));
  shown += "\xE2\x80\xA6 (" + std::to_string(line.size()) + " bytes)";
  return shown;
}

void cut_strings(nlohmann::ordered_json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (text.size() > shown_string_bytes) {
      const std::size_t size = text.size();
      text.resize(utf8_start(text, shown_string_bytes).size());
      text += "\xE2\x80\xA6 (" + std::to_string(size) + " bytes)";
    }
  } else if (value.is_structured()) {
    for (auto& member : value) cut_strings(member);
  }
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
  const line_facts facts = read_line(line);
  shell::page_call call{.function = function,
                        .argument = {},
                        .json = facts.json,
                        .droppable = kind == line_kind::droppable && !facts.error};
  if (line.size() <= shown_line_bytes) {
    call.argument = line;
    return call;
  }
  if (facts.json) {
    auto value = nlohmann::ordered_json::parse(line, nullptr, false);
    cut_strings(value);
    std::string shown = value.dump();
    if (shown.size() <= shown_line_bytes) {
      call.argument = std::move(shown);
      return call;
    }
  }
  call.json = false;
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
