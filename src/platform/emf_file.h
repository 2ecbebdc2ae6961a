// A small writer of enhanced metafiles (EMF), enough for line drawings in a
// single pen: the header, one cosmetic or wide solid pen, move-to and
// line-to records, and the end record. Qt has no metafile writer of its
// own. The reader walks the records back with every size checked against
// the bytes present; the tests read written pictures with it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace krvn::platform {

// Record types used here.
inline constexpr uint32_t kEmrHeader = 1;
inline constexpr uint32_t kEmrEof = 14;
inline constexpr uint32_t kEmrMoveToEx = 27;
inline constexpr uint32_t kEmrSelectObject = 37;
inline constexpr uint32_t kEmrCreatePen = 38;
inline constexpr uint32_t kEmrDeleteObject = 40;
inline constexpr uint32_t kEmrLineTo = 54;

inline constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
inline constexpr size_t kEmfHeaderSize = 88;

class EmfWriter {
 public:
  // A picture of width x height device units (pixels of a 96 dpi
  // reference device), with its bounds and frame set to that size.
  EmfWriter(int32_t width, int32_t height);
  // A solid pen of that width (0: one pixel) and colour (0x00BBGGRR),
  // selected for the lines that follow.
  void SelectPen(int32_t width, uint32_t colour);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  // The whole file: header, the records so far, the pen deleted, the end.
  std::string Finish() const;

 private:
  void Record(uint32_t type, std::initializer_list<uint32_t> words);
  int32_t width_;
  int32_t height_;
  uint16_t handles_ = 1;
  uint32_t records_ = 0;
  std::string body_;
};

// Writes the bytes to the file (native path), replacing it; 0 or an errno.
int WriteEmfFile(const std::string& nativePath, std::string_view bytes);

struct EmfRecord {
  uint32_t type = 0;
  std::vector<uint32_t> words;  // the record's data after type and size
};
// The records of a metafile in order; false for bytes that are no metafile
// or whose records run past the end (records up to the fault are kept).
bool ReadEmfRecords(std::string_view bytes, std::vector<EmfRecord>& records);

}  // namespace krvn::platform
