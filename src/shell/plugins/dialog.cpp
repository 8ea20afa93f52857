#include "shell/plugins/dialog.hpp"

#include "shell/core/command_args.hpp"

namespace shell::plugins {
namespace {

result<message_dialog> read_message(const shell::invocation& call, const char* accept_key,
                                    const char* accept, const char* reject_key,
                                    const char* reject) {
  auto message = shell::arg_text(call, "message");
  if (!message) return std::move(message).take_failure();
  auto title = shell::arg_optional_text(call, "title");
  if (!title) return std::move(title).take_failure();
  auto kind = shell::arg_optional_text(call, "kind");
  if (!kind) return std::move(kind).take_failure();
  auto accept_label = shell::arg_optional_text(call, accept_key);
  if (!accept_label) return std::move(accept_label).take_failure();
  message_dialog d{title->value_or(""), *message, kind->value_or("info"),
                   accept_label->value_or(accept), ""};
  if (reject_key) {
    auto reject_label = shell::arg_optional_text(call, reject_key);
    if (!reject_label) return std::move(reject_label).take_failure();
    d.reject_label = reject_label->value_or(reject);
  }
  return d;
}

shell::command_row message_row(std::string name, const char* accept_key, const char* accept,
                               const char* reject_key, const char* reject, bool answers) {
  return shell::deferred_command(std::move(name), [=](shell::invocation call, shell::app_handle&) {
    auto d = read_message(call, accept_key, accept, reject_key, reject);
    if (!d) return call.reply.reject(d.error());
    show_message_dialog(*d, [reply = call.reply, answers](bool accepted) {
      reply.resolve(answers ? shell::json_bool(accepted) : shell::json_null());
    });
  });
}

shell::command_row file_row(std::string name, bool save) {
  return shell::deferred_command(
      std::move(name), [save](shell::invocation call, shell::app_handle&) {
        const nlohmann::json options = call.args.value("options", nlohmann::json::object());
        if (!options.is_object())
          return call.reply.reject("the dialog's options are not an object");
        file_dialog d;
        d.save = save;
        d.title = options.value("title", "");
        if (auto path = options.find("defaultPath"); path != options.end() && path->is_string()) {
          d.default_path = path->get<std::string>();
        }
        d.multiple = !save && options.value("multiple", false);
        d.directory = !save && options.value("directory", false);
        show_file_dialog(
            d, [reply = call.reply, multiple = d.multiple](std::vector<std::string> chosen) {
              if (chosen.empty()) return reply.resolve(shell::json_null());
              if (multiple) return reply.resolve(shell::json_value(nlohmann::ordered_json(chosen)));
              reply.resolve(shell::json_string(chosen.front()));
            });
      });
}

}  // namespace

shell::plugin dialog_plugin() {
  shell::plugin p;
  p.name = "dialog";
  p.commands.push_back(message_row("message", "okButtonLabel", "Ok", nullptr, nullptr, false));
  p.commands.push_back(message_row("ask", "yesButtonLabel", "Yes", "noButtonLabel", "No", true));
  p.commands.push_back(
      message_row("confirm", "okButtonLabel", "Ok", "cancelButtonLabel", "Cancel", true));
  p.commands.push_back(file_row("open", false));
  p.commands.push_back(file_row("save", true));
  return p;
}

}  // namespace shell::plugins
