// Why the engine's socket (or pipe) refuses this user, by what it and the
// folders on the way to it allow, so that the advice names the cure that
// helps. One implementation file per platform.
#pragma once

#include <string>

struct engine_denial {
  enum class kind {
    // The socket lets its group in: `name` is that group.
    group,
    // The socket lets in its owner alone: `name` is that owner.
    owner,
    // A folder on the way that this user may not enter: `name` is its path.
    folder,
    // None of these: the modes let this user in (an access control list or
    // a security module refuses it), or they could not be read. `name` is
    // empty.
    other,
  };
  kind what = kind::other;
  std::string name;
};

// Looks at the engine at `host` as this user: on Linux the folders on the
// way to a unix:// socket, from the root down, and then the socket itself;
// on Windows the pipe lets in the "docker-users" group.
engine_denial engine_denial_at(const std::string& host);
