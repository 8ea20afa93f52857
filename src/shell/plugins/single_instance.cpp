#include "shell/plugins/single_instance.hpp"

#include "shell/plugins/deep_link.hpp"

namespace shell::plugins {

std::string join_handover(const handover& h) {
  std::string text = h.cwd;
  for (const auto& a : h.args) text += "|" + a;
  return text;
}

handover split_handover(std::string_view text) {
  handover h;
  std::size_t bar = text.find('|');
  h.cwd = std::string(text.substr(0, bar));
  while (bar != std::string_view::npos) {
    std::size_t next = text.find('|', bar + 1);
    h.args.emplace_back(
        text.substr(bar + 1, next == std::string_view::npos ? next : next - bar - 1));
    bar = next;
  }
  return h;
}

void receive_handover(shell::app_handle& app, std::string_view text,
                      const second_instance_fn& callback) {
  handover h = split_handover(text);
  take_deep_link(app, h.args);
  callback(app, h.args, h.cwd);
}

// Holds the listener for the life of the application.
struct instance_holder {
  std::unique_ptr<instance_listener> listener;
};

shell::plugin single_instance_plugin(second_instance_fn callback, single_instance_options options) {
  shell::plugin p;
  p.name = "single-instance";
  p.setup = [callback = std::move(callback),
             options = std::move(options)](shell::app_handle& app) -> status {
    auto claim = claim_instance(
        options.folder, join_handover(options.own), [&app, callback](std::string text) {
          app.main().post(
              [&app, callback, text = std::move(text)] { receive_handover(app, text, callback); });
        });
    if (!claim) return std::move(claim).take_failure();
    if (!claim->listener) {
      options.exit_second();
      return fail("the running copy took over");
    }
    auto holder = std::make_shared<instance_holder>();
    holder->listener = std::move(claim->listener);
    app.state().manage(std::move(holder));
    return ok_status();
  };
  return p;
}

}  // namespace shell::plugins
