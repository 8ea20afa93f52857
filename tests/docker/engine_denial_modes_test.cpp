/*
 * Checks how file modes decide whether a user may use a path, and what kind of refusal is reported
 * for a socket. Both tables use made-up ids and modes, so neither real files nor special rights
 * are needed. Each file is given as mode, owner and group, in that order.
 */
#include "docker/engine_denial_modes.hpp"

#include <gtest/gtest.h>

namespace {

// alice (1000) in the groups alice (1000) and video (44), and root; the socket's
// owner is root (0) or alice, its group docker (106) or alice.
const user_ids alice{1000, {1000, 44}};
// Carries only user 0 and group 0, so the row with mode 0000 shows that root is let in without any
// matching bit.
const user_ids superuser{0, {0}};

// The first class that fits decides alone: owner, then group, then others. With mode 0077 and
// owner 1000, alice gets the owner digit 0 and is refused although others hold 7. Bit 1 is search
// and bit 2 is write.
TEST(EngineDenialModes, TheModeIsReadForOwnerGroupOrOthers) {
  struct row {
    const char* what;
    file_modes file;
    user_ids user;
    unsigned bit;
    bool allowed;
  };
  const row rows[] = {
      {"a folder others may search", {0755, 0, 0}, alice, 1, true},
      {"a folder its owner alone may search", {0700, 0, 0}, alice, 1, false},
      {"this user's own folder", {0700, 1000, 1000}, alice, 1, true},
      {"a folder of one of this user's groups", {0750, 0, 44}, alice, 1, true},
      {"the owner's bits, not the others', for the owner", {0077, 1000, 0}, alice, 1, false},
      {"the group's bits, not the others', for a member", {0707, 0, 44}, alice, 1, false},
      {"a socket its group may write, for a member", {0660, 0, 1000}, alice, 2, true},
      {"a socket its group may write, for others", {0660, 0, 106}, alice, 2, false},
      {"root, whatever the mode", {0000, 1000, 1000}, superuser, 2, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(mode_allows(r.file, r.user, r.bit), r.allowed) << r.what;
  }
}

// The kind is group only when the group may write and alice is outside it, as with 0660 and group
// 106. If joining the group would not help, the answer is owner or other.
TEST(EngineDenialModes, ARefusingSocketSaysWhomItLetsIn) {
  using kind = engine_denial::kind;
  struct row {
    const char* what;
    file_modes socket;
    kind said;
  };
  const row rows[] = {
      {"its group may use it", {0660, 0, 106}, kind::group},
      {"its group alone may use it", {0060, 0, 106}, kind::group},
      {"its owner alone may use it", {0600, 0, 106}, kind::owner},
      {"nobody may use it", {0000, 0, 106}, kind::owner},
      {"everyone may use it", {0666, 0, 106}, kind::other},
      {"one of this user's groups may use it", {0660, 0, 44}, kind::other},
      {"this user owns it and the group may use it", {0060, 1000, 106}, kind::other},
      {"others may use it, but not its group, of which this user is", {0602, 0, 44}, kind::other},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(socket_denial_kind(r.socket, alice), r.said) << r.what;
  }
}

}  // namespace
