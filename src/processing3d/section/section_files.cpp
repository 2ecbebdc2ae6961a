// The section's temporary files and their record codecs.
#include "processing3d/section/section_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/folders.h"
#include "platform/paths.h"

namespace krvn {

namespace {

void Put(uint8_t* out, size_t at, const void* v, size_t n) { std::memcpy(out + at, v, n); }
void Get(const uint8_t* in, size_t at, void* v, size_t n) { std::memcpy(v, in + at, n); }

}  // namespace

void EncodeSectLine(const SectLine& r, uint8_t* out) {
  std::memset(out, 0, kSectLnsSize);
  Put(out, 0, &r.start, 24);
  Put(out, 24, &r.end, 24);
  Put(out, 48, &r.colour, 4);
  Put(out, 52, &r.stamp, 8);
}

void DecodeSectLine(const uint8_t* in, SectLine& r) {
  Get(in, 0, &r.start, 24);
  Get(in, 24, &r.end, 24);
  Get(in, 48, &r.colour, 4);
  Get(in, 52, &r.stamp, 8);
  r.dropped = 0;
}

void EncodeSectFaceVertex(const SectFaceVertex& r, uint8_t* out) {
  std::memset(out, 0, kSectPlnsSize);
  Put(out, 0, &r.vertex, 24);
  if (!r.first) {
    Put(out, 24, &r.colour, 4);
    Put(out, 32, &r.stamp, 8);
  }
  out[40] = r.first ? 1 : 0;
}

void DecodeSectFaceVertex(const uint8_t* in, SectFaceVertex& r) {
  Get(in, 0, &r.vertex, 24);
  Get(in, 24, &r.colour, 4);
  Get(in, 32, &r.stamp, 8);
  r.first = in[40] != 0 ? 1 : 0;
}

void EncodeFold(point p, uint8_t* out) { Put(out, 0, &p, 24); }

point DecodeFold(const uint8_t* in) {
  point p;
  Get(in, 0, &p, 24);
  return p;
}

void EncodeSecBgnd(const SectBgndPolygon& r, uint8_t* out) {
  std::memset(out, 0, kSecBgndSize);
  const int32_t n = std::clamp(r.count, 0, kSecBgndVerts);
  Put(out, 0, &n, 4);
  Put(out, 4, r.verts, sizeof(point) * static_cast<size_t>(n));
  Put(out, 6148, r.edges, static_cast<size_t>(n));
  out[6404] = r.whole;
  out[6405] = r.isVoid;
  Put(out, 6408, &r.colour, 4);
}

bool DecodeSecBgnd(const uint8_t* in, SectBgndPolygon& r) {
  Get(in, 0, &r.count, 4);
  if (r.count < 0 || r.count > kSecBgndVerts) {
    r.count = 0;
    return false;
  }
  const size_t n = static_cast<size_t>(r.count);
  Get(in, 4, r.verts, sizeof(point) * n);
  Get(in, 6148, r.edges, n);
  r.whole = in[6404];
  r.isVoid = in[6405];
  Get(in, 6408, &r.colour, 4);
  return true;
}

std::string SectionTempFolder() { return platform::ToNativePath(GetPathFolder(PATH_TEMP, true)); }

std::string SectionTempPath(const char* name) { return SectionTempFolder() + name; }

void SectionTempDelete(const char* name) {
  std::error_code ec;
  std::filesystem::remove(SectionTempPath(name), ec);
}

bool SectionTempFile::Create(const char* name, size_t recordSize) {
  return CreateIn(SectionTempFolder(), name, recordSize);
}

bool SectionTempFile::CreateIn(const std::string& folder, const char* name, size_t recordSize) {
  Close();
  size_ = recordSize;
  written_ = 0;
  // A new file in place of the old one: truncating a file that was just
  // written makes the file system write it out when it is closed again.
  const std::string path = folder + name;
  std::remove(path.c_str());
  file_ = std::fopen(path.c_str(), "w+b");
  return file_ != nullptr;
}

bool SectionTempFile::OpenRead(const char* name, size_t recordSize) {
  Close();
  size_ = recordSize;
  written_ = 0;
  file_ = std::fopen(SectionTempPath(name).c_str(), "rb");
  return file_ != nullptr;
}

bool SectionTempFile::Write(const uint8_t* record) {
  if (!file_ || std::fwrite(record, 1, size_, file_) != size_) return false;
  ++written_;
  return true;
}

bool SectionTempFile::Read(uint8_t* record) {
  return file_ && std::fread(record, 1, size_, file_) == size_;
}

void SectionTempFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace krvn
