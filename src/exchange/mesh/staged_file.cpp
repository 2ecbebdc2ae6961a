#include "exchange/mesh/staged_file.h"

#include <charconv>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {
// Facet files run to many megabytes: large writes cost fewer calls.
constexpr size_t kStagedBuffer = size_t{1} << 20;
}  // namespace

bool StagedFile::Open(const std::string& target) {
  Discard();
  failed_ = false;
  size_ = 0;
  target_ = platform::ToNativePath(target);
  std::string pattern = target_ + ".~XXXXXX";
  fd_ = platform::CreateUniqueFile(pattern).release();
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  // A unique file is made for the owner only; the target gets the usual
  // permissions of a new file.
  platform::SetDescriptorPermissions(fd_, 0666 & ~platform::CreationMask());
  temp_ = pattern;
  buffer_.reserve(kStagedBuffer);
  return true;
}

bool StagedFile::Flush() {
  if (failed_ || fd_ < 0) return false;
  if (!buffer_.empty() && platform::WriteFull(fd_, buffer_.data(), buffer_.size()).error != 0) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool StagedFile::Write(const void* data, size_t n) {
  if (failed_ || fd_ < 0) return false;
  if (buffer_.size() + n > kStagedBuffer && !Flush()) return false;
  if (n >= kStagedBuffer) {
    if (platform::WriteFull(fd_, data, n).error != 0) failed_ = true;
  } else {
    const char* p = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), p, p + n);
  }
  if (!failed_) size_ += static_cast<int64_t>(n);
  return !failed_;
}

bool StagedFile::WriteAt(int64_t offset, const void* data, size_t n) {
  if (!Flush()) return false;
  if (offset < 0 || offset + static_cast<int64_t>(n) > size_ ||
      platform::WriteFullAt(fd_, data, n, offset).error != 0)
    failed_ = true;
  return !failed_;
}

int64_t StagedFile::Position() const { return fd_ >= 0 ? size_ : -1; }

bool StagedFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = Flush() && platform::FlushToDisk(fd_) == 0;
  ok = platform::CloseDescriptor(fd_) == 0 && ok;
  fd_ = -1;
  if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    platform::RemoveNativeFile(temp_);
    failed_ = true;
  }
  temp_.clear();
  return ok;
}

void StagedFile::Discard() {
  if (fd_ >= 0) {
    platform::CloseDescriptor(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) platform::RemoveNativeFile(temp_);
  temp_.clear();
  buffer_.clear();
}

std::string RealText(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (r.ec != std::errc()) return "0";
  std::string s(buf, r.ptr);
  return s == "-0" ? "0" : s;
}

}  // namespace krvn
