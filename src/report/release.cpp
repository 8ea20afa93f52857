#include "report/release.hpp"

namespace report {

const std::string& release_name() {
  static const std::string name = std::string("zeva-ai") + "@" + ZEVA_PACKAGE_VERSION;
  return name;
}

}  // namespace report
