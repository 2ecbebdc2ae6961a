// The DXF writer. Tables and the header are kept as records until the file
// is saved; entities are formatted as they arrive, into the text of the
// block being filled or of model space, so memory grows with the output
// and not with copies of the records. Handles are given as entities arrive;
// the fixed objects of a 2000 file take the low handles.
#include "exchange/dwg/dxf_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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
  int32_t openBlock = -1;  // index into blocks, -1 model space
  std::string model;
  std::string currentLayer = "0";
  uint32_t nextHandle = kHFirstFree;
  uint32_t sequenceOwner = 0;  // the POLYLINE its VERTEX and SEQEND records belong to
  int32_t sequenceFlags = 0;
  int32_t skipped = 0;
};

Writer& Wr() {
  static Writer w;
  return w;
}

bool R2000() { return Wr().release != 12; }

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
void Start(Out& o, std::string_view type, uint32_t handle, uint32_t owner) {
  o.Str(0, type);
  if (!R2000()) return;
  o.Handle(handle == kHDimStandard ? 105 : 5, handle);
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
  return true;
}

uint32_t CurrentOwner() {
  Writer& w = Wr();
  return w.openBlock >= 0 ? w.blocks[static_cast<size_t>(w.openBlock)].record : kHModelRecord;
}

// The common groups; subclass is the entity's own marker for 2000.
void Common(Out& o, const ExportEntityRec& r, std::string_view type, uint32_t handle, uint32_t owner) {
  Start(o, type, handle, owner);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, r.layer.empty() ? std::string("0") : Cut(r.layer, kExpLayerNameMax));
  if (!r.lineType.empty() && r.lineType != "BYLAYER") o.Str(6, Cut(r.lineType, kExpNameMax));
  if (r.colour != 256) o.Int(62, r.colour);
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

void WriteEntity(std::string& s, const ExportEntityRec& r) {
  Writer& w = Wr();
  Out o(s);
  const bool r2000 = R2000();
  const uint32_t owner = CurrentOwner();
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
      if (!r2000) return;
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
    o.Int(70, w.header.unitFormat == 2 ? 0 : 1);
    o.Str(9, "$MEASUREMENT");
    o.Int(70, w.header.unitFormat == 2 ? 1 : 0);
  }
  o.Str(0, "ENDSEC");
}

void ClassesSection(std::string& s) {
  if (!R2000()) return;
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "CLASSES");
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
    if (r.number < 0 || !r2000) {
      LtypeEntry(o, r.name, lt.handle, r.name, BuiltinDashes(-r.number));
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
    o.Str(6, "CONTINUOUS");
    if (r2000) o.Handle(390, kHPlaceholder);
  }
  o.Str(0, "ENDTAB");

  TableStart(o, "STYLE", kHStyleTable, 1 + static_cast<int64_t>(w.shapeStyles.size()));
  TableEntry(o, "STYLE", kHStyleStandard, kHStyleTable, "AcDbTextStyleTableRecord");
  o.Str(2, "STANDARD");
  o.Int(70, 0);
  o.Real(40, 0.0);
  o.Real(41, 1.0);
  o.Real(50, 0.0);
  o.Int(71, 0);
  o.Real(42, 0.2);
  o.Str(3, "txt");
  o.Str(4, "");
  for (const ShapeStyle& st : w.shapeStyles) {
    TableEntry(o, "STYLE", st.handle, kHStyleTable, "AcDbTextStyleTableRecord");
    o.Str(2, "");
    o.Int(70, 1);  // a shape file
    o.Real(40, 0.0);
    o.Real(41, 1.0);
    o.Real(50, 0.0);
    o.Int(71, 0);
    o.Real(42, 0.2);
    o.Str(3, st.file);
    o.Str(4, "");
  }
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

  TableStart(o, "DIMSTYLE", kHDimstyleTable, 1);
  if (r2000) o.Str(100, "AcDbDimStyleTable");
  TableEntry(o, "DIMSTYLE", kHDimStandard, kHDimstyleTable, "AcDbDimStyleTableRecord");
  o.Str(2, "STANDARD");
  o.Int(70, 0);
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
                const std::string& body) {
  Out o(s);
  Start(o, "BLOCK", begin, record);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, "0");
  if (R2000()) o.Str(100, "AcDbBlockBegin");
  o.Str(2, name);
  o.Int(70, flags);
  o.Pt(10, point{0, 0, 0});
  o.Str(3, name);
  o.Str(1, "");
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
    BlockFrame(s, "*Model_Space", 0, kHModelBlock, kHModelEnd, kHModelRecord, "");
    BlockFrame(s, "*Paper_Space", 0, kHPaperBlock, kHPaperEnd, kHPaperRecord, "");
  }
  for (const Block& b : Wr().blocks) BlockFrame(s, b.name, b.flags, b.begin, b.end, b.record, b.text);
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

void ObjectsSection(std::string& s) {
  if (!R2000()) return;
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "OBJECTS");
  Start(o, "DICTIONARY", kHRootDict, 0);
  o.Str(100, "AcDbDictionary");
  o.Int(281, 1);
  o.Str(3, "ACAD_GROUP");
  o.Handle(350, kHGroupDict);
  o.Str(3, "ACAD_LAYOUT");
  o.Handle(350, kHLayoutDict);
  o.Str(3, "ACAD_PLOTSTYLENAME");
  o.Handle(350, kHPlotStyleDict);
  Start(o, "DICTIONARY", kHGroupDict, kHRootDict);
  o.Str(100, "AcDbDictionary");
  o.Int(281, 1);
  Start(o, "DICTIONARY", kHLayoutDict, kHRootDict);
  o.Str(100, "AcDbDictionary");
  o.Int(281, 1);
  o.Str(3, "Layout1");
  o.Handle(350, kHPaperLayout);
  o.Str(3, "Model");
  o.Handle(350, kHModelLayout);
  Start(o, "ACDBDICTIONARYWDFLT", kHPlotStyleDict, kHRootDict);
  o.Str(100, "AcDbDictionary");
  o.Int(281, 1);
  o.Str(3, "Normal");
  o.Handle(350, kHPlaceholder);
  o.Str(100, "AcDbDictionaryWithDefault");
  o.Handle(340, kHPlaceholder);
  Start(o, "ACDBPLACEHOLDER", kHPlaceholder, kHPlotStyleDict);
  Layout(o, kHModelLayout, "Model", 0, kHModelRecord);
  Layout(o, kHPaperLayout, "Layout1", 1, kHPaperRecord);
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
  if (w.openBlock >= 0) EndBlock(0);
  Block b;
  b.name = cut;
  b.record = NewHandle();
  b.begin = NewHandle();
  b.end = NewHandle();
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
  w.sequenceOwner = 0;
}

bool BlockAlreadyExists(const std::string& name) {
  const std::string cut = Cut(name, kExpNameMax);
  for (const Block& b : Wr().blocks)
    if (b.name == cut) return true;
  return false;
}

bool AddKrvnDimStyle(const DimStyleRec&, int32_t, std::string& errorText) {
  // Dimension styles are not written yet; the refusal keeps the caller from
  // inserting a block it would need.
  errorText = "Dimension styles are not written to DXF files yet.";
  return false;
}

void AddComplexLinetype(const ComplexLinetypeRec& rec) {
  Writer& w = Wr();
  if (!w.open) return;
  ComplexLinetypeRec r = rec;
  r.name = Cut(r.name, kExpNameMax);
  r.shapeFile = Cut(r.shapeFile, kExpNameMax);
  if (r.name.empty()) return;
  for (const Linetype& lt : w.linetypes)
    if (lt.rec.name == r.name) return;
  if (r.number > 0 && R2000() && ShapeStyleHandle(r.shapeFile) == 0)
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
  if (w.openBlock >= 0) EndBlock(0);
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
  if (w.openBlock >= 0) EndBlock(0);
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
