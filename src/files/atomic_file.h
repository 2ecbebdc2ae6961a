// Files replaced whole: every drawing file, autosave, session copy, archive
// and unpacked working file is written into a private temporary file in the
// target's folder, flushed to the disk and only then renamed over the
// target. A failed or interrupted write (a full disk, the process ending)
// therefore leaves the previous file exactly as it was, and no half-written
// file ever carries the target's name.
//
// Where the file system can, the temporary file has no name at all until it
// is complete (O_TMPFILE): a process killed while it writes leaves nothing
// behind. Elsewhere it is a hidden file ".NAME.krvntmp-XXXXXX" beside the
// target that its writer holds locked (flock) while it lives. Such a file
// whose writer is gone (a killed save) is removed by the next write of the
// same target and when the drawing is opened; a file that is locked, or not
// of exactly that form, is never touched.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file beside the target (a program path); 0 or a
  // Windows error code.
  int Open(const std::string& target);
  int fd() const { return fd_; }
  // All n bytes, or the Windows code of the failure.
  int Write(const void* data, int64_t n);
  // Appends bytes of an open file from its current position: n bytes, or all
  // to its end with n < 0. The copy stays in the kernel where it can.
  int CopyFrom(int sourceFd, int64_t n);
  // fsync, rename over the target, fsync of the folder; 0 or a Windows code.
  int Commit();
  // Drops the temporary file.
  void Abandon();
  // The temporary file's name while it has one ("" for one without a name).
  const std::string& TempNative() const { return tempNative_; }
  // The Windows code of the last failed Write, CopyFrom or Commit; 0 none.
  int LastError() const { return lastError_; }
  // Whether that failure was a full disk (or a used-up quota).
  bool DiskFull() const;

 private:
  int Fail(int code) { return lastError_ = code; }
  int fd_ = -1;
  int lastError_ = 0;
  bool unnamed_ = false;
  std::string targetNative_;
  std::string tempNative_;
  int32_t mode_ = -1;
};

// Copies source over target through a temporary file; 0 or a Windows code.
int CopyFileAtomic(const std::string& source, const std::string& target);
// Makes target a second name of source's file where the file system allows
// hard links (no bytes copied, no room taken: the backup of a drawing that
// the next write replaces by a new file), else copies it as CopyFileAtomic
// does; either way target is replaced whole. 0 or a Windows code.
int LinkOrCopyAtomic(const std::string& source, const std::string& target);
// Removes the temporary files of earlier writes of target (a program path)
// whose writers are gone.
void RemoveStaleTempFiles(const std::string& target);

}  // namespace krvn
