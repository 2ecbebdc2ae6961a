#include "macro/machine/legacy_records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "files/old_drawing_convert.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/machine_registers.h"

namespace krvn {

namespace {

// Field types of the legacy layouts.
enum class Lt : uint8_t {
  Byte,     // 1 <-> 1
  I16,      // int16 <-> int32, sign-extended on read, low 16 bits on write
  I16Byte,  // int16 <-> one byte: its low byte on read, zero-extended on write
  Long,     // 4 <-> 4, raw
  Single,   // single <-> double
  Angle,    // single radians <-> double, through the angle rule on read
  Point,    // three singles <-> three doubles
  Matrix,   // sixteen singles <-> sixteen doubles, row by row
  Addr,     // packed long <-> logical address
  Bytes,    // n raw bytes
};

enum Dir : uint8_t { kBoth = 0, kWriteOnly = 1 };

struct LegacyField {
  uint16_t legacy;
  Lt type;
  uint16_t program;
  uint16_t count = 1;  // elements in a row (bytes for Lt::Bytes)
  uint8_t dir = kBoth;
};

constexpr int LegacyWidth(Lt t) {
  switch (t) {
    case Lt::Byte:
    case Lt::Bytes: return 1;
    case Lt::I16:
    case Lt::I16Byte: return 2;
    case Lt::Point: return 12;
    case Lt::Matrix: return 64;
    default: return 4;
  }
}

constexpr int ProgramWidth(Lt t) {
  switch (t) {
    case Lt::Byte:
    case Lt::Bytes:
    case Lt::I16Byte: return 1;
    case Lt::I16:
    case Lt::Long: return 4;
    case Lt::Point: return 24;
    case Lt::Matrix: return 128;
    default: return 8;  // Single, Angle, Addr
  }
}

template <typename T>
T LoadAt(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void StoreAt(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

void ReadSingles(const uint8_t* l, uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) StoreAt<double>(p + 8 * i, LoadAt<float>(l + 4 * i));
}

void WriteSingles(const uint8_t* p, uint8_t* l, int n) {
  for (int i = 0; i < n; ++i) StoreAt<float>(l + 4 * i, EvmToSingle(LoadAt<double>(p + 8 * i)));
}

void ReadOne(Lt type, const uint8_t* l, uint8_t* p) {
  switch (type) {
    case Lt::Byte:
    case Lt::Bytes: *p = *l; break;
    case Lt::I16: StoreAt<int32_t>(p, LoadAt<int16_t>(l)); break;
    case Lt::I16Byte: *p = l[0]; break;
    case Lt::Long: std::memcpy(p, l, 4); break;
    case Lt::Single: ReadSingles(l, p, 1); break;
    case Lt::Angle: StoreAt<double>(p, LegacyAngleToRadians(LoadAt<float>(l))); break;
    case Lt::Point: ReadSingles(l, p, 3); break;
    case Lt::Matrix: ReadSingles(l, p, 16); break;
    case Lt::Addr: StoreAt<lgl_addr>(p, EvmUnpackAddr(LoadAt<int32_t>(l))); break;
  }
}

void WriteOne(Lt type, const uint8_t* p, uint8_t* l) {
  switch (type) {
    case Lt::Byte:
    case Lt::Bytes: *l = *p; break;
    case Lt::I16: StoreAt<int16_t>(l, static_cast<int16_t>(LoadAt<int32_t>(p))); break;
    case Lt::I16Byte: StoreAt<uint16_t>(l, p[0]); break;
    case Lt::Long: std::memcpy(l, p, 4); break;
    case Lt::Single:
    case Lt::Angle: WriteSingles(p, l, 1); break;
    case Lt::Point: WriteSingles(p, l, 3); break;
    case Lt::Matrix: WriteSingles(p, l, 16); break;
    case Lt::Addr: StoreAt<int32_t>(l, EvmPackAddr(LoadAt<lgl_addr>(p))); break;
  }
}

void ReadFields(const uint8_t* legacy, uint8_t* program, std::span<const LegacyField> fields) {
  for (const LegacyField& f : fields) {
    if (f.dir == kWriteOnly) continue;
    for (int i = 0; i < f.count; ++i)
      ReadOne(f.type, legacy + f.legacy + i * LegacyWidth(f.type), program + f.program + i * ProgramWidth(f.type));
  }
}

void WriteFields(const uint8_t* program, uint8_t* legacy, std::span<const LegacyField> fields) {
  for (const LegacyField& f : fields)
    for (int i = 0; i < f.count; ++i)
      WriteOne(f.type, program + f.program + i * ProgramWidth(f.type), legacy + f.legacy + i * LegacyWidth(f.type));
}

// Short strings: a length byte and the characters. The length is bounded by
// both fields whatever the byte says; the program field's rest is cleared.
std::string LegacyStr(const uint8_t* l, int legacyWidth) {
  const int n = std::min<int>(l[0], legacyWidth);
  return std::string(reinterpret_cast<const char*>(l + 1), static_cast<size_t>(n));
}

std::string ProgramStr(const uint8_t* p, int capacity) {
  const int n = std::min<int>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(n));
}

void SetProgramStr(uint8_t* p, int capacity, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(capacity));
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, s.data(), n);
  std::memset(p + 1 + n, 0, static_cast<size_t>(capacity) - n);
}

void SetLegacyStr(uint8_t* l, int legacyWidth, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(legacyWidth));
  l[0] = static_cast<uint8_t>(n);
  std::memcpy(l + 1, s.data(), n);
}

// A name the legacy field holds cut. The legacy text replaces the program's
// unless the program's is longer than the field and the legacy text is its
// cut form: its beginning (a font name), or its first `width` characters
// exactly (a symbol or reference name).
enum class CutRule : uint8_t { Prefix, FirstWidth };

void ReadCutName(const uint8_t* l, int legacyWidth, uint8_t* p, int capacity, CutRule rule) {
  const std::string legacy = LegacyStr(l, legacyWidth);
  const std::string current = ProgramStr(p, capacity);
  const size_t width = static_cast<size_t>(legacyWidth);
  if (current.size() > width) {
    const bool keep = rule == CutRule::Prefix ? current.compare(0, legacy.size(), legacy) == 0
                                              : current.compare(0, width, legacy) == 0;
    if (keep) return;
  }
  SetProgramStr(p, capacity, legacy);
}

// ---- entity layouts -----------------------------------------------------------

constexpr uint16_t EH(size_t headerOffset) { return static_cast<uint16_t>(headerOffset); }
#define KRVN_EK(part, member) static_cast<uint16_t>(kEntHeaderSize + offsetof(part, member))

constexpr LegacyField kLegacyHeaderFields[] = {
    {0, Lt::I16Byte, EH(offsetof(EntRecord, kind))},
    {2, Lt::I16, EH(offsetof(EntRecord, ltype))},
    {4, Lt::I16Byte, EH(offsetof(EntRecord, weight))},
    {6, Lt::Single, EH(offsetof(EntRecord, spacing))},
    {10, Lt::Single, EH(offsetof(EntRecord, overshoot))},
    {14, Lt::I16Byte, EH(offsetof(EntRecord, pen))},
    {16, Lt::I16, EH(offsetof(EntRecord, color))},
    {18, Lt::I16Byte, EH(offsetof(EntRecord, options))},
    {20, Lt::Byte, EH(offsetof(EntRecord, grpend)), 1, kWriteOnly},
    {22, Lt::Addr, EH(offsetof(EntRecord, addr)), 1, kWriteOnly},
    {26, Lt::Long, EH(offsetof(EntRecord, space)), 1, kWriteOnly},
    {30, Lt::Addr, EH(offsetof(EntRecord, next)), 1, kWriteOnly},
    {34, Lt::Addr, EH(offsetof(EntRecord, prev)), 1, kWriteOnly},
    {38, Lt::Addr, EH(offsetof(EntRecord, layer))},
    {42, Lt::I16, EH(offsetof(EntRecord, extra)), 4},
    {50, Lt::I16, EH(offsetof(EntRecord, ssbits))},
    {52, Lt::Addr, EH(offsetof(EntRecord, atrfirst))},
    {56, Lt::Addr, EH(offsetof(EntRecord, atrlast))},
    {60, Lt::Long, EH(offsetof(EntRecord, grpno))},
    {64, Lt::I16, EH(offsetof(EntRecord, work))},
    {66, Lt::I16, EH(offsetof(EntRecord, grpcount))},
    {68, Lt::Byte, EH(offsetof(EntRecord, hatched))},
};

constexpr LegacyField kLegacyLineFields[] = {
    {86, Lt::Point, KRVN_EK(EntLine, p1)},
    {98, Lt::Point, KRVN_EK(EntLine, p2)},
};

constexpr LegacyField kLegacyMarkerFields[] = {
    {86, Lt::Point, KRVN_EK(EntMarker, p1)},
    {98, Lt::Point, KRVN_EK(EntMarker, p2)},
    {110, Lt::I16, KRVN_EK(EntMarker, style)},
    {112, Lt::I16, KRVN_EK(EntMarker, param)},
};

constexpr LegacyField kLegacyCircleFields[] = {
    {86, Lt::Point, KRVN_EK(EntCircle, centre)},
    {98, Lt::Single, KRVN_EK(EntCircle, radius)},
    {102, Lt::Angle, KRVN_EK(EntCircle, startang)},
    {106, Lt::Angle, KRVN_EK(EntCircle, endang)},
    {110, Lt::Single, KRVN_EK(EntCircle, z1)},
    {114, Lt::Single, KRVN_EK(EntCircle, z2)},
};

constexpr LegacyField kLegacyCurveFields[] = {
    {86, Lt::I16, KRVN_EK(EntCurve, order)},
    {330, Lt::Single, KRVN_EK(EntCurve, z1)},
    {334, Lt::Single, KRVN_EK(EntCurve, z2)},
};

// The ellipse's second point is its two radii and the unused real.
constexpr LegacyField kLegacyEllipseFields[] = {
    {86, Lt::Point, KRVN_EK(EntEllipse, centre)},
    {98, Lt::Point, KRVN_EK(EntEllipse, xrad)},
    {110, Lt::Angle, KRVN_EK(EntEllipse, startang)},
    {114, Lt::Angle, KRVN_EK(EntEllipse, endang)},
    {118, Lt::Angle, KRVN_EK(EntEllipse, rotang)},
    {122, Lt::Single, KRVN_EK(EntEllipse, z1)},
    {126, Lt::Single, KRVN_EK(EntEllipse, z2)},
};

constexpr LegacyField kLegacyTextFields[] = {
    {86, Lt::Point, KRVN_EK(EntText, p1)},
    {98, Lt::Single, KRVN_EK(EntText, size)},
    {102, Lt::Angle, KRVN_EK(EntText, angle)},
    {108, Lt::Single, KRVN_EK(EntText, slant)},
    {112, Lt::Single, KRVN_EK(EntText, aspect)},
    {372, Lt::Single, KRVN_EK(EntText, z1)},
    {376, Lt::Single, KRVN_EK(EntText, z2)},
    {390, Lt::I16, KRVN_EK(EntText, fontidx)},
};
inline constexpr int kLegacyTextString = 116;
inline constexpr int kLegacyTextFont = 380;
inline constexpr int kLegacyTextFlag = 389;
inline constexpr int kLegacyFontWidth = 8;

// The dimension angle (150) and its mode (212) have their own rule.
constexpr LegacyField kLegacyDimensionFields[] = {
    {86, Lt::Point, KRVN_EK(EntDimension, p1)},
    {98, Lt::Point, KRVN_EK(EntDimension, p2)},
    {110, Lt::Point, KRVN_EK(EntDimension, p3)},
    {122, Lt::Point, KRVN_EK(EntDimension, p4)},
    {134, Lt::Single, KRVN_EK(EntDimension, dimexo1)},
    {138, Lt::Single, KRVN_EK(EntDimension, dimexo2)},
    {142, Lt::Single, KRVN_EK(EntDimension, dimexe)},
    {146, Lt::Single, KRVN_EK(EntDimension, dimdli)},
    {154, Lt::Single, KRVN_EK(EntDimension, measlen)},
    {158, Lt::Single, KRVN_EK(EntDimension, dimmovr)},
    {162, Lt::Single, KRVN_EK(EntDimension, dimval2)},
    {166, Lt::Single, KRVN_EK(EntDimension, dimtxtsz)},
    {170, Lt::Single, KRVN_EK(EntDimension, dimasz)},
    {174, Lt::Single, KRVN_EK(EntDimension, arratio)},
    {178, Lt::Angle, KRVN_EK(EntDimension, txtfixang)},
    {182, Lt::Single, KRVN_EK(EntDimension, dmaspct)},
    {186, Lt::Angle, KRVN_EK(EntDimension, txtangle2)},
    {190, Lt::Single, KRVN_EK(EntDimension, z1)},
    {194, Lt::Single, KRVN_EK(EntDimension, z2)},
    {198, Lt::Single, KRVN_EK(EntDimension, dmslant)},
    {202, Lt::I16, KRVN_EK(EntDimension, dimint1)},
    {204, Lt::I16, KRVN_EK(EntDimension, dimint2)},
    {208, Lt::I16, KRVN_EK(EntDimension, dmtxtwt)},
    {210, Lt::I16, KRVN_EK(EntDimension, dimtic)},
    {212, Lt::I16, KRVN_EK(EntDimension, txtmode)},
    {214, Lt::Bytes, KRVN_EK(EntDimension, hasextra), 8},
    {222, Lt::Point, KRVN_EK(EntDimension, p5)},
    {234, Lt::Byte, KRVN_EK(EntDimension, dimflag1)},
    {235, Lt::Byte, KRVN_EK(EntDimension, dimflag2)},
    {236, Lt::I16, KRVN_EK(EntDimension, dmticwt)},
    {238, Lt::Byte, KRVN_EK(EntDimension, dinstd)},
    {239, Lt::Byte, KRVN_EK(EntDimension, filledarrow)},
    {240, Lt::Single, KRVN_EK(EntDimension, dmtxtoff)},
    {362, Lt::Single, KRVN_EK(EntDimension, dimtp)},
    {366, Lt::Single, KRVN_EK(EntDimension, dimtm)},
    {370, Lt::Byte, KRVN_EK(EntDimension, dimtol)},
    {371, Lt::Byte, KRVN_EK(EntDimension, dimlim)},
    {372, Lt::I16, KRVN_EK(EntDimension, dimtxtclr)},
    {374, Lt::I16, KRVN_EK(EntDimension, dimticclr)},
};
inline constexpr int kLegacyDimAngle = 150;
inline constexpr int kLegacyDimAngleMode = 212;
inline constexpr int kLegacyDimName = 244;
inline constexpr int kLegacyDimFlag = 253;

constexpr LegacyField kLegacySymbolFields[] = {
    {150, Lt::Addr, KRVN_EK(EntSymbol, symaddr)},
    {154, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
};

constexpr LegacyField kLegacyXRefFields[] = {
    {150, Lt::Long, KRVN_EK(EntXRef, xrefidx), 1, kWriteOnly},
    {154, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
};
inline constexpr int kLegacyRefName = 86;
inline constexpr int kLegacyRefNameWidth = 63;

constexpr LegacyField kLegacyArc3DFields[] = {
    {86, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {150, Lt::I16, KRVN_EK(EntArc3D, divs)},
    {152, Lt::Single, KRVN_EK(EntArc3D, radius)},
    {156, Lt::Angle, KRVN_EK(EntArc3D, startang)},
    {160, Lt::Angle, KRVN_EK(EntArc3D, endang)},
    {164, Lt::Byte, KRVN_EK(EntArc3D, closed)},
};

constexpr LegacyField kLegacyCylinderFields[] = {
    {86, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {150, Lt::I16, KRVN_EK(EntCylinder, divs)},
    {152, Lt::Single, KRVN_EK(EntCylinder, radius)},
    {156, Lt::Single, KRVN_EK(EntCylinder, height)},
    {160, Lt::Angle, KRVN_EK(EntCylinder, startang)},
    {164, Lt::Angle, KRVN_EK(EntCylinder, endang)},
    {168, Lt::Byte, KRVN_EK(EntCylinder, closed)},
};

constexpr LegacyField kLegacyConeFields[] = {
    {86, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {150, Lt::I16, KRVN_EK(EntCone, divs)},
    {152, Lt::Single, KRVN_EK(EntCone, radius)},
    {156, Lt::Point, KRVN_EK(EntCone, apex)},
    {168, Lt::Angle, KRVN_EK(EntCone, startang)},
    {172, Lt::Angle, KRVN_EK(EntCone, endang)},
    {176, Lt::Byte, KRVN_EK(EntCone, closed)},
};

constexpr LegacyField kLegacyTruncConeFields[] = {
    {86, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {150, Lt::I16, KRVN_EK(EntTruncCone, divs)},
    {152, Lt::Point, KRVN_EK(EntTruncCone, topcentre)},
    {164, Lt::Single, KRVN_EK(EntTruncCone, radius1)},
    {168, Lt::Single, KRVN_EK(EntTruncCone, radius2)},
    {172, Lt::Angle, KRVN_EK(EntTruncCone, startang)},
    {176, Lt::Angle, KRVN_EK(EntTruncCone, endang)},
    {180, Lt::Byte, KRVN_EK(EntTruncCone, closed)},
};

constexpr LegacyField kLegacyTorusFields[] = {
    {86, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {150, Lt::I16, KRVN_EK(EntTorus, divs1)},
    {152, Lt::I16, KRVN_EK(EntTorus, divs2)},
    {154, Lt::Single, KRVN_EK(EntTorus, radius1)},
    {158, Lt::Single, KRVN_EK(EntTorus, radius2)},
    {162, Lt::Angle, KRVN_EK(EntTorus, startang1)},
    {166, Lt::Angle, KRVN_EK(EntTorus, startang2)},
    {170, Lt::Angle, KRVN_EK(EntTorus, endang1)},
    {174, Lt::Angle, KRVN_EK(EntTorus, endang2)},
    {178, Lt::Byte, KRVN_EK(EntTorus, closed)},
};

constexpr LegacyField kLegacySphereFields[] = {
    {86, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {150, Lt::I16, KRVN_EK(EntSphere, divs1)},
    {152, Lt::I16, KRVN_EK(EntSphere, divs2)},
    {154, Lt::Single, KRVN_EK(EntSphere, radius)},
    {158, Lt::Angle, KRVN_EK(EntSphere, startang1)},
    {162, Lt::Angle, KRVN_EK(EntSphere, startang2)},
    {166, Lt::Angle, KRVN_EK(EntSphere, endang1)},
    {170, Lt::Angle, KRVN_EK(EntSphere, endang2)},
    {174, Lt::Byte, KRVN_EK(EntSphere, closed)},
};

constexpr LegacyField kLegacyPolygonFields[] = {
    {88, Lt::Point, KRVN_EK(EntPolygon, top)},
    {100, Lt::Byte, KRVN_EK(EntPolygon, isslab)},
    {101, Lt::Byte, KRVN_EK(EntPolygon, closed)},
    {534, Lt::Bytes, KRVN_EK(EntPolygon, edgeflags), 36},
    {570, Lt::Addr, KRVN_EK(EntPolygon, voidfirst)},
    {574, Lt::Addr, KRVN_EK(EntPolygon, voidlast)},
};

// The legacy polyline has a second byte (95) beside the closed flag that the
// program's record does not keep: read past, written as 0.
constexpr LegacyField kLegacyPolylineFields[] = {
    {86, Lt::Addr, KRVN_EK(EntPolyline, vfirst)},
    {90, Lt::Addr, KRVN_EK(EntPolyline, vlast)},
    {94, Lt::Byte, KRVN_EK(EntPolyline, closed)},
    {96, Lt::Single, KRVN_EK(EntPolyline, z1)},
    {100, Lt::Single, KRVN_EK(EntPolyline, z2)},
    {104, Lt::Byte, KRVN_EK(EntPolyline, hasvoids)},
    {105, Lt::Byte, KRVN_EK(EntPolyline, plflag2)},
    {106, Lt::Addr, KRVN_EK(EntPolyline, voidfirst)},
    {110, Lt::Addr, KRVN_EK(EntPolyline, voidlast)},
    {114, Lt::I16, KRVN_EK(EntPolyline, plbyte)},
};

constexpr LegacyField kLegacySplineFields[] = {
    {518, Lt::Point, KRVN_EK(EntSpline, tan1)},
    {530, Lt::Point, KRVN_EK(EntSpline, tan2)},
    {544, Lt::I16, KRVN_EK(EntSpline, endmode)},
    {546, Lt::I16, KRVN_EK(EntSpline, divs)},
    {548, Lt::Single, KRVN_EK(EntSpline, tension)},
};

constexpr LegacyField kLegacyPatchFields[] = {
    {86, Lt::Point, KRVN_EK(EntPatch, cpts), 16},
    {278, Lt::I16, KRVN_EK(EntPatch, udivs)},
    {280, Lt::I16, KRVN_EK(EntPatch, vdivs)},
};

constexpr LegacyField kLegacyBoxFields[] = {
    {86, Lt::Point, KRVN_EK(EntBox, corners), 4},
};

constexpr LegacyField kLegacyRevolutionFields[] = {
    {86, Lt::Angle, KRVN_EK(EntRevolution, revval1)},
    {90, Lt::Angle, KRVN_EK(EntRevolution, revval2)},
    {94, Lt::Matrix, EH(offsetof(EntRecord, matrix))},
    {158, Lt::I16, KRVN_EK(EntRevolution, divs1)},
    {160, Lt::I16, KRVN_EK(EntRevolution, divs2)},
    {162, Lt::Addr, KRVN_EK(EntRevolution, vfirst)},
    {166, Lt::Addr, KRVN_EK(EntRevolution, vlast)},
    {170, Lt::I16, KRVN_EK(EntRevolution, revflag)},
};

// The legacy object layout has an address (88) the program's object part
// has no field for: read past, written as 0. The live-object handle is
// carried through as 32 bits.
constexpr LegacyField kLegacyObjectFields[] = {
    {86, Lt::I16, KRVN_EK(EntObjectPart, objstamp)},
    {92, Lt::Addr, KRVN_EK(EntObjectPart, objblob)},
    {96, Lt::Long, KRVN_EK(EntObjectPart, obj)},
};

// A list of points with its count field: (count offset, count type, points
// offset) in the legacy record, the program's count and points, capacity.
struct LegacyPointList {
  uint16_t legacyCount;
  uint16_t legacyPoints;
  uint16_t programCount;
  uint16_t programPoints;
  int capacity;
  int programCapacity;
};

constexpr LegacyPointList kCurvePoints{88, 90, KRVN_EK(EntCurve, npts), KRVN_EK(EntCurve, pts), 20, kCurveMaxPoints};
constexpr LegacyPointList kDimPoints{206, 254, KRVN_EK(EntDimension, nextra), KRVN_EK(EntDimension, extrapts), 9,
                                     kDimMaxExtra};
constexpr LegacyPointList kPolyPoints{86, 102, KRVN_EK(EntPolygon, nverts), KRVN_EK(EntPolygon, verts), 36,
                                      kPolyMaxVerts};
constexpr LegacyPointList kSplinePoints{542, 86, KRVN_EK(EntSpline, npts), KRVN_EK(EntSpline, pts), 36,
                                        kSplineMaxPoints};

#undef KRVN_EK

void ReadPointList(const uint8_t* l, uint8_t* p, const LegacyPointList& list) {
  const int n = std::clamp<int>(LoadAt<int16_t>(l + list.legacyCount), 0, list.capacity);
  StoreAt<int32_t>(p + list.programCount, n);
  for (int i = 0; i < n; ++i) ReadOne(Lt::Point, l + list.legacyPoints + 12 * i, p + list.programPoints + 24 * i);
}

void WritePointList(const uint8_t* p, uint8_t* l, const LegacyPointList& list) {
  const int n = std::clamp<int>(LoadAt<int32_t>(p + list.programCount), 0, list.capacity);
  StoreAt<int16_t>(l + list.legacyCount, static_cast<int16_t>(n));
  for (int i = 0; i < n; ++i) WriteOne(Lt::Point, p + list.programPoints + 24 * i, l + list.legacyPoints + 12 * i);
}

// The layout of one kind: its fields and, where it has one, its point list.
struct KindLayout {
  std::span<const LegacyField> fields;
  const LegacyPointList* points = nullptr;
};

bool LayoutOf(int kind, KindLayout& out) {
  switch (kind) {
    case kEntLine:
    case kEntLine3D: out = {kLegacyLineFields}; return true;
    case kEntPoint: out = {kLegacyMarkerFields}; return true;
    case kEntCircle:
    case kEntArc: out = {kLegacyCircleFields}; return true;
    case kEntBezier:
    case kEntBSpline: out = {kLegacyCurveFields, &kCurvePoints}; return true;
    case kEntEllipse: out = {kLegacyEllipseFields}; return true;
    case kEntText: out = {kLegacyTextFields}; return true;
    case kEntDimension: out = {kLegacyDimensionFields, &kDimPoints}; return true;
    case kEntSymbol: out = {kLegacySymbolFields}; return true;
    case kEntXRef: out = {kLegacyXRefFields}; return true;
    case kEntArc3D: out = {kLegacyArc3DFields}; return true;
    case kEntCylinder: out = {kLegacyCylinderFields}; return true;
    case kEntCone: out = {kLegacyConeFields}; return true;
    case kEntTruncCone: out = {kLegacyTruncConeFields}; return true;
    case kEntTorus: out = {kLegacyTorusFields}; return true;
    case kEntSphere: out = {kLegacySphereFields}; return true;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid: out = {kLegacyPolygonFields, &kPolyPoints}; return true;
    case kEntPolyline: out = {kLegacyPolylineFields}; return true;
    case kEntSpline: out = {kLegacySplineFields, &kSplinePoints}; return true;
    case kEntPatch: out = {kLegacyPatchFields}; return true;
    case kEntBox: out = {kLegacyBoxFields}; return true;
    case kEntRevolution: out = {kLegacyRevolutionFields}; return true;
    default:
      if (kind >= kEntPlainText && kind <= kEntCutOut) {
        out = {kLegacyObjectFields};
        return true;
      }
      return false;
  }
}

constexpr double kHalfPi = 1.57079632679489661923;

// Kind 10's angle by its mode, from the points already converted.
double DimensionAngle(const uint8_t* legacy, const EntRecord& e) {
  switch (LoadAt<int16_t>(legacy + kLegacyDimAngleMode)) {
    case 1: return kHalfPi;
    case 2: {
      const point p1 = e.dim.p1;
      const point p2 = e.dim.p2;
      return atan2_snap(p1.x - p2.x, p1.y - p2.y);
    }
    case 3: return LegacyAngleToRadians(LoadAt<float>(legacy + kLegacyDimAngle));
    default: return 0.0;
  }
}

uint8_t OneWhenOne(uint8_t flag) { return flag == 1 ? 1 : 0; }

}  // namespace

double LegacyAngleToRadians(float a) { return LegacyAngle(a); }

// ---- entity ------------------------------------------------------------------------

bool LegacyEntRead(const uint8_t* legacy, EntRecord& e) {
  uint8_t p[sizeof(EntRecord)];
  std::memcpy(p, &e, sizeof p);
  ReadFields(legacy, p, kLegacyHeaderFields);
  const int kind = p[offsetof(EntRecord, kind)];
  KindLayout layout;
  const bool known = LayoutOf(kind, layout);
  if (known) {
    ReadFields(legacy, p, layout.fields);
    if (layout.points) ReadPointList(legacy, p, *layout.points);
  }
  std::memcpy(&e, p, sizeof p);
  if (!known) return false;

  switch (kind) {
    case kEntText: {
      uint8_t text[256];
      std::memcpy(text, p + kEntHeaderSize + offsetof(EntText, text), sizeof text);
      SetProgramStr(text, 255, LegacyStr(legacy + kLegacyTextString, 255));
      std::memcpy(p + kEntHeaderSize + offsetof(EntText, text), text, sizeof text);
      ReadCutName(legacy + kLegacyTextFont, kLegacyFontWidth, p + kEntHeaderSize + offsetof(EntText, font), 80,
                  CutRule::Prefix);
      p[kEntHeaderSize + offsetof(EntText, fontkind)] = legacy[kLegacyTextFlag];
      std::memcpy(&e, p, sizeof p);
      break;
    }
    case kEntDimension:
      SetProgramStr(p + kEntHeaderSize + offsetof(EntDimension, dimfont), 80,
                    LegacyStr(legacy + kLegacyDimName, kLegacyFontWidth));
      p[kEntHeaderSize + offsetof(EntDimension, fontkind)] = legacy[kLegacyDimFlag];
      std::memcpy(&e, p, sizeof p);
      e.dim.txtangle = DimensionAngle(legacy, e);
      break;
    case kEntSymbol:
    case kEntXRef:
      ReadCutName(legacy + kLegacyRefName, kLegacyRefNameWidth, p + kEntHeaderSize, 255, CutRule::FirstWidth);
      std::memcpy(&e, p, sizeof p);
      break;
    default: break;
  }
  return true;
}

void LegacyEntWrite(const EntRecord& e, uint8_t* legacy) {
  std::memset(legacy, 0, kLegacyEntSize);
  uint8_t p[sizeof(EntRecord)];
  std::memcpy(p, &e, sizeof p);
  WriteFields(p, legacy, kLegacyHeaderFields);
  KindLayout layout;
  if (!LayoutOf(e.kind, layout)) return;
  WriteFields(p, legacy, layout.fields);
  if (layout.points) WritePointList(p, legacy, *layout.points);

  switch (e.kind) {
    case kEntText:
      SetLegacyStr(legacy + kLegacyTextString, 255, ProgramStr(p + kEntHeaderSize + offsetof(EntText, text), 255));
      SetLegacyStr(legacy + kLegacyTextFont, kLegacyFontWidth,
                   ProgramStr(p + kEntHeaderSize + offsetof(EntText, font), 80));
      legacy[kLegacyTextFlag] = OneWhenOne(p[kEntHeaderSize + offsetof(EntText, fontkind)]);
      break;
    case kEntDimension:
      StoreAt<float>(legacy + kLegacyDimAngle, EvmToSingle(e.dim.txtangle));
      SetLegacyStr(legacy + kLegacyDimName, kLegacyFontWidth,
                   ProgramStr(p + kEntHeaderSize + offsetof(EntDimension, dimfont), 80));
      legacy[kLegacyDimFlag] = OneWhenOne(p[kEntHeaderSize + offsetof(EntDimension, fontkind)]);
      break;
    case kEntSymbol:
    case kEntXRef:
      SetLegacyStr(legacy + kLegacyRefName, kLegacyRefNameWidth, ProgramStr(p + kEntHeaderSize, 255));
      break;
    default: break;
  }
}

// ---- attribute -----------------------------------------------------------------------

namespace {

constexpr LegacyField kAtrFields[] = {
    {0, Lt::I16, offsetof(AtrRecord, atrtype)},
    {2, Lt::Addr, offsetof(AtrRecord, addr), 1, kWriteOnly},
    {6, Lt::Long, offsetof(AtrRecord, addrSpace), 1, kWriteOnly},
    {10, Lt::Addr, offsetof(AtrRecord, next), 1, kWriteOnly},
    {14, Lt::Addr, offsetof(AtrRecord, prev), 1, kWriteOnly},
    {32, Lt::Byte, offsetof(AtrRecord, visible)},
    {33, Lt::Byte, offsetof(AtrRecord, positioned)},
};
// Only while the attribute is visible.
constexpr LegacyField kAtrPlacement[] = {
    {34, Lt::Point, offsetof(AtrRecord, dispPnt)},
    {46, Lt::I16, offsetof(AtrRecord, color)},
    {48, Lt::Single, offsetof(AtrRecord, dispGeom)},
    {52, Lt::Angle, offsetof(AtrRecord, dispGeom) + 8},
    {56, Lt::Single, offsetof(AtrRecord, dispGeom) + 16},
    {60, Lt::Single, offsetof(AtrRecord, dispGeom) + 24},
};
inline constexpr int kLegacyAtrName = 18;
inline constexpr int kLegacyAtrValue = 64;
inline constexpr int kLegacyAtrStringWidth = 81;
inline constexpr int kLegacyAtrVisible = 32;

Lt AtrValueType(int type) {
  switch (type) {
    case 0: return Lt::I16;
    case 1:
    case 3: return Lt::Single;
    case 4: return Lt::Angle;
    case 5: return Lt::Point;
    case 6: return Lt::Addr;
    default: return Lt::Bytes;  // 2: the string, handled apart
  }
}

}  // namespace

bool LegacyAtrRead(const uint8_t* legacy, AtrRecord& a) {
  const int type = LoadAt<int16_t>(legacy);
  if (type < 0 || type > 6) return false;
  uint8_t p[sizeof(AtrRecord)];
  std::memcpy(p, &a, sizeof p);
  ReadFields(legacy, p, kAtrFields);
  SetProgramStr(p + offsetof(AtrRecord, name), kAtrNameWidth, LegacyStr(legacy + kLegacyAtrName, kAtrNameWidth));
  if (legacy[kLegacyAtrVisible] != 0) ReadFields(legacy, p, kAtrPlacement);
  uint8_t* value = p + offsetof(AtrRecord, value);
  if (type == 2)
    SetProgramStr(value, kAtrLongStringWidth, LegacyStr(legacy + kLegacyAtrValue, kLegacyAtrStringWidth));
  else
    ReadOne(AtrValueType(type), legacy + kLegacyAtrValue, value);
  std::memcpy(&a, p, sizeof p);
  return true;
}

void LegacyAtrWrite(const AtrRecord& a, uint8_t* legacy) {
  std::memset(legacy, 0, kLegacyAtrSize);
  uint8_t p[sizeof(AtrRecord)];
  std::memcpy(p, &a, sizeof p);
  WriteFields(p, legacy, kAtrFields);
  SetLegacyStr(legacy + kLegacyAtrName, kAtrNameWidth, ProgramStr(p + offsetof(AtrRecord, name), kAtrNameWidth));
  if (p[offsetof(AtrRecord, visible)] != 0) WriteFields(p, legacy, kAtrPlacement);
  const int type = LoadAt<int32_t>(p + offsetof(AtrRecord, atrtype));
  const uint8_t* value = p + offsetof(AtrRecord, value);
  if (type == 2)
    SetLegacyStr(legacy + kLegacyAtrValue, kLegacyAtrStringWidth, ProgramStr(value, kAtrLongStringWidth));
  else if (type >= 0 && type <= 6)
    WriteOne(AtrValueType(type), value, legacy + kLegacyAtrValue);
}

// ---- symbol ------------------------------------------------------------------------

namespace {

constexpr LegacyField kSymFields[] = {
    {64, Lt::Addr, offsetof(SymRec, entfirst), 4},  // entities first, last; attributes first, last
    {80, Lt::Point, offsetof(SymRec, extmin)},
    {92, Lt::Point, offsetof(SymRec, extmax)},
    {104, Lt::Addr, offsetof(SymRec, next)},
    {108, Lt::Addr, offsetof(SymRec, prev)},
    {112, Lt::Addr, offsetof(SymRec, addr)},
    {116, Lt::Long, offsetof(SymRec, space)},
    {120, Lt::I16, offsetof(SymRec, instcount)},
    {122, Lt::Byte, offsetof(SymRec, referenced)},
    {123, Lt::Byte, offsetof(SymRec, legacy)},
    {124, Lt::Long, offsetof(SymRec, entcount)},
    {128, Lt::I16Byte, offsetof(SymRec, symtype)},
};
static_assert(offsetof(SymRec, atrlast) == offsetof(SymRec, entfirst) + 24, "the four chain addresses in a row");

}  // namespace

void LegacySymRead(const uint8_t* legacy, SymRec& s) {
  uint8_t p[sizeof(SymRec)];
  std::memcpy(p, &s, sizeof p);
  ReadFields(legacy, p, kSymFields);
  SetProgramStr(p + offsetof(SymRec, name), 255, LegacyStr(legacy, kLegacyRefNameWidth));
  std::memcpy(&s, p, sizeof p);
}

void LegacySymWrite(const SymRec& s, uint8_t* legacy) {
  std::memset(legacy, 0, kLegacySymSize);
  uint8_t p[sizeof(SymRec)];
  std::memcpy(p, &s, sizeof p);
  WriteFields(p, legacy, kSymFields);
  SetLegacyStr(legacy, kLegacyRefNameWidth, ProgramStr(p + offsetof(SymRec, name), 255));
}

// ---- view ------------------------------------------------------------------------------

namespace {

constexpr LegacyField kViewFields[] = {
    {0, Lt::Addr, offsetof(ViewRecord, addr)},
    {4, Lt::Long, offsetof(ViewRecord, addrSpace)},
    {8, Lt::Addr, offsetof(ViewRecord, next)},
    {12, Lt::Addr, offsetof(ViewRecord, prev)},
    {16, Lt::I16, offsetof(ViewRecord, mode)},
    {18, Lt::Matrix, offsetof(ViewRecord, viewMat)},
    {82, Lt::Matrix, offsetof(ViewRecord, clipMat)},
    {146, Lt::Matrix, offsetof(ViewRecord, curMat), 1, kWriteOnly},
    {210, Lt::Matrix, offsetof(ViewRecord, invMat), 1, kWriteOnly},
    {274, Lt::Byte, offsetof(ViewRecord, reserved1)},
    {275, Lt::Byte, offsetof(ViewRecord, clipOn)},
    {286, Lt::Point, offsetof(ViewRecord, clipMin)},
    {298, Lt::Point, offsetof(ViewRecord, clipMax)},
    {310, Lt::Single, offsetof(ViewRecord, winX), 3},  // winX, winY, scaleFactor
    {322, Lt::I16, offsetof(ViewRecord, scaleIndex)},
    {324, Lt::Point, offsetof(ViewRecord, eyePnt)},
    {336, Lt::Point, offsetof(ViewRecord, targetPnt)},
    {348, Lt::Single, offsetof(ViewRecord, persValue)},
    {352, Lt::Byte, offsetof(ViewRecord, keepFlag)},
    {354, Lt::Addr, offsetof(ViewRecord, lyrFirst), 3},  // lyrFirst, lyrLast, curLayer
    {366, Lt::Byte, offsetof(ViewRecord, isSheet)},
    {367, Lt::Byte, offsetof(ViewRecord, sheetFlag)},
};
static_assert(offsetof(ViewRecord, scaleFactor) == offsetof(ViewRecord, winX) + 16);
static_assert(offsetof(ViewRecord, curLayer) == offsetof(ViewRecord, lyrFirst) + 16);
inline constexpr int kLegacyViewName = 276;
inline constexpr int kLegacyViewNameWidth = 9;

}  // namespace

void LegacyViewRead(const uint8_t* legacy, ViewRecord& v) {
  uint8_t p[sizeof(ViewRecord)];
  std::memcpy(p, &v, sizeof p);
  ReadFields(legacy, p, kViewFields);
  SetProgramStr(p + offsetof(ViewRecord, name), 80, LegacyStr(legacy + kLegacyViewName, kLegacyViewNameWidth));
  std::memcpy(&v, p, sizeof p);
  v.lens = kLegacyViewLens;
}

void LegacyViewWrite(const ViewRecord& v, uint8_t* legacy) {
  std::memset(legacy, 0, kLegacyViewSize);
  uint8_t p[sizeof(ViewRecord)];
  std::memcpy(p, &v, sizeof p);
  WriteFields(p, legacy, kViewFields);
  SetLegacyStr(legacy + kLegacyViewName, kLegacyViewNameWidth, ProgramStr(p + offsetof(ViewRecord, name), 80));
}

// ---- polyline vertex ---------------------------------------------------------------------

namespace {

constexpr LegacyField kPvertFields[] = {
    {0, Lt::Long, offsetof(PvertRecord, addrSpace)},
    {4, Lt::Addr, offsetof(PvertRecord, addr)},
    {8, Lt::Addr, offsetof(PvertRecord, next)},
    {12, Lt::Addr, offsetof(PvertRecord, prev)},
    {16, Lt::I16, offsetof(PvertRecord, shape)},
    {18, Lt::Point, offsetof(PvertRecord, pnt)},
    {30, Lt::Single, offsetof(PvertRecord, bulge)},
    {34, Lt::Point, offsetof(PvertRecord, nextPnt)},
    {46, Lt::Byte, offsetof(PvertRecord, isLast)},
    {47, Lt::Byte, offsetof(PvertRecord, segFlag)},
};

}  // namespace

void LegacyPvertRead(const uint8_t* legacy, PvertRecord& v) {
  uint8_t p[sizeof(PvertRecord)];
  std::memcpy(p, &v, sizeof p);
  ReadFields(legacy, p, kPvertFields);
  std::memcpy(&v, p, sizeof p);
  if (v.shape == kPvertArc && std::fabs(v.bulge) < kPvertMinBulge) {
    v.shape = kPvertStraight;
    v.bulge = 0.0;
  }
}

void LegacyPvertWrite(const PvertRecord& v, uint8_t* legacy) {
  std::memset(legacy, 0, kLegacyPvertSize);
  uint8_t p[sizeof(PvertRecord)];
  std::memcpy(p, &v, sizeof p);
  WriteFields(p, legacy, kPvertFields);
}

// ---- iteration mode ---------------------------------------------------------------------

namespace {

constexpr LegacyField kModeFields[] = {
    {0, Lt::Long, offsetof(ModeRecord, space)},
    {4, Lt::Byte, offsetof(ModeRecord, unused1)},
    {5, Lt::Byte, offsetof(ModeRecord, walk)},
    {6, Lt::Addr, offsetof(ModeRecord, start)},
    {10, Lt::I16, offsetof(ModeRecord, ssnum)},
    {12, Lt::Addr, offsetof(ModeRecord, sscursor) + offsetof(SelSetCursor, block)},
    {16, Lt::I16, offsetof(ModeRecord, sscursor) + offsetof(SelSetCursor, slot)},
    {18, Lt::Byte, offsetof(ModeRecord, flags)},
    {19, Lt::Point, offsetof(ModeRecord, boxmin)},
    {31, Lt::Point, offsetof(ModeRecord, boxmax)},
    {43, Lt::Byte, offsetof(ModeRecord, stop)},
    {44, Lt::Addr, offsetof(ModeRecord, stopAt)},
    {48, Lt::Addr, offsetof(ModeRecord, layer)},
    {52, Lt::Byte, offsetof(ModeRecord, kindOn)},
    {53, Lt::Byte, offsetof(ModeRecord, group)},
    {54, Lt::Byte, offsetof(ModeRecord, single)},
    {55, Lt::Byte, offsetof(ModeRecord, ignore)},
    {56, Lt::Byte, offsetof(ModeRecord, atr)},
    {71, Lt::Byte, offsetof(ModeRecord, fence)},
    {72, Lt::I16, offsetof(ModeRecord, fencecount)},
    {74, Lt::Point, offsetof(ModeRecord, fencemin)},
    {86, Lt::Point, offsetof(ModeRecord, fencemax)},
    {98, Lt::Long, offsetof(ModeRecord, fencepts), 1, kWriteOnly},  // the bridge points it at its list
    {110, Lt::Long, offsetof(ModeRecord, filter)},
    {114, Lt::Byte, offsetof(ModeRecord, kinds) + kEntKindMax},  // the byte after kind 45
};
inline constexpr int kLegacyModeAtrName = 57;
inline constexpr int kLegacyModeKindBits = 102;
inline constexpr int kLegacyModePointFlag = 71;

}  // namespace

bool LegacyModeHasPoints(const uint8_t* legacy) { return legacy[kLegacyModePointFlag] != 0; }

void LegacyModeRead(const uint8_t* legacy, ModeRecord& m) {
  uint8_t p[sizeof(ModeRecord)];
  std::memcpy(p, &m, sizeof p);
  ReadFields(legacy, p, kModeFields);
  SetProgramStr(p + offsetof(ModeRecord, atrname), 12, LegacyStr(legacy + kLegacyModeAtrName, 12));
  const uint32_t bits[2] = {LoadAt<uint32_t>(legacy + kLegacyModeKindBits),
                            LoadAt<uint32_t>(legacy + kLegacyModeKindBits + 4)};
  for (int k = 1; k <= kEntKindMax; ++k)
    p[offsetof(ModeRecord, kinds) + k - 1] = (bits[(k - 1) / 32] >> ((k - 1) % 32)) & 1;
  p[offsetof(ModeRecord, macroWalk)] = 1;
  std::memcpy(&m, p, sizeof p);
  if (!LegacyModeHasPoints(legacy)) m.fencepts = 0;
}

void LegacyModeWrite(const ModeRecord& m, uint8_t* legacy) {
  std::memset(legacy, 0, kLegacyModeSize);
  uint8_t p[sizeof(ModeRecord)];
  std::memcpy(p, &m, sizeof p);
  WriteFields(p, legacy, kModeFields);
  SetLegacyStr(legacy + kLegacyModeAtrName, 12, ProgramStr(p + offsetof(ModeRecord, atrname), 12));
  uint32_t bits[2] = {0, 0};
  for (int k = 1; k <= kEntKindMax; ++k)
    if (p[offsetof(ModeRecord, kinds) + k - 1] != 0) bits[(k - 1) / 32] |= 1u << ((k - 1) % 32);
  StoreAt<uint32_t>(legacy + kLegacyModeKindBits, bits[0]);
  StoreAt<uint32_t>(legacy + kLegacyModeKindBits + 4, bits[1]);
}

// ---- hatch parameters --------------------------------------------------------------------

void LegacyHatchRead(const uint8_t* legacy, LegacyHatchParams& h) {
  h.angle = LegacyAngleToRadians(LoadAt<float>(legacy));
  const auto pointAt = [legacy](int offset) {
    return point{LoadAt<float>(legacy + offset), LoadAt<float>(legacy + offset + 4),
                 LoadAt<float>(legacy + offset + 8)};
  };
  h.p1 = pointAt(4);
  h.p2 = pointAt(16);
  h.switch1 = legacy[28];
  for (int i = 0; i < 6; ++i) {
    h.reals[i] = LoadAt<float>(legacy + 30 + 4 * i);
    h.bytes[i] = legacy[54 + i];
  }
  h.lastSwitch = legacy[60];
}

}  // namespace krvn
