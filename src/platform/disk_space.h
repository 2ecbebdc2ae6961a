// The file system a folder lies on: how much room it has left and what
// kind of medium it is.
#pragma once

#include <cstdint>
#include <string>

namespace krvn::platform {

// The bytes an unprivileged user may still write there (statvfs(2):
// available blocks times the fragment size); false when it cannot be asked.
bool AvailableDiskBytes(const std::string& nativeFolder, uint64_t& bytes);

enum class FileSystemKind { Fixed, Remote, CdRom, RamDisk };

// What the folder's file system is, from its type (statfs(2)): network
// and FUSE file systems are remote. False when it cannot be asked.
bool FileSystemKindOf(const std::string& nativeFolder, FileSystemKind& kind);

}  // namespace krvn::platform
