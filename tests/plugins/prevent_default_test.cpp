#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/plugins/prevent_default.hpp"

namespace {

using namespace shell::plugins;

// Runs the page script under node with a window that records its listeners,
// fires one key press per case and answers which were cancelled, one
// "0"/"1" per case.
std::string cancelled_presses(const std::string& script, const std::string& presses) {
  const auto path =
      std::filesystem::temp_directory_path() / ("zeva-pd-" + std::to_string(getpid()) + ".js");
  std::ofstream(path)
      << "const listeners = {};\n"
      << "globalThis.window = { addEventListener(type, f, capture) {\n"
      << "  if (capture !== true) throw new Error('not capturing');\n"
      << "  (listeners[type] = listeners[type] || []).push(f); } };\n"
      << script << "\n"
      << "const presses = " << presses << ";\n"
      << "let out = '';\n"
      << "for (const [type, key, ctrlKey, shiftKey, altKey, metaKey] of presses) {\n"
      << "  let cancelled = false;\n"
      << "  const event = { type, key, ctrlKey, shiftKey, altKey, metaKey,\n"
      << "                  preventDefault() { cancelled = true; } };\n"
      << "  for (const f of listeners[type] || []) f(event);\n"
      << "  out += cancelled ? '1' : '0';\n"
      << "}\nprocess.stdout.write(out);\n";
  std::string out;
  if (FILE* pipe = popen(("node " + path.string()).c_str(), "r")) {
    char buffer[256];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  std::filesystem::remove(path);
  return out;
}

TEST(prevent_default, cancels_the_listed_presses_with_exact_modifiers) {
  // type, key, ctrl, shift, alt, meta, then whether it is cancelled.
  const std::pair<const char*, char> cases[] = {
      {R"(["keydown","F3",false,false,false,false])", '1'},
      {R"(["keydown","f",true,false,false,false])", '1'},
      {R"(["keydown","F",true,false,false,false])", '1'},  // Caps Lock on
      {R"(["keydown","g",true,false,false,false])", '1'},
      {R"(["keydown","G",true,true,false,false])", '1'},
      {R"(["keydown","F7",false,false,false,false])", '1'},
      {R"(["keydown","I",true,true,false,false])", '1'},
      {R"(["keydown","j",true,false,false,false])", '1'},
      {R"(["keydown","Tab",false,true,false,false])", '1'},
      {R"(["keydown","F5",false,false,false,false])", '1'},
      {R"(["keydown","F5",true,false,false,false])", '1'},
      {R"(["keydown","F5",false,true,false,false])", '1'},
      {R"(["keydown","r",true,false,false,false])", '1'},
      {R"(["keydown","R",true,true,false,false])", '1'},
      {R"(["keydown","u",true,false,false,false])", '1'},
      {R"(["keydown","o",true,false,false,false])", '1'},
      {R"(["keydown","p",true,false,false,false])", '1'},
      {R"(["keydown","P",true,true,false,false])", '1'},
      {R"(["keydown","f",true,false,false,true])", '1'},  // Meta is not looked at
      {R"(["contextmenu",undefined,false,false,false,false])", '1'},
      {R"(["keydown","f",true,false,true,false])", '0'},    // Ctrl+Alt+F
      {R"(["keydown","F",true,true,false,false])", '0'},    // Ctrl+Shift+F
      {R"(["keydown","F3",false,true,false,false])", '0'},  // Shift+F3
      {R"(["keydown","Tab",false,false,false,false])", '0'},
      {R"(["keydown","i",true,false,false,false])", '0'},
      {R"(["keydown","F5",true,true,false,false])", '0'},
      {R"(["keydown","f",false,false,false,false])", '0'},
      {R"(["keydown","a",true,false,false,false])", '0'},
      {R"(["keydown","p",false,false,true,false])", '0'},
      {R"(["keyup","F5",false,false,false,false])", '0'},
  };
  std::string presses = "[";
  std::string expected;
  for (const auto& [press, cancelled] : cases) {
    presses += std::string(press) + ",";
    expected += cancelled;
  }
  presses += "]";
  EXPECT_EQ(cancelled_presses(prevent_default_script(prevent_all), presses), expected);
}

TEST(prevent_default, flags_choose_the_groups) {
  const std::string presses =
      R"([["keydown","f",true,false,false,false],["keydown","F5",false,false,false,false],)"
      R"(["contextmenu",undefined,false,false,false,false]])";
  EXPECT_EQ(cancelled_presses(prevent_default_script(0x001), presses), "100");
  EXPECT_EQ(cancelled_presses(prevent_default_script(0x220), presses), "011");
  EXPECT_EQ(cancelled_presses(prevent_default_script(0), presses), "000");
}

TEST(prevent_default, the_table_has_seventeen_presses_over_nine_groups) {
  EXPECT_EQ(blocked_keys().size(), 17u);
  std::uint32_t groups = 0;
  for (const auto& k : blocked_keys()) groups |= k.flag;
  EXPECT_EQ(groups | prevent_context_menu, prevent_all);
  auto p = prevent_default_plugin(prevent_all);
  EXPECT_EQ(p.name, "prevent-default");
  EXPECT_EQ(p.page_scripts.size(), 1u);
}

}  // namespace
