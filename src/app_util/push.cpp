#include "app_util/push.hpp"

#include <nlohmann/json.hpp>

#include "shell/core/json_text.hpp"

namespace app_util {
namespace {

constexpr std::size_t max_depth = 127;

// Accepts every value and fails the read once nesting passes the limit.
class depth_limited_sax : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++m_depth <= max_depth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { --m_depth; return true; }
  bool start_array(std::size_t) override { return ++m_depth <= max_depth; }
  bool end_array() override { --m_depth; return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  std::size_t m_depth = 0;
};

void push(const shell::app_handle& app, std::string_view head, std::string_view line) {
  auto window = get_main_window(app);
  if (!window) return;
  std::string argument = script_argument(line);
  std::string script;
  script.reserve(head.size() + argument.size() + 1);
  script += head;
  script += argument;
  script += ')';
  window->eval(std::move(script));
}

}  // namespace

std::shared_ptr<shell::window> get_main_window(const shell::app_handle& app) {
  return app.get_window("main");
}

bool is_json_value(std::string_view line) {
  depth_limited_sax sax;
  return nlohmann::json::sax_parse(line.begin(), line.end(), &sax,
                                   nlohmann::json::input_format_t::json, true);
}

std::string script_argument(std::string_view line) {
  if (is_json_value(line)) return std::string(line);
  return shell::quote_json_string(line);
}

void push_docker_log(const shell::app_handle& app, std::string_view line) {
  push(app, "handleDockerLogs && handleDockerLogs(", line);
}

void push_docker_pulling_log(const shell::app_handle& app, std::string_view line) {
  push(app, "handleDockerPullingLogs && handleDockerPullingLogs(", line);
}

}  // namespace app_util
