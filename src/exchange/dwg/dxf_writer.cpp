// The DXF writer. Tables and the header are kept as records until the file
// is saved; entities are formatted as they arrive, into the text of the
// block being filled or of model space, so memory grows with the output
// and not with copies of the records. Handles are given as entities arrive;
// the fixed objects of a 2000 file take the low handles.
#include "exchange/dwg/dxf_writer.h"

#include <algorithm>
#include <set>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace krvn::dxf {

namespace {

// Fixed handles of a 2000 file.
enum : uint32_t {
  kHVportTable = 0x8,
  kHLtypeTable = 0x5,
  kHLayerTable = 0x2,
  kHStyleTable = 0x3,
  kHViewTable = 0x6,
  kHUcsTable = 0x7,
  kHAppidTable = 0x9,
  kHDimstyleTable = 0xA,
  kHBlockRecordTable = 0x1,
  kHRootDict = 0xC,
  kHGroupDict = 0xD,
  kHPlotStyleDict = 0xE,
  kHPlaceholder = 0xF,
  kHLayoutDict = 0x1A,
  kHPaperRecord = 0x1E,
  kHModelRecord = 0x1F,
  kHPaperBlock = 0x20,
  kHPaperEnd = 0x21,
  kHModelBlock = 0x22,
  kHModelEnd = 0x23,
  kHModelLayout = 0x24,
  kHPaperLayout = 0x25,
  kHVportActive = 0x26,
  kHAppidAcad = 0x27,
  kHDimStandard = 0x28,
  kHLtByBlock = 0x29,
  kHLtByLayer = 0x2A,
  kHLtContinuous = 0x2B,
  kHStyleStandard = 0x2C,
  kHFirstFree = 0x30,
};

struct Block {
  std::string name;
  std::string path;  // of a reference block
  int32_t flags = 0;
  uint32_t record = 0;
  uint32_t begin = 0;
  uint32_t end = 0;
  std::string text;  // the block's entities
};

struct Linetype {
  ComplexLinetypeRec rec;
  uint32_t handle = 0;
};

struct ShapeStyle {
  std::string file;
  uint32_t handle = 0;
};

struct TextStyle {
  std::string name;
  std::string file;
  bool trueType = false;
  uint32_t handle = 0;
};

struct DimStyle {
  int32_t number = 0;
  DimStyleRec rec;
  std::string textStyle;
  uint32_t handle = 0;
};

// One path of the HATCH being gathered.
struct HatchEdge {
  int32_t type = 1;  // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
  point a{0, 0, 0};  // line start, centre
  point b{0, 0, 0};  // line end, major-axis end (relative)
  double radius = 0;  // arc radius, ellipse ratio
  double start = 0;   // degrees
  double end = 360;
  int32_t degree = 3;  // spline: its control points and knots
  std::vector<point> control;
  std::vector<double> knots;
};
struct HatchPath {
  bool polyline = true;
  bool closed = true;
  std::vector<ExportVertex> vertices;
  std::vector<HatchEdge> edges;
};

// The spatial filter of a clipped insert, with the two dictionaries that tie
// it to the insert: the boundary and the clip planes in block coordinates.
struct InsertClip {
  uint32_t insert = 0;
  uint32_t xdict = 0;
  uint32_t filterDict = 0;
  uint32_t filter = 0;
  std::vector<point> points;
  bool planOnly = false;
  double front = 0;
  double back = 0;
  double inverse[12]{};
};

struct Writer {
  bool initialised = false;
  bool open = false;
  int32_t release = 15;  // 12 or 15
  ExportHeaderRec header;
  std::vector<ExportLayerNode> layers;
  std::vector<uint32_t> layerHandles;
  std::vector<Linetype> linetypes;
  std::vector<ShapeStyle> shapeStyles;
  std::vector<Block> blocks;
  std::set<std::string> blockNames;  // of blocks, looked up for every insert and dimension
  int32_t openBlock = -1;  // index into blocks, -1 model space
  std::string model;
  std::string currentLayer = "0";
  uint32_t nextHandle = kHFirstFree;
  uint32_t sequenceOwner = 0;  // the POLYLINE its VERTEX and SEQEND records belong to
  int32_t sequenceFlags = 0;
  int32_t skipped = 0;
  std::vector<TextStyle> textStyles;
  std::vector<DimStyle> dimStyles;
  bool gatheringHatch = false;
  std::vector<HatchPath> hatchPaths;
  bool wipeouts = false;
  std::vector<int32_t> outerBlocks;  // blocks left open while a nested one is filled
  std::vector<std::string> inserted;  // block names the inserts name
  std::vector<InsertClip> clips;
  // Records the file's release has no form for, by type.
  std::map<std::string, int32_t> leftOut;
};

Writer& Wr() {
  static Writer w;
  return w;
}

bool R2000() { return Wr().release != 12; }

// False, counting the record as left out, when the release has no form for it.
bool InRelease(const char* type) {
  if (R2000()) return true;
  ++Wr().leftOut[type];
  return false;
}

// ---- group output ------------------------------------------------------------------------

class Out {
 public:
  explicit Out(std::string& s) : s_(s) {}
  void Code(int code) {
    // Right-aligned in three places, as DXF files customarily have them.
    char buf[12];
    char* end = buf + sizeof buf;
    char* p = end;
    *--p = '\n';
    unsigned v = static_cast<unsigned>(code < 0 ? 0 : code);
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (end - p < 4) *--p = ' ';
    s_.append(p, static_cast<size_t>(end - p));
  }
  void Str(int code, std::string_view v) {
    Code(code);
    s_.append(v);
    s_ += '\n';
  }
  void Int(int code, int64_t v) {
    Code(code);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s_.append(buf, r.ptr);
    s_ += '\n';
  }
  void Real(int code, double v) {
    Code(code);
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
    s_.append(t);
    // A whole number keeps its decimal point, as readers of reals expect.
    if (t.find_first_of(".eEn") == std::string_view::npos) s_.append(".0");
    s_ += '\n';
  }
  void Pt(int code, point p) {
    Real(code, p.x);
    Real(code + 10, p.y);
    Real(code + 20, p.z);
  }
  void Pt2(int code, point p) {
    Real(code, p.x);
    Real(code + 10, p.y);
  }
  void Handle(int code, uint32_t h) {
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%X", h);
    Str(code, std::string_view(buf, static_cast<size_t>(n)));
  }

 private:
  std::string& s_;
};

std::string Cut(std::string_view s, size_t max) { return std::string(s.substr(0, max)); }

// An object's start: its type, and in a 2000 file its handle and owner.
void Start(Out& o, std::string_view type, uint32_t handle, uint32_t owner, uint32_t xdict = 0) {
  o.Str(0, type);
  if (!R2000()) return;
  o.Handle(handle == kHDimStandard ? 105 : 5, handle);
  if (xdict != 0) {
    o.Str(102, "{ACAD_XDICTIONARY");
    o.Handle(360, xdict);
    o.Str(102, "}");
  }
  o.Handle(330, owner);
}

uint32_t NewHandle() { return Wr().nextHandle++; }

// ---- entities ------------------------------------------------------------------------------

bool Finite(double v) { return std::isfinite(v); }
bool FiniteP(point p) { return pnt_finite(p); }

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
  for (const ExportPatternLine& l : r.patternLines) {
    if (!Finite(l.angle) || !FiniteP(l.base) || !FiniteP(l.offset)) return false;
    for (double d : l.dashes)
      if (!Finite(d)) return false;
  }
  return true;
}

// One of the standard lineweights (by layer and by block are written as
// nothing: by layer is what a missing group means).
bool StandardLineWeight(int32_t w) {
  static constexpr int32_t kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  return w == -3 || std::find(std::begin(kWeights), std::end(kWeights), w) != std::end(kWeights);
}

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

constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;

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
  // The inverse as DXF lists a 4 x 3 matrix for column vectors, column by
  // column: our rows, then the translation it adds.
  for (int i = 0; i < 9; ++i) c.inverse[i] = m[i];
  for (int j = 0; j < 3; ++j) c.inverse[9 + j] = -(t.x * m[j] + t.y * m[3 + j] + t.z * m[6 + j]);
  w.clips.push_back(std::move(c));
  return w.clips.back().xdict;
}

void WriteEntity(std::string& s, const ExportEntityRec& r) {
  Writer& w = Wr();
  Out o(s);
  const bool r2000 = R2000();
  const uint32_t owner = CurrentOwner();
  if (w.gatheringHatch && r.type != kExpHatch && r.type != kExpHatchBegin) GatherHatchPath(r);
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
      Common(o, r, "DIMENSION", NewHandle(), owner);
      const bool aligned = (r.flags & 7) == 1;
      if (r2000) o.Str(100, "AcDbDimension");
      o.Str(2, Cut(r.blockName, kExpNameMax));
      o.Pt(10, r.p[2]);
      o.Pt(11, r.p[3]);
      o.Int(70, r.flags);
      o.Str(1, "");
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
      o.Int(71, 1);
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
      w.hatchPaths.clear();
      return;
    case kExpHatch: {
      const bool had = w.gatheringHatch;
      w.gatheringHatch = false;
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
              o.Int(94, e.degree);
              o.Int(73, 0);
              o.Int(74, 0);
              o.Int(95, static_cast<int64_t>(e.knots.size()));
              o.Int(96, static_cast<int64_t>(e.control.size()));
              for (double k : e.knots) o.Real(40, k);
              for (const point& c : e.control) o.Pt2(10, c);
            } else {
              o.Pt2(10, e.a);
              if (e.type == 3) o.Pt2(11, e.b);
              o.Real(40, e.radius);
              o.Real(50, e.start);
              o.Real(51, e.end);
              o.Int(73, 1);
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

// ---- tables and sections -----------------------------------------------------------------

void HeaderSection(std::string& s) {
  Writer& w = Wr();
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "HEADER");
  o.Str(9, "$ACADVER");
  o.Str(1, R2000() ? "AC1015" : "AC1009");
  if (R2000()) {
    o.Str(9, "$DWGCODEPAGE");
    o.Str(3, "ANSI_1252");
    o.Str(9, "$HANDSEED");
    o.Handle(5, w.nextHandle + 16);
  }
  o.Str(9, "$INSBASE");
  o.Pt(10, point{0, 0, 0});
  o.Str(9, "$EXTMIN");
  o.Pt(10, w.header.extMin);
  o.Str(9, "$EXTMAX");
  o.Pt(10, w.header.extMax);
  o.Str(9, "$LIMMIN");
  o.Pt2(10, point{w.header.extMinX, w.header.extMinY, 0});
  o.Str(9, "$LIMMAX");
  o.Pt2(10, point{w.header.extMaxX, w.header.extMaxY, 0});
  o.Str(9, "$CLAYER");
  o.Str(8, w.currentLayer);
  o.Str(9, "$ELEVATION");
  o.Real(40, w.header.elevation);
  o.Str(9, "$THICKNESS");
  o.Real(40, w.header.thickness);
  o.Str(9, "$LUNITS");
  o.Int(70, w.header.unitFormat);
  if (R2000()) {
    o.Str(9, "$INSUNITS");
    o.Int(70, w.header.insUnits);
    o.Str(9, "$MEASUREMENT");
    o.Int(70, w.header.metric ? 1 : 0);
  }
  o.Str(0, "ENDSEC");
}

void ClassesSection(std::string& s) {
  if (!R2000()) return;
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "CLASSES");
  if (!Wr().clips.empty()) {
    o.Str(0, "CLASS");
    o.Str(1, "SPATIAL_FILTER");
    o.Str(2, "AcDbSpatialFilter");
    o.Str(3, "ObjectDBX Classes");
    o.Int(90, 0);
    o.Int(280, 0);
    o.Int(281, 0);
  }
  if (Wr().wipeouts) {
    o.Str(0, "CLASS");
    o.Str(1, "WIPEOUT");
    o.Str(2, "AcDbWipeout");
    o.Str(3, "WipeOut");
    o.Int(90, 127);
    o.Int(280, 0);
    o.Int(281, 1);
  }
  o.Str(0, "ENDSEC");
}

void TableStart(Out& o, std::string_view name, uint32_t handle, int64_t count) {
  o.Str(0, "TABLE");
  o.Str(2, name);
  if (R2000()) {
    o.Handle(5, handle);
    o.Handle(330, 0);
    o.Str(100, "AcDbSymbolTable");
  }
  o.Int(70, count);
}

void TableEntry(Out& o, std::string_view type, uint32_t handle, uint32_t owner, std::string_view subclass) {
  Start(o, type, handle, owner);
  if (R2000()) {
    o.Str(100, "AcDbSymbolTableRecord");
    o.Str(100, subclass);
  }
}

void LtypeEntry(Out& o, std::string_view name, uint32_t handle, std::string_view description,
                const std::vector<double>& dashes) {
  TableEntry(o, "LTYPE", handle, kHLtypeTable, "AcDbLinetypeTableRecord");
  o.Str(2, name);
  o.Int(70, 0);
  o.Str(3, description);
  o.Int(72, 65);
  o.Int(73, static_cast<int64_t>(dashes.size()));
  double total = 0;
  for (double d : dashes) total += std::fabs(d);
  o.Real(40, total);
  for (double d : dashes) {
    o.Real(49, d);
    if (R2000()) o.Int(74, 0);
  }
}

// A line type the table holds (a layer names only those).
bool KnownLinetype(const std::string& name) {
  for (const Linetype& lt : Wr().linetypes)
    if (lt.rec.name == name) return true;
  return name == "CONTINUOUS";
}

// The built-in types 2 to 4 as simple dash patterns.
std::vector<double> BuiltinDashes(int32_t type) {
  switch (type) {
    case 2: return {0.5, -0.25};
    case 3: return {0.0, -0.25};
    case 4: return {0.5, -0.25, 0.0, -0.25};
    default: return {};
  }
}

uint32_t ShapeStyleHandle(const std::string& file) {
  for (const ShapeStyle& st : Wr().shapeStyles)
    if (st.file == file) return st.handle;
  return 0;
}

// The fields of a dimension style and the DIMSTYLE variables they fill.
// The sizes are those the dimension's geometry block is drawn with, in file
// units, so the scale is 1.
//
//   field                         group  variable
//   sizes: text height             140   DIMTXT
//   sizes: arrow size               41   DIMASZ
//   sizes: tick size               142   DIMTSZ (ticks in place of arrows when above 0)
//   sizes: extension offset         42   DIMEXO
//   sizes: extension beyond         44   DIMEXE
//   sizes: text gap                147   DIMGAP
//   sizes: baseline step            43   DIMDLI
//   sizes: overrun                  46   DIMDLE
//   sizes: tolerances           47, 48   DIMTP, DIMTM
//                                   40   DIMSCALE 1
//   colour, second colour      176, 177  DIMCLRD, DIMCLRE
//   text colour                    178   DIMCLRT
//   flag 0 (tolerance)              71   DIMTOL
//   flag 1 (limits)                 72   DIMLIM
//   flag 2, flag 3             73, 74    DIMTIH, DIMTOH
//   flags 7, 8 (arrows drawn)   76, 75   DIMSE2, DIMSE1 (negated)
//   flag 9                          77   DIMTAD
//   unit format (2000)             277   DIMLUNIT
//   text style (2000)              340   DIMTXSTY
//   terminator kind                  5   DIMBLK (R12, by name), 342 (2000, its block record)
//
// Readers that draw a dimension from its style know the standard arrows by
// their block names: dots as "_DOT" (filled) or "_DOTBLANK" (a ring), each
// DIMASZ across; ticks are DIMTSZ, arrowheads the default closed one.
std::string TerminatorBlockName(const DimStyleRec& r) {
  if (r.terminator != 2) return {};
  return r.flags[5] ? "_DOT" : "_DOTBLANK";
}

uint32_t BlockRecordOf(std::string_view name) {
  for (const Block& b : Wr().blocks)
    if (b.name == name) return b.record;
  return 0;
}

void DimStyleEntry(Out& o, const DimStyle& d) {
  const DimStyleRec& r = d.rec;
  const DimStyleSizes& z = r.sizes;
  TableEntry(o, "DIMSTYLE", d.handle, kHDimstyleTable, "AcDbDimStyleTableRecord");
  o.Str(2, DimStyleName(d.number));
  o.Int(70, 0);
  o.Real(40, 1.0);
  o.Real(41, z.arrowSize);
  o.Real(42, z.extensionOffset);
  o.Real(43, z.baselineStep);
  o.Real(44, z.extensionBeyond);
  o.Real(46, z.overrun);
  o.Real(47, z.plusTolerance);
  o.Real(48, z.minusTolerance);
  o.Real(140, z.textHeight);
  o.Real(142, z.tickSize);
  o.Real(147, z.textGap);
  o.Int(71, r.flags[0] ? 1 : 0);
  o.Int(72, r.flags[1] ? 1 : 0);
  o.Int(73, r.flags[2] ? 1 : 0);
  o.Int(74, r.flags[3] ? 1 : 0);
  o.Int(75, r.flags[8] ? 0 : 1);
  o.Int(76, r.flags[7] ? 0 : 1);
  o.Int(77, r.flags[9] ? 1 : 0);
  auto colour = [](int32_t c) { return c >= 0 && c <= 256 ? c : 0; };
  o.Int(176, colour(r.colour));
  o.Int(177, colour(r.colour2));
  o.Int(178, colour(r.text.colour));
  const std::string terminator = TerminatorBlockName(r);
  if (R2000()) {
    o.Int(277, r.unitFormat);
    uint32_t style = kHStyleStandard;
    for (const TextStyle& t : Wr().textStyles)
      if (t.name == d.textStyle) style = t.handle;
    o.Handle(340, style);
    if (const uint32_t record = terminator.empty() ? 0 : BlockRecordOf(terminator)) o.Handle(342, record);
  } else if (!terminator.empty()) {
    o.Str(5, terminator);
  }
}

// A text style at free height, unit width, upright.
void StyleEntry(Out& o, uint32_t handle, std::string_view name, int32_t flags, std::string_view file) {
  TableEntry(o, "STYLE", handle, kHStyleTable, "AcDbTextStyleTableRecord");
  o.Str(2, name);
  o.Int(70, flags);
  o.Real(40, 0.0);
  o.Real(41, 1.0);
  o.Real(50, 0.0);
  o.Int(71, 0);
  o.Real(42, 0.2);
  o.Str(3, file);
  o.Str(4, "");
}

void TablesSection(std::string& s) {
  Writer& w = Wr();
  Out o(s);
  const bool r2000 = R2000();
  o.Str(0, "SECTION");
  o.Str(2, "TABLES");

  TableStart(o, "VPORT", kHVportTable, 1);
  TableEntry(o, "VPORT", kHVportActive, kHVportTable, "AcDbViewportTableRecord");
  o.Str(2, "*ACTIVE");
  o.Int(70, 0);
  o.Pt2(10, point{0, 0, 0});
  o.Pt2(11, point{1, 1, 0});
  o.Pt2(12, w.header.viewCentre);
  o.Real(40, w.header.viewHeight > 0 ? w.header.viewHeight : 1);
  o.Real(41, 1.0);
  o.Str(0, "ENDTAB");

  const int64_t fixedTypes = r2000 ? 3 : 1;
  TableStart(o, "LTYPE", kHLtypeTable, fixedTypes + static_cast<int64_t>(w.linetypes.size()));
  if (r2000) {
    LtypeEntry(o, "ByBlock", kHLtByBlock, "", {});
    LtypeEntry(o, "ByLayer", kHLtByLayer, "", {});
  }
  LtypeEntry(o, "CONTINUOUS", kHLtContinuous, "Solid line", {});
  for (const Linetype& lt : w.linetypes) {
    const ComplexLinetypeRec& r = lt.rec;
    if (r.number < 0) {
      LtypeEntry(o, r.name, lt.handle, r.name, BuiltinDashes(-r.number));
      continue;
    }
    // A straight pattern is its dashes; one with sideways moves needs the
    // shape file, which release 12 cannot name: there its dashes along the
    // line stand for it.
    if (!r2000 || r.straight) {
      LtypeEntry(o, r.name, lt.handle, r.name, r.dashes);
      continue;
    }
    // A pattern of the program: one element, its shape scaled to a unit length.
    TableEntry(o, "LTYPE", lt.handle, kHLtypeTable, "AcDbLinetypeTableRecord");
    o.Str(2, r.name);
    o.Int(70, 0);
    o.Str(3, r.name);
    o.Int(72, 65);
    o.Int(73, 1);
    o.Real(40, 1.0);
    o.Real(49, 1.0);
    o.Int(74, 4);
    o.Int(75, r.number);
    o.Handle(340, ShapeStyleHandle(r.shapeFile));
    o.Real(46, r.inverseLength);
    o.Real(50, 0.0);
    o.Real(44, 0.0);
    o.Real(45, 0.0);
  }
  o.Str(0, "ENDTAB");

  TableStart(o, "LAYER", kHLayerTable, static_cast<int64_t>(w.layers.size()));
  for (size_t i = 0; i < w.layers.size(); ++i) {
    const ExportLayerNode& l = w.layers[i];
    TableEntry(o, "LAYER", w.layerHandles[i], kHLayerTable, "AcDbLayerTableRecord");
    o.Str(2, Cut(l.name, kExpLayerNameMax));
    o.Int(70, l.locked ? 4 : 0);
    const int32_t colour = l.colour >= 1 && l.colour <= 255 ? l.colour : 7;
    o.Int(62, l.on ? colour : -colour);
    if (r2000 && l.trueColour >= 0) o.Int(420, l.trueColour);
    o.Str(6, l.lineType.empty() || !KnownLinetype(l.lineType) ? std::string("CONTINUOUS") : Cut(l.lineType, kExpNameMax));
    if (r2000) {
      o.Int(370, -3);  // the default width
      o.Handle(390, kHPlaceholder);
    }
  }
  o.Str(0, "ENDTAB");

  TableStart(o, "STYLE", kHStyleTable,
             1 + static_cast<int64_t>(w.shapeStyles.size() + w.textStyles.size()));
  StyleEntry(o, kHStyleStandard, "STANDARD", 0, "txt");
  for (const ShapeStyle& st : w.shapeStyles) StyleEntry(o, st.handle, "", 1, st.file);  // flag 1: a shape file
  for (const TextStyle& st : w.textStyles) StyleEntry(o, st.handle, st.name, 0, st.file);
  o.Str(0, "ENDTAB");

  TableStart(o, "VIEW", kHViewTable, 0);
  o.Str(0, "ENDTAB");
  TableStart(o, "UCS", kHUcsTable, 0);
  o.Str(0, "ENDTAB");

  TableStart(o, "APPID", kHAppidTable, 1);
  TableEntry(o, "APPID", kHAppidAcad, kHAppidTable, "AcDbRegAppTableRecord");
  o.Str(2, "ACAD");
  o.Int(70, 0);
  o.Str(0, "ENDTAB");

  TableStart(o, "DIMSTYLE", kHDimstyleTable, 1 + static_cast<int64_t>(w.dimStyles.size()));
  if (r2000) o.Str(100, "AcDbDimStyleTable");
  TableEntry(o, "DIMSTYLE", kHDimStandard, kHDimstyleTable, "AcDbDimStyleTableRecord");
  o.Str(2, "STANDARD");
  o.Int(70, 0);
  for (const DimStyle& d : w.dimStyles) DimStyleEntry(o, d);
  o.Str(0, "ENDTAB");

  if (r2000) {
    TableStart(o, "BLOCK_RECORD", kHBlockRecordTable, 2 + static_cast<int64_t>(w.blocks.size()));
    TableEntry(o, "BLOCK_RECORD", kHModelRecord, kHBlockRecordTable, "AcDbBlockTableRecord");
    o.Str(2, "*Model_Space");
    o.Handle(340, kHModelLayout);
    TableEntry(o, "BLOCK_RECORD", kHPaperRecord, kHBlockRecordTable, "AcDbBlockTableRecord");
    o.Str(2, "*Paper_Space");
    o.Handle(340, kHPaperLayout);
    for (const Block& b : w.blocks) {
      TableEntry(o, "BLOCK_RECORD", b.record, kHBlockRecordTable, "AcDbBlockTableRecord");
      o.Str(2, b.name);
      o.Handle(340, 0);
    }
    o.Str(0, "ENDTAB");
  }
  o.Str(0, "ENDSEC");
}

void BlockFrame(std::string& s, std::string_view name, int32_t flags, uint32_t begin, uint32_t end, uint32_t record,
                const std::string& body, std::string_view path) {
  Out o(s);
  Start(o, "BLOCK", begin, record);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, "0");
  if (R2000()) o.Str(100, "AcDbBlockBegin");
  o.Str(2, name);
  o.Int(70, flags);
  o.Pt(10, point{0, 0, 0});
  o.Str(3, name);
  o.Str(1, path);
  s += body;
  Start(o, "ENDBLK", end, record);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, "0");
  if (R2000()) o.Str(100, "AcDbBlockEnd");
}

void BlocksSection(std::string& s) {
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "BLOCKS");
  if (R2000()) {
    BlockFrame(s, "*Model_Space", 0, kHModelBlock, kHModelEnd, kHModelRecord, "", "");
    BlockFrame(s, "*Paper_Space", 0, kHPaperBlock, kHPaperEnd, kHPaperRecord, "", "");
  }
  for (const Block& b : Wr().blocks) BlockFrame(s, b.name, b.flags, b.begin, b.end, b.record, b.text, b.path);
  o.Str(0, "ENDSEC");
}

void Layout(Out& o, uint32_t handle, std::string_view name, int32_t tab, uint32_t record) {
  Start(o, "LAYOUT", handle, kHLayoutDict);
  o.Str(100, "AcDbPlotSettings");
  o.Str(1, "");
  o.Str(4, "");
  o.Str(6, "");
  for (int c = 40; c <= 47; ++c) o.Real(c, 0.0);
  o.Real(48, 0.0);
  o.Real(49, 0.0);
  o.Real(140, 0.0);
  o.Real(141, 0.0);
  o.Real(142, 1.0);
  o.Real(143, 1.0);
  o.Int(70, 688);
  o.Int(72, 0);
  o.Int(73, 0);
  o.Int(74, 5);
  o.Str(7, "");
  o.Int(75, 16);
  o.Real(147, 1.0);
  o.Real(148, 0.0);
  o.Real(149, 0.0);
  o.Str(100, "AcDbLayout");
  o.Str(1, name);
  o.Int(70, 1);
  o.Int(71, tab);
  o.Pt2(10, point{0, 0, 0});
  o.Pt2(11, point{12, 9, 0});
  o.Pt(12, point{0, 0, 0});
  o.Pt(14, point{0, 0, 0});
  o.Pt(15, point{0, 0, 0});
  o.Real(146, 0.0);
  o.Pt(13, point{0, 0, 0});
  o.Pt(16, point{1, 0, 0});
  o.Pt(17, point{0, 1, 0});
  o.Int(76, 0);
  o.Handle(330, record);
}

struct DictionaryEntry {
  std::string_view name;
  uint32_t handle;
};

// A dictionary object and its entries. The extension dictionaries of
// inserts own their entries hard (280 and 360); the others point at
// theirs (350).
void Dictionary(Out& o, std::string_view type, uint32_t handle, uint32_t owner,
                std::initializer_list<DictionaryEntry> entries, bool hardOwner = false) {
  Start(o, type, handle, owner);
  o.Str(100, "AcDbDictionary");
  if (hardOwner) o.Int(280, 1);
  o.Int(281, 1);
  for (const DictionaryEntry& e : entries) {
    o.Str(3, e.name);
    o.Handle(hardOwner ? 360 : 350, e.handle);
  }
}

void ObjectsSection(std::string& s) {
  if (!R2000()) return;
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "OBJECTS");
  Dictionary(o, "DICTIONARY", kHRootDict, 0,
             {{"ACAD_GROUP", kHGroupDict}, {"ACAD_LAYOUT", kHLayoutDict}, {"ACAD_PLOTSTYLENAME", kHPlotStyleDict}});
  Dictionary(o, "DICTIONARY", kHGroupDict, kHRootDict, {});
  Dictionary(o, "DICTIONARY", kHLayoutDict, kHRootDict, {{"Layout1", kHPaperLayout}, {"Model", kHModelLayout}});
  Dictionary(o, "ACDBDICTIONARYWDFLT", kHPlotStyleDict, kHRootDict, {{"Normal", kHPlaceholder}});
  o.Str(100, "AcDbDictionaryWithDefault");
  o.Handle(340, kHPlaceholder);
  Start(o, "ACDBPLACEHOLDER", kHPlaceholder, kHPlotStyleDict);
  Layout(o, kHModelLayout, "Model", 0, kHModelRecord);
  Layout(o, kHPaperLayout, "Layout1", 1, kHPaperRecord);
  for (const InsertClip& c : Wr().clips) {
    Dictionary(o, "DICTIONARY", c.xdict, c.insert, {{"ACAD_FILTER", c.filterDict}}, true);
    Dictionary(o, "DICTIONARY", c.filterDict, c.xdict, {{"SPATIAL", c.filter}}, true);
    Start(o, "SPATIAL_FILTER", c.filter, c.filterDict);
    o.Str(100, "AcDbFilter");
    o.Str(100, "AcDbSpatialFilter");
    o.Int(70, static_cast<int64_t>(c.points.size()));
    for (const point& p : c.points) o.Pt2(10, p);
    o.Pt(210, point{0, 0, 1});
    o.Pt(11, point{0, 0, 0});
    o.Int(71, 1);
    // A plan-only clip has no front or back plane.
    o.Int(72, c.planOnly ? 0 : 1);
    if (!c.planOnly) o.Real(40, c.front);
    o.Int(73, c.planOnly ? 0 : 1);
    if (!c.planOnly) o.Real(41, c.back);
    for (double v : c.inverse) o.Real(40, v);
    for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}) o.Real(40, v);
  }
  o.Str(0, "ENDSEC");
}

// The file in three pieces: what comes before the entities, the entities
// as they were formatted (not copied again), and what follows them.
void DocumentAround(std::string& head, std::string& tail) {
  head.reserve(16384);
  HeaderSection(head);
  ClassesSection(head);
  TablesSection(head);
  BlocksSection(head);
  Out h(head);
  h.Str(0, "SECTION");
  h.Str(2, "ENTITIES");
  Out t(tail);
  t.Str(0, "ENDSEC");
  ObjectsSection(tail);
  t.Str(0, "EOF");
}

int32_t LayerIndex(std::string_view name) {
  const std::vector<ExportLayerNode>& layers = Wr().layers;
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

void AddLayer(const ExportLayerNode& node) {
  Writer& w = Wr();
  ExportLayerNode n = node;
  n.name = Cut(n.name, kExpLayerNameMax);
  if (LayerIndex(n.name) >= 0) return;
  w.layers.push_back(n);
  w.layerHandles.push_back(NewHandle());
}

// Every layer "0" the entities may name exists.
void EnsureLayerZero() {
  if (LayerIndex("0") >= 0) return;
  ExportLayerNode zero;
  zero.name = "0";
  AddLayer(zero);
}

// The arrow blocks dimensions insert, each defined once when an insert
// names it and nothing else has: "_ARROWS_" and a style number a closed
// head with its tip at the origin pointing along x, as long and wide as the
// style's arrows (inserted at scale 1; filled when the style's are), at
// unit size when the style is unknown; "_TICKMARKS_" and "_DOTS_" (their
// number the colour) a slash reaching 1 to either side and a dot of radius
// 1, inserted at the terminator's half size; "_UNKNOWN_" a short bar.
void DefineArrowBlocks() {
  const std::vector<std::string> names = Wr().inserted;
  for (const std::string& name : names) {
    if (BlockAlreadyExists(name)) continue;
    auto startsWith = [&name](std::string_view p) { return name.compare(0, p.size(), p) == 0; };
    const bool arrows = startsWith("_ARROWS_"), ticks = startsWith("_TICKMARKS_"), dots = startsWith("_DOTS_");
    if (!arrows && !ticks && !dots && name != "_UNKNOWN_") continue;
    int32_t colour = 0;  // by block
    if (ticks || dots) {
      const std::string number = name.substr(ticks ? 11 : 6);
      const int value = std::atoi(number.c_str());
      if (value >= 1 && value <= 255) colour = value;
    }
    if (!CreateNewBlock(name, "")) continue;
    ExportEntityRec r;
    r.colour = colour;
    r.type = kExpLine;
    auto line = [&r](point a, point b) {
      r.p[0] = a;
      r.p[1] = b;
      AddKrvnEntity(r);
    };
    if (arrows) {
      double length = 1, h = 1.0 / 6;
      bool filled = false;
      const int number = std::atoi(name.substr(8).c_str());
      for (const DimStyle& d : Wr().dimStyles)
        if (d.number == number && d.rec.sizes.arrowSize > 0) {
          length = d.rec.sizes.arrowSize;
          h = d.rec.sizes.arrowWidth / 2;
          filled = d.rec.flags[5] != 0;
        }
      if (filled) {
        ExportEntityRec solid = r;
        solid.type = kExpSolid;
        solid.p[0] = point{0, 0, 0};
        solid.p[1] = point{-length, h, 0};
        solid.p[2] = point{-length, -h, 0};
        solid.p[3] = solid.p[2];
        AddKrvnEntity(solid);
      }
      line({0, 0, 0}, {-length, h, 0});
      line({-length, h, 0}, {-length, -h, 0});
      line({-length, -h, 0}, {0, 0, 0});
    } else if (ticks) {
      line({-1, -1, 0}, {1, 1, 0});
    } else if (dots) {
      r.type = kExpCircle;
      r.p[0] = point{0, 0, 0};
      r.radius = 1;
      AddKrvnEntity(r);
    } else {
      line({0, -0.5, 0}, {0, 0.5, 0});
    }
    EndBlock(0);
  }
}

// The standard arrow blocks the dimension styles name, as every reader
// of the format knows them, each for an arrow size of 1 with its tip at
// the origin pointing along x: "_DOT" a filled dot 1 across (a closed
// polyline of two half circles, as wide as their radius), "_DOTBLANK" a
// ring 1 across; both with the stub that joins the dimension line, which
// stops one size before the tip.
void DefineTerminatorBlocks() {
  std::vector<std::string> names;
  for (const DimStyle& d : Wr().dimStyles) {
    const std::string name = TerminatorBlockName(d.rec);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (BlockAlreadyExists(name) || !CreateNewBlock(name, "")) continue;
    ExportEntityRec r;
    r.colour = 0;  // by block
    if (name == "_DOT") {
      r.type = kExpLwPolyline;
      r.closed = true;
      r.widthType = 11;  // a constant width, arcs
      r.constantWidth = 0.5;
      r.vertices = {ExportVertex{point{-0.25, 0, 0}, 1, 0, 0}, ExportVertex{point{0.25, 0, 0}, 1, 0, 0}};
    } else {
      r.type = kExpCircle;
      r.radius = 0.5;
    }
    AddKrvnEntity(r);
    ExportEntityRec stub;
    stub.colour = 0;
    stub.type = kExpLine;
    stub.p[0] = point{-0.5, 0, 0};
    stub.p[1] = point{-1, 0, 0};
    AddKrvnEntity(stub);
    EndBlock(0);
  }
}

}  // namespace

bool InitAcadW(const std::string&, std::string& errorText) {
  Wr() = Writer{};
  Wr().initialised = true;
  errorText.clear();
  return true;
}

bool CreateNewFile(std::string& errorText, int32_t releaseCode) {
  Writer& w = Wr();
  if (!w.initialised) {
    errorText = "The DXF writer was not initialised.";
    return false;
  }
  w = Writer{};
  w.initialised = true;
  w.open = true;
  w.release = releaseCode == 12 ? 12 : 15;
  return true;
}

int32_t WrittenRelease() { return Wr().release; }

const std::map<std::string, int32_t>& WriterLeftOut() { return Wr().leftOut; }

bool AddKrvnHeader(const ExportHeaderRec& header, bool, std::string& errorText) {
  if (!Wr().open) {
    errorText = "No DXF file is open.";
    return false;
  }
  Wr().header = header;
  return true;
}

bool AddKrvnLayers(const std::vector<ExportLayerNode>& layers, std::string& errorText) {
  if (!Wr().open) {
    errorText = "No DXF file is open.";
    return false;
  }
  for (const ExportLayerNode& n : layers) AddLayer(n);
  EnsureLayerZero();
  return true;
}

bool CreateNewBlock(const std::string& name, const std::string&) {
  Writer& w = Wr();
  const std::string cut = Cut(name, kExpNameMax);
  if (!w.open || cut.empty() || BlockAlreadyExists(cut)) return false;
  // A block written on demand while another is filled (a nested instance,
  // a dimension inside a symbol): the outer one continues after it.
  if (w.openBlock >= 0) w.outerBlocks.push_back(w.openBlock);
  Block b;
  b.name = cut;
  b.record = NewHandle();
  b.begin = NewHandle();
  b.end = NewHandle();
  w.blockNames.insert(b.name);
  w.blocks.push_back(std::move(b));
  w.openBlock = static_cast<int32_t>(w.blocks.size() - 1);
  return true;
}

void AddKrvnEntity(const ExportEntityRec& rec) {
  Writer& w = Wr();
  if (!w.open || rec.type == kExpNone) return;
  if (!RecordFinite(rec)) {
    ++w.skipped;
    return;
  }
  if (rec.type == kExpXref) {
    // The reference's block, made once, and its layers; then its insert.
    const std::string name = Cut(rec.blockName, kExpNameMax);
    if (name.empty()) return;
    if (!BlockAlreadyExists(name)) {
      Block b;
      b.name = name;
      b.path = rec.text;
      b.flags = 4;
      b.record = NewHandle();
      b.begin = NewHandle();
      b.end = NewHandle();
      w.blockNames.insert(b.name);
      w.blocks.push_back(std::move(b));
      for (const ExportLayerNode& l : rec.xrefLayers) {
        ExportLayerNode n = l;
        n.name = rec.tag + "|" + l.name;
        AddLayer(n);
      }
    }
    ExportEntityRec insert = rec;
    insert.type = kExpInsert;
    insert.xrefLayers.clear();
    AddKrvnEntity(insert);
    return;
  }
  std::string& target = w.openBlock >= 0 ? w.blocks[static_cast<size_t>(w.openBlock)].text : w.model;
  if (LayerIndex(Cut(rec.layer, kExpLayerNameMax)) < 0) {
    ExportLayerNode n;
    n.name = rec.layer.empty() ? std::string("0") : rec.layer;
    AddLayer(n);
  }
  WriteEntity(target, rec);
}

void EndBlock(int32_t flags) {
  Writer& w = Wr();
  if (w.openBlock < 0) return;
  w.blocks[static_cast<size_t>(w.openBlock)].flags = flags;
  w.openBlock = -1;
  if (!w.outerBlocks.empty()) {
    w.openBlock = w.outerBlocks.back();
    w.outerBlocks.pop_back();
  }
  w.sequenceOwner = 0;
}

bool BlockAlreadyExists(const std::string& name) {
  return Wr().blockNames.count(Cut(name, kExpNameMax)) != 0;
}

bool AddKrvnDimStyle(const DimStyleRec& rec, int32_t number, std::string& errorText) {
  Writer& w = Wr();
  if (!w.open) {
    errorText = "No DXF file is open.";
    return false;
  }
  bool finite = FiniteP(rec.direction) && Finite(rec.arrowSize) && Finite(rec.text.height);
  for (double v : rec.values) finite = finite && Finite(v);
  const DimStyleSizes& z = rec.sizes;
  for (double v : {z.textHeight, z.arrowSize, z.arrowWidth, z.tickSize, z.extensionOffset, z.extensionBeyond,
                   z.textGap, z.baselineStep, z.overrun, z.plusTolerance, z.minusTolerance})
    finite = finite && Finite(v);
  if (!finite) {
    errorText = "The dimension style " + DimStyleName(number) + " holds a value that is not a number.";
    return false;
  }
  for (const DimStyle& d : w.dimStyles)
    if (d.number == number) {
      errorText = "The dimension style " + DimStyleName(number) + " exists already.";
      return false;
    }
  DimStyle d;
  d.number = number;
  d.rec = rec;
  d.textStyle = TextStyleName(rec.text);
  d.handle = NewHandle();
  w.dimStyles.push_back(std::move(d));
  return true;
}

std::string DimStyleName(int32_t number) { return "KVDIM" + std::to_string(number); }

void AddComplexLinetype(const ComplexLinetypeRec& rec) {
  Writer& w = Wr();
  if (!w.open) return;
  ComplexLinetypeRec r = rec;
  r.name = Cut(r.name, kExpNameMax);
  r.shapeFile = Cut(r.shapeFile, kExpNameMax);
  if (r.name.empty()) return;
  for (const Linetype& lt : w.linetypes)
    if (lt.rec.name == r.name) return;
  if (r.number > 0 && R2000() && !r.straight && ShapeStyleHandle(r.shapeFile) == 0)
    w.shapeStyles.push_back(ShapeStyle{r.shapeFile, NewHandle()});
  w.linetypes.push_back(Linetype{r, NewHandle()});
}

bool TestCreateLayer(const std::string& name) {
  if (!Wr().open || name.empty()) return false;
  ExportLayerNode n;
  n.name = name;
  AddLayer(n);
  return true;
}

void SettoModelSpace() {
  Writer& w = Wr();
  while (w.openBlock >= 0) EndBlock(0);
  w.outerBlocks.clear();
  w.openBlock = -1;
}

void UpdateLayers(const std::vector<ExportLayerNode>& layers, const std::string& currentLayer) {
  Writer& w = Wr();
  if (!w.open) return;
  for (const ExportLayerNode& n : layers) {
    const int32_t i = LayerIndex(Cut(n.name, kExpLayerNameMax));
    if (i < 0) {
      AddLayer(n);
    } else {
      ExportLayerNode& known = w.layers[static_cast<size_t>(i)];
      known.colour = n.colour;
      // A symbol's node of the same layer names no line type of its own.
      if (!n.lineType.empty() && n.lineType != "CONTINUOUS") known.lineType = n.lineType;
      known.on = n.on;
      known.locked = n.locked;
      known.used = known.used || n.used;
    }
  }
  EnsureLayerZero();
  const std::string current = Cut(currentLayer, kExpLayerNameMax);
  w.currentLayer = current.empty() || LayerIndex(current) < 0 ? std::string("0") : current;
}

bool SaveFile(const std::string& fileName, std::string& errorText) {
  Writer& w = Wr();
  if (!w.open) {
    errorText = "No DXF file is open.";
    return false;
  }
  while (w.openBlock >= 0) EndBlock(0);
  DefineArrowBlocks();
  DefineTerminatorBlocks();
  EnsureLayerZero();
  std::string head, tail;
  DocumentAround(head, tail);
  const std::string target = platform::ToNativePath(fileName);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
  std::string temp = folder + "/.krvn-dxf-XXXXXX";
  const int fd = mkstemp(temp.data());
  auto fail = [&](int err) {
    errorText = "The file " + fileName + " cannot be written: " + std::strerror(err);
    return false;
  };
  if (fd < 0) return fail(errno);
  // The temporary file is private; the file it becomes has the usual mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  for (const std::string* piece : {&head, &w.model, &tail}) {
    size_t done = 0;
    while (done < piece->size()) {
      const ssize_t n = ::write(fd, piece->data() + done, piece->size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(err);
      }
      done += static_cast<size_t>(n);
    }
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  return true;
}

void CloseAllW(std::string&) {
  const int32_t skipped = Wr().skipped;
  Wr() = Writer{};
  Wr().skipped = skipped;
}

int32_t SkippedNonFinite() { return Wr().skipped; }

}  // namespace krvn::dxf
