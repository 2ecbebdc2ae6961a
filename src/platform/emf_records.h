// Enhanced metafile records as the page recorder writes them and the
// player, the quarter turn and the PDF conversion read them back. Records
// are decoded into EmfOp values with every size and count checked against
// the bytes present, and written back by EmfBuilder; so a reader never
// touches bytes past its record and a writer never gets a size wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krvn::platform {

// Record types, numbered as the metafile format numbers them.
enum EmfType : uint32_t {
  kEmfHeaderRec = 1,
  kEmfPolygon = 3,
  kEmfPolyline = 4,
  kEmfPolyPolyline = 7,
  kEmfPolyPolygon = 8,
  kEmfEof = 14,
  kEmfMoveToEx = 27,
  kEmfExtSelectClipRgn = 75,
  kEmfSetWorldTransform = 35,
  kEmfSelectObject = 37,
  kEmfCreatePen = 38,
  kEmfCreateBrushIndirect = 39,
  kEmfDeleteObject = 40,
  kEmfLineTo = 54,
  kEmfBeginPath = 59,
  kEmfEndPath = 60,
  kEmfSelectClipPath = 67,
  kEmfGdiComment = 70,
  kEmfStretchDiBits = 81,
  kEmfPolygon16 = 86,
  kEmfPolyline16 = 87,
  kEmfPolyPolyline16 = 90,
  kEmfPolyPolygon16 = 91,
  kEmfExtCreatePen = 95,
};

// Stock objects: an object index with its high bit set.
inline constexpr uint32_t kStockWhiteBrush = 0x80000000;
inline constexpr uint32_t kStockNullBrush = 0x80000005;
inline constexpr uint32_t kStockBlackBrush = 0x80000004;
inline constexpr uint32_t kStockWhitePen = 0x80000006;
inline constexpr uint32_t kStockBlackPen = 0x80000007;
inline constexpr uint32_t kStockNullPen = 0x80000008;

// Pen styles.
inline constexpr uint32_t kPsNull = 5;
inline constexpr uint32_t kPsUserStyle = 7;
inline constexpr uint32_t kPsEndcapFlat = 0x200;
inline constexpr uint32_t kPsEndcapSquare = 0x100;
inline constexpr uint32_t kPsGeometric = 0x10000;
// Brush styles.
inline constexpr uint32_t kBsSolid = 0;
inline constexpr uint32_t kBsNull = 1;
inline constexpr uint32_t kBsHatched = 2;

struct EmfPt {
  int32_t x;
  int32_t y;
};

// One decoded record. Which fields count depends on the type.
struct EmfOp {
  uint32_t type = 0;
  uint32_t index = 0;      // object index (create, select, delete)
  uint32_t style = 0;      // pen or brush style
  int32_t width = 0;       // pen width
  uint32_t colour = 0;     // 0x00BBGGRR
  uint32_t hatch = 0;
  std::vector<uint32_t> dashes;       // style entries of an extended pen
  std::vector<EmfPt> points;          // moves, lines and every poly record
  std::vector<uint32_t> counts;       // points per poly of a poly-poly record
  std::string data;                   // comment data; bitmap info then bits
  uint32_t bmiSize = 0;               // bytes of data that are the bitmap info
  int32_t dest[4] = {0, 0, 0, 0};     // x, y, width, height of a bitmap
  int32_t src[4] = {0, 0, 0, 0};
  uint32_t rop = 0;
  uint32_t regionBytes = 0;           // clip region data present
  uint32_t mode = 0;
  // The world transform m11, m12, m21, m22, dx, dy: a device point is
  // (x m11 + y m21 + dx, x m12 + y m22 + dy).
  float xform[6] = {1, 0, 0, 1, 0, 0};
};

// The header's facts the readers need.
struct EmfHeader {
  int32_t bounds[4] = {0, 0, 0, 0};  // inclusive device units
  int32_t deviceWidth = 0;           // the reference device in pixels
  int32_t deviceHeight = 0;
  int32_t mmWidth = 0;
  int32_t mmHeight = 0;
  uint32_t handles = 0;
};

// Walks the records of a metafile, calling fn(op) for each (the header
// and the end record included). Stops at the first record whose sizes or
// counts run past the record or the file, and returns false then (the
// records before it were delivered); fn returning false also stops.
template <class Fn>
bool WalkEmf(std::string_view bytes, EmfHeader& header, Fn&& fn);

// The decoding core behind WalkEmf: the record at `at`, false when damaged.
// Records of types it does not know come back with only their type.
bool DecodeEmfRecord(std::string_view bytes, size_t at, uint32_t& size, EmfOp& op);
bool DecodeEmfHeader(std::string_view bytes, EmfHeader& header);

template <class Fn>
bool WalkEmf(std::string_view bytes, EmfHeader& header, Fn&& fn) {
  if (!DecodeEmfHeader(bytes, header)) return false;
  size_t at = 0;
  EmfOp op;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    if (!DecodeEmfRecord(bytes, at, size, op)) return false;
    if (!fn(static_cast<const EmfOp&>(op))) return true;
    at += size;
    if (op.type == kEmfEof) return true;
  }
  return false;
}

// Writes records one by one; Finish puts the header in front.
class EmfBuilder {
 public:
  // A page of width x height device units at dpiX x dpiY.
  EmfBuilder(int32_t width, int32_t height, double dpiX, double dpiY);
  void Add(const EmfOp& op);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t Records() const { return records_; }
  size_t Bytes() const { return body_.size(); }
  // The whole metafile with its end record; the builder stays usable.
  std::string Finish(uint32_t handles) const;

 private:
  int32_t width_;
  int32_t height_;
  double dpiX_;
  double dpiY_;
  uint32_t records_ = 0;
  float xform_[6] = {1, 0, 0, 1, 0, 0};  // for the bounds of later records
  std::string body_;
};

// The page turned a quarter: every point (x, y) becomes (y, k - x), the
// page's width and height are exchanged, bitmaps are turned with their
// places. k is the width of the recorded page. Damaged records end the
// copy there (the end record is added); false then.
bool TurnEmfQuarter(std::string_view bytes, int32_t k, std::string& out);

}  // namespace krvn::platform
