// The hand-over text a later launch sends the running copy ("cwd|arg0|arg1..."),
// received as the running copy receives it, and the deep links in it. Oracle:
// splitting and joining give back the same text; the second-launch callback
// gets exactly the split parts; a link is taken only from exactly two
// arguments whose second has the configured scheme (compared exactly, after
// lower-casing), and becomes the current link; every URL the parser answers is
// printable ASCII of a non-special scheme and parses again to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/app_handle.hpp"
#include "shell/plugins/deep_link.hpp"
#include "shell/plugins/deep_link_url.hpp"
#include "shell/plugins/second_launch.hpp"
#include "shell/plugins/single_instance.hpp"
#include "test_app.hpp"

namespace {

using namespace shell::plugins;

const std::string scheme = "zeva-ai-desktop";

struct harness {
  // No worker threads: asynchronous commands never run.
  shell::app_handle app{std::make_shared<test_support::inline_main_thread>(), 0};
  std::shared_ptr<deep_link_state> links = std::make_shared<deep_link_state>();

  harness() {
    links->schemes = {scheme};
    app.state().manage(links);
    app.add_window(std::make_shared<test_support::recording_window>("main"));
  }
};

bool special(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

void check_url(std::string_view input) {
  auto found = url_scheme(input);
  if (found) {
    if (found->empty()) std::abort();
    for (char c : *found) {
      const bool allowed =
          (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
      if (!allowed) std::abort();
    }
    if ((*found)[0] < 'a' || (*found)[0] > 'z') std::abort();
  }
  auto parsed = parse_non_special_url(input);
  if (!parsed) return;
  if (!found || special(*found) || !parsed->starts_with(*found + ":")) std::abort();
  for (unsigned char c : *parsed) {
    if (c < 0x20 || c > 0x7E) std::abort();
  }
  if (parse_non_special_url(*parsed) != parsed || url_scheme(*parsed) != found) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static harness h;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  handover split = split_handover(text);
  if (join_handover(split) != text) std::abort();

  const std::vector<std::string> before = {"zeva-ai-desktop://before"};
  h.links->current = before;
  bool called = false;
  receive_handover(
      h.app, text,
      [&](shell::app_handle& app, const std::vector<std::string>& args, const std::string& cwd) {
        if (called || args != split.args || cwd != split.cwd) std::abort();
        called = true;
        on_second_instance(app, args, cwd);
      });
  if (!called) std::abort();

  auto link = deep_link_of(split.args, h.links->schemes);
  const auto current = current_deep_links(h.app);
  if (link) {
    if (split.args.size() != 2 || url_scheme(split.args[1]) != scheme ||
        !link->starts_with(scheme + ":")) {
      std::abort();
    }
    if (current != std::vector<std::string>{*link} || parse_non_special_url(*link) != link)
      std::abort();
  } else if (current != before) {
    std::abort();
  } else if (split.args.size() == 2 && url_scheme(split.args[1]) == scheme &&
             parse_non_special_url(split.args[1])) {
    std::abort();
  }

  check_url(text);
  for (const auto& arg : split.args) check_url(arg);
  return 0;
}
