// What a file's mode lets a user do, as the kernel reads it for a file
// without an access control list: the owner's bits for its owner, else the
// group's for a member of its group, else the others'. Root may do all.
#pragma once

#include <vector>

#include "docker/engine_denial.hpp"

struct file_modes {
  unsigned mode = 0;  // the permission bits, 0777 and below
  unsigned uid = 0;
  unsigned gid = 0;
};

// The effective user and every group of the process: the effective group
// and the supplementary ones.
struct user_ids {
  unsigned uid = 0;
  std::vector<unsigned> groups;
};

// Whether the mode grants `user` the access of `bit`: 4 read, 2 write,
// 1 search (of a folder).
bool mode_allows(const file_modes& file, const user_ids& user, unsigned bit);

// What the mode of a socket that refused `user` says of whom it lets in
// (connecting takes the write bit): its group when the group may write and
// `user` is not its owner; its owner alone when neither the group nor the
// others may write; else other (the mode lets `user` in, or shuts out only
// the owner or a group's members while it lets others in).
engine_denial::kind socket_denial_kind(const file_modes& socket, const user_ids& user);
