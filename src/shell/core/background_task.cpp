#include "shell/core/background_task.hpp"

#include <iostream>
#include <stdexcept>

namespace shell {

std::string exception_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void log_task_failure(const std::string& what, std::exception_ptr error) {
  std::cerr << what << " failed: " << exception_text(error) << std::endl;
}

}  // namespace shell
