// File input and output over native descriptors. Every read and write here
// finishes what it starts: an interrupted call is made again and a short
// transfer is continued, so callers see either all the bytes, the end of the
// file, or the error that stopped them. A file that is replaced is written
// beside its target, flushed to the disk and only then renamed over it, so a
// failed or interrupted save never costs the user the old file. The system's
// errno values become the Windows error codes the program reports here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace krvn::platform {

// Windows error codes that the program's messages and callers test.
enum WinError : int {
  kErrSuccess = 0,
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrNotEnoughMemory = 8,
  kErrInvalidDrive = 15,
  kErrWriteProtect = 19,
  kErrNotReady = 21,
  kErrSeek = 25,
  kErrWriteFault = 29,
  kErrReadFault = 30,
  kErrGenFailure = 31,
  kErrSharingViolation = 32,
  kErrLockViolation = 33,
  kErrHandleEof = 38,
  kErrHandleDiskFull = 39,
  kErrNotSupported = 50,
  kErrFileExists = 80,
  kErrInvalidParameter = 87,
  kErrBrokenPipe = 109,
  kErrDiskFull = 112,
  kErrInvalidName = 123,
  kErrDirNotEmpty = 145,
  kErrBusy = 170,
  kErrAlreadyExists = 183,
  kErrFilenameTooLong = 206,
};

// The Windows code for an errno value. ENOENT is "file not found"; callers
// that know the path use WinErrorForPath (platform/paths.h) so that a
// missing folder gives 3.
int WinErrorFromErrno(int err);

// The largest file read whole into memory: a damaged or hostile file above
// it is refused before anything is allocated.
inline constexpr int64_t kMaxWholeFileBytes = int64_t{1} << 30;

// An open descriptor that closes itself. Closing keeps errno, so the error of
// a failed call survives the clean-up on the way out.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release();
  void reset(int fd = -1);
  // Closes now; 0 or the errno of close (a write-back error can show only here).
  int close();

 private:
  int fd_ = -1;
};

// open(2) made again when interrupted; an invalid descriptor with errno set
// when it fails. flags are the system's own (O_RDONLY ...).
FileDescriptor OpenFile(const std::string& nativePath, int flags, int mode = 0666);

// The same without the system's flags: what the descriptor may do, and how
// the file is opened. Descriptors close on exec unless kOpenInheritable.
enum class FileAccess { Read, Write, ReadWrite };
enum OpenOption : unsigned {
  kOpenCreate = 1u << 0,       // make the file when it is missing
  kOpenTruncate = 1u << 1,     // empty it
  kOpenExclusive = 1u << 2,    // with kOpenCreate: fail when it exists
  kOpenNonBlocking = 1u << 3,  // a FIFO or device does not hold the open up
  kOpenInheritable = 1u << 4,  // kept open in a child process
  kOpenNoFollow = 1u << 5,     // a symbolic link as the last name fails
};
FileDescriptor OpenFile(const std::string& nativePath, FileAccess access, unsigned options = 0,
                        int mode = 0666);

// For callers handed the system's flags: whether they ask for writing, and
// the same flags with close-on-exec added.
bool FlagsAskForWriting(int flags);
int WithCloseOnExec(int flags);

// close(2) of a descriptor kept as a plain number; 0 or the errno.
int CloseDescriptor(int fd);

// What a whole transfer did: the bytes moved and, when it stopped short of
// what was asked for, the errno that stopped it (0 at the end of a file).
struct IoResult {
  int64_t bytes = 0;
  int error = 0;
};

// One read(2), made again when interrupted: the byte count, 0 at the end,
// -1 with errno set.
int64_t ReadSome(int fd, void* buf, size_t n);
// n bytes from position pos unless the file ends first.
IoResult ReadFullAt(int fd, void* buf, size_t n, int64_t pos);
// Everything up to the end of the file (or pipe) into out, which is empty on
// an error; 0, ENOMEM for more than maxBytes, or the errno of the read.
int ReadToEnd(int fd, std::string& out, int64_t maxBytes);

// All n bytes, at the current position or at pos. A write that moves nothing
// counts as EIO.
IoResult WriteFull(int fd, const void* buf, size_t n);
IoResult WriteFullAt(int fd, const void* buf, size_t n, int64_t pos);

// Moves the position to pos from the start; 0 or the errno.
int SeekTo(int fd, int64_t pos);
// Takes a descriptor opened with kOpenNonBlocking back to blocking reads
// and writes.
void ClearNonBlocking(int fd);

// fsync(2) and fdatasync(2): 0 or the errno.
int FlushToDisk(int fd);
int FlushDataToDisk(int fd);
// Flushes a folder, so that names made or renamed in it last. Some file
// systems cannot flush a folder; that is not reported.
void FlushFolder(const std::string& nativeFolder);
// ftruncate(2): the file cut or grown to size bytes; 0 or the errno.
int SetFileSize(int fd, int64_t size);
// Sets aside room for the first size bytes (fallocate(2)); 0 or the errno.
int ReserveFileSpace(int fd, int64_t size);
// copy_file_range(2) from the current positions, made again when
// interrupted: the bytes copied, 0 at the source's end, -1 with errno set.
int64_t CopyFileRange(int fromFd, int toFd, size_t n);

// unlink(2); 0 or the errno.
int RemoveNativeFile(const std::string& nativePath);
// chmod(2) and fchmod(2) with permission bits (07777); 0 or the errno.
int SetPermissions(const std::string& nativePath, int permissions);
int SetDescriptorPermissions(int fd, int permissions);
// The process's file-creation mask, unchanged.
int CreationMask();

// A new file from a pattern ending in "XXXXXX" and then suffixLength more
// characters; the X's in pattern are replaced by the name's unique part.
// An invalid descriptor with errno set when none can be made.
FileDescriptor CreateUniqueFile(std::string& pattern, int suffixLength = 0, bool closeOnExec = true);
// A file without a name in the folder (O_TMPFILE), read-write, close on
// exec; invalid with errno set where the file system has none.
FileDescriptor OpenUnnamedFile(const std::string& nativeFolder, int mode);
// Gives the open file behind fd the new name nativePath (which must not
// exist); 0 or the errno.
int LinkOpenFile(int fd, const std::string& nativePath);
// Fills buf from the system's random source; false when it gives none.
bool SystemRandom(void* buf, size_t n);

// Replaces the file's content: a temporary file beside it gets the data and
// the target's permissions, is flushed to the disk, and is renamed over the
// target, whose folder is then flushed so the rename lasts too. On failure
// the temporary file is removed and the target is untouched. 0 or an errno.
int ReplaceFile(const std::string& nativeTarget, std::string_view data);

}  // namespace krvn::platform
