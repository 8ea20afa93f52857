#include "shell/plugins/deep_link.hpp"

#include "shell/core/json_text.hpp"
#include "shell/plugins/deep_link_url.hpp"

namespace shell::plugins {

result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& section) {
  auto desktop = section.find("desktop");
  if (desktop == section.end() || !desktop->is_object()) {
    return fail("the deep-link settings lack \"desktop\"");
  }
  auto schemes = desktop->find("schemes");
  if (schemes == desktop->end() || !schemes->is_array()) {
    return fail("the deep-link settings lack \"desktop\".\"schemes\"");
  }
  std::vector<std::string> out;
  for (const auto& s : *schemes) {
    if (!s.is_string()) return fail("a deep-link scheme is not a text");
    out.push_back(s.get<std::string>());
  }
  return out;
}

std::optional<std::string> deep_link_of(const std::vector<std::string>& args,
                                        const std::vector<std::string>& schemes) {
  if (args.size() != 2) return std::nullopt;
  auto scheme = url_scheme(args[1]);
  if (!scheme) return std::nullopt;
  bool configured = false;
  for (const auto& s : schemes) configured = configured || s == *scheme;
  if (!configured) return std::nullopt;
  return parse_non_special_url(args[1]);
}

void take_deep_link(shell::app_handle& app, const std::vector<std::string>& args) {
  auto* state = app.state().find<deep_link_state>();
  if (!state) return;
  auto link = deep_link_of(args, state->schemes);
  if (!link) return;
  std::lock_guard lock(state->mutex);
  state->current = {*link};
  app.emit(new_url_event, "[" + shell::quote_json_string(*link) + "]");
}

std::vector<std::string> current_deep_links(shell::app_handle& app) {
  auto* state = app.state().find<deep_link_state>();
  if (!state) return {};
  std::lock_guard lock(state->mutex);
  return state->current;
}

shell::plugin deep_link_plugin(const nlohmann::json& sections) {
  shell::plugin p;
  p.name = "deep-link";
  p.setup = [&sections](shell::app_handle& app) -> status {
    auto section = sections.find("deep-link");
    if (section == sections.end()) return fail("the deep-link settings are missing");
    auto schemes = deep_link_schemes(*section);
    if (!schemes) return std::move(schemes).take_failure();
    auto state = std::make_shared<deep_link_state>();
    state->schemes = std::move(*schemes);
    app.state().manage(std::move(state));
    return ok_status();
  };
  return p;
}

}  // namespace shell::plugins
