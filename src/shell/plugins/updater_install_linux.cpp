#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/plugins/updater.hpp"

namespace shell::plugins {
namespace {

status failed(const std::string& cause) { return fail("Failed to install the update: " + cause); }

}  // namespace

status install_update(const std::string& package, const updater_config& config) {
  if (package.size() < 4 || package.compare(0, 4,
                                            "\x7f"
                                            "ELF") != 0) {
    return failed("the package is not a Linux executable");
  }
  const auto& target = config.executable;
  struct stat current {};
  if (stat(target.c_str(), &current) != 0)
    return failed(target.string() + ": " + std::strerror(errno));

  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = mkstemp(temporary.data());
  if (fd < 0) return failed("cannot write beside " + target.string() + ": " + std::strerror(errno));
  auto abandon = [&](const std::string& cause) {
    close(fd);
    unlink(temporary.c_str());
    return failed(cause);
  };
  for (std::size_t written = 0; written < package.size();) {
    ssize_t n = write(fd, package.data() + written, package.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return abandon(std::string("cannot write the new executable: ") + std::strerror(errno));
    written += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, current.st_mode & 07777) != 0 || fsync(fd) != 0) {
    return abandon(std::string("cannot finish the new executable: ") + std::strerror(errno));
  }
  close(fd);
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    std::string cause = std::strerror(errno);
    unlink(temporary.c_str());
    return failed("cannot replace " + target.string() + ": " + cause);
  }
  if (int dir = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return ok_status();
}

}  // namespace shell::plugins
