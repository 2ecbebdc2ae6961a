// Locks on open files. Two kinds that do not see each other: a write lock
// on the whole file owned by the open file (OFD lock: every descriptor of
// one open shares it, other opens see it, also in other processes), and an
// advisory exclusive lock (flock) that marks a file its writer still holds.
#pragma once

namespace krvn::platform {

// Takes the whole-file write lock without waiting; false when another open
// holds a lock on the file (or the file system has no such locks).
bool LockWholeFile(int fd);
// Whether another open holds a lock that would stop LockWholeFile; false
// also when that cannot be asked.
bool WholeFileLockedElsewhere(int fd);

// Takes the exclusive advisory lock without waiting; false when it is held.
bool TryExclusiveLock(int fd);

}  // namespace krvn::platform
