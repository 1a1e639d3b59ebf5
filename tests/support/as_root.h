// For tests that play two users: one as root that makes a socket, a folder
// or a process another user's. Run by root, they run as they are. Run by
// any other user, the test runs again in a user namespace where this user
// is root and the ids of /etc/subuid are the others (util-linux's unshare
// with --map-auto, newuidmap from the uidmap package), and its result is
// this test's.
#pragma once

namespace quillaro::testing {

// True when the caller is root and goes on with the test. False when the
// test ran in a user namespace (its failures are reported here) or cannot
// run (skipped, with why): the caller then returns at once.
bool runsAsRoot();

}  // namespace quillaro::testing
