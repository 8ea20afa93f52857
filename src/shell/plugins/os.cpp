#include "shell/plugins/os.hpp"

#include <nlohmann/json.hpp>

namespace shell::plugins {
namespace {

shell::command_row fact_row(std::string name, std::string value) {
  return shell::sync_command(
      std::move(name),
      [value](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        return shell::json_string(value);
      });
}

}  // namespace

std::string os_facts_script(const os_facts& facts) {
  nlohmann::ordered_json values = {
      {"eol", facts.eol},
      {"os_type", facts.os_type},
      {"platform", facts.platform},
      {"family", facts.family},
      {"version", facts.version},
      {"arch", facts.arch},
      {"exe_extension", facts.exe_extension},
  };
  return "Object.defineProperty(window, \"__zeva_os\", {value: Object.freeze(" + values.dump() +
         "), configurable: false, writable: false});";
}

shell::plugin os_plugin() {
  const os_facts facts = read_os_facts();
  shell::plugin p;
  p.name = "os";
  p.page_scripts.push_back(os_facts_script(facts));
  p.commands.push_back(fact_row("arch", facts.arch));
  p.commands.push_back(fact_row("exe_extension", facts.exe_extension));
  p.commands.push_back(fact_row("family", facts.family));
  p.commands.push_back(fact_row("os_type", facts.os_type));
  p.commands.push_back(fact_row("platform", facts.platform));
  p.commands.push_back(fact_row("version", facts.version));
  p.commands.push_back(shell::sync_command(
      "hostname", [](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        return shell::json_string(read_hostname());
      }));
  p.commands.push_back(shell::sync_command(
      "locale", [](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        auto locale = read_locale();
        return locale ? shell::json_string(*locale) : shell::json_null();
      }));
  return p;
}

}  // namespace shell::plugins
