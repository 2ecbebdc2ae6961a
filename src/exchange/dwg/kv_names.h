// The "KV_" attributes of the DWG/DXF exchange: the data that the program's
// entity kinds cannot hold, kept by the import as named attributes and read
// back by the export to rebuild the DWG entity as it was read. This header
// is the agreement between the two sides: every name, its value type and the
// entity it sits on. Attribute names compare case-insensitively on their
// first 12 characters, so every name here stays within 12.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvn::dxf {

enum class KvType : uint8_t { kMarker, kInteger, kReal, kString, kPoint };

// What carries the attribute: an entity kind, or a wrapping symbol and its
// instance.
enum class KvCarrier : uint8_t {
  k3dPolygon,     // kind 14
  k3dLine,        // kind 8
  kCylinder,      // kind 16
  kWrapSymbol,    // a symbol definition and each of its instances
  kPointEntity,   // kind 5: a spline kept whole
  kPolyline,      // kind 25
  kText,          // kind 7
  kDimension,     // kind 10
  kDrawing,       // the drawing's system chain
  kAnyEntity,     // an entity of any kind, and a layer
};

struct KvName {
  std::string_view name;
  KvType type;
  KvCarrier carrier;
};

// The units of the file a drawing was imported from ($INSUNITS: 1 inch,
// 2 foot, 4 millimetre, 5 centimetre, 6 metre ...), one per import, the
// last one the latest. The drawing holds the numbers in its own unit type
// (a centimetre or metre file arrives in millimetres); the export writes
// the file's units back from it.
inline constexpr KvName kKvInsUnits{"KV_INSUNITS", KvType::kInteger, KvCarrier::kDrawing};

// The file's lineweight (group 370 in hundredths of a millimetre; -1 by
// layer, -2 by block, -3 the default) where the weight the program draws
// with does not give it back, and a layer's own. The export writes it for
// as long as the weight is the one the import gave for it.
inline constexpr KvName kKvLineWeight{"KV_LWEIGHT", KvType::kInteger, KvCarrier::kAnyEntity};

// Markers: value 1 means present.
inline constexpr KvName kKvLine{"KV_LINE", KvType::kMarker, KvCarrier::k3dPolygon};
inline constexpr KvName kKvPoint{"KV_POINT", KvType::kMarker, KvCarrier::k3dLine};
inline constexpr KvName kKvArc{"KV_ARC", KvType::kMarker, KvCarrier::kCylinder};  // also a wrap marker
inline constexpr KvName kKvCircle{"KV_CIRCLE", KvType::kMarker, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvEllipse{"KV_ELLIPSE", KvType::kMarker, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvPolyline{"KV_POLYLINE", KvType::kMarker, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvUnknown{"KV_UNKNOWN", KvType::kMarker, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvSpline{"KV_SPLINE", KvType::kMarker, KvCarrier::kPointEntity};

// A spline kept whole on its point entity.
inline constexpr KvName kKvControl{"KV_CONTROL", KvType::kMarker, KvCarrier::kPointEntity};
inline constexpr KvName kKvNumPt{"KV_NUMPT", KvType::kInteger, KvCarrier::kPointEntity};
inline constexpr KvName kKvDegree{"KV_DEGREE", KvType::kInteger, KvCarrier::kPointEntity};
inline constexpr KvName kKvSplinePoint{"KV_SPNT_", KvType::kPoint, KvCarrier::kPointEntity};  // numbered 1..n
inline constexpr KvName kKvFlag{"KV_FLAG", KvType::kInteger, KvCarrier::kPointEntity};
inline constexpr KvName kKvStartTan{"KV_START_TAN", KvType::kPoint, KvCarrier::kPointEntity};
inline constexpr KvName kKvEndTan{"KV_END_TAN", KvType::kPoint, KvCarrier::kPointEntity};
inline constexpr KvName kKvFitTol{"KV_FIT_TOL", KvType::kReal, KvCarrier::kPointEntity};
inline constexpr KvName kKvKnotTol{"KV_KNOT_TOL", KvType::kReal, KvCarrier::kPointEntity};
inline constexpr KvName kKvCtrlTol{"KV_CTRL_TOL", KvType::kReal, KvCarrier::kPointEntity};
inline constexpr KvName kKvNumKnots{"KV_NUMKNOTS", KvType::kInteger, KvCarrier::kPointEntity};
inline constexpr KvName kKvKnot{"KV_KNOT_", KvType::kReal, KvCarrier::kPointEntity};  // numbered 1..m
inline constexpr KvName kKvWeights{"KV_WEIGHTS", KvType::kInteger, KvCarrier::kPointEntity};
inline constexpr KvName kKvWeight{"KV_WGHT_", KvType::kReal, KvCarrier::kPointEntity};  // numbered 1..n

// Polyline widths.
inline constexpr KvName kKvWidthType{"KV_Widthtype", KvType::kInteger, KvCarrier::kPolyline};
inline constexpr KvName kKvConstWidth{"KV_Cwidth", KvType::kReal, KvCarrier::kPolyline};
inline constexpr KvName kKvVertexWidth{"KV_Vert_", KvType::kPoint, KvCarrier::kPolyline};  // numbered 1..k

// A polyline made of a LEADER.
inline constexpr KvName kKvLeader{"KV_LEADER", KvType::kInteger, KvCarrier::kPolyline};
inline constexpr KvName kKvArrowOn{"KV_AROHON", KvType::kInteger, KvCarrier::kPolyline};
inline constexpr KvName kKvHookDir{"KV_HXDIR", KvType::kInteger, KvCarrier::kPolyline};
inline constexpr KvName kKvHookLine{"KV_HHLINE", KvType::kInteger, KvCarrier::kPolyline};
inline constexpr KvName kKvTextOffset{"KV_TXTOFF", KvType::kPoint, KvCarrier::kPolyline};
inline constexpr KvName kKvXDirection{"KV_XDIR", KvType::kPoint, KvCarrier::kPolyline};
inline constexpr KvName kKvBlockOffset{"KV_BLKOFF", KvType::kPoint, KvCarrier::kPolyline};

// The boundary a HATCH record was read into, where the file had no entity
// of that outline of its own: the export writes the outline as the
// hatch's paths alone.
inline constexpr KvName kKvHatchOnly{"KV_HATCHONLY", KvType::kMarker, KvCarrier::kPolyline};

// The edge paths of that HATCH, on the boundary they were read into: the
// boundary draws each path as the polyline of its edges, the export writes
// the edges again while the polyline keeps its first vertex and its
// count. "KV_HEDGES" counts the points of one stream "KV_HEDG_" 1..n:
//   a path: (its boundary: 0 the outer one, then the voids in order, its
//     edge count, its polyline's vertex count), (the first vertex);
//   then each edge: (type, ...) and its points:
//     1 line: (1, 0, 0), start, end;
//     2 arc: (2, counter-clockwise 1 or 0, 0), (centre x, y, radius),
//       (start, end angle in radians, 0);
//     3 ellipse: (3, counter-clockwise, minor/major), centre, major-axis
//       end (relative), (start, end angle, 0);
//     4 spline: (4, degree, 4 rational + 2 periodic), (knots k, control
//       points c, fit points f), the knots three to a point, c points
//       (x, y, weight), f points, and with f above 0 the start and end
//       tangents.
inline constexpr KvName kKvHatchEdges{"KV_HEDGES", KvType::kInteger, KvCarrier::kPolyline};
inline constexpr KvName kKvHatchEdge{"KV_HEDG_", KvType::kPoint, KvCarrier::kPolyline};  // numbered 1..n

// A dimension of a kind the program has none of (angular, diameter,
// radius, ordinate): its block's picture in a symbol of its own marked
// "KV_DIM", and on the instance what the DIMENSION record held, for the
// export to write it again while the instance stays where it was placed;
// its length factor too, other than 1, in "KV_DIMLFAC" (below).
inline constexpr KvName kKvDimension{"KV_DIM", KvType::kMarker, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvDimType{"KV_DIMTYPE", KvType::kInteger, KvCarrier::kWrapSymbol};  // group 70
inline constexpr KvName kKvDimPoint{"KV_DIMPT_", KvType::kPoint, KvCarrier::kWrapSymbol};    // numbered 10..16: the groups
inline constexpr KvName kKvDimText{"KV_DIMTEXT", KvType::kString, KvCarrier::kWrapSymbol};   // group 1
inline constexpr KvName kKvDimLeader{"KV_DIMLEAD", KvType::kReal, KvCarrier::kWrapSymbol};   // group 40
inline constexpr KvName kKvDimAngle{"KV_DIMANGLE", KvType::kReal, KvCarrier::kWrapSymbol};   // group 50, radians
inline constexpr KvName kKvDimTextAngle{"KV_DIMTROT", KvType::kReal, KvCarrier::kWrapSymbol};  // group 53, radians
// An ARC_DIMENSION: 4, plus 1 partial and 2 with a leader; its arc's start
// and end (40, 41); its leader's points are "KV_DIMPT_16" and "KV_DIMPT_17".
inline constexpr KvName kKvDimArc{"KV_DIMARC", KvType::kInteger, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvDimArcStart{"KV_DIMASTART", KvType::kReal, KvCarrier::kWrapSymbol};
inline constexpr KvName kKvDimArcEnd{"KV_DIMAEND", KvType::kReal, KvCarrier::kWrapSymbol};

// A dimension of the program's own kind read from a file: the factor its
// measurement was shown multiplied by (DIMLFAC, other than 1; a negative
// one is for paper space alone), which the dimension has no field for, and
// its own text (group 1, "<>" for the
// measurement) as the file had it, where the dimension shows the words of
// its block in its place. The export writes them again while the words
// the dimension shows are the ones they give for its measurement.
inline constexpr KvName kKvDimLengthFactor{"KV_DIMLFAC", KvType::kReal, KvCarrier::kDimension};
inline constexpr KvName kKvDimFileText{"KV_DIMFTEXT", KvType::kString, KvCarrier::kDimension};
// A dimension read from a file, of either form: the value the file rounded
// its number to (DIMRND, above 0, in the units of the number shown), and
// the drawing units one unit of the file's measurement held when it was
// read, which the words of its block (or its own words) count in. The
// export writes the rounding again, and turns the length factor so that
// the words stay what they are in the units it writes.
inline constexpr KvName kKvDimRounding{"KV_DIMRND", KvType::kReal, KvCarrier::kDimension};
inline constexpr KvName kKvDimUnit{"KV_DIMUNIT", KvType::kReal, KvCarrier::kDimension};

// Written by other producers, honoured by the export.
inline constexpr KvName kKvAttdef{"KV_ATTDEF", KvType::kInteger, KvCarrier::kText};
inline constexpr KvName kKvTag{"KV_TAG", KvType::kString, KvCarrier::kText};

// Every name of the agreement, for the checks that hold it together.
inline constexpr KvName kKvAllNames[] = {
    kKvLine,      kKvPoint,      kKvArc,       kKvCircle,      kKvEllipse,  kKvPolyline,  kKvUnknown,
    kKvSpline,    kKvControl,    kKvNumPt,     kKvDegree,      kKvSplinePoint, kKvFlag,   kKvStartTan,
    kKvEndTan,    kKvFitTol,     kKvKnotTol,   kKvCtrlTol,     kKvNumKnots, kKvKnot,      kKvWeights,
    kKvWeight,    kKvWidthType,  kKvConstWidth, kKvVertexWidth, kKvLeader,  kKvArrowOn,   kKvHookDir,
    kKvHookLine,  kKvTextOffset, kKvXDirection, kKvBlockOffset, kKvAttdef,  kKvTag,       kKvLineWeight,
    kKvHatchOnly, kKvHatchEdges, kKvHatchEdge, kKvDimension, kKvDimType, kKvDimPoint, kKvDimText,
    kKvDimLeader, kKvDimAngle, kKvDimTextAngle, kKvDimArc, kKvDimArcStart, kKvDimArcEnd,
    kKvDimLengthFactor, kKvDimFileText, kKvDimRounding, kKvDimUnit,
};

// The longest number a numbered name can carry and stay distinct within
// the 12 characters of an attribute name.
inline constexpr int kKvLastNumber = 9999;

// The stem followed by the number, counting from 1 ("KV_SPNT_1" ...). Numbers
// outside 1..9999 give the empty name: past 9999 a 12-character name would
// no longer tell entries apart, so the writers stop there and the readers
// find no entry.
std::string KvNumberedName(const KvName& stem, int number);

}  // namespace krvn::dxf
