// Pack-and-Go archives: a count, then for each file its stored name, its
// size and one zlib stream of its bytes (all integers 32-bit little-endian;
// no compressed lengths, so each stream is read exactly to its end). The
// writer packs a list of files; the extractor unpacks them into the
// archive's folder, a folder named after it, or each file's stored place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

enum class ArchiveStatus {
  Ok,
  OpenDrawing,   // a target is the name of an open drawing: nothing more unpacked
  FileError,     // a file cannot be read or a target cannot be written
  Damaged,       // counts, lengths, sizes or a stream out of bounds
  RefusedName,   // an entry name that would leave its destination
  Protected,     // a target in the system's folders or hidden at the top of the home folder
  NotAgreed,     // targets outside the archive's folder that the user declined, or nobody to ask
};

// How an archive is unpacked. A macro or batch run has no user to ask: it
// may write outside the archive's folder only when it chose mode 2 itself.
inline constexpr int32_t kArchiveModeFromIni = -1;
struct ArchiveRequest {
  int32_t mode = kArchiveModeFromIni;  // 0, 1, 2, or the INI's PakNGo settings
  bool userPresent = true;
};

// Bounds an archive's fields are checked against.
inline constexpr int32_t kArchiveMaxEntries = 100000;
inline constexpr int32_t kArchiveMaxNameLength = 1024;

// Writes the archive through a temporary file beside it; an empty list
// writes nothing. Ok, or FileError for a file that cannot be read (or is too
// large for the format) or an archive that cannot be written; failed names
// the file.
ArchiveStatus WriteArchive(const std::vector<std::string>& files, const std::string& archive,
                           std::string* failed = nullptr);

// Unpacks an archive. Every entry is read and checked first: a damaged
// archive, a refused or protected name, or targets outside the archive's
// folder that are not agreed to (one question listing their folders) write
// nothing. The first entry's target is the drawing name; when a target is
// an open drawing the name is that target and the result false.
bool ExtractArchive(const std::string& archive, std::string& drawingName, ArchiveStatus* status = nullptr,
                    const ArchiveRequest& request = {});

// Destination modes (INI PakNGo "Current Folder", "To Sub-Folder").
int32_t ArchiveDestinationMode();
// The target of a stored name; empty when the name is refused (a ".."
// component, or, in modes 0 and 1, a file name that is no plain name).
std::string ArchiveTargetName(const std::string& archive, const std::string& stored, int32_t mode);
// Whether a target lies where no archive may write, whatever the user
// answers: /etc, /usr, /bin, /boot, /dev, /proc, /sys, /var, and the hidden
// files and folders at the top of the user's home folder. Links on the way
// are followed before the check.
bool ArchiveTargetProtected(const std::string& target);
// Whether a target lies in the folder or below it (links followed).
bool ArchiveTargetInside(const std::string& target, const std::string& folder);
// Makes the target's folder (re-rooting under INSTALL_DIR when it cannot be
// made) and gives the path to write.
std::string PrepareArchiveTarget(const std::string& target);
// Renames an existing file to the first free backup name (messages 5076 and
// 5077); true when the file is out of the way (or did not exist).
bool BackupExistingFile(const std::string& name);
// Whether an existing target of this name may be backed up and replaced
// (the PakNGo backup switch of its kind).
bool ArchiveBackupSwitch(const std::string& target);

inline constexpr int32_t kMsgBackupPrefix = 5076;
inline constexpr int32_t kMsgBackupOf = 5077;
// The question before writing outside the archive's folder: 7302, the
// folders one a line, 7303.
inline constexpr int32_t kMsgArchiveOutside = 7302;
inline constexpr int32_t kMsgArchiveOutsideAsk = 7303;

}  // namespace krvn
