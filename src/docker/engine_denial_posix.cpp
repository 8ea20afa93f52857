// The modes on the way to a unix socket, read with stat(2) as the process's
// effective user and groups.
#include "docker/engine_denial.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "docker/engine/engine_settings.hpp"
#include "docker/engine_denial_modes.hpp"

namespace {

namespace fs = std::filesystem;

std::optional<file_modes> modes_of(const fs::path& path) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) return std::nullopt;
  return file_modes{static_cast<unsigned>(facts.st_mode & 0777), facts.st_uid, facts.st_gid};
}

user_ids this_user() {
  user_ids user{geteuid(), {getegid()}};
  const int count = getgroups(0, nullptr);
  if (count <= 0) return user;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) user.groups.push_back(groups[static_cast<std::size_t>(i)]);
  return user;
}

// The names of a group and of a user, else their numbers.
std::string group_name(unsigned gid) {
  std::string buffer(16384, '\0');
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

std::string user_name(unsigned uid) {
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace

engine_denial engine_denial_at(const std::string& host) {
  const auto path = docker::unix_socket_path(host);
  if (!path) return {};
  std::error_code ec;
  const fs::path socket = fs::absolute(*path, ec);
  if (ec) return {};
  const user_ids user = this_user();
  fs::path folder;
  for (const auto& part : socket.parent_path()) {
    folder /= part;
    const auto modes = modes_of(folder);
    if (!modes) return {};
    if (!mode_allows(*modes, user, 1)) return {engine_denial::kind::folder, folder.string()};
  }
  const auto modes = modes_of(socket);
  if (!modes) return {};
  switch (socket_denial_kind(*modes, user)) {
    case engine_denial::kind::group:
      return {engine_denial::kind::group, group_name(modes->gid)};
    case engine_denial::kind::owner:
      return {engine_denial::kind::owner, user_name(modes->uid)};
    default:
      return {};
  }
}
