// Paths a test reads from its environment: the test's folder in the checkout
// and what the build tree made for it. CTest sets them (each test's
// ENVIRONMENT), so no compiled object holds the path of one checkout and the
// compile cache serves every clone alike.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_support {

// The value of `name`; a test run outside CTest without it stops at once
// with the variable's name rather than failing further on.
inline std::string required_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    std::fprintf(stderr, "%s is not set: run this test through ctest\n", name);
    std::abort();
  }
  return value;
}

}  // namespace test_support
