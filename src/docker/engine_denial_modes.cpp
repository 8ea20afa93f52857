#include "docker/engine_denial_modes.hpp"

#include <algorithm>

bool mode_allows(const file_modes& file, const user_ids& user, unsigned bit) {
  if (user.uid == 0) return true;
  if (user.uid == file.uid) return (file.mode & (bit << 6)) != 0;
  if (std::ranges::find(user.groups, file.gid) != user.groups.end()) {
    return (file.mode & (bit << 3)) != 0;
  }
  return (file.mode & bit) != 0;
}

engine_denial::kind socket_denial_kind(const file_modes& socket, const user_ids& user) {
  constexpr unsigned write = 2;
  const bool group_writes = (socket.mode & (write << 3)) != 0;
  const bool others_write = (socket.mode & write) != 0;
  if (mode_allows(socket, user, write)) return engine_denial::kind::other;
  if (group_writes && user.uid != socket.uid) return engine_denial::kind::group;
  if (!group_writes && !others_write) return engine_denial::kind::owner;
  return engine_denial::kind::other;
}
