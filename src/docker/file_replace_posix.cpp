#include "docker/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

failure system_failure(const std::string& step) { return fail(step + ": " + std::strerror(errno)); }

std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  return path;
}

std::string parent_folder(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return system_failure("write");
    content.remove_prefix(std::size_t(n));
  }
  return ok_status();
}

}  // namespace

status replace_file_atomically(const std::string& path, std::string_view content) {
  const std::string target = resolved(path);
  const std::string temporary = target + ".tmp";
  mode_t mode = 0644;
  if (struct stat info{}; ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return system_failure("open " + temporary);
  status written = write_all(fd, content);
  if (written && ::fchmod(fd, mode) != 0) written = system_failure("chmod");
  if (written && ::fsync(fd) != 0) written = system_failure("fsync");
  if (::close(fd) != 0 && written) written = system_failure("close");
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0)
    written = system_failure("rename");
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  // Makes the rename itself durable; the new content is already in place.
  if (int dir = ::open(parent_folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}
