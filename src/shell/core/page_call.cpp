#include "shell/core/page_call.hpp"

#include "shell/core/json_text.hpp"
#include "utf8_lossy.hpp"

namespace shell {

std::string call_script(const page_call& call) {
  std::string script;
  std::string argument = call.json ? call.argument : quote_json_string(call.argument);
  script.reserve(call.function.size() * 2 + argument.size() + 6);
  script += call.function;
  script += " && ";
  script += call.function;
  script += '(';
  script += argument;
  script += ')';
  return script;
}

std::string calls_script(std::span<const page_call> calls) {
  // The list holds the function's name, 1 for JSON text or 0 for a string,
  // and the text, for each call. The page reads the script as UTF-8, and one
  // byte that is not would void the whole script: such bytes become U+FFFD.
  static constexpr std::string_view head =
      "(function(c){for(var i=0;i<c.length;i+=3){try{var f=window[c[i]];"
      "if(f)f(c[i+1]?JSON.parse(c[i+2]):c[i+2])}catch(e){}}})([";
  std::size_t size = head.size() + 8;
  for (const auto& call : calls) size += call.function.size() + call.argument.size() + 12;
  std::string script;
  script.reserve(size);
  script += head;
  bool first = true;
  for (const auto& call : calls) {
    if (!first) script += ',';
    first = false;
    script += '"';
    script += call.function;
    script += call.json ? "\",1," : "\",0,";
    script += quote_json_string(utf8_lossy(call.argument));
  }
  script += "]);undefined";
  return script;
}

}  // namespace shell
