// The change records of a polygon cut and the scratch files that hold them
// between the computation and the apply: new pieces (add), polygons changed
// in place (change) and polygons to delete (delete). Fixed-size records,
// little-endian, as the packed structs lay them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kCutRecordVerts = 256;

enum PlyCutRole : uint8_t { kRoleSurface = 0, kRoleRemaining = 1, kRoleSide = 2 };

// A record as the engine and the apply use it. The stored layouts (below)
// are written and read by the codecs: the 256-point arrays do not fall on
// 8-byte boundaries in the stored records.
struct CutRecord {
  point verts[kCutRecordVerts];
  uint8_t visible[kCutRecordVerts];
  int32_t count = 0;
  uint8_t role = 0;
  int32_t colour = 0;
  lgl_addr addr{-1, 0};  // add: the cut polygon (role 1); change, delete: the polygon
  point before[kCutRecordVerts];
};

inline constexpr size_t kAddRecordSize = 12564;
inline constexpr size_t kChangeRecordSize = 12564;
inline constexpr size_t kDeleteRecordSize = 8;

// Add record: vertices 0, visibility 6144, count 6400, role 6404, colour
// 6408, cut polygon 6412 (role 1 only), vertices before 6420.
namespace add_record {
inline constexpr size_t kVerts = 0, kVisible = 6144, kCount = 6400, kRole = 6404, kColour = 6408, kAddr = 6412,
                        kBefore = 6420;
}
// Change record: polygon 0, vertices 8, visibility 6152, count 6408, role
// 6412, colour 6416, vertices before 6420.
namespace change_record {
inline constexpr size_t kAddr = 0, kVerts = 8, kVisible = 6152, kCount = 6408, kRole = 6412, kColour = 6416,
                        kBefore = 6420;
}

// The codecs write the record's fields (count points and visibility bytes,
// the cut polygon only for role 1) and leave every other byte of the buffer
// as it was; the readers bound the count to 0..256.
void EncodeAddRecord(const CutRecord& r, uint8_t* out);
void DecodeAddRecord(const uint8_t* in, CutRecord& r);
void EncodeChangeRecord(const CutRecord& r, uint8_t* out);
void DecodeChangeRecord(const uint8_t* in, CutRecord& r);
void EncodeDeleteRecord(lgl_addr a, uint8_t* out);
lgl_addr DecodeDeleteRecord(const uint8_t* in);

// One scratch file of fixed-size records, created empty in a folder under
// a name of its own (stem, a unique part, ".tmp"), so that runs of two
// program instances sharing the temporary folder never meet. Closed and
// deleted when the object goes.
class CutChangeFile {
 public:
  CutChangeFile() = default;
  ~CutChangeFile();
  CutChangeFile(const CutChangeFile&) = delete;
  CutChangeFile& operator=(const CutChangeFile&) = delete;

  // nativeFolder ends with a separator or is empty (the current folder).
  bool Create(const std::string& nativeFolder, const std::string& stem, size_t recordSize);
  void Close();  // closes and deletes

  bool Append(const uint8_t* record);
  int32_t Count() const { return count_; }
  bool Read(int32_t index, uint8_t* record);
  bool Write(int32_t index, const uint8_t* record);
  size_t RecordSize() const { return size_; }
  // A buffer of one record for writers: bytes a record does not write keep
  // what the last record left.
  uint8_t* Buffer() { return buffer_.data(); }
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  size_t size_ = 0;
  int32_t count_ = 0;
  bool appending_ = false;
  std::vector<uint8_t> buffer_;
};

// The three files of one run.
struct CutChangeFiles {
  CutChangeFile add, change, del;
  bool Create(const std::string& nativeFolder);
  void Close();
};

}  // namespace krvn
