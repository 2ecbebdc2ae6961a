#include "database/entity_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/message_lines.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_valid.h"
#include "database/object_entities.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "database/stored_texts.h"
#include "database/symbol_records.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

lgl_addr LinkOf(const uint8_t* b) { return Get<lgl_addr>(b, 0); }

constexpr int32_t kLayoutMark = 1;
constexpr uint8_t kUnderlineBit = 8;
constexpr uint8_t kOverlineBit = 16;
constexpr int32_t kFontStoredWidth = 8;
constexpr int32_t kTextMax = 255;
constexpr int32_t kFullCountBlocks = kPolyMaxVerts / 2;  // blocks of 256 vertices or points

// ---- the layout table -----------------------------------------------------------------

// How a field lies in its block.
enum StoredType : uint8_t {
  kReal,        // double
  kInt32,       // int32
  kByte,        // uint8_t field, one byte
  kByteOfInt,   // int32_t field stored in one byte
  kIntOfByte,   // uint8_t field stored as an int32
  kAddr,        // lgl_addr
  kPointXY,     // point stored as x, y; its z reads from the double at `arg`
  kPointXYZ,    // point stored as x, y, z
  kConstInt,    // no field: the int32 `arg` is written, nothing is read
  kConstByte,   // no field: the byte `arg` is written, nothing is read
};

// What happens to a value between the record and the block.
enum Conversion : uint8_t {
  kAsIs,
  kAbsolute,    // written and read as its absolute value
  kElevation,   // read as 0.0 below 1e-24 in magnitude or when not finite
  kBit0,        // written and read as bit 0
  kReadBit0,    // written as it is, read as bit 0
  kColour,      // read through StoredColour
  kZeroOrOne,   // a value above 1 is written and read as 0
  kUpTo110,     // read as 0 outside 0..110
  kOneToEight,  // read as 1.0 outside 1.0..8.0
  kReadOnly,    // the writer leaves the bytes alone
  kWriteOnly,   // the reader leaves the field to code
};

// kPointXY: z is not stored and reads as 0.0.
constexpr int16_t kNoZ = -1;

struct LayoutRow {
  uint8_t kind;
  uint8_t block;  // 1 is K1
  uint8_t at;     // byte offset inside the block
  StoredType type;
  Conversion conv;
  uint16_t field;  // byte offset of the field in EntRecord
  int16_t arg;     // kPointXY: the field z reads from; kConst*: the value
};

#define KRVN_FIELD(member) static_cast<uint16_t>(offsetof(EntRecord, member))
#define KRVN_Z(member) static_cast<int16_t>(offsetof(EntRecord, member))
// A two-point block: points at 8 and 32, flag bytes 56 and 57 written 0.
#define KRVN_TWO_POINTS(kind, block, p1, p2)                 \
  {kind, block, 8, kPointXYZ, kAsIs, KRVN_FIELD(p1), 0},     \
      {kind, block, 32, kPointXYZ, kAsIs, KRVN_FIELD(p2), 0}, \
      {kind, block, 56, kConstByte, kAsIs, 0, 0}, {kind, block, 57, kConstByte, kAsIs, 0, 0}

// Sorted by kind. Kinds that share a layout (27 with 1, 23 and 28 with 14,
// 31..45 with 30) are listed under the first of them.
constexpr LayoutRow kLayout[] = {
    // 1 line, 27 construction line
    {kEntLine, 1, 8, kPointXY, kAsIs, KRVN_FIELD(line.p1), KRVN_Z(line.p1.z)},
    {kEntLine, 1, 24, kReal, kElevation, KRVN_FIELD(line.p1.z), 0},
    {kEntLine, 1, 32, kPointXY, kAsIs, KRVN_FIELD(line.p2), KRVN_Z(line.p2.z)},
    {kEntLine, 1, 48, kReal, kElevation, KRVN_FIELD(line.p2.z), 0},
    // 2 circle
    {kEntCircle, 1, 8, kPointXY, kAsIs, KRVN_FIELD(circle.centre), KRVN_Z(circle.z1)},
    {kEntCircle, 1, 24, kReal, kAbsolute, KRVN_FIELD(circle.radius), 0},
    {kEntCircle, 1, 32, kReal, kElevation, KRVN_FIELD(circle.z1), 0},
    {kEntCircle, 1, 40, kReal, kElevation, KRVN_FIELD(circle.z2), 0},
    // 3 Bezier curve
    {kEntBezier, 1, 8, kInt32, kWriteOnly, KRVN_FIELD(curve.npts), 0},
    {kEntBezier, 1, 12, kConstInt, kAsIs, 0, 0},
    {kEntBezier, 1, 16, kReal, kElevation, KRVN_FIELD(curve.z1), 0},
    {kEntBezier, 1, 24, kReal, kElevation, KRVN_FIELD(curve.z2), 0},
    // 4 arc
    {kEntArc, 1, 8, kPointXY, kAsIs, KRVN_FIELD(circle.centre), KRVN_Z(circle.z1)},
    {kEntArc, 1, 24, kReal, kAsIs, KRVN_FIELD(circle.startang), 0},
    {kEntArc, 1, 32, kReal, kAsIs, KRVN_FIELD(circle.endang), 0},
    {kEntArc, 1, 40, kReal, kAbsolute, KRVN_FIELD(circle.radius), 0},
    {kEntArc, 1, 48, kReal, kElevation, KRVN_FIELD(circle.z1), 0},
    {kEntArc, 1, 56, kReal, kElevation, KRVN_FIELD(circle.z2), 0},
    // 5 point marker
    {kEntPoint, 1, 8, kPointXY, kAsIs, KRVN_FIELD(marker.p1), KRVN_Z(marker.p1.z)},
    {kEntPoint, 1, 24, kReal, kElevation, KRVN_FIELD(marker.p1.z), 0},
    {kEntPoint, 1, 32, kPointXY, kAsIs, KRVN_FIELD(marker.p2), KRVN_Z(marker.p2.z)},
    {kEntPoint, 1, 48, kReal, kElevation, KRVN_FIELD(marker.p2.z), 0},
    {kEntPoint, 1, 56, kInt32, kAsIs, KRVN_FIELD(marker.style), 0},
    {kEntPoint, 1, 60, kInt32, kAsIs, KRVN_FIELD(marker.param), 0},
    // 6 ellipse
    {kEntEllipse, 1, 8, kPointXY, kAsIs, KRVN_FIELD(ellipse.centre), kNoZ},
    {kEntEllipse, 1, 24, kReal, kAbsolute, KRVN_FIELD(ellipse.xrad), 0},
    {kEntEllipse, 1, 32, kReal, kAbsolute, KRVN_FIELD(ellipse.yrad), 0},
    {kEntEllipse, 1, 40, kReal, kAsIs, KRVN_FIELD(ellipse.startang), 0},
    {kEntEllipse, 1, 48, kReal, kAsIs, KRVN_FIELD(ellipse.endang), 0},
    {kEntEllipse, 1, 56, kReal, kAsIs, KRVN_FIELD(ellipse.rotang), 0},
    {kEntEllipse, 2, 8, kReal, kElevation, KRVN_FIELD(ellipse.z1), 0},
    {kEntEllipse, 2, 16, kReal, kElevation, KRVN_FIELD(ellipse.z2), 0},
    // 7 text; the length, font name and line flags are code
    {kEntText, 1, 8, kPointXY, kAsIs, KRVN_FIELD(text.p1), KRVN_Z(text.z1)},
    {kEntText, 1, 24, kReal, kAsIs, KRVN_FIELD(text.angle), 0},
    {kEntText, 1, 32, kReal, kAsIs, KRVN_FIELD(text.size), 0},
    {kEntText, 1, 40, kReal, kAsIs, KRVN_FIELD(text.slant), 0},
    {kEntText, 1, 52, kIntOfByte, kAsIs, KRVN_FIELD(weight), 0},
    {kEntText, 1, 56, kReal, kAsIs, KRVN_FIELD(text.aspect), 0},
    {kEntText, 2, 24, kReal, kAsIs, KRVN_FIELD(text.p2.x), 0},
    {kEntText, 2, 32, kReal, kElevation, KRVN_FIELD(text.z1), 0},
    {kEntText, 2, 40, kReal, kElevation, KRVN_FIELD(text.z2), 0},
    {kEntText, 2, 48, kByte, kAsIs, KRVN_FIELD(text.fontkind), 0},
    {kEntText, 2, 49, kConstByte, kAsIs, 0, kLayoutMark},
    {kEntText, 2, 50, kByte, kReadBit0, KRVN_FIELD(text.knockout), 0},
    {kEntText, 2, 51, kByte, kReadBit0, KRVN_FIELD(text.knockborder), 0},
    {kEntText, 2, 52, kByte, kAsIs, KRVN_FIELD(text.halign), 0},
    {kEntText, 2, 53, kByte, kAsIs, KRVN_FIELD(text.valign), 0},
    {kEntText, 2, 56, kReal, kAsIs, KRVN_FIELD(text.p2.y), 0},
    // 8 3D line
    {kEntLine3D, 1, 8, kPointXY, kAsIs, KRVN_FIELD(line.p1), KRVN_Z(line.p1.z)},
    {kEntLine3D, 1, 24, kPointXY, kAsIs, KRVN_FIELD(line.p2), KRVN_Z(line.p2.z)},
    {kEntLine3D, 1, 40, kReal, kAsIs, KRVN_FIELD(line.p1.z), 0},
    {kEntLine3D, 1, 48, kReal, kAsIs, KRVN_FIELD(line.p2.z), 0},
    // 9 B-spline curve
    {kEntBSpline, 1, 8, kInt32, kWriteOnly, KRVN_FIELD(curve.npts), 0},
    {kEntBSpline, 1, 12, kInt32, kAsIs, KRVN_FIELD(curve.order), 0},
    {kEntBSpline, 1, 16, kReal, kElevation, KRVN_FIELD(curve.z1), 0},
    {kEntBSpline, 1, 24, kReal, kElevation, KRVN_FIELD(curve.z2), 0},
    // 10 dimension; the font name and the extra points are code
    {kEntDimension, 1, 8, kPointXY, kAsIs, KRVN_FIELD(dim.p1), KRVN_Z(dim.z1)},
    {kEntDimension, 1, 24, kPointXY, kAsIs, KRVN_FIELD(dim.p2), KRVN_Z(dim.z1)},
    {kEntDimension, 1, 40, kPointXY, kAsIs, KRVN_FIELD(dim.p3), KRVN_Z(dim.z1)},
    {kEntDimension, 1, 56, kConstInt, kAsIs, 0, 0},
    {kEntDimension, 1, 60, kConstInt, kAsIs, 0, 0},
    {kEntDimension, 2, 8, kPointXY, kAsIs, KRVN_FIELD(dim.p4), KRVN_Z(dim.z1)},
    {kEntDimension, 2, 24, kReal, kAsIs, KRVN_FIELD(dim.dimexo1), 0},
    {kEntDimension, 2, 32, kReal, kAsIs, KRVN_FIELD(dim.dimexo2), 0},
    {kEntDimension, 2, 40, kReal, kAsIs, KRVN_FIELD(dim.dimexe), 0},
    {kEntDimension, 2, 48, kReal, kAsIs, KRVN_FIELD(dim.dimdli), 0},
    {kEntDimension, 2, 56, kReal, kAsIs, KRVN_FIELD(dim.txtangle), 0},
    {kEntDimension, 3, 8, kReal, kAsIs, KRVN_FIELD(dim.measlen), 0},
    {kEntDimension, 3, 16, kReal, kAsIs, KRVN_FIELD(dim.txtfixang), 0},
    {kEntDimension, 3, 24, kReal, kAsIs, KRVN_FIELD(dim.dimmovr), 0},
    {kEntDimension, 3, 32, kReal, kAsIs, KRVN_FIELD(dim.dimval2), 0},
    {kEntDimension, 3, 40, kReal, kAsIs, KRVN_FIELD(dim.dimtxtsz), 0},
    {kEntDimension, 3, 48, kReal, kAsIs, KRVN_FIELD(dim.dimasz), 0},
    {kEntDimension, 3, 56, kReal, kAsIs, KRVN_FIELD(dim.arratio), 0},
    {kEntDimension, 4, 8, kReal, kAsIs, KRVN_FIELD(dim.dmaspct), 0},
    {kEntDimension, 4, 16, kReal, kAsIs, KRVN_FIELD(dim.txtangle2), 0},
    {kEntDimension, 4, 24, kReal, kElevation, KRVN_FIELD(dim.z1), 0},
    {kEntDimension, 4, 32, kReal, kElevation, KRVN_FIELD(dim.z2), 0},
    {kEntDimension, 4, 40, kReal, kAsIs, KRVN_FIELD(dim.dmslant), 0},
    {kEntDimension, 4, 48, kInt32, kAsIs, KRVN_FIELD(dim.dimint1), 0},
    {kEntDimension, 4, 52, kInt32, kUpTo110, KRVN_FIELD(dim.dimint2), 0},
    {kEntDimension, 4, 56, kReal, kAsIs, KRVN_FIELD(dim.dmtxtoff), 0},
    {kEntDimension, 5, 8, kPointXY, kAsIs, KRVN_FIELD(dim.p5), KRVN_Z(dim.z1)},
    {kEntDimension, 5, 24, kInt32, kColour, KRVN_FIELD(dim.dimtxtclr), 0},
    {kEntDimension, 5, 28, kInt32, kColour, KRVN_FIELD(dim.dimticclr), 0},
    {kEntDimension, 5, 32, kReal, kAsIs, KRVN_FIELD(dim.dimtp), 0},
    {kEntDimension, 5, 40, kReal, kAsIs, KRVN_FIELD(dim.dimtm), 0},
    {kEntDimension, 5, 48, kByte, kReadBit0, KRVN_FIELD(dim.dimtol), 0},
    {kEntDimension, 5, 49, kByte, kReadBit0, KRVN_FIELD(dim.dimlim), 0},
    {kEntDimension, 5, 50, kByte, kReadBit0, KRVN_FIELD(dim.dimflag1), 0},
    {kEntDimension, 5, 51, kByte, kReadBit0, KRVN_FIELD(dim.dimflag2), 0},
    {kEntDimension, 5, 52, kByte, kReadBit0, KRVN_FIELD(dim.dinstd), 0},
    {kEntDimension, 5, 53, kByte, kReadBit0, KRVN_FIELD(dim.filledarrow), 0},
    {kEntDimension, 5, 54, kByte, kAsIs, KRVN_FIELD(dim.fontkind), 0},
    {kEntDimension, 5, 56, kInt32, kAsIs, KRVN_FIELD(dim.dimint3), 0},
    {kEntDimension, 5, 60, kConstInt, kAsIs, 0, 0},
    {kEntDimension, 6, 8, kInt32, kAsIs, KRVN_FIELD(dim.nextra), 0},
    {kEntDimension, 6, 12, kInt32, kAsIs, KRVN_FIELD(dim.dmtxtwt), 0},
    {kEntDimension, 6, 16, kInt32, kAsIs, KRVN_FIELD(dim.dimtic), 0},
    {kEntDimension, 6, 20, kInt32, kAsIs, KRVN_FIELD(dim.txtmode), 0},
    {kEntDimension, 6, 24, kInt32, kAsIs, KRVN_FIELD(dim.dmticwt), 0},
    {kEntDimension, 6, 40, kByte, kReadBit0, KRVN_FIELD(dim.hasextra), 0},
    {kEntDimension, 6, 41, kByte, kReadBit0, KRVN_FIELD(dim.dimtih), 0},
    {kEntDimension, 6, 42, kByte, kReadBit0, KRVN_FIELD(dim.dimtoh), 0},
    {kEntDimension, 6, 43, kByte, kReadBit0, KRVN_FIELD(dim.dimse1), 0},
    {kEntDimension, 6, 44, kByte, kReadBit0, KRVN_FIELD(dim.dimse2), 0},
    {kEntDimension, 6, 45, kByte, kReadBit0, KRVN_FIELD(dim.txtplaced), 0},
    {kEntDimension, 6, 46, kByte, kReadBit0, KRVN_FIELD(dim.dimflag3), 0},
    {kEntDimension, 6, 47, kByte, kReadBit0, KRVN_FIELD(dim.dimtad), 0},
    {kEntDimension, 6, 48, kReal, kOneToEight, KRVN_FIELD(dim.dimreal), 0},
    {kEntDimension, 6, 56, kByte, kReadBit0, KRVN_FIELD(dim.dimflag4), 0},
    {kEntDimension, 6, 57, kByte, kReadBit0, KRVN_FIELD(dim.dimflag5), 0},
    {kEntDimension, 6, 58, kByte, kReadBit0, KRVN_FIELD(dim.dimflag6), 0},
    {kEntDimension, 6, 59, kConstByte, kAsIs, 0, 0},
    {kEntDimension, 6, 60, kConstByte, kAsIs, 0, 0},
    // 11 symbol instance; the name is a stored string
    {kEntSymbol, 1, 8, kAddr, kAsIs, KRVN_FIELD(sym.symaddr), 0},
    {kEntSymbol, 1, 16, kAddr, kAsIs, KRVN_FIELD(sym.nameblob), 0},
    {kEntSymbol, 1, 24, kAddr, kAsIs, KRVN_FIELD(sym.symdata), 0},
    {kEntSymbol, 1, 32, kByte, kAsIs, KRVN_FIELD(sym.symopt1), 0},
    {kEntSymbol, 1, 33, kByte, kZeroOrOne, KRVN_FIELD(sym.symopt2), 0},
    // 12 external-reference instance; the path is a stored string
    {kEntXRef, 1, 8, kInt32, kAsIs, KRVN_FIELD(xref.xrefidx), 0},
    {kEntXRef, 1, 12, kConstInt, kAsIs, 0, 0},
    {kEntXRef, 1, 16, kAddr, kAsIs, KRVN_FIELD(xref.pathblob), 0},
    {kEntXRef, 1, 24, kByte, kAsIs, KRVN_FIELD(xref.xrefopt1), 0},
    {kEntXRef, 1, 25, kByte, kAsIs, KRVN_FIELD(xref.xrefopt2), 0},
    {kEntXRef, 1, 26, kByte, kAsIs, KRVN_FIELD(xref.xrefopt3), 0},
    // 13 3D arc
    {kEntArc3D, 1, 8, kReal, kAsIs, KRVN_FIELD(arc3d.radius), 0},
    {kEntArc3D, 1, 16, kReal, kAsIs, KRVN_FIELD(arc3d.startang), 0},
    {kEntArc3D, 1, 24, kReal, kAsIs, KRVN_FIELD(arc3d.endang), 0},
    {kEntArc3D, 1, 32, kByteOfInt, kAsIs, KRVN_FIELD(arc3d.divs), 0},
    {kEntArc3D, 1, 33, kByte, kBit0, KRVN_FIELD(arc3d.closed), 0},
    // 14 3D polygon, 23 slab, 28 void; the count byte and vertices are code
    {kEntPolygon, 1, 17, kByte, kBit0, KRVN_FIELD(poly.closed), 0},
    {kEntPolygon, 1, 18, kByte, kBit0, KRVN_FIELD(poly.isslab), 0},
    {kEntPolygon, 1, 24, kAddr, kAsIs, KRVN_FIELD(poly.voidfirst), 0},
    {kEntPolygon, 1, 32, kPointXYZ, kAsIs, KRVN_FIELD(poly.top), 0},
    {kEntPolygon, 1, 56, kAddr, kAsIs, KRVN_FIELD(poly.voidlast), 0},
    // 15 attribute text; the font name is code
    {kEntAtrText, 1, 8, kPointXY, kAsIs, KRVN_FIELD(atext.p1), KRVN_Z(atext.z1)},
    {kEntAtrText, 1, 24, kReal, kElevation, KRVN_FIELD(atext.z1), 0},
    {kEntAtrText, 1, 32, kReal, kElevation, KRVN_FIELD(atext.z2), 0},
    {kEntAtrText, 1, 40, kReal, kAsIs, KRVN_FIELD(atext.angle), 0},
    {kEntAtrText, 1, 48, kReal, kAsIs, KRVN_FIELD(atext.size), 0},
    {kEntAtrText, 1, 56, kReal, kAsIs, KRVN_FIELD(atext.slant), 0},
    {kEntAtrText, 2, 8, kInt32, kAsIs, KRVN_FIELD(atext.atflags), 0},
    {kEntAtrText, 2, 12, kInt32, kAsIs, KRVN_FIELD(atext.atpart), 0},
    {kEntAtrText, 2, 16, kReal, kAsIs, KRVN_FIELD(atext.aspect), 0},
    {kEntAtrText, 2, 24, kAddr, kAsIs, KRVN_FIELD(atext.atown), 0},
    {kEntAtrText, 2, 32, kAddr, kAsIs, KRVN_FIELD(atext.atblob2), 0},
    {kEntAtrText, 2, 40, kAddr, kAsIs, KRVN_FIELD(atext.atshared), 0},
    {kEntAtrText, 2, 60, kByte, kAsIs, KRVN_FIELD(atext.fontkind), 0},
    {kEntAtrText, 2, 61, kConstByte, kAsIs, 0, kLayoutMark},
    {kEntAtrText, 3, 8, kPointXY, kAsIs, KRVN_FIELD(atext.p2), KRVN_Z(atext.z1)},
    {kEntAtrText, 3, 24, kByte, kReadBit0, KRVN_FIELD(atext.knockout), 0},
    {kEntAtrText, 3, 25, kByte, kReadBit0, KRVN_FIELD(atext.knockborder), 0},
    {kEntAtrText, 3, 26, kByte, kAsIs, KRVN_FIELD(atext.halign), 0},
    {kEntAtrText, 3, 27, kByte, kAsIs, KRVN_FIELD(atext.valign), 0},
    {kEntAtrText, 3, 28, kByte, kReadBit0, KRVN_FIELD(atext.atopt1), 0},
    {kEntAtrText, 3, 29, kByte, kReadBit0, KRVN_FIELD(atext.atopt2), 0},
    // 16 cylinder
    {kEntCylinder, 1, 8, kReal, kAsIs, KRVN_FIELD(cyl.radius), 0},
    {kEntCylinder, 1, 16, kReal, kAsIs, KRVN_FIELD(cyl.height), 0},
    {kEntCylinder, 1, 24, kReal, kAsIs, KRVN_FIELD(cyl.startang), 0},
    {kEntCylinder, 1, 32, kReal, kAsIs, KRVN_FIELD(cyl.endang), 0},
    {kEntCylinder, 1, 40, kByteOfInt, kAsIs, KRVN_FIELD(cyl.divs), 0},
    {kEntCylinder, 1, 41, kByte, kBit0, KRVN_FIELD(cyl.closed), 0},
    // 17 cone
    {kEntCone, 1, 8, kReal, kAsIs, KRVN_FIELD(cone.radius), 0},
    {kEntCone, 1, 16, kReal, kAsIs, KRVN_FIELD(cone.startang), 0},
    {kEntCone, 1, 24, kReal, kAsIs, KRVN_FIELD(cone.endang), 0},
    {kEntCone, 1, 32, kPointXYZ, kAsIs, KRVN_FIELD(cone.apex), 0},
    {kEntCone, 1, 56, kByteOfInt, kAsIs, KRVN_FIELD(cone.divs), 0},
    {kEntCone, 1, 57, kByte, kBit0, KRVN_FIELD(cone.closed), 0},
    // 18 spline through points; the count byte and points are code
    {kEntSpline, 1, 9, kByteOfInt, kAsIs, KRVN_FIELD(spline.endmode), 0},
    {kEntSpline, 1, 10, kByteOfInt, kAsIs, KRVN_FIELD(spline.divs), 0},
    {kEntSpline, 1, 16, kReal, kAsIs, KRVN_FIELD(spline.tension), 0},
    KRVN_TWO_POINTS(kEntSpline, 2, spline.tan1, spline.tan2),
    // 19 torus
    {kEntTorus, 1, 8, kReal, kAsIs, KRVN_FIELD(torus.radius1), 0},
    {kEntTorus, 1, 16, kReal, kAsIs, KRVN_FIELD(torus.radius2), 0},
    {kEntTorus, 1, 24, kReal, kAsIs, KRVN_FIELD(torus.startang1), 0},
    {kEntTorus, 1, 32, kReal, kAsIs, KRVN_FIELD(torus.startang2), 0},
    {kEntTorus, 1, 40, kReal, kAsIs, KRVN_FIELD(torus.endang1), 0},
    {kEntTorus, 1, 48, kReal, kAsIs, KRVN_FIELD(torus.endang2), 0},
    {kEntTorus, 1, 56, kByteOfInt, kAsIs, KRVN_FIELD(torus.divs1), 0},
    {kEntTorus, 1, 57, kByteOfInt, kAsIs, KRVN_FIELD(torus.divs2), 0},
    {kEntTorus, 1, 58, kByte, kBit0, KRVN_FIELD(torus.closed), 0},
    // 20 sphere
    {kEntSphere, 1, 8, kReal, kAsIs, KRVN_FIELD(sphere.radius), 0},
    {kEntSphere, 1, 16, kReal, kAsIs, KRVN_FIELD(sphere.startang1), 0},
    {kEntSphere, 1, 24, kReal, kAsIs, KRVN_FIELD(sphere.startang2), 0},
    {kEntSphere, 1, 32, kReal, kAsIs, KRVN_FIELD(sphere.endang1), 0},
    {kEntSphere, 1, 40, kReal, kAsIs, KRVN_FIELD(sphere.endang2), 0},
    {kEntSphere, 1, 48, kByteOfInt, kAsIs, KRVN_FIELD(sphere.divs1), 0},
    {kEntSphere, 1, 49, kByteOfInt, kAsIs, KRVN_FIELD(sphere.divs2), 0},
    {kEntSphere, 1, 50, kByte, kBit0, KRVN_FIELD(sphere.closed), 0},
    // 21 surface patch
    {kEntPatch, 1, 8, kInt32, kAsIs, KRVN_FIELD(patch.udivs), 0},
    {kEntPatch, 1, 12, kInt32, kAsIs, KRVN_FIELD(patch.vdivs), 0},
    {kEntPatch, 1, 56, kConstInt, kAsIs, 0, kEntPatch},
    KRVN_TWO_POINTS(kEntPatch, 2, patch.cpts[0], patch.cpts[1]),
    KRVN_TWO_POINTS(kEntPatch, 3, patch.cpts[2], patch.cpts[3]),
    KRVN_TWO_POINTS(kEntPatch, 4, patch.cpts[4], patch.cpts[5]),
    KRVN_TWO_POINTS(kEntPatch, 5, patch.cpts[6], patch.cpts[7]),
    KRVN_TWO_POINTS(kEntPatch, 6, patch.cpts[8], patch.cpts[9]),
    KRVN_TWO_POINTS(kEntPatch, 7, patch.cpts[10], patch.cpts[11]),
    KRVN_TWO_POINTS(kEntPatch, 8, patch.cpts[12], patch.cpts[13]),
    KRVN_TWO_POINTS(kEntPatch, 9, patch.cpts[14], patch.cpts[15]),
    // 22 box
    KRVN_TWO_POINTS(kEntBox, 1, box.corners[0], box.corners[1]),
    KRVN_TWO_POINTS(kEntBox, 2, box.corners[2], box.corners[3]),
    // 24 truncated cone: the top centre fills both places of K2, the first is read
    {kEntTruncCone, 1, 8, kReal, kAsIs, KRVN_FIELD(tcone.radius1), 0},
    {kEntTruncCone, 1, 16, kReal, kAsIs, KRVN_FIELD(tcone.radius2), 0},
    {kEntTruncCone, 1, 24, kReal, kAsIs, KRVN_FIELD(tcone.startang), 0},
    {kEntTruncCone, 1, 32, kReal, kAsIs, KRVN_FIELD(tcone.endang), 0},
    {kEntTruncCone, 1, 40, kByteOfInt, kAsIs, KRVN_FIELD(tcone.divs), 0},
    {kEntTruncCone, 1, 41, kByte, kBit0, KRVN_FIELD(tcone.closed), 0},
    {kEntTruncCone, 2, 8, kPointXYZ, kAsIs, KRVN_FIELD(tcone.topcentre), 0},
    {kEntTruncCone, 2, 32, kPointXYZ, kWriteOnly, KRVN_FIELD(tcone.topcentre), 0},
    {kEntTruncCone, 2, 56, kConstByte, kAsIs, 0, 0},
    {kEntTruncCone, 2, 57, kConstByte, kAsIs, 0, 0},
    // 25 polyline; the flag byte at 24 is code
    {kEntPolyline, 1, 8, kAddr, kAsIs, KRVN_FIELD(pline.vfirst), 0},
    {kEntPolyline, 1, 16, kAddr, kAsIs, KRVN_FIELD(pline.vlast), 0},
    {kEntPolyline, 1, 25, kByteOfInt, kReadOnly, KRVN_FIELD(pline.plbyte), 0},
    {kEntPolyline, 1, 32, kReal, kElevation, KRVN_FIELD(pline.z1), 0},
    {kEntPolyline, 1, 40, kReal, kElevation, KRVN_FIELD(pline.z2), 0},
    {kEntPolyline, 1, 48, kAddr, kAsIs, KRVN_FIELD(pline.voidfirst), 0},
    {kEntPolyline, 1, 56, kAddr, kAsIs, KRVN_FIELD(pline.voidlast), 0},
    // 26 surface of revolution
    {kEntRevolution, 1, 8, kAddr, kAsIs, KRVN_FIELD(rev.vfirst), 0},
    {kEntRevolution, 1, 16, kAddr, kAsIs, KRVN_FIELD(rev.vlast), 0},
    {kEntRevolution, 1, 24, kReal, kAsIs, KRVN_FIELD(rev.revval1), 0},
    {kEntRevolution, 1, 32, kReal, kAsIs, KRVN_FIELD(rev.revval2), 0},
    {kEntRevolution, 1, 40, kByteOfInt, kAsIs, KRVN_FIELD(rev.divs1), 0},
    {kEntRevolution, 1, 41, kByteOfInt, kAsIs, KRVN_FIELD(rev.divs2), 0},
    {kEntRevolution, 1, 42, kByteOfInt, kAsIs, KRVN_FIELD(rev.revflag), 0},
    // 30..45 object entities; the int32 at 16 reads as a class offset (code)
    {kEntObject, 1, 8, kAddr, kAsIs, KRVN_FIELD(obj.objblob), 0},
    {kEntObject, 1, 16, kConstInt, kAsIs, 0, 0},
    {kEntObject, 1, 20, kByte, kZeroOrOne, KRVN_FIELD(obj.layerjoin), 0},
    {kEntObject, 1, 21, kConstByte, kAsIs, 0, 0},
    {kEntObject, 1, 22, kConstByte, kAsIs, 0, 0},
    {kEntObject, 1, 23, kConstByte, kAsIs, 0, 0},
    {kEntObject, 1, 24, kInt32, kAsIs, KRVN_FIELD(obj.objstamp[1]), 0},
    {kEntObject, 1, 28, kInt32, kAsIs, KRVN_FIELD(obj.objstamp[0]), 0},
};

#undef KRVN_TWO_POINTS
#undef KRVN_Z
#undef KRVN_FIELD

constexpr size_t StoredSize(StoredType t) {
  switch (t) {
    case kByte:
    case kByteOfInt:
    case kConstByte:
      return 1;
    case kInt32:
    case kIntOfByte:
    case kConstInt:
      return 4;
    case kReal:
    case kAddr:
      return 8;
    case kPointXY:
      return 16;
    case kPointXYZ:
      return 24;
  }
  return 0;
}

// The kind whose rows a kind follows.
constexpr int32_t LayoutKind(int32_t kind) {
  if (kind == kEntConstLine) return kEntLine;
  if (kind == kEntSlab || kind == kEntVoid) return kEntPolygon;
  if (kind > kEntObject && kind <= kEntLastObject) return kEntObject;
  return kind;
}

struct RowSpan {
  uint16_t first = 0;
  uint16_t end = 0;
  uint8_t blocks = 0;  // the kind's fixed blocks: the highest block of its rows
};

constexpr std::array<RowSpan, kEntKindMax + 1> MakeSpans() {
  std::array<RowSpan, kEntKindMax + 1> spans{};
  for (size_t i = 0; i < std::size(kLayout); ++i) {
    RowSpan& s = spans[kLayout[i].kind];
    if (s.end == 0) s.first = static_cast<uint16_t>(i);
    s.end = static_cast<uint16_t>(i + 1);
    s.blocks = std::max(s.blocks, kLayout[i].block);
  }
  return spans;
}
constexpr std::array<RowSpan, kEntKindMax + 1> kSpans = MakeSpans();

constexpr int32_t kMaxFixedBlocks = 9;

// The rows are grouped by kind, inside a kind by block and offset, stay
// inside the block's data and do not overlap; each layout kind has rows.
constexpr bool RowsWellFormed() {
  for (size_t i = 0; i < std::size(kLayout); ++i) {
    const LayoutRow& r = kLayout[i];
    if (r.kind < kEntKindMin || r.kind > kEntKindMax || r.block < 1 || r.block > kMaxFixedBlocks) return false;
    if (r.at < 8 || r.at + StoredSize(r.type) > kBlockSize) return false;
    if (i == 0) continue;
    const LayoutRow& p = kLayout[i - 1];
    if (p.kind > r.kind) return false;
    if (p.kind == r.kind && (p.block > r.block || (p.block == r.block && p.at + StoredSize(p.type) > r.at)))
      return false;
  }
  for (int32_t k = kEntKindMin; k <= kEntKindMax; ++k) {
    if (k == kEntUnused29) continue;
    if (kSpans[static_cast<size_t>(LayoutKind(k))].blocks == 0) return false;
  }
  return true;
}
static_assert(RowsWellFormed(), "the layout rows are sorted, in their blocks and disjoint");

const RowSpan& SpanOf(int32_t kind) { return kSpans[static_cast<size_t>(LayoutKind(kind))]; }

// Copies of the fixed kind blocks as read.
struct ReadBlocks {
  int32_t count = 0;
  uint8_t b[kMaxFixedBlocks][kBlockSize];
  const uint8_t* K(int32_t n) const { return b[n - 1]; }
};

// Addresses of the fixed kind blocks as written; a block's pointer is asked
// for again when code writes into it.
struct WrittenBlocks {
  TKVAddrSpace* space = nullptr;
  lgl_addr addr[kMaxFixedBlocks];
  uint8_t* K(int32_t n) const { return addrSpcPtr(space, addr[n - 1], true); }
};

uint8_t* FieldOf(EntRecord& e, const LayoutRow& r) { return reinterpret_cast<uint8_t*>(&e) + r.field; }
const uint8_t* FieldOf(const EntRecord& e, const LayoutRow& r) {
  return reinterpret_cast<const uint8_t*>(&e) + r.field;
}

double ReadReal(const uint8_t* b, const LayoutRow& r) {
  double v = Get<double>(b, r.at);
  switch (r.conv) {
    case kAbsolute:
      v = std::fabs(v);
      break;
    case kElevation:
      v = blk_getreal(b + r.at, 0);
      break;
    case kOneToEight:
      if (!(v >= 1.0 && v <= 8.0)) v = 1.0;
      break;
    default:
      break;
  }
  return v;
}

int32_t ReadInt(int32_t v, Conversion c) {
  if (c == kColour) return StoredColour(v);
  if (c == kUpTo110) return v >= 0 && v <= 110 ? v : 0;
  return v;
}

uint8_t ConvertByte(uint8_t v, Conversion c, bool reading) {
  if (c == kBit0 || (c == kReadBit0 && reading)) return v & 1;
  if (c == kZeroOrOne) return v <= 1 ? v : 0;
  return v;
}

void ReadRow(EntRecord& e, const uint8_t* b, const LayoutRow& r) {
  uint8_t* f = FieldOf(e, r);
  switch (r.type) {
    case kReal:
      Put(f, 0, ReadReal(b, r));
      break;
    case kInt32:
      Put(f, 0, ReadInt(Get<int32_t>(b, r.at), r.conv));
      break;
    case kByte:
      *f = ConvertByte(b[r.at], r.conv, true);
      break;
    case kByteOfInt:
      Put(f, 0, static_cast<int32_t>(b[r.at]));
      break;
    case kIntOfByte:
      *f = static_cast<uint8_t>(Get<int32_t>(b, r.at) & 0xFF);
      break;
    case kAddr:
      Put(f, 0, Get<lgl_addr>(b, r.at));
      break;
    case kPointXY:
      std::memcpy(f, b + r.at, 2 * sizeof(double));
      break;
    case kPointXYZ:
      std::memcpy(f, b + r.at, 3 * sizeof(double));
      break;
    case kConstInt:
    case kConstByte:
      break;
  }
}

void WriteRow(const EntRecord& e, uint8_t* b, const LayoutRow& r) {
  const uint8_t* f = FieldOf(e, r);
  switch (r.type) {
    case kReal: {
      const double v = Get<double>(f, 0);
      Put(b, r.at, r.conv == kAbsolute ? std::fabs(v) : v);
      break;
    }
    case kInt32:
      std::memcpy(b + r.at, f, 4);
      break;
    case kByte:
      b[r.at] = ConvertByte(*f, r.conv, false);
      break;
    case kByteOfInt:
      b[r.at] = static_cast<uint8_t>(Get<int32_t>(f, 0));
      break;
    case kIntOfByte:
      Put(b, r.at, static_cast<int32_t>(*f));
      break;
    case kAddr:
      std::memcpy(b + r.at, f, sizeof(lgl_addr));
      break;
    case kPointXY:
      std::memcpy(b + r.at, f, 2 * sizeof(double));
      break;
    case kPointXYZ:
      std::memcpy(b + r.at, f, 3 * sizeof(double));
      break;
    case kConstInt:
      Put(b, r.at, static_cast<int32_t>(r.arg));
      break;
    case kConstByte:
      b[r.at] = static_cast<uint8_t>(r.arg);
      break;
  }
}

// The rows of the blocks read; then the z of the points stored as x, y, from
// the fields the rows have filled.
void ReadRows(EntRecord& e, const RowSpan& s, const ReadBlocks& k) {
  for (uint16_t i = s.first; i < s.end; ++i) {
    const LayoutRow& r = kLayout[i];
    if (r.block <= k.count && r.conv != kWriteOnly) ReadRow(e, k.K(r.block), r);
  }
  uint8_t* rec = reinterpret_cast<uint8_t*>(&e);
  for (uint16_t i = s.first; i < s.end; ++i) {
    const LayoutRow& r = kLayout[i];
    if (r.type != kPointXY || r.block > k.count) continue;
    const double z = r.arg == kNoZ ? 0.0 : Get<double>(rec + r.arg, 0);
    Put(rec + r.field + 2 * sizeof(double), 0, z);
  }
}

// ---- stored strings of symbol and reference instances ------------------------------

// The string a name or path blob holds. A blob that cannot be read whole
// (a link past the page table, a chain cut short) gives an empty string and
// is reported on the error line: the record is still read, so the walks
// over a damaged drawing go on past it.
std::string ReadBlobString(TKVAddrSpace* space, lgl_addr head) {
  if (isnil(head)) return std::string();
  std::string bytes;
  if (!blob_readsafe(space, head, bytes)) {
    wrterr(DbErrText(kDbErrPageOutOfTable), true);
    return std::string();
  }
  if (bytes.size() > static_cast<size_t>(kTextMax)) bytes.resize(kTextMax);
  return bytes;
}

void WriteBlobString(TKVAddrSpace* space, lgl_addr& head, const std::string& s) {
  blob_write(space, head, s.data(), false, static_cast<int32_t>(s.size()));
}

// ---- point lists ---------------------------------------------------------------------

// The point arrays of the packed record are not aligned: their points are
// copied as bytes, never bound to a point reference.
constexpr size_t kCurvePoints = offsetof(EntRecord, curve.pts);
constexpr size_t kDimExtraPoints = offsetof(EntRecord, dim.extrapts);
constexpr size_t kPolyVerts = offsetof(EntRecord, poly.verts);
constexpr size_t kSplinePoints = offsetof(EntRecord, spline.pts);

point PointAt(const EntRecord& e, size_t field, int32_t i) {
  return Get<point>(reinterpret_cast<const uint8_t*>(&e) + field, sizeof(point) * static_cast<size_t>(i));
}
void SetPointAt(EntRecord& e, size_t field, int32_t i, point p) {
  Put(reinterpret_cast<uint8_t*>(&e) + field, sizeof(point) * static_cast<size_t>(i), p);
}
template <size_t N>
void PointsOut(point (&to)[N], const EntRecord& e, size_t field) {
  std::memcpy(to, reinterpret_cast<const uint8_t*>(&e) + field, sizeof to);
}
template <size_t N>
void PointsIn(EntRecord& e, size_t field, const point (&from)[N]) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + field, from, sizeof from);
}

// Blocks of n points three to a block; 0 points still take one block.
int32_t TripleBlocks(int32_t n) { return (n - 1) / 3 + 1; }

// Control points of curves and the extra points of dimensions: three per
// block as x, y pairs, z the elevation.
bool ReadTriples(ChainReader& r, point* pts, int32_t n, double z) {
  const int32_t blocks = TripleBlocks(n);
  for (int32_t j = 0; j < blocks; ++j) {
    if (!r.Step()) return false;
    for (int32_t k = 0; k < 3 && 3 * j + k < n; ++k) {
      const size_t at = 8 + 16 * static_cast<size_t>(k);
      pts[3 * j + k] = point{Get<double>(r.b(), at), Get<double>(r.b(), at + 8), z};
    }
  }
  return true;
}

void WriteTriples(ChainWriter& w, const point* pts, int32_t n) {
  const int32_t blocks = TripleBlocks(n);
  for (int32_t j = 0; j < blocks; ++j) {
    uint8_t* b = w.Next();
    for (int32_t k = 0; k < 3 && 3 * j + k < n; ++k) {
      const size_t at = 8 + 16 * static_cast<size_t>(k);
      const point p = pts[3 * j + k];
      Put(b, at, p.x);
      Put(b, at + 8, p.y);
    }
  }
}

// The two places and flag bytes of a two-point block.
void PutSeg(uint8_t* b, point p1, point p2, uint8_t f1, uint8_t f2) {
  Put(b, 8, p1);
  Put(b, 32, p2);
  b[56] = f1;
  b[57] = f2;
}

// Vertices of polygons and points of splines: two per block.
bool ReadPairs(ChainReader& r, EntRecord& e, int32_t n, bool polygon, int32_t& got) {
  got = 0;
  for (int32_t k = 0; 2 * k < n; ++k) {
    if (!r.Step()) return false;
    const uint8_t* b = r.b();
    for (int32_t j = 0; j < 2 && 2 * k + j < n; ++j) {
      const int32_t i = 2 * k + j;
      const point p = Get<point>(b, 8 + 24 * static_cast<size_t>(j));
      if (polygon) {
        SetPointAt(e, kPolyVerts, i, p);
        e.poly.edgeflags[i] = b[56 + j] & 1;
      } else {
        SetPointAt(e, kSplinePoints, i, p);
      }
      got = i + 1;
    }
  }
  return true;
}

// The stored count byte, 0 standing for a full count when the chain holds it.
int32_t CountFromBlock(uint8_t stored, const ChainReader& r) {
  return ent_countfrombyte(stored, stored == 0 && r.HasAhead(kFullCountBlocks));
}

// The first 8 characters of a font name in a stored short string's place.
void PutFontName(uint8_t* lengthByte, uint8_t* chars, const std::string& font) {
  *lengthByte = static_cast<uint8_t>(font.size());
  std::memset(chars, 0, kFontStoredWidth);
  std::memcpy(chars, font.data(), font.size());
}

KnockOutRecord DefaultKnockOut() {
  KnockOutRecord k;
  InitKnockOut(k);
  return k;
}

// ---- kinds whose layout is more than rows -----------------------------------------------
//
// prepare runs before the rows are written and gives the record what is
// stored; write adds what the rows cannot say, after them; read does the
// same after the rows were read from the fixed blocks that could be reached
// (r then stands on the last of them) and gives the kind's result; more
// counts the blocks past the fixed ones.

void PrepareArc(EntRecord& e) {
  EntCircle c = e.circle;
  double s = c.startang, en = c.endang;
  fixangs(s, en);
  c.startang = s;
  c.endang = en;
  e.circle = c;
}

bool ReadCircle(EntRecord& e, const ReadBlocks&, ChainReader&, bool) {
  // The angles are not stored.
  e.circle.startang = 0.0;
  e.circle.endang = twopi;
  return true;
}

bool ReadEllipse(EntRecord& e, const ReadBlocks& k, ChainReader&, bool) {
  e.ellipse.unused = 0.0;
  return k.count == 2;
}

int32_t CurveBlocks(const EntRecord& e) { return TripleBlocks(e.curve.npts); }

void WriteCurve(EntRecord& e, const WrittenBlocks&, ChainWriter& w, bool) {
  point pts[kCurveMaxPoints];
  PointsOut(pts, e, kCurvePoints);
  WriteTriples(w, pts, e.curve.npts);
}

bool ReadCurve(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool) {
  const int32_t stored = Get<int32_t>(k.K(1), 8);
  // The record holds 20 points; a larger stored count is damage.
  const int32_t n = std::clamp(stored, 0, kCurveMaxPoints);
  e.curve.npts = n;
  point pts[kCurveMaxPoints];
  PointsOut(pts, e, kCurvePoints);
  const bool ok = ReadTriples(r, pts, n, e.curve.z1) && stored == n;
  PointsIn(e, kCurvePoints, pts);
  return ok;
}

void PrepareText(EntRecord& e) {
  EntText t = e.text;
  t.fontidx = GetFontIndex(t.font.str(), t.fontkind);
  e.text = t;
}

int32_t TextBlocks(const EntRecord& e) { return txt_blockcount(e.text.text.str()); }

void WriteText(EntRecord& e, const WrittenBlocks& k, ChainWriter& w, bool undo) {
  const EntText t = e.text;
  const std::string text = t.text.str();
  Put(k.K(1), 48, static_cast<int32_t>(text.size()));
  uint8_t* b = k.K(2);
  PutFontName(b + 8, b + 9, t.font.str().substr(0, kFontStoredWidth));
  b[54] = static_cast<uint8_t>((t.underline ? kUnderlineBit : 0) | (t.overline ? kOverlineBit : 0));
  lgl_addr start = w.next();
  blk_putstr(w.space(), start, static_cast<int32_t>(text.size()), text);
  ent_setfontnames(e, t.fontkind, t.font.str(), undo, t.ttf);
}

bool ReadText(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool) {
  if (k.count < 2) return false;
  EntText t = e.text;
  const uint8_t* b1 = k.K(1);
  const uint8_t* b2 = k.K(2);
  const int32_t length = Get<int32_t>(b1, 48);
  std::string font(reinterpret_cast<const char*>(b2 + 9), std::min<uint8_t>(b2[8], kFontStoredWidth));
  if (b2[49] != 0) {
    KnockOutRecord ko{t.knockout, t.knockborder, t.halign, t.valign};
    txt_fixalign(ko);
    t.halign = ko.halign;
    t.valign = ko.valign;
    t.p2.z = t.z1;
    t.underline = (b2[54] & kUnderlineBit) ? 1 : 0;
    t.overline = (b2[54] & kOverlineBit) ? 1 : 0;
  } else {
    // The older layout has no knock-out, second point or line flags.
    const KnockOutRecord ko = DefaultKnockOut();
    t.knockout = ko.knockout;
    t.knockborder = ko.knockborder;
    t.halign = ko.halign;
    t.valign = ko.valign;
    t.p2 = point{0.0, 0.0, t.z1};
    t.underline = 0;
    t.overline = 0;
  }
  TTFFillRec fill = t.ttf;
  uint8_t kind = t.fontkind;
  ent_getfontnames(e, font, kind, fill);
  t.font.set(font);
  t.fontkind = kind;
  t.ttf = fill;
  t.fontidx = GetFontIndex(font, kind);

  lgl_addr start = r.next();
  std::string text;
  const bool ok = blk_getstr(r.space(), start, length, text, kTextMax);
  t.text.set(text);
  e.text = t;
  return ok;
}

void WriteAtrText(EntRecord& e, const WrittenBlocks& k, ChainWriter&, bool undo) {
  const EntAtrText t = e.atext;
  uint8_t* b = k.K(2);
  PutFontName(b + 48, b + 49, t.font.str().substr(0, kFontStoredWidth));
  ent_setfontnames(e, t.fontkind, t.font.str(), undo, t.ttf);
}

bool ReadAtrText(EntRecord& e, const ReadBlocks& k, ChainReader&, bool) {
  EntAtrText t = e.atext;
  t.linked = 0;
  t.linkaddr = NilAddr();
  const bool whole = k.count == 3;
  if (!whole) {
    t.atopt1 = 0;
    t.atopt2 = 0;
  }
  if (whole && k.K(2)[61] != 0) {
    KnockOutRecord ko{t.knockout, t.knockborder, t.halign, t.valign};
    txt_fixalign(ko);
    t.halign = ko.halign;
    t.valign = ko.valign;
  } else {
    const KnockOutRecord ko = DefaultKnockOut();
    t.knockout = ko.knockout;
    t.knockborder = ko.knockborder;
    t.halign = ko.halign;
    t.valign = ko.valign;
    t.p2 = point{0.0, 0.0, t.z1};
  }
  if (k.count >= 2) {
    const uint8_t* b2 = k.K(2);
    std::string font(reinterpret_cast<const char*>(b2 + 49), std::min<uint8_t>(b2[48], kFontStoredWidth));
    e.atext = t;
    TTFFillRec fill = t.ttf;
    uint8_t kind = t.fontkind;
    ent_getfontnames(e, font, kind, fill);
    t.font.set(font);
    t.fontkind = kind;
    t.ttf = fill;
    t.fontidx = GetFontIndex(font, kind);
  }
  e.atext = t;
  return whole;
}

int32_t DimensionBlocks(const EntRecord& e) { return e.dim.hasextra ? TripleBlocks(e.dim.nextra) : 0; }

void WriteDimension(EntRecord& e, const WrittenBlocks& k, ChainWriter& w, bool undo) {
  const EntDimension d = e.dim;
  const std::string font = d.dimfont.str().substr(0, kFontStoredWidth);
  // The length byte and the characters lie in different blocks.
  k.K(5)[55] = static_cast<uint8_t>(font.size());
  uint8_t* b6 = k.K(6);
  std::memset(b6 + 32, 0, kFontStoredWidth);
  std::memcpy(b6 + 32, font.data(), font.size());
  if (d.hasextra) {
    point pts[kDimMaxExtra];
    PointsOut(pts, e, kDimExtraPoints);
    WriteTriples(w, pts, d.nextra);
  }
  ent_setfontnames(e, d.fontkind, d.dimfont.str(), undo, d.ttf);
}

bool ReadDimension(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool) {
  EntDimension d = e.dim;
  if (k.count < 2) d.p4 = point{0, 0, 0};
  if (k.count < 5) d.p5 = point{0, 0, 0};
  const double z = d.z1;
  d.p1.z = d.p2.z = d.p3.z = d.p4.z = d.p5.z = z;
  const bool whole = k.count == 6;
  if (whole && (d.nextra < 0 || d.nextra > kDimMaxExtra)) {
    // More extra points than the record holds: the stored count is
    // damaged, and so is whatever follows.
    d.hasextra = 0;
    d.nextra = 0;
  }
  e.dim = d;
  bool ok = whole;
  if (ok && d.hasextra) {
    point pts[kDimMaxExtra];
    PointsOut(pts, e, kDimExtraPoints);
    ok = ReadTriples(r, pts, d.nextra, z);
    PointsIn(e, kDimExtraPoints, pts);
    d = e.dim;
  }
  if (whole) {
    const uint8_t fontLen = std::min<uint8_t>(k.K(5)[55], kFontStoredWidth);
    std::string font(reinterpret_cast<const char*>(k.K(6) + 32), fontLen);
    TTFFillRec fill = d.ttf;
    uint8_t kind = d.fontkind;
    ent_getfontnames(e, font, kind, fill);
    d.dimfont.set(font);
    d.fontkind = kind;
    d.ttf = fill;
    e.dim = d;
  }
  return ok;
}

SymbolValuesForAdd* g_valuesForAdd = nullptr;

void PrepareSymbol(EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  EntSymbol s = e.sym;
  bool scaleDependent = false;
  lgl_addr a = NilAddr();
  SymFindForEntityStore(space, s.symname.str(), a, scaleDependent);
  s.symaddr = a;
  // Stored as the symbol table stores names: the extension stripped, a
  // length byte and the characters.
  std::string name = s.symname.str();
  lgl_addr blob = s.nameblob;
  sym_putname(space, blob, name);
  s.nameblob = blob;
  s.symname.set(name);
  if (s.symopt2 > 1) s.symopt2 = 0;
  if (g_valuesForAdd && !g_valuesForAdd->written && isnil(s.symdata)) {
    g_valuesForAdd->written = true;
    lgl_addr d = NilAddr();
    if (WriteStoredStr(space, d, g_valuesForAdd->text)) s.symdata = d;
  }
  e.sym = s;
}

bool ReadSymbol(EntRecord& e, const ReadBlocks&, ChainReader& r, bool) {
  const std::string bytes = ReadBlobString(r.space(), e.sym.nameblob);
  const size_t length = bytes.empty() ? 0 : std::min<size_t>(static_cast<uint8_t>(bytes[0]), bytes.size() - 1);
  e.sym.symname.set(bytes.empty() ? std::string() : bytes.substr(1, length));
  return true;
}

void PrepareXRef(EntRecord& e) {
  EntXRef x = e.xref;
  lgl_addr blob = x.pathblob;
  WriteBlobString(AddrSpaceFromId(e.space), blob, x.xrefpath.str());
  x.pathblob = blob;
  e.xref = x;
}

bool ReadXRef(EntRecord& e, const ReadBlocks&, ChainReader& r, bool) {
  e.xref.xrefpath.set(ReadBlobString(r.space(), e.xref.pathblob));
  return true;
}

int32_t PolygonBlocks(const EntRecord& e) { return (e.poly.nverts + 1) / 2; }

void WritePolygon(EntRecord& e, const WrittenBlocks& k, ChainWriter& w, bool) {
  const int32_t n = e.poly.nverts;
  k.K(1)[16] = ent_countbyte(n);
  for (int32_t i = 0; i < n; i += 2) {
    // An odd count still fills the second place from the record.
    PutSeg(w.Next(), PointAt(e, kPolyVerts, i), PointAt(e, kPolyVerts, i + 1), e.poly.edgeflags[i] & 1,
           e.poly.edgeflags[i + 1] & 1);
  }
}

bool ReadPolygon(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool) {
  const int32_t n = CountFromBlock(k.K(1)[16], r);
  if (n < 1) {
    e.poly.nverts = 0;
    e.poly.top = point{0, 0, 0};
    SetPointAt(e, kPolyVerts, 0, point{0, 0, 0});
    return true;
  }
  int32_t got = 0;
  const bool ok = ReadPairs(r, e, n, true, got);
  // Never more vertices than were read.
  e.poly.nverts = got;
  return ok;
}

int32_t SplineBlocks(const EntRecord& e) { return (e.spline.npts + 1) / 2; }

void WriteSpline(EntRecord& e, const WrittenBlocks& k, ChainWriter& w, bool) {
  const int32_t n = e.spline.npts;
  k.K(1)[8] = ent_countbyte(n);
  for (int32_t i = 0; i < n; i += 2)
    PutSeg(w.Next(), PointAt(e, kSplinePoints, i), PointAt(e, kSplinePoints, i + 1), 0, 0);
}

bool ReadSpline(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool) {
  if (k.count < 2) {
    e.spline.npts = 0;
    return false;
  }
  const int32_t n = CountFromBlock(k.K(1)[8], r);
  int32_t got = 0;
  const bool ok = ReadPairs(r, e, n, false, got);
  e.spline.npts = got;
  return ok;
}

void PreparePolyline(EntRecord& e) {
  // A polyline with voids is closed.
  if (!isnil(e.pline.voidfirst)) e.pline.closed = 1;
}

void WritePolyline(EntRecord& e, const WrittenBlocks& k, ChainWriter&, bool) {
  const EntPolyline p = e.pline;
  const bool voids = !isnil(p.voidfirst);
  k.K(1)[24] = static_cast<uint8_t>((p.closed ? 1 : 0) | (voids ? 2 : 0) | (p.closed && p.plflag2 ? 4 : 0));
}

bool ReadPolyline(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool) {
  EntPolyline p = e.pline;
  if (!addrSpcValid(r.space(), p.voidfirst) || !addrSpcValid(r.space(), p.voidlast)) {
    p.voidfirst = NilAddr();
    p.voidlast = NilAddr();
  }
  const uint8_t flags = k.K(1)[24];
  p.closed = (flags & 3) ? 1 : 0;
  p.hasvoids = (flags & 2) ? 1 : 0;
  p.plflag2 = p.closed && (flags & 4) ? 1 : 0;
  e.pline = p;
  return true;
}

void PrepareObject(EntRecord& e) {
  if (e.obj.obj != 0) objent_saverec(e);
}

bool ReadObject(EntRecord& e, const ReadBlocks& k, ChainReader&, bool loadObject) {
  e.obj.obj = 0;
  const int32_t offset = Get<int32_t>(k.K(1), 16);
  if (e.kind == kEntObject && offset != 0) {
    // Older drawings kept every object entity as kind 30 with the class
    // offset here; an offset past the object kinds is damage.
    const int32_t kind = kEntObject + (offset & 0xFF);
    if (kind > kEntLastObject) {
      e.kind = kEntNone;
      return false;
    }
    e.kind = static_cast<uint8_t>(kind);
  }
  objent_attachrec(e, loadObject, 0, false);
  return true;
}

struct KindCode {
  int32_t kind;  // a layout kind
  void (*prepare)(EntRecord& e);
  void (*write)(EntRecord& e, const WrittenBlocks& k, ChainWriter& w, bool undo);
  bool (*read)(EntRecord& e, const ReadBlocks& k, ChainReader& r, bool loadObject);
  int32_t (*more)(const EntRecord& e);
};

constexpr KindCode kKindCode[] = {
    {kEntCircle, nullptr, nullptr, ReadCircle, nullptr},
    {kEntBezier, nullptr, WriteCurve, ReadCurve, CurveBlocks},
    {kEntArc, PrepareArc, nullptr, nullptr, nullptr},
    {kEntEllipse, nullptr, nullptr, ReadEllipse, nullptr},
    {kEntText, PrepareText, WriteText, ReadText, TextBlocks},
    {kEntBSpline, nullptr, WriteCurve, ReadCurve, CurveBlocks},
    {kEntDimension, nullptr, WriteDimension, ReadDimension, DimensionBlocks},
    {kEntSymbol, PrepareSymbol, nullptr, ReadSymbol, nullptr},
    {kEntXRef, PrepareXRef, nullptr, ReadXRef, nullptr},
    {kEntPolygon, nullptr, WritePolygon, ReadPolygon, PolygonBlocks},
    {kEntAtrText, nullptr, WriteAtrText, ReadAtrText, nullptr},
    {kEntSpline, nullptr, WriteSpline, ReadSpline, SplineBlocks},
    {kEntPolyline, PreparePolyline, WritePolyline, ReadPolyline, nullptr},
    {kEntObject, PrepareObject, nullptr, ReadObject, nullptr},
};

const KindCode* CodeOf(int32_t kind) {
  const int32_t k = LayoutKind(kind);
  for (const KindCode& c : kKindCode)
    if (c.kind == k) return &c;
  return nullptr;
}

}  // namespace

// ---- walking a stored entity ----------------------------------------------------------

namespace {

bool FetchAheadOn = true;

// The blocks asked for ahead: a line's record, the most common one.
constexpr uint32_t kBlocksAhead = 5;

// Asks the processor for the record at addr, which the walk reads next,
// while it still reads this one: the page header (the slot bitmap) and the
// blocks a record made in one piece takes, its first block and those below
// it (a run of slots is chained from its top down). In a large drawing a
// layer's chain steps about 32 KB an entity, so all of them come from
// memory. Hints, not loads: a load held the walk until memory answered, on
// every entity; a hint lets it go on with the record in hand, and a wrong
// guess costs nothing. It reads nothing, changes no mark and loads no page.
void FetchAhead(const TKVAddrSpace* space, lgl_addr addr) {
  if (!FetchAheadOn || !space || addr.page < 0 || addr.page >= space->pageCount || addr.offset < kBlockSize ||
      addr.offset >= kPageSize)
    return;
  const size_t at = static_cast<size_t>(addr.offset) & ~static_cast<size_t>(kBlockSize - 1);
  const size_t end = (static_cast<size_t>(addr.page) + 1) * kPageSize;
  const uint8_t* page = nullptr;
  if (const int32_t f = space->pages[static_cast<size_t>(addr.page)].frame; f >= 0) {
    page = space->frames[static_cast<size_t>(f)];
  } else if (space->fileView && end <= space->fileViewBytes) {
    page = space->fileView + end - kPageSize;
  } else if (space->viewsStream && space->stream && end <= space->stream->Bytes().size()) {
    page = space->stream->Bytes().data() + end - kPageSize;
  } else {
    return;
  }
  PrefetchRecordBlocks(page, static_cast<uint32_t>(at), kBlocksAhead);
  // The compiler counts hints as no effect: without this it takes the
  // function for one that does nothing and drops its call.
  asm volatile("");
}

}  // namespace

void SetWalkFetchAhead(bool on) { FetchAheadOn = on; }

bool ChainReader::Step() {
  if (isnil(next_) || !guard_.Visit(next_)) return false;
  if (givenLeft_ > 0) {
    // Blocks read ahead need no fetching ahead either.
    std::memcpy(block_, given_, kBlockSize);
    given_ += kBlockSize;
    --givenLeft_;
    started_ = true;
    next_ = LinkOf(block_);
    return true;
  }
  if (!StoredBlockRead(space_, next_, block_)) return false;
  next_ = LinkOf(block_);
  // The first block of an entity names the entity after it in its chain,
  // which a walk reads next: in a large drawing that lies on a page far
  // from this one, and fetching it while this record is read and used
  // keeps the walk from waiting on memory for every entity.
  if (!started_) {
    started_ = true;
    FetchAhead(space_, Get<lgl_addr>(block_, 8));
  }
  return true;
}

bool ChainReader::HasAhead(int32_t n) const {
  ChainWalkGuard seen;
  uint8_t b[kBlockSize];
  lgl_addr a = next_;
  for (int32_t i = 0; i < n; ++i) {
    if (isnil(a) || !seen.Visit(a) || !StoredBlockRead(space_, a, b)) return false;
    a = LinkOf(b);
  }
  return true;
}

uint8_t* ChainWriter::Next() {
  uint8_t* p = addrSpcPtr(space_, next_, true);
  next_ = LinkOf(p);
  return p;
}

// ---- kinds -------------------------------------------------------------------------------

bool HasStoredLayout(int32_t kind) { return ent_iskind(kind) && kind != kEntUnused29; }

int32_t KindBlockCount(const EntRecord& e) {
  if (!HasStoredLayout(e.kind)) return 0;
  const KindCode* code = CodeOf(e.kind);
  return SpanOf(e.kind).blocks + (code && code->more ? code->more(e) : 0);
}

int32_t StoredColour(int32_t c) {
  if (c < 0) return 1;
  if (ent_colorvalid(c)) return c;
  return 255;
}

bool ReadKindBlocks(EntRecord& e, ChainReader& r, bool loadObject) {
  const RowSpan& span = SpanOf(e.kind);
  ReadBlocks k;
  std::memcpy(k.b[0], r.b(), kBlockSize);
  k.count = 1;
  while (k.count < span.blocks && r.Step()) std::memcpy(k.b[k.count++], r.b(), kBlockSize);
  ReadRows(e, span, k);
  const KindCode* code = CodeOf(e.kind);
  if (code && code->read) return code->read(e, k, r, loadObject);
  return k.count == span.blocks;
}

void WriteKindBlocks(EntRecord& e, ChainWriter& w, bool undo) {
  const KindCode* code = CodeOf(e.kind);
  if (code && code->prepare) code->prepare(e);
  const RowSpan& span = SpanOf(e.kind);
  WrittenBlocks k;
  k.space = w.space();
  uint16_t i = span.first;
  for (int32_t n = 1; n <= span.blocks; ++n) {
    k.addr[n - 1] = w.next();
    uint8_t* b = w.Next();
    for (; i < span.end && kLayout[i].block == n; ++i)
      if (kLayout[i].conv != kReadOnly) WriteRow(e, b, kLayout[i]);
  }
  if (code && code->write) code->write(e, k, w, undo);
}

SymbolValuesForAddScope::SymbolValuesForAddScope(SymbolValuesForAdd& values) : before_(g_valuesForAdd) {
  g_valuesForAdd = &values;
}

SymbolValuesForAddScope::~SymbolValuesForAddScope() { g_valuesForAdd = before_; }

}  // namespace krvn
