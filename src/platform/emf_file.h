// A small writer of enhanced metafiles (EMF), enough for line drawings and
// filled areas: the header, the mapping mode, pens and solid brushes made,
// selected and deleted through a handle table that reuses freed slots,
// moves, lines, single pixels, polygons and poly-polygons of 16-bit points,
// and the end record. Pictures are either measured in pixels of the
// reference device or, for the clipboard, in hundredths of a millimetre
// drawn in MM_HIMETRIC. Qt has no metafile writer of its own. The reader walks the records back with every size checked against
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
inline constexpr uint32_t kEmrPolygon16 = 86;
inline constexpr uint32_t kEmrPolyPolygon16 = 91;
inline constexpr uint32_t kEmrSetPixelV = 15;
inline constexpr uint32_t kEmrSetMapMode = 17;
inline constexpr uint32_t kEmrCreateBrushIndirect = 39;
inline constexpr uint32_t kEmrExtCreatePen = 95;

// Mapping modes.
inline constexpr uint32_t kMmText = 1;
inline constexpr uint32_t kMmHimetric = 3;

inline constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
inline constexpr size_t kEmfHeaderSize = 88;

struct EmfPoint {
  int32_t x;
  int32_t y;
};

class EmfWriter {
 public:
  // A picture of width x height device units (pixels of a 96 dpi
  // reference device), with its bounds and frame set to that size.
  EmfWriter(int32_t width, int32_t height);
  // A picture of width x height hundredths of a millimetre: the frame is
  // that size, the bounds the same in pixels of the reference device.
  // The caller sets the mapping mode (SetMapMode(kMmHimetric)).
  static EmfWriter Himetric(int32_t width, int32_t height);

  // A solid pen of that width (0: one pixel) and colour (0x00BBGGRR),
  // selected for the lines that follow.
  void SelectPen(int32_t width, uint32_t colour);
  void SetMapMode(uint32_t mode);
  // Objects: the handle of the new object (the lowest free slot).
  uint32_t CreatePen(uint32_t style, int32_t width, uint32_t colour);
  // A geometric pen with round ends, as wide lines want it.
  uint32_t CreateExtPen(uint32_t style, int32_t width, uint32_t colour);
  uint32_t CreateBrush(uint32_t style, uint32_t colour, uint32_t hatch);
  // A handle of this writer, or a stock object (high bit set).
  void SelectObject(uint32_t handle);
  // Frees the slot for the next object; unknown handles are ignored.
  void DeleteObject(uint32_t handle);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, uint32_t colour);
  // Points are cut to 16 bits: callers keep them within +-32767.
  void Polygon16(const std::vector<EmfPoint>& pts);
  void PolyPolygon16(const std::vector<EmfPoint>& pts, const std::vector<uint32_t>& counts);
  uint32_t Records() const { return records_; }
  // The whole file: header, the records so far, the stock objects selected
  // again and the live objects deleted, the end.
  std::string Finish() const;

 private:
  void Record(uint32_t type, std::initializer_list<uint32_t> words);
  uint32_t NewHandle(uint8_t kind);
  void PutPoly16(uint32_t type, const std::vector<EmfPoint>& pts, const std::vector<uint32_t>* counts);
  int32_t width_;
  int32_t height_;
  bool himetric_ = false;
  std::vector<uint8_t> live_{0};  // per slot: 0 free, 1 pen, 2 brush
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
