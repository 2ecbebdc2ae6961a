// An output file written beside its target under a temporary name and
// renamed over the target only when it is complete, so a failed write
// never leaves a partial file and never costs the old one. Writes are
// buffered; the first failure sticks and every later write reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krvn {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile() { Discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file beside the target (a program path); false
  // when it cannot be made.
  bool Open(const std::string& target);
  bool Write(const void* data, size_t n);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Overwrites bytes at an offset already written, then returns to the end.
  bool WriteAt(int64_t offset, const void* data, size_t n);
  int64_t Position() const;
  bool Failed() const { return failed_; }
  // Flushes, closes and renames over the target; false (and the temporary
  // file gone, the target untouched) on any failure so far or now.
  bool Commit();
  // Closes and removes the temporary file.
  void Discard();

 private:
  bool Flush();

  int fd_ = -1;
  // Written bytes not yet handed to the system, and the file's size with them.
  std::vector<char> buffer_;
  int64_t size_ = 0;
  std::string temp_;
  std::string target_;
  bool failed_ = false;
};

// The text form of a real the files of other programs read: the general
// format with 15 significant digits and "." whatever the locale.
std::string RealText(double value);

}  // namespace krvn
