// What the parts of the DXF writer share: the fixed handles of a 2000
// file, the records kept until the file is saved, the one writer's state,
// and the group output every record is formatted with, kept in line here so
// that each part's loops inline it as the one writer did.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dwg/dxf_writer.h"

// The writer's parts are one unit in their own namespace: their names are
// plain, and the batches of the unity build must not meet them. Nor are
// they exported, so that calls between the parts are direct and each part
// inlines its own small functions, as in the one writer.
namespace krvn::dxf::dxf_write {

#pragma GCC visibility push(hidden)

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
using HatchEdge = ExportHatchEdge;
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
  bool hatchPathsOnly = false;  // the boundary records are not written as entities
  std::vector<HatchPath> hatchPaths;
  bool wipeouts = false;
  std::vector<int32_t> outerBlocks;  // blocks left open while a nested one is filled
  std::vector<std::string> inserted;  // block names the inserts name
  std::vector<InsertClip> clips;
  // Records the file's release has no form for, by type.
  std::map<std::string, int32_t> leftOut;
};

inline Writer& Wr() {
  static Writer w;
  return w;
}

inline bool R2000() { return Wr().release != 12; }

// False, counting the record as left out, when the release has no form for it.
inline bool InRelease(const char* type) {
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

inline std::string Cut(std::string_view s, size_t max) { return std::string(s.substr(0, max)); }

// An object's start: its type, and in a 2000 file its handle and owner.
inline void Start(Out& o, std::string_view type, uint32_t handle, uint32_t owner, uint32_t xdict = 0) {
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

inline uint32_t NewHandle() { return Wr().nextHandle++; }

// ---- entities ------------------------------------------------------------------------------
inline bool Finite(double v) { return std::isfinite(v); }
inline bool FiniteP(point p) { return pnt_finite(p); }

inline constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;

// The entities (dxf_write_entities.cpp).
bool RecordFinite(const ExportEntityRec& r);
// One of the 24 standard lineweights, by block or the default (by layer is
// written as nothing: it is what a missing group means).
bool StandardLineWeight(int32_t w);
std::string TextStyleName(const ExportTextStyleInfo& info);
void WriteEntity(std::string& s, const ExportEntityRec& r);

// The tables, the sections and the blocks defined at the end
// (dxf_write_sections.cpp).
void DocumentAround(std::string& head, std::string& tail);
int32_t LayerIndex(std::string_view name);
void AddLayer(const ExportLayerNode& node);
void EnsureLayerZero();
uint32_t ShapeStyleHandle(const std::string& file);
void DefineArrowBlocks();
void DefineTerminatorBlocks();

#pragma GCC visibility pop

}  // namespace krvn::dxf::dxf_write
