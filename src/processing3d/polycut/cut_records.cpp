// The scratch files of a polygon cut.
#include "processing3d/polycut/cut_records.h"

#include <algorithm>
#include <cstring>

#include "platform/file_io.h"

namespace krvn {

namespace {

int32_t BoundedCount(int32_t n) { return std::clamp(n, 0, kCutRecordVerts); }

void Put(uint8_t* out, size_t at, const void* v, size_t n) { std::memcpy(out + at, v, n); }
void Get(const uint8_t* in, size_t at, void* v, size_t n) { std::memcpy(v, in + at, n); }

}  // namespace

void EncodeAddRecord(const CutRecord& r, uint8_t* out) {
  using namespace add_record;
  const size_t n = static_cast<size_t>(BoundedCount(r.count));
  Put(out, kVerts, r.verts, sizeof(point) * n);
  Put(out, kVisible, r.visible, n);
  Put(out, kCount, &r.count, 4);
  Put(out, kRole, &r.role, 1);
  Put(out, kColour, &r.colour, 4);
  if (r.role == 1) {
    Put(out, kAddr, &r.addr.page, 4);
    Put(out, kAddr + 4, &r.addr.offset, 4);
  }
  Put(out, kBefore, r.before, sizeof(point) * n);
}

void DecodeAddRecord(const uint8_t* in, CutRecord& r) {
  using namespace add_record;
  Get(in, kCount, &r.count, 4);
  const size_t n = static_cast<size_t>(BoundedCount(r.count));
  Get(in, kVerts, r.verts, sizeof(point) * n);
  Get(in, kVisible, r.visible, n);
  Get(in, kRole, &r.role, 1);
  Get(in, kColour, &r.colour, 4);
  Get(in, kAddr, &r.addr.page, 4);
  Get(in, kAddr + 4, &r.addr.offset, 4);
  Get(in, kBefore, r.before, sizeof(point) * n);
}

void EncodeChangeRecord(const CutRecord& r, uint8_t* out) {
  using namespace change_record;
  const size_t n = static_cast<size_t>(BoundedCount(r.count));
  Put(out, kAddr, &r.addr.page, 4);
  Put(out, kAddr + 4, &r.addr.offset, 4);
  Put(out, kVerts, r.verts, sizeof(point) * n);
  Put(out, kVisible, r.visible, n);
  Put(out, kCount, &r.count, 4);
  Put(out, kRole, &r.role, 1);
  Put(out, kColour, &r.colour, 4);
  Put(out, kBefore, r.before, sizeof(point) * n);
}

void DecodeChangeRecord(const uint8_t* in, CutRecord& r) {
  using namespace change_record;
  Get(in, kCount, &r.count, 4);
  const size_t n = static_cast<size_t>(BoundedCount(r.count));
  Get(in, kAddr, &r.addr.page, 4);
  Get(in, kAddr + 4, &r.addr.offset, 4);
  Get(in, kVerts, r.verts, sizeof(point) * n);
  Get(in, kVisible, r.visible, n);
  Get(in, kRole, &r.role, 1);
  Get(in, kColour, &r.colour, 4);
  Get(in, kBefore, r.before, sizeof(point) * n);
}

void EncodeDeleteRecord(lgl_addr a, uint8_t* out) {
  Put(out, 0, &a.page, 4);
  Put(out, 4, &a.offset, 4);
}

lgl_addr DecodeDeleteRecord(const uint8_t* in) {
  lgl_addr a{};
  Get(in, 0, &a.page, 4);
  Get(in, 4, &a.offset, 4);
  return a;
}

CutChangeFile::~CutChangeFile() { Close(); }

bool CutChangeFile::Create(const std::string& nativeFolder, const std::string& stem, size_t recordSize) {
  Close();
  std::string name = nativeFolder + stem + "-XXXXXX.tmp";
  // Without close-on-exec, as the stream that takes it over opens files.
  platform::FileDescriptor fd = platform::CreateUniqueFile(name, 4, false);
  if (!fd.valid()) return false;
  file_ = fdopen(fd.get(), "w+b");
  if (!file_) {
    fd.reset();
    std::remove(name.c_str());
    return false;
  }
  fd.release();
  // Runs write thousands of records of 12 KiB in a row: a large buffer
  // makes that a few writes.
  std::setvbuf(file_, nullptr, _IOFBF, size_t{1} << 20);
  path_ = name;
  size_ = recordSize;
  appending_ = false;
  buffer_.assign(recordSize, 0);
  count_ = 0;
  return true;
}

void CutChangeFile::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!path_.empty()) std::remove(path_.c_str());
  path_.clear();
  count_ = 0;
}

bool CutChangeFile::Append(const uint8_t* record) {
  // Appends in a row need no seek: the stream stays buffered.
  if (!appending_) {
    if (!file_ || std::fseek(file_, static_cast<long>(count_) * static_cast<long>(size_), SEEK_SET) != 0) return false;
    appending_ = true;
  }
  if (!file_ || std::fwrite(record, size_, 1, file_) != 1) return false;
  ++count_;
  return true;
}

bool CutChangeFile::Read(int32_t index, uint8_t* record) {
  if (!file_ || index < 0 || index >= count_) return false;
  appending_ = false;
  if (std::fseek(file_, static_cast<long>(index) * static_cast<long>(size_), SEEK_SET) != 0) return false;
  return std::fread(record, size_, 1, file_) == 1;
}

bool CutChangeFile::Write(int32_t index, const uint8_t* record) {
  if (!file_ || index < 0 || index > count_) return false;
  appending_ = false;
  if (std::fseek(file_, static_cast<long>(index) * static_cast<long>(size_), SEEK_SET) != 0) return false;
  return std::fwrite(record, size_, 1, file_) == 1;
}

bool CutChangeFiles::Create(const std::string& nativeFolder) {
  const bool ok = add.Create(nativeFolder, "pcutadd", kAddRecordSize) &&
                  change.Create(nativeFolder, "pcutmod", kChangeRecordSize) &&
                  del.Create(nativeFolder, "pcutdel", kDeleteRecordSize);
  if (!ok) Close();
  return ok;
}

void CutChangeFiles::Close() {
  add.Close();
  change.Close();
  del.Close();
}

}  // namespace krvn
