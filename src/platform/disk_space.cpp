#include "platform/disk_space.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace krvn::platform {

bool AvailableDiskBytes(const std::string& nativeFolder, uint64_t& bytes) {
  struct statvfs fs;
  if (::statvfs(nativeFolder.c_str(), &fs) != 0) return false;
  bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  return true;
}

bool FileSystemKindOf(const std::string& nativeFolder, FileSystemKind& kind) {
  struct statfs fs;
  if (::statfs(nativeFolder.c_str(), &fs) != 0) return false;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x6969:       // NFS
    case 0x517B:       // SMB
    case 0xFF534D42:   // CIFS
    case 0xFE534D42:   // SMB2
    case 0x5346414F:   // AFS
    case 0x01021997:   // 9P
    case 0x73757245:   // Coda
    case 0x65735546:   // FUSE (sshfs and the like)
      kind = FileSystemKind::Remote;
      break;
    case 0x9660:       // ISO 9660
    case 0x15013346:   // UDF
      kind = FileSystemKind::CdRom;
      break;
    case 0x858458F6:   // ramfs
      kind = FileSystemKind::RamDisk;
      break;
    default:
      kind = FileSystemKind::Fixed;
      break;
  }
  return true;
}

}  // namespace krvn::platform
