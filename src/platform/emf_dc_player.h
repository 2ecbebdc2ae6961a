// Plays an enhanced metafile through a device-context state of our own:
// the object table sized by the header's handle count, saved states, the
// world transform, the current position and arc direction, text alignment
// and colours, the selected pen, brush and font, the mapping mode, window
// and viewport. Each record is interpreted by this state machine only;
// records it does not know (bitmaps with a source, regions, anything
// else) change nothing and draw nothing.
//
// The player optionally draws onto a QPainter (the picture stretched from
// the header's frame onto a target rectangle) and hands every record with
// the state after it to a visitor, which is how the paste reads a
// metafile. Every record's size and every count, length and offset in it is
// checked against the record before use; a damaged record ends the play.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QRectF>

class QPainter;

namespace krvn::platform {

// Record types the state machine and the paste know.
enum EmfRecordType : uint32_t {
  kEmrHeaderRec = 1,
  kEmrPolyBezier = 2,
  kEmrPolygonRec = 3,
  kEmrPolylineRec = 4,
  kEmrPolyBezierTo = 5,
  kEmrPolylineTo = 6,
  kEmrPolyPolylineRec = 7,
  kEmrPolyPolygonRec = 8,
  kEmrSetWindowExtEx = 9,
  kEmrSetWindowOrgEx = 10,
  kEmrSetViewportExtEx = 11,
  kEmrSetViewportOrgEx = 12,
  kEmrEofRec = 14,
  kEmrSetPixelVRec = 15,
  kEmrSetMapModeRec = 17,
  kEmrSetBkMode = 18,
  kEmrSetPolyFillMode = 19,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrSetBkColor = 25,
  kEmrMoveToExRec = 27,
  kEmrSaveDc = 33,
  kEmrRestoreDc = 34,
  kEmrSetWorldTransform = 35,
  kEmrModifyWorldTransform = 36,
  kEmrSelectObjectRec = 37,
  kEmrCreatePenRec = 38,
  kEmrCreateBrushIndirectRec = 39,
  kEmrDeleteObjectRec = 40,
  kEmrAngleArc = 41,
  kEmrEllipse = 42,
  kEmrRectangle = 43,
  kEmrArc = 45,
  kEmrPie = 47,
  kEmrLineToRec = 54,
  kEmrArcTo = 55,
  kEmrPolyDraw = 56,
  kEmrSetArcDirection = 57,
  kEmrBeginPath = 59,
  kEmrEndPath = 60,
  kEmrCloseFigure = 61,
  kEmrFillPath = 62,
  kEmrStrokeAndFillPath = 63,
  kEmrStrokePath = 64,
  kEmrBitBlt = 76,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutA = 83,
  kEmrExtTextOutW = 84,
  kEmrPolyBezier16 = 85,
  kEmrPolygon16Rec = 86,
  kEmrPolyline16Rec = 87,
  kEmrPolyBezierTo16 = 88,
  kEmrPolylineTo16 = 89,
  kEmrPolyPolyline16Rec = 90,
  kEmrPolyPolygon16Rec = 91,
  kEmrExtCreatePenRec = 95,
};

inline constexpr uint32_t kRopPatCopy = 0x00F00021;
// Text alignment flags.
inline constexpr uint32_t kTaTop = 0;
inline constexpr uint32_t kTaBottom = 8;
inline constexpr uint32_t kTaBaseline = 24;
inline constexpr uint32_t kTaUpdateCp = 1;
// Brush styles.
inline constexpr uint32_t kBrushSolid = 0;
inline constexpr uint32_t kBrushNull = 1;
inline constexpr uint32_t kBrushHatched = 2;

struct EmfPoint32 {
  int32_t x = 0;
  int32_t y = 0;
};

// A world transform: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct EmfXform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};
// a applied first, then b.
EmfXform EmfXformThen(const EmfXform& a, const EmfXform& b);
// Every element finite and the matrix invertible.
bool EmfXformUsable(const EmfXform& x);
bool EmfXformIsIdentity(const EmfXform& x);

struct EmfLogPen {
  uint32_t style = 0;
  int32_t width = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
};
struct EmfLogBrush {
  uint32_t style = kBrushSolid;
  uint32_t colour = 0xFFFFFF;
  uint32_t hatch = 0;
};
struct EmfLogFont {
  int32_t height = 16;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;  // tenths of a degree
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  std::string face = "System";  // Windows-1252
};

enum class EmfObjectKind : uint8_t { None, Pen, Brush, Font };
struct EmfObject {
  EmfObjectKind kind = EmfObjectKind::None;
  EmfLogPen pen;
  EmfLogBrush brush;
  EmfLogFont font;
};

// The device context as the records leave it.
struct EmfDcState {
  EmfXform world;
  EmfPoint32 position;
  bool clockwise = false;
  uint32_t textAlign = 0;
  uint32_t textColour = 0;
  uint32_t bkColour = 0xFFFFFF;
  uint32_t bkMode = 2;       // opaque
  uint32_t polyFillMode = 1; // alternate
  EmfLogPen pen;
  EmfLogBrush brush;
  EmfLogFont font;
  uint32_t mapMode = 1;      // MM_TEXT
  EmfPoint32 windowOrg;
  EmfPoint32 windowExt{1, 1};
  EmfPoint32 viewportOrg;
  EmfPoint32 viewportExt{1, 1};
  // The kind of the object the last EMR_SELECTOBJECT selected; None when
  // its handle named nothing.
  EmfObjectKind selected = EmfObjectKind::None;
};

// The header's facts.
struct EmfHeaderInfo {
  int32_t bounds[4] = {0, 0, 0, 0};
  int32_t frame[4] = {0, 0, 0, 0};  // 0.01 mm
  uint32_t bytes = 0;
  uint32_t records = 0;
  uint32_t handles = 0;
  int32_t devicePixels[2] = {0, 0};
  int32_t deviceMillimetres[2] = {0, 0};
};

// One record, its reads bounded by the record.
class EmfRecordView {
 public:
  EmfRecordView(uint32_t type, std::string_view bytes) : type_(type), bytes_(bytes) {}
  uint32_t Type() const { return type_; }
  size_t Size() const { return bytes_.size(); }
  std::string_view Bytes() const { return bytes_; }
  bool U32(size_t at, uint32_t& v) const;
  bool I32(size_t at, int32_t& v) const;
  bool I16(size_t at, int16_t& v) const;
  bool F32(size_t at, double& v) const;
  bool Point(size_t at, EmfPoint32& p) const;
  bool Rect(size_t at, int32_t r[4]) const;

 private:
  uint32_t type_;
  std::string_view bytes_;
};

// The points of a poly record (types 2 to 8 and 85 to 91) and, for the
// poly-poly types, the count of every figure; a single poly has one count.
struct EmfPolyData {
  std::vector<EmfPoint32> points;
  std::vector<uint32_t> counts;
};
bool DecodeEmfPoly(const EmfRecordView& r, EmfPolyData& out);
// The same checks without the points kept: the last point, when any.
bool CheckEmfPoly(const EmfRecordView& r, EmfPoint32& last, bool& any);
bool IsEmfPolyType(uint32_t type);

// Text of EMR_EXTTEXTOUTA (one byte a character) or W (two).
struct EmfTextData {
  EmfPoint32 reference;
  std::vector<uint16_t> chars;
};
// At most maxChars characters are taken (the record is still checked whole).
bool DecodeEmfText(const EmfRecordView& r, EmfTextData& out, size_t maxChars);

// The rectangle and the start and end points of an arc, pie or arc-to.
bool DecodeEmfArc(const EmfRecordView& r, int32_t box[4], EmfPoint32& start, EmfPoint32& end);

struct EmfBitBltData {
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t rop = 0;
  bool hasSource = false;
};
bool DecodeEmfBitBlt(const EmfRecordView& r, EmfBitBltData& out);

bool DecodeEmfHeaderInfo(std::string_view bytes, EmfHeaderInfo& h);

// The visitor: a record and the state after it; false stops the play (not
// an error).
using EmfVisitor = std::function<bool(const EmfRecordView& record, const EmfDcState& state)>;

struct EmfPlayResult {
  bool metafile = false;  // the bytes begin with a metafile header
  bool whole = false;     // every record was sound, up to the end record
  uint32_t records = 0;   // records delivered to the visitor, header included
};

// Plays the metafile. With a painter the picture is drawn stretched from
// the header's frame onto target (the painter's own state is kept); the
// visitor, when given, sees every record after playback.
EmfPlayResult PlayEmfWithState(std::string_view bytes, QPainter* painter, const QRectF& target,
                               const EmfVisitor& visitor);

// The deepest nesting of saved states a metafile may use; deeper saves
// mark the metafile as damaged.
inline constexpr size_t kEmfMaxSavedStates = 1024;

// Font metrics of a logical font at its logical height (the face's own
// metrics through QFontMetricsF): character height, ascent and descent.
struct EmfFontMetrics {
  double height = 0;
  double ascent = 0;
  double descent = 0;
};
EmfFontMetrics EmfMeasureFont(const EmfLogFont& font);
// The width of a Windows-1252 text in the font at its logical height, as
// MM_TEXT measures it.
double EmfTextWidth(const EmfLogFont& font, const std::string& text);

}  // namespace krvn::platform
