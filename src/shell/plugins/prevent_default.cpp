#include "shell/plugins/prevent_default.hpp"

namespace shell::plugins {

std::span<const blocked_key> blocked_keys() {
  static constexpr blocked_key table[] = {
      {0x001, "F3", false, false, false}, {0x001, "f", true, false, false},
      {0x001, "g", true, false, false},   {0x001, "g", true, true, false},
      {0x002, "F7", false, false, false}, {0x004, "i", true, true, false},
      {0x008, "j", true, false, false},   {0x010, "Tab", false, true, false},
      {0x020, "F5", false, false, false}, {0x020, "F5", true, false, false},
      {0x020, "F5", false, true, false},  {0x020, "r", true, false, false},
      {0x020, "r", true, true, false},    {0x040, "u", true, false, false},
      {0x080, "o", true, false, false},   {0x100, "p", true, false, false},
      {0x100, "p", true, true, false},
  };
  return table;
}

std::string prevent_default_script(std::uint32_t flags) {
  std::string entries;
  for (const auto& k : blocked_keys()) {
    if ((flags & k.flag) == 0) continue;
    entries += "[\"";
    for (char c : k.key) entries += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    entries += "\",";
    entries += k.ctrl ? "true," : "false,";
    entries += k.shift ? "true," : "false,";
    entries += k.alt ? "true]," : "false],";
  }
  std::string script = "(function () {\n  const blocked = [" + entries + "];\n";
  script += R"js(  window.addEventListener("keydown", function (event) {
    const key = String(event.key).toLowerCase();
    for (const [name, ctrl, shift, alt] of blocked) {
      if (key === name && event.ctrlKey === ctrl && event.shiftKey === shift &&
          event.altKey === alt) {
        event.preventDefault();
        return;
      }
    }
  }, true);
)js";
  if (flags & prevent_context_menu) {
    script += R"js(  window.addEventListener("contextmenu", function (event) {
    event.preventDefault();
  }, true);
)js";
  }
  script += "})();\n";
  return script;
}

shell::plugin prevent_default_plugin(std::uint32_t flags) {
  shell::plugin p;
  p.name = "prevent-default";
  p.page_scripts.push_back(prevent_default_script(flags));
  return p;
}

}  // namespace shell::plugins
