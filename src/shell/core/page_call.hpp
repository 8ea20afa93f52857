// A call of one of the page's global functions with one value, handed from
// native code to a window: what it costs to wait for the page, and the script
// that makes it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shell {

struct page_call {
  // The page-global function's name; it must outlive the call (a literal).
  std::string_view function;
  // JSON text of the value when `json`, else the text that arrives as a string.
  std::string argument;
  bool json = false;
  // May be left out when the page falls behind (a log or status line); a
  // call that may not (a result, an error) is always delivered.
  bool droppable = true;
};

// The call as a script of its own: "f && f(" + argument + ")", the argument
// the JSON text itself or the text as a JSON string literal.
std::string call_script(const page_call& call);

// One script that makes the calls in order. Each value travels inside a
// string literal and is read in the page (JSON text with JSON.parse), and
// each call runs in its own try: no argument can stop another call or the
// script from running. A function that is not defined, or not a function
// value that counts as true, is skipped, as "f && f(...)" skips it.
std::string calls_script(std::span<const page_call> calls);

}  // namespace shell
