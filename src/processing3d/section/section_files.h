// The temporary files that carry a section from the pass to the placement:
// "SectLns.tmp" (cut lines and pierce points, 61-byte records),
// "SectPlns.tmp" (closed cut faces, one 48-byte record per vertex),
// "Folds.tmp" (the start of each unfolded piece, 24 bytes) and
// "SecBgnd.tmp" (polygons beyond the cut, 6,412 bytes). Files of fixed
// little-endian records without a header, in the temporary folder (entry
// 10), rewritten by each run. The codecs below are the only writers and
// readers of the layouts; a reader stops at a short record and bounds every
// count it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/point.h"

namespace krvn {

inline constexpr char kSectLnsFile[] = "SectLns.tmp";
inline constexpr char kSectPlnsFile[] = "SectPlns.tmp";
inline constexpr char kFoldsFile[] = "Folds.tmp";
inline constexpr char kSecBgndFile[] = "SecBgnd.tmp";
inline constexpr char kSectLFile[] = "SectL.tmp";

inline constexpr size_t kSectLnsSize = 61;
inline constexpr size_t kSectPlnsSize = 48;
inline constexpr size_t kFoldSize = 24;
inline constexpr size_t kSecBgndSize = 6412;
inline constexpr int32_t kSecBgndVerts = 256;

// A cut segment, or a pierce point when start equals end.
struct SectLine {
  point start;
  point end;
  int32_t colour = 0;
  double stamp = 0;
  uint8_t dropped = 0;  // in memory only; written as 0
};

// One vertex of a cut face.
struct SectFaceVertex {
  point vertex;
  int32_t colour = 0;
  double stamp = 0;
  uint8_t first = 0;  // 1: the first vertex of a new face
};

struct SectBgndPolygon {
  int32_t count = 0;
  point verts[kSecBgndVerts];
  uint8_t edges[kSecBgndVerts];
  uint8_t whole = 0;
  uint8_t isVoid = 0;
  int32_t colour = 0;
};

void EncodeSectLine(const SectLine& r, uint8_t* out);
void DecodeSectLine(const uint8_t* in, SectLine& r);
// The colour and stamp of the first vertex of a face are not written.
void EncodeSectFaceVertex(const SectFaceVertex& r, uint8_t* out);
void DecodeSectFaceVertex(const uint8_t* in, SectFaceVertex& r);
void EncodeFold(point p, uint8_t* out);
point DecodeFold(const uint8_t* in);
void EncodeSecBgnd(const SectBgndPolygon& r, uint8_t* out);
// False for an impossible vertex count (the record is then not used).
bool DecodeSecBgnd(const uint8_t* in, SectBgndPolygon& r);

// The native path of the temporary folder, ending in its separator: found
// once for the files of one run (the search reads the program's settings
// and the disk).
std::string SectionTempFolder();
// The native path of a temporary file of the section.
std::string SectionTempPath(const char* name);
void SectionTempDelete(const char* name);

// One typed file of fixed records.
class SectionTempFile {
 public:
  SectionTempFile() = default;
  ~SectionTempFile() { Close(); }
  SectionTempFile(const SectionTempFile&) = delete;
  SectionTempFile& operator=(const SectionTempFile&) = delete;

  bool Create(const char* name, size_t recordSize);  // rewrite, empty
  // The same in a folder already found (SectionTempFolder).
  bool CreateIn(const std::string& folder, const char* name, size_t recordSize);
  bool OpenRead(const char* name, size_t recordSize);
  bool IsOpen() const { return file_ != nullptr; }
  bool Write(const uint8_t* record);
  // False at the end of the file and at a short (damaged) last record.
  bool Read(uint8_t* record);
  int64_t Written() const { return written_; }
  void Close();

 private:
  std::FILE* file_ = nullptr;
  size_t size_ = 0;
  int64_t written_ = 0;
};

}  // namespace krvn
