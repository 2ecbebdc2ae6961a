#include "files/work_file_copy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "files/atomic_file.h"
#include "files/lock_file.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/threads.h"

namespace krvn {

std::atomic<bool> work_copy_held{false};

namespace {

// Pieces small enough that closing the drawing stops the copy at once.
constexpr int64_t kCopyPiece = int64_t{64} << 20;

class BackgroundWorkFileCopy final : public PendingWorkFile {
 public:
  ~BackgroundWorkFileCopy() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // The writer drops the temporary file; the empty file under the name
    // goes with whoever deletes the working file.
  }

  int Start(const std::string& file, const std::string& workFile) {
    workFile_ = workFile;
    source_ = platform::OpenFile(platform::ToNativePath(file), platform::FileAccess::Read);
    if (!source_.valid()) return platform::WinErrorForPath(errno, file);
    platform::FileStatus st;
    if (const int e = platform::StatusOfFile(source_.get(), st); e != 0) return platform::WinErrorFromErrno(e);
    if (st.IsFolder()) return platform::kErrAccessDenied;
    size_ = st.size;
    if (const int e = OpenWriter(); e != 0) return e;
    holder_ = platform::OpenFile(platform::ToNativePath(workFile), platform::FileAccess::ReadWrite,
                                 platform::kOpenCreate | platform::kOpenExclusive, 0666);
    if (!holder_.valid()) return platform::WinErrorForPath(errno, workFile);
    holding_ = true;
    LockDescriptor(holder_.get());
    thread_ = std::thread([this] {
      // The drawing opens, and is drawn, while the copy waits its turn: the
      // user waits for the drawing, and only the first write waits for the
      // copy.
      platform::LowerThisThreadsPriority();
      result_ = Copy();
      copied_ = true;
    });
    return 0;
  }

  // The empty file under the name, when Start failed after making it.
  void Release() {
    if (!holding_) return;
    holder_.reset();
    platform::DeleteFile(workFile_);
    holding_ = false;
  }

  bool Copied() const override { return copied_; }

  int32_t Settle() override {
    if (thread_.joinable()) thread_.join();
    if (result_ != 0) {
      // Made again from the start: a disk that filled, or a failed write,
      // may have been put right since.
      writer_.Abandon();
      result_ = OpenWriter();
      if (result_ == 0) {
        if (const int e = platform::SeekTo(source_.get(), 0); e != 0) result_ = platform::WinErrorFromErrno(e);
      }
      if (result_ == 0) result_ = Copy();
    }
    if (result_ == 0) result_ = writer_.Commit();
    if (result_ != 0) return -1;
    const int32_t fd = File_Open(workFile_);
    if (fd <= 0) {
      // Whole under its name; only the store could not open it.
      result_ = platform::kErrInvalidHandle;
      return -1;
    }
    LockDescriptor(fd);
    holder_.reset();
    holding_ = false;
    return fd;
  }

 private:
  // The temporary file, with the room for the whole copy; 0, a Windows code,
  // or kWorkCopyNotInBackground where the room cannot be set aside.
  int OpenWriter() {
    if (const int e = writer_.Open(workFile_); e != 0) return e;
    if (const int e = size_ > 0 ? platform::ReserveFileSpace(writer_.fd(), size_) : 0; e != 0) {
      return e == ENOSPC || e == EDQUOT ? platform::kErrDiskFull : kWorkCopyNotInBackground;
    }
    return 0;
  }

  int Copy() {
    while (work_copy_held && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int64_t at = 0; at < size_;) {
      if (stop_) return platform::kErrInvalidHandle;
      const int64_t n = std::min(size_ - at, kCopyPiece);
      if (const int e = writer_.CopyFrom(source_.get(), n); e != 0) return e;
      at += n;
    }
    // On the disk here, so that settling waits for no write-back.
    if (const int e = platform::FlushDataToDisk(writer_.fd()); e != 0) return platform::WinErrorFromErrno(e);
    return 0;
  }

  std::string workFile_;
  platform::FileDescriptor source_;
  platform::FileDescriptor holder_;
  bool holding_ = false;
  int64_t size_ = 0;
  AtomicFileWriter writer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> copied_{false};
  int result_ = 0;
};

}  // namespace

std::unique_ptr<PendingWorkFile> StartWorkFileCopy(const std::string& file, const std::string& workFile, int& error) {
  auto copy = std::make_unique<BackgroundWorkFileCopy>();
  error = copy->Start(file, workFile);
  if (error == 0) return copy;
  copy->Release();
  return nullptr;
}

}  // namespace krvn
