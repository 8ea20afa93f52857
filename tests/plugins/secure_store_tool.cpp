// The protected record store as one process of the client would use it, for
// the tests against a real Secret Service: each argument is one step,
// "init", "get:KEY", "insert:KEY=VALUE" or "delete:KEY", and prints one line:
// "persistent" or "memory", the value or "(null)", "done", or
// "error: {text}".
#include <iostream>
#include <string>

#include "context/app_identity.hpp"
#include "shell/plugins/secure_store.hpp"

int main(int argc, char** argv) {
  using namespace shell::plugins;
  secure_store store([] { return open_system_vault(app_identity::identifier); });
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const auto colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
    status outcome = ok_status();
    if (verb == "init") {
      std::cout << (store.init() ? "persistent" : "memory") << std::endl;
      continue;
    }
    if (verb == "get") {
      auto value = store.get(rest);
      if (value) {
        std::cout << (*value ? **value : std::string("(null)")) << std::endl;
        continue;
      }
      outcome = std::move(value).take_failure();
    } else if (verb == "insert") {
      const auto equals = rest.find('=');
      outcome = store.insert(rest.substr(0, equals),
                             equals == std::string::npos ? "" : rest.substr(equals + 1));
    } else if (verb == "delete") {
      outcome = store.remove(rest);
    } else {
      outcome = fail("unknown step " + step);
    }
    if (outcome) {
      std::cout << "done" << std::endl;
    } else {
      ++failures;
      std::cout << "error: " << outcome.error() << std::endl;
    }
  }
  return failures == 0 ? 0 : 1;
}
