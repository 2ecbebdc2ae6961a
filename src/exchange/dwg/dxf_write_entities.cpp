// The entities of a DXF file as the writer formats them when they arrive:
// each record's common groups, its kind's groups in the file's release,
// the paths of a hatch and the spatial filter of a clipped insert.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "exchange/dwg/dxf_write_state.h"

namespace krvn::dxf::dxf_write {

bool RecordFinite(const ExportEntityRec& r) {
  if (!Finite(r.lineTypeScale) || !Finite(r.thickness) || !FiniteP(r.extrusion)) return false;
  for (const point& p : r.p)
    if (!FiniteP(p)) return false;
  if (!Finite(r.radius) || !Finite(r.startAngle) || !Finite(r.endAngle) || !Finite(r.ratio)) return false;
  if (!Finite(r.elevation) || !Finite(r.bulge) || !Finite(r.constantWidth)) return false;
  for (const point& p : r.points)
    if (!FiniteP(p)) return false;
  for (double k : r.knots)
    if (!Finite(k)) return false;
  for (double k : r.weights)
    if (!Finite(k)) return false;
  if (!FiniteP(r.startTangent) || !FiniteP(r.endTangent)) return false;
  for (const ExportVertex& v : r.vertices)
    if (!FiniteP(v.p) || !Finite(v.bulge) || !Finite(v.startWidth) || !Finite(v.endWidth)) return false;
  const ExportTextStyleInfo& t = r.style;
  if (!Finite(t.height) || !Finite(t.rotation) || !Finite(t.slant) || !Finite(t.widthFactor)) return false;
  if (!FiniteP(r.scale) || !Finite(r.rotation) || !Finite(r.lineSpacing) || !Finite(r.referenceWidth)) return false;
  if (!Finite(r.patternScale) || !Finite(r.patternAngle)) return false;
  if (r.clipped) {
    for (const point& p : r.clipPoints)
      if (!FiniteP(p)) return false;
    if (!Finite(r.clipFront) || !Finite(r.clipBack) || !FiniteP(r.clipTranslation)) return false;
    for (double v : r.clipInverse)
      if (!Finite(v)) return false;
  }
  for (const point& p : r.dimPoints)
    if (!FiniteP(p)) return false;
  if (!Finite(r.dimLeader) || !Finite(r.dimTextAngle) || !Finite(r.dimLengthFactor) || !Finite(r.dimRounding))
    return false;
  for (const ExportHatchEdge& e : r.hatchEdges) {
    if (!FiniteP(e.a) || !FiniteP(e.b) || !Finite(e.radius) || !Finite(e.start) || !Finite(e.end)) return false;
    if (!FiniteP(e.startTangent) || !FiniteP(e.endTangent)) return false;
    for (const point& p : e.control)
      if (!FiniteP(p)) return false;
    for (const point& p : e.fit)
      if (!FiniteP(p)) return false;
    for (double k : e.knots)
      if (!Finite(k)) return false;
    for (double k : e.weights)
      if (!Finite(k)) return false;
  }
  for (const ExportPatternLine& l : r.patternLines) {
    if (!Finite(l.angle) || !FiniteP(l.base) || !FiniteP(l.offset)) return false;
    for (double d : l.dashes)
      if (!Finite(d)) return false;
  }
  return true;
}

bool StandardLineWeight(int32_t w) {
  static constexpr int32_t kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  return w == -3 || w == -2 || std::find(std::begin(kWeights), std::end(kWeights), w) != std::end(kWeights);
}

namespace {

uint32_t CurrentOwner() {
  Writer& w = Wr();
  return w.openBlock >= 0 ? w.blocks[static_cast<size_t>(w.openBlock)].record : kHModelRecord;
}

// The common groups; subclass is the entity's own marker for 2000.
void Common(Out& o, const ExportEntityRec& r, std::string_view type, uint32_t handle, uint32_t owner,
            uint32_t xdict = 0) {
  Start(o, type, handle, owner, xdict);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, r.layer.empty() ? std::string("0") : Cut(r.layer, kExpLayerNameMax));
  if (!r.lineType.empty() && r.lineType != "BYLAYER") o.Str(6, Cut(r.lineType, kExpNameMax));
  if (r.colour != 256) o.Int(62, r.colour);
  if (R2000() && r.trueColour >= 0) o.Int(420, r.trueColour);
  if (R2000() && StandardLineWeight(r.lineWeight)) o.Int(370, r.lineWeight);
  if (r.lineTypeScale != 1 && r.lineTypeScale > 0) o.Real(48, r.lineTypeScale);
}

void Extrusion(Out& o, const ExportEntityRec& r) {
  if (r.hasExtrusion && !(r.extrusion.x == 0 && r.extrusion.y == 0 && r.extrusion.z == 1)) o.Pt(210, r.extrusion);
}

void Thickness(Out& o, const ExportEntityRec& r) {
  if (r.thickness != 0) o.Real(39, r.thickness);
}

void VertexSubclasses(Out& o, int32_t flags) {
  if (!R2000()) return;
  o.Str(100, "AcDbVertex");
  if (flags & kExpVertexFace) {
    if ((flags & kExpVertexFaceCorner) == kExpVertexFaceCorner) o.Str(100, "AcDbPolyFaceMeshVertex");
    else o.Str(100, "AcDbFaceRecord");
  } else if (flags & kExpVertex3d) {
    o.Str(100, "AcDb3dPolylineVertex");
  } else {
    o.Str(100, "AcDb2dVertex");
  }
}

}  // namespace

// The STYLE entry of a text: one per font and TrueType, bold and italic
// choice, made when a text first names it.
std::string TextStyleName(const ExportTextStyleInfo& info) {
  if (info.font.empty()) return "STANDARD";
  std::string name = Cut(info.font, 200);
  if (info.bold) name += "_BOLD";
  if (info.italic) name += "_ITALIC";
  Writer& w = Wr();
  for (const TextStyle& t : w.textStyles)
    if (t.name == name) return name;
  TextStyle t;
  t.name = name;
  t.trueType = info.trueType;
  std::string file = info.font;
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  t.file = file + (info.trueType ? ".ttf" : ".shx");
  t.handle = NewHandle();
  w.textStyles.push_back(t);
  return name;
}

namespace {

// A record sent between kExpHatchBegin and kExpHatch is also a path of the
// hatch: light-weight polylines as polyline paths, circles, arcs and
// ellipses as edges (arcs closed by their chord), faces by their corners.
void GatherHatchPath(const ExportEntityRec& r) {
  Writer& w = Wr();
  HatchPath p;
  switch (r.type) {
    case kExpLwPolyline:
      if (r.vertices.size() < 2) return;
      p.vertices = r.vertices;
      break;
    case kExp3dFace: {
      const bool triangle = r.p[2].x == r.p[3].x && r.p[2].y == r.p[3].y && r.p[2].z == r.p[3].z;
      for (int i = 0; i < (triangle ? 3 : 4); ++i) p.vertices.push_back(ExportVertex{r.p[i]});
      break;
    }
    case kExpCircle:
    case kExpArc:
    case kExpEllipse: {
      p.polyline = false;
      HatchEdge e;
      e.a = r.p[0];
      if (r.type == kExpEllipse) {
        e.type = 3;
        e.b = r.p[1];
        e.radius = r.ratio;
        e.start = r.startAngle * kDegPerRad;
        e.end = r.endAngle * kDegPerRad;
      } else {
        e.type = 2;
        e.radius = r.radius;
        e.start = r.type == kExpArc ? r.startAngle * kDegPerRad : 0;
        e.end = r.type == kExpArc ? r.endAngle * kDegPerRad : 360;
      }
      p.edges.push_back(e);
      if (std::fabs(e.end - e.start - 360) > 1e-9) {
        // The chord closes the arc's boundary.
        auto at = [&](double deg) {
          const double t = deg / kDegPerRad;
          if (e.type == 2) return point{e.a.x + e.radius * std::cos(t), e.a.y + e.radius * std::sin(t), 0};
          const point major = e.b;
          const point minor{-major.y * e.radius, major.x * e.radius, 0};
          return point{e.a.x + major.x * std::cos(t) + minor.x * std::sin(t),
                       e.a.y + major.y * std::cos(t) + minor.y * std::sin(t), 0};
        };
        HatchEdge chord;
        chord.type = 1;
        chord.a = at(e.end);
        chord.b = at(e.start);
        p.edges.push_back(chord);
      }
      break;
    }
    case kExpHatchEdges:
      if (r.hatchEdges.empty()) return;
      p.polyline = false;
      p.edges = r.hatchEdges;
      break;
    case kExpSpline: {
      // A spline of control points; one of fit points has no edge form here.
      const size_t n = r.pointCount < 0 ? static_cast<size_t>(-static_cast<int64_t>(r.pointCount)) : 0;
      if (n < 2 || r.points.size() < n || r.knots.size() != n + static_cast<size_t>(r.degree) + 1) return;
      p.polyline = false;
      HatchEdge e;
      e.type = 4;
      e.degree = r.degree;
      e.control.assign(r.points.begin(), r.points.begin() + static_cast<std::ptrdiff_t>(n));
      e.knots = r.knots;
      const point first = e.control.front(), last = e.control.back();
      p.edges.push_back(std::move(e));
      if (first.x != last.x || first.y != last.y) {
        // A line closes an open curve's boundary.
        HatchEdge chord;
        chord.type = 1;
        chord.a = last;
        chord.b = first;
        p.edges.push_back(chord);
      }
      break;
    }
    default:
      return;
  }
  w.hatchPaths.push_back(std::move(p));
}

// The clip of an insert for the objects section; the handle of the
// insert's extension dictionary. The boundary goes from drawing into block
// coordinates by the instance's inverse; the front plane is the upper one.
uint32_t AddInsertClip(uint32_t insert, const ExportEntityRec& r) {
  Writer& w = Wr();
  InsertClip c;
  c.insert = insert;
  c.xdict = NewHandle();
  c.filterDict = NewHandle();
  c.filter = NewHandle();
  const double* m = r.clipInverse;
  const point t = r.clipTranslation;
  auto toBlock = [&](point p) {
    const double x = p.x - t.x, y = p.y - t.y, z = p.z - t.z;
    return point{x * m[0] + y * m[3] + z * m[6], x * m[1] + y * m[4] + z * m[7], x * m[2] + y * m[5] + z * m[8]};
  };
  // A box goes as its four corners: its sides need not follow the block's.
  std::vector<point> boundary = r.clipPoints;
  if (boundary.size() == 2) {
    const point lo = boundary[0], hi = boundary[1];
    boundary = {lo, point{hi.x, lo.y, lo.z}, hi, point{lo.x, hi.y, lo.z}};
  }
  for (const point& p : boundary) {
    point b = toBlock(p);
    b.z = 0;
    c.points.push_back(b);
  }
  c.planOnly = r.clipPlanOnly;
  const double a = toBlock(point{t.x, t.y, r.clipFront}).z;
  const double b = toBlock(point{t.x, t.y, r.clipBack}).z;
  c.front = std::max(a, b);
  c.back = std::min(a, b);
  // The boundary is already in the block's coordinates, so the filter's
  // inverse insert takes it nowhere: readers apply that matrix to it.
  for (int i = 0; i < 12; ++i) c.inverse[i] = i % 5 == 0 ? 1.0 : 0.0;
  w.clips.push_back(std::move(c));
  return w.clips.back().xdict;
}

}  // namespace

namespace {

// The groups of a DIMENSION's kind, as the file it was read from had them.
void WriteDimensionKind(Out& o, const ExportEntityRec& r) {
  const bool r2000 = R2000();
  const point* p = r.dimPoints;
  if (r.arcDimension) {
    o.Str(100, "AcDbArcDimension");
    o.Pt(13, p[3]);
    o.Pt(14, p[4]);
    o.Pt(15, p[5]);
    o.Real(40, r.startAngle);
    o.Real(41, r.endAngle);
    o.Int(70, r.arcFlags & 1);
    o.Int(71, (r.arcFlags & 2) ? 1 : 0);
    o.Pt(16, p[6]);
    o.Pt(17, p[7]);
    return;
  }
  switch (r.flags & 15) {
    case 0:
    case 1:
      if (r2000) o.Str(100, "AcDbAlignedDimension");
      o.Pt(13, p[3]);
      o.Pt(14, p[4]);
      if ((r.flags & 15) == 0) {
        o.Real(50, r.rotation * kDegPerRad);
        if (r2000) o.Str(100, "AcDbRotatedDimension");
      }
      break;
    case 2:
    case 5:
      if (r2000) o.Str(100, (r.flags & 15) == 2 ? "AcDb2LineAngularDimension" : "AcDb3PointAngularDimension");
      o.Pt(13, p[3]);
      o.Pt(14, p[4]);
      o.Pt(15, p[5]);
      o.Pt(16, p[6]);
      break;
    case 3:
    case 4:
      if (r2000) o.Str(100, (r.flags & 15) == 3 ? "AcDbDiametricDimension" : "AcDbRadialDimension");
      o.Pt(15, p[5]);
      o.Real(40, r.dimLeader);
      break;
    case 6:
      if (r2000) o.Str(100, "AcDbOrdinateDimension");
      o.Pt(13, p[3]);
      o.Pt(14, p[4]);
      break;
    default:
      break;
  }
}

// A DIMENSION as the file it was read from had it. Its factor goes as the
// dimension's own override of its style, the extended data that closes
// the entity, so that a reader drawing it anew shows what its block shows.
void WriteDimensionAsRead(Out& o, const ExportEntityRec& r, uint32_t owner) {
  const bool r2000 = R2000();
  const point* p = r.dimPoints;
  Common(o, r, r.arcDimension ? "ARC_DIMENSION" : "DIMENSION", NewHandle(), owner);
  if (r2000) o.Str(100, "AcDbDimension");
  o.Str(2, Cut(r.blockName, kExpNameMax));
  o.Pt(10, p[0]);
  o.Pt(11, p[1]);
  if (p[2].x != 0 || p[2].y != 0 || p[2].z != 0) o.Pt(12, p[2]);
  // An arc dimension is of kind 5 before the 2018 release, which wrote 8.
  o.Int(70, r.arcDimension ? (r.flags & ~15) | 5 : r.flags);
  o.Str(1, Cut(r.dimText, 255));
  if (r.dimTextAngle != 0) o.Real(53, r.dimTextAngle * kDegPerRad);
  o.Str(3, "STANDARD");
  WriteDimensionKind(o, r);
  // The places, decimal sign and leading zero of the number the picture
  // shows; release 12 has no variables for them.
  const bool format = r2000 && r.dimDecimals >= 0;
  const bool rounded = r.dimRounding > 0;
  if (r.dimLengthFactor == 1 && !format && !rounded) return;
  o.Str(1001, "ACAD");
  o.Str(1000, "DSTYLE");
  o.Str(1002, "{");
  if (r.dimLengthFactor != 1) {
    o.Int(1070, 144);
    o.Real(1040, r.dimLengthFactor);
  }
  if (rounded) {
    o.Int(1070, 45);  // DIMRND
    o.Real(1040, r.dimRounding);
  }
  if (format) {
    const int kind = r.arcDimension ? 5 : r.flags & 15;
    const bool angle = !r.arcDimension && (kind == 2 || kind == 5);
    o.Int(1070, angle ? 179 : 271);  // DIMADEC, DIMDEC
    o.Int(1070, std::clamp(r.dimDecimals, 0, 8));
    o.Int(1070, angle ? 79 : 78);  // DIMAZIN, DIMZIN: the leading zero
    o.Int(1070, r.dimLeadingZero ? 0 : angle ? 1 : 4);
    o.Int(1070, 278);  // DIMDSEP
    o.Int(1070, static_cast<unsigned char>(r.dimSeparator));
  }
  o.Str(1002, "}");
}

}  // namespace

void WriteEntity(std::string& s, const ExportEntityRec& r) {
  Writer& w = Wr();
  Out o(s);
  const bool r2000 = R2000();
  const uint32_t owner = CurrentOwner();
  if (w.gatheringHatch && r.type != kExpHatch && r.type != kExpHatchBegin) {
    GatherHatchPath(r);
    if (w.hatchPathsOnly) return;
  }
  switch (r.type) {
    case kExpLine: {
      Common(o, r, "LINE", NewHandle(), owner);
      if (r2000) o.Str(100, "AcDbLine");
      Thickness(o, r);
      o.Pt(10, r.p[0]);
      o.Pt(11, r.p[1]);
      Extrusion(o, r);
      break;
    }
    case kExpPoint: {
      Common(o, r, "POINT", NewHandle(), owner);
      if (r2000) o.Str(100, "AcDbPoint");
      o.Pt(10, r.p[0]);
      Thickness(o, r);
      Extrusion(o, r);
      break;
    }
    case kExpCircle:
    case kExpArc: {
      const bool arc = r.type == kExpArc;
      Common(o, r, arc ? "ARC" : "CIRCLE", NewHandle(), owner);
      if (r2000) o.Str(100, "AcDbCircle");
      Thickness(o, r);
      o.Pt(10, r.p[0]);
      o.Real(40, r.radius);
      Extrusion(o, r);
      if (arc) {
        if (r2000) o.Str(100, "AcDbArc");
        constexpr double kDeg = 180.0 / 3.14159265358979323846;
        o.Real(50, r.startAngle * kDeg);
        o.Real(51, r.endAngle * kDeg);
      }
      break;
    }
    case kExpEllipse: {
      if (!r2000) return;  // R12 has no ellipse; the export draws it as lines there
      Common(o, r, "ELLIPSE", NewHandle(), owner);
      o.Str(100, "AcDbEllipse");
      o.Pt(10, r.p[0]);
      o.Pt(11, r.p[1]);
      if (r.hasExtrusion) o.Pt(210, r.extrusion);
      o.Real(40, r.ratio);
      o.Real(41, r.startAngle);
      o.Real(42, r.endAngle);
      break;
    }
    case kExpSpline: {
      if (!InRelease("SPLINE")) return;
      const bool control = r.pointCount < 0;
      const size_t n = static_cast<size_t>(std::abs(r.pointCount));
      if (n < 2 || r.points.size() < n) return;
      Common(o, r, "SPLINE", NewHandle(), owner);
      o.Str(100, "AcDbSpline");
      if (r.hasExtrusion) o.Pt(210, r.extrusion);
      o.Int(70, r.splineFlags);
      o.Int(71, r.degree);
      o.Int(72, static_cast<int64_t>(r.knots.size()));
      o.Int(73, control ? static_cast<int64_t>(n) : 0);
      o.Int(74, control ? 0 : static_cast<int64_t>(n));
      o.Real(42, r.knotTolerance);
      o.Real(43, r.controlTolerance);
      if (!control) o.Real(44, r.fitTolerance);
      if (!control && (r.startTangent.x != 0 || r.startTangent.y != 0 || r.startTangent.z != 0)) o.Pt(12, r.startTangent);
      if (!control && (r.endTangent.x != 0 || r.endTangent.y != 0 || r.endTangent.z != 0)) o.Pt(13, r.endTangent);
      for (double k : r.knots) o.Real(40, k);
      if (control)
        for (size_t i = 0; i < n && i < r.weights.size(); ++i) o.Real(41, r.weights[i]);
      for (size_t i = 0; i < n; ++i) o.Pt(control ? 10 : 11, r.points[i]);
      break;
    }
    case kExp3dFace: {
      Common(o, r, "3DFACE", NewHandle(), owner);
      if (r2000) o.Str(100, "AcDbFace");
      o.Pt(10, r.p[0]);
      o.Pt(11, r.p[1]);
      o.Pt(12, r.p[2]);
      o.Pt(13, r.p[3]);
      if (r.flags != 0) o.Int(70, r.flags & 15);
      break;
    }
    case kExpSolid: {
      Common(o, r, "SOLID", NewHandle(), owner);
      if (r2000) o.Str(100, "AcDbTrace");
      o.Pt(10, r.p[0]);
      o.Pt(11, r.p[1]);
      o.Pt(12, r.p[2]);
      o.Pt(13, r.p[3]);
      Thickness(o, r);
      Extrusion(o, r);
      break;
    }
    case kExpPolyline: {
      const uint32_t h = NewHandle();
      w.sequenceOwner = h;
      w.sequenceFlags = r.flags;
      Common(o, r, "POLYLINE", h, owner);
      if (r2000)
        o.Str(100, (r.flags & kExpPolyFace) ? "AcDbPolyFaceMesh" : (r.flags & kExpPoly3d) ? "AcDb3dPolyline" : "AcDb2dPolyline");
      o.Int(66, 1);
      o.Pt(10, point{0, 0, r.elevation});
      Thickness(o, r);
      o.Int(70, r.flags);
      // The constant width of a light-weight boundary written in this form.
      if (r.widthType % 10 == 1 && r.constantWidth > 0) {
        o.Real(40, r.constantWidth);
        o.Real(41, r.constantWidth);
      }
      if (r.flags & kExpPolyFace) {
        o.Int(71, r.vertexCount);
        o.Int(72, r.faceCount);
      }
      Extrusion(o, r);
      break;
    }
    case kExpVertex: {
      Common(o, r, "VERTEX", NewHandle(), w.sequenceOwner ? w.sequenceOwner : owner);
      VertexSubclasses(o, r.flags);
      o.Pt(10, (r.flags & kExpVertexFaceCorner) == kExpVertexFace ? point{0, 0, 0} : r.p[0]);
      if (r.startWidth != 0) o.Real(40, r.startWidth);
      if (r.endWidth != 0) o.Real(41, r.endWidth);
      if (r.bulge != 0) o.Real(42, r.bulge);
      o.Int(70, r.flags);
      if ((r.flags & kExpVertexFaceCorner) == kExpVertexFace)
        for (int32_t i = 0; i < r.cornerCount && i < 4; ++i) o.Int(71 + i, r.corners[i]);
      break;
    }
    case kExpSeqend: {
      Common(o, r, "SEQEND", NewHandle(), w.sequenceOwner ? w.sequenceOwner : owner);
      w.sequenceOwner = 0;
      w.sequenceFlags = 0;
      break;
    }
    case kExpLwPolyline: {
      if (!r2000) {
        // R12 has no light-weight polyline: the same boundary as a POLYLINE.
        ExportEntityRec head = r;
        head.type = kExpPolyline;
        head.flags = r.closed ? kExpPolyClosed : 0;
        WriteEntity(s, head);
        for (const ExportVertex& v : r.vertices) {
          ExportEntityRec vx = r;
          vx.type = kExpVertex;
          vx.flags = 0;
          vx.p[0] = v.p;
          vx.bulge = v.bulge;
          if (r.widthType % 10 == 2) {
            vx.startWidth = v.startWidth;
            vx.endWidth = v.endWidth;
          }
          vx.thickness = 0;
          WriteEntity(s, vx);
        }
        ExportEntityRec end = r;
        end.type = kExpSeqend;
        WriteEntity(s, end);
        return;
      }
      Common(o, r, "LWPOLYLINE", NewHandle(), owner);
      o.Str(100, "AcDbPolyline");
      o.Int(90, static_cast<int64_t>(r.vertices.size()));
      o.Int(70, r.closed ? 1 : 0);
      const int32_t widthType = r.widthType % 10;
      if (widthType == 1) o.Real(43, r.constantWidth);
      if (r.elevation != 0) o.Real(38, r.elevation);
      Thickness(o, r);
      for (const ExportVertex& v : r.vertices) {
        o.Pt2(10, v.p);
        if (widthType == 2) {
          o.Real(40, v.startWidth);
          o.Real(41, v.endWidth);
        }
        if (v.bulge != 0) o.Real(42, v.bulge);
      }
      Extrusion(o, r);
      break;
    }
    case kExpText:
    case kExpAttdef:
    case kExpAttrib: {
      const char* name = r.type == kExpText ? "TEXT" : r.type == kExpAttdef ? "ATTDEF" : "ATTRIB";
      const uint32_t parent = r.type == kExpAttrib && w.sequenceOwner ? w.sequenceOwner : owner;
      Common(o, r, name, NewHandle(), parent);
      if (r2000) o.Str(100, "AcDbText");
      Thickness(o, r);
      o.Pt(10, r.p[0]);
      o.Real(40, r.style.height);
      o.Str(1, Cut(r.type == kExpAttdef ? r.text : r.text, 255));
      if (r.style.rotation != 0) o.Real(50, r.style.rotation * kDegPerRad);
      if (r.style.widthFactor != 1) o.Real(41, r.style.widthFactor);
      if (r.style.slant != 0) o.Real(51, r.style.slant * kDegPerRad);
      o.Str(7, TextStyleName(r.style));
      if (r.halign != 0) o.Int(72, r.halign);
      if (r.halign != 0 || r.valign != 0) o.Pt(11, r.p[1]);
      Extrusion(o, r);
      if (r.type == kExpText) {
        if (r2000) o.Str(100, "AcDbText");
        if (r.valign != 0) o.Int(73, r.valign);
        break;
      }
      if (r2000) o.Str(100, r.type == kExpAttdef ? "AcDbAttributeDefinition" : "AcDbAttribute");
      if (r.type == kExpAttdef) o.Str(3, Cut(r.prompt, 255));
      o.Str(2, Cut(r.tag, 255));
      o.Int(70, r.flags);
      if (r.valign != 0) o.Int(74, r.valign);
      break;
    }
    case kExpInsert: {
      const uint32_t h = NewHandle();
      const uint32_t xdict = r2000 && r.clipped && r.clipPoints.size() >= 2 ? AddInsertClip(h, r) : 0;
      Common(o, r, "INSERT", h, owner, xdict);
      if (r2000) o.Str(100, "AcDbBlockReference");
      if (r.attribsFollow) {
        o.Int(66, 1);
        w.sequenceOwner = h;
      }
      o.Str(2, Cut(r.blockName, kExpNameMax));
      if (std::find(w.inserted.begin(), w.inserted.end(), r.blockName) == w.inserted.end())
        w.inserted.push_back(r.blockName);
      o.Pt(10, r.p[0]);
      if (r.scale.x != 1) o.Real(41, r.scale.x);
      if (r.scale.y != 1) o.Real(42, r.scale.y);
      if (r.scale.z != 1) o.Real(43, r.scale.z);
      if (r.rotation != 0) o.Real(50, r.rotation * kDegPerRad);
      Extrusion(o, r);
      break;
    }
    case kExpDimension: {
      if (r.dimDefinition) {
        WriteDimensionAsRead(o, r, owner);
        break;
      }
      Common(o, r, "DIMENSION", NewHandle(), owner);
      const bool aligned = (r.flags & 7) == 1;
      if (r2000) o.Str(100, "AcDbDimension");
      o.Str(2, Cut(r.blockName, kExpNameMax));
      o.Pt(10, r.p[2]);
      o.Pt(11, r.p[3]);
      o.Int(70, r.flags);
      o.Str(1, Cut(r.dimText, 255));
      o.Str(3, DimStyleName(r.dimStyle));
      if (r2000) o.Str(100, "AcDbAlignedDimension");
      o.Pt(13, r.p[0]);
      o.Pt(14, r.p[1]);
      if (!aligned) {
        o.Real(50, r.rotation * kDegPerRad);
        if (r2000) o.Str(100, "AcDbRotatedDimension");
      }
      break;
    }
    case kExpMtext: {
      if (!InRelease("MTEXT")) return;
      Common(o, r, "MTEXT", NewHandle(), owner);
      o.Str(100, "AcDbMText");
      o.Pt(10, r.p[0]);
      o.Real(40, r.style.height);
      o.Real(41, r.referenceWidth);
      o.Int(71, std::clamp(r.attachment, 1, 9));
      o.Int(72, 1);
      // Pieces of 250 characters, the last one in group 1.
      size_t at = 0;
      while (r.text.size() - at > 250) {
        o.Str(3, std::string_view(r.text).substr(at, 250));
        at += 250;
      }
      o.Str(1, std::string_view(r.text).substr(at));
      o.Str(7, TextStyleName(r.style));
      Extrusion(o, r);
      o.Pt(11, r.p[1]);
      o.Int(73, 1);
      o.Real(44, r.lineSpacing);
      break;
    }
    case kExpLeader: {
      if (r.vertices.size() < 2 || !InRelease("LEADER")) return;
      Common(o, r, "LEADER", NewHandle(), owner);
      o.Str(100, "AcDbLeader");
      o.Str(3, "STANDARD");
      o.Int(71, r.leader[1]);
      o.Int(72, r.leader[0]);
      o.Int(73, 3);
      o.Int(74, r.leader[2]);
      o.Int(75, r.leader[3]);
      o.Real(40, 0.0);
      o.Real(41, 0.0);
      o.Int(76, static_cast<int64_t>(r.vertices.size()));
      for (const ExportVertex& v : r.vertices) o.Pt(10, v.p);
      Extrusion(o, r);
      o.Pt(211, r.p[1]);
      o.Pt(212, r.p[2]);
      o.Pt(213, r.p[0]);
      break;
    }
    case kExpWipeout: {
      if (r.points.size() < 3 || !InRelease("WIPEOUT")) return;
      double x0 = r.points[0].x, y0 = r.points[0].y, x1 = x0, y1 = y0;
      for (const point& q : r.points) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
      }
      const double wd = x1 - x0, ht = y1 - y0;
      if (!(wd > 0) || !(ht > 0)) return;
      w.wipeouts = true;
      Common(o, r, "WIPEOUT", NewHandle(), owner);
      o.Str(100, "AcDbWipeout");
      o.Int(90, 0);
      o.Pt(10, point{x0, y0, r.points[0].z});
      o.Pt(11, point{wd, 0, 0});
      o.Pt(12, point{0, ht, 0});
      o.Pt2(13, point{1, 1, 0});
      o.Handle(340, 0);
      o.Int(70, 7);
      o.Int(280, 1);
      o.Int(281, 50);
      o.Int(282, 50);
      o.Int(283, 0);
      o.Handle(360, 0);
      o.Int(71, 2);
      o.Int(91, static_cast<int64_t>(r.points.size() + 1));
      // The clip lies in the frame's unit square, centred, y down; closed.
      for (size_t i = 0; i <= r.points.size(); ++i) {
        const point q = r.points[i % r.points.size()];
        o.Pt2(14, point{(q.x - x0) / wd - 0.5, 0.5 - (q.y - y0) / ht, 0});
      }
      break;
    }
    case kExpHatchBegin:
      w.gatheringHatch = true;
      w.hatchPathsOnly = r.pathsOnly;
      w.hatchPaths.clear();
      return;
    case kExpHatch: {
      const bool had = w.gatheringHatch;
      w.gatheringHatch = false;
      w.hatchPathsOnly = false;
      if (!had || w.hatchPaths.empty() || !InRelease("HATCH")) {
        w.hatchPaths.clear();
        return;
      }
      Common(o, r, "HATCH", NewHandle(), owner);
      o.Str(100, "AcDbHatch");
      o.Pt(10, point{0, 0, r.elevation});
      o.Pt(210, r.hasExtrusion ? r.extrusion : point{0, 0, 1});
      o.Str(2, r.solid ? std::string("SOLID") : Cut(r.patternName.empty() ? std::string("_USER") : r.patternName, kExpNameMax));
      o.Int(70, r.solid ? 1 : 0);
      o.Int(71, 0);
      o.Int(91, static_cast<int64_t>(w.hatchPaths.size()));
      for (size_t i = 0; i < w.hatchPaths.size(); ++i) {
        const HatchPath& p = w.hatchPaths[i];
        if (p.polyline) {
          bool bulges = false;
          for (const ExportVertex& v : p.vertices) bulges = bulges || v.bulge != 0;
          o.Int(92, i == 0 ? 3 : 2);
          o.Int(72, bulges ? 1 : 0);
          o.Int(73, 1);
          o.Int(93, static_cast<int64_t>(p.vertices.size()));
          for (const ExportVertex& v : p.vertices) {
            o.Pt2(10, v.p);
            if (bulges) o.Real(42, v.bulge);
          }
        } else {
          o.Int(92, i == 0 ? 1 : 0);
          o.Int(93, static_cast<int64_t>(p.edges.size()));
          for (const HatchEdge& e : p.edges) {
            o.Int(72, e.type);
            if (e.type == 1) {
              o.Pt2(10, e.a);
              o.Pt2(11, e.b);
            } else if (e.type == 4) {
              const bool rational = e.rational && e.weights.size() == e.control.size();
              o.Int(94, e.degree);
              o.Int(73, rational ? 1 : 0);
              o.Int(74, e.periodic ? 1 : 0);
              o.Int(95, static_cast<int64_t>(e.knots.size()));
              o.Int(96, static_cast<int64_t>(e.control.size()));
              for (double k : e.knots) o.Real(40, k);
              for (size_t c = 0; c < e.control.size(); ++c) {
                o.Pt2(10, e.control[c]);
                if (rational) o.Real(42, e.weights[c]);
              }
              if (!e.fit.empty()) {
                o.Int(97, static_cast<int64_t>(e.fit.size()));
                for (const point& f : e.fit) o.Pt2(11, f);
                o.Pt2(12, e.startTangent);
                o.Pt2(13, e.endTangent);
              }
            } else {
              o.Pt2(10, e.a);
              if (e.type == 3) o.Pt2(11, e.b);
              o.Real(40, e.radius);
              o.Real(50, e.start);
              o.Real(51, e.end);
              o.Int(73, e.counterClockwise ? 1 : 0);
            }
          }
        }
        o.Int(97, 0);
      }
      w.hatchPaths.clear();
      o.Int(75, 0);
      o.Int(76, 1);
      if (!r.solid) {
        o.Real(52, r.patternAngle * kDegPerRad);
        o.Real(41, r.patternScale);
        o.Int(77, 0);
        o.Int(78, static_cast<int64_t>(r.patternLines.size()));
        for (const ExportPatternLine& l : r.patternLines) {
          o.Real(53, l.angle * kDegPerRad);
          // A pattern line's x and y follow one another (43 44, 45 46),
          // not ten codes apart as points elsewhere do.
          o.Real(43, l.base.x);
          o.Real(44, l.base.y);
          o.Real(45, l.offset.x);
          o.Real(46, l.offset.y);
          o.Int(79, static_cast<int64_t>(l.dashes.size()));
          for (double d : l.dashes) o.Real(49, d);
        }
      }
      o.Int(98, 0);
      break;
    }
    default:
      break;  // type 0 and types this writer does not know: nothing
  }
}

}  // namespace krvn::dxf::dxf_write
