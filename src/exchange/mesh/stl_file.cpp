#include "exchange/mesh/stl_file.h"

#include <algorithm>
#include <cctype>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/stored_entity.h"
#include "database/undo_scopes.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "exchange/mesh/staged_file.h"
#include "exchange/mesh/triangulate.h"
#include "files/drawing_names.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "database/symbol_undo.h"
#include "database/views.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "processing3d/tessellation/poly3_ent.h"

namespace krvn {

static_assert(std::endian::native == std::endian::little, "STL files are little-endian");

namespace {

// ---- export ------------------------------------------------------------------------------

// What the facet callback writes to; the pipeline context's owner pointer.
struct StlOut {
  StagedFile* file = nullptr;
  double scale = kStlExportScale;
  uint32_t count = 0;
  bool failed = false;
  // The voids of the face handed over next, already transformed.
  std::vector<TriangleRing> cuts;
};

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

void StlWriteFacet(StlOut& out, point p0, point p1, point p2) {
  if (out.failed) return;
  const double s = out.scale;
  p0 = point{p0.x * s, p0.y * s, p0.z * s};
  p1 = point{p1.x * s, p1.y * s, p1.z * s};
  p2 = point{p2.x * s, p2.y * s, p2.z * s};
  const point a = Sub(p1, p0), b = Sub(p2, p1);
  point n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len > 1e-12) n = point{n.x / len, n.y / len, n.z / len};
  const float f[12] = {static_cast<float>(n.x),  static_cast<float>(n.y),  static_cast<float>(n.z),
                       static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p0.z),
                       static_cast<float>(p1.x), static_cast<float>(p1.y), static_cast<float>(p1.z),
                       static_cast<float>(p2.x), static_cast<float>(p2.y), static_cast<float>(p2.z)};
  unsigned char rec[kStlFacetBytes];
  std::memcpy(rec, f, sizeof f);
  rec[48] = rec[49] = 0x20;
  if (!out.file->Write(rec, sizeof rec)) {
    out.failed = true;
    return;
  }
  ++out.count;
}

point Transformed(point p, const mat4* m) {
  if (!m) return p;
  point r;
  pnt_xform(p, r, *m);
  return r;
}

// A face of three or four corners: one facet, or (P0, P1, P2) and (P0, P2, P3).
void StlWriteSmallFace(StlOut& out, const EntRecord& face, int32_t n, const mat4* m) {
  if (m && mat_isident(*m)) m = nullptr;
  point v[4];
  for (int32_t i = 0; i < n; ++i) {
    const point p = face.poly.verts[i];
    v[i] = Transformed(p, m);
  }
  StlWriteFacet(out, v[0], v[1], v[2]);
  if (n == 4) StlWriteFacet(out, v[0], v[2], v[3]);
}

// The faces of the mesh builder: three or four corners each.
void StlMeshFace(PipeCtx& c, const EntRecord& face, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4* m) {
  StlOut& out = *static_cast<StlOut*>(c.owner);
  const int32_t n = VertexCount(face);
  if (n == 3 || n == 4) StlWriteSmallFace(out, face, n, m);
  if (out.failed) Interrupted(c) = 1;
}

void StlFacetCallback(PipeCtx& c, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                      const mat4* m) {
  StlOut& out = *static_cast<StlOut*>(c.owner);
  if (out.failed) {
    Interrupted(c) = 1;
    return;
  }
  const int32_t role = PolyRole(poly);
  const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
  if (role == kPolyRoleCutOut) {
    TriangleRing ring;
    for (int32_t i = 0; i < n; ++i) {
      const point p = poly.poly.verts[i];
      ring.pts.push_back(Transformed(p, m));
      ring.flags.push_back(poly.poly.edgeflags[i]);
    }
    if (n >= 3) out.cuts.push_back(std::move(ring));
    return;
  }
  // Outlines are edges, not surfaces: nothing of them is solid.
  if (role != kPolyRoleFace || n < 3) {
    out.cuts.clear();
    return;
  }
  if (!out.cuts.empty()) {
    // The voids came as outlines of their own: the face and its voids are
    // cut into triangles together.
    std::vector<TriangleRing> rings(1);
    for (int32_t i = 0; i < n; ++i) {
      const point p = poly.poly.verts[i];
      rings[0].pts.push_back(Transformed(p, m));
      rings[0].flags.push_back(poly.poly.edgeflags[i]);
    }
    for (TriangleRing& r : out.cuts) rings.push_back(std::move(r));
    out.cuts.clear();
    EntRecord source = poly;
    source.kind = kEntPolygon;
    source.poly.voidfirst = NilAddr();
    source.poly.voidlast = NilAddr();
    TriangulateRings(source, rings, [&](const EntRecord& t) {
      const point p0 = t.poly.verts[0], p1 = t.poly.verts[1], p2 = t.poly.verts[2];
      StlWriteFacet(out, p0, p1, p2);
    });
  } else if (n <= 4 && isnil(poly.poly.voidfirst)) {
    StlWriteSmallFace(out, poly, n, m);
  } else {
    mat4 ident;
    setident(ident);
    PolyInfoMesh(poly, true, StlMeshFace, false, m ? *m : ident, c);
  }
  if (out.failed) Interrupted(c) = 1;
}

// ---- import --------------------------------------------------------------------------------

uint32_t ReadU32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::string_view NextWord(std::string_view line, size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\v' || line[at] == '\f')) ++at;
  const size_t start = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\v' && line[at] != '\f') ++at;
  return line.substr(start, at - start);
}

bool SameWord(std::string_view a, std::string_view keyword) {
  if (a.size() != keyword.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(a[i]))) != keyword[i]) return false;
  return true;
}

// A word as a real, "," tried as "." when the first reading fails; 0 when
// it is no number.
double WordReal(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  if (r.ec == std::errc() && r.ptr == w.data() + w.size()) return v;
  if (w.find(',') != std::string_view::npos && w.size() < 64) {
    std::string dotted(w);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    r = std::from_chars(dotted.data(), dotted.data() + dotted.size(), v);
    if (r.ec == std::errc() && r.ptr == dotted.data() + dotted.size()) return v;
  }
  return 0;
}

// The loop's polygon: whole when a polygon record holds it, else a fan of
// triangles from its first vertex. Loops with a vertex that is not finite
// are dropped.
int64_t StlEmitLoop(const std::vector<point>& loop, const StlFacetSink& sink) {
  const int32_t n = static_cast<int32_t>(std::min<size_t>(loop.size(), INT32_MAX));
  if (n < 3) return 0;
  for (const point& p : loop)
    if (!Finite(p)) return 0;
  if (n <= kPolyMaxVerts) {
    sink(loop.data(), n);
    return 1;
  }
  int64_t made = 0;
  for (int32_t i = 1; i + 1 < n; ++i) {
    const point t[3] = {loop[0], loop[static_cast<size_t>(i)], loop[static_cast<size_t>(i) + 1]};
    sink(t, 3);
    ++made;
  }
  return made;
}

}  // namespace

bool StlExportFile(const std::string& fileName) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  StagedFile file;
  if (!file.Open(fileName)) return false;
  char header[kStlHeaderBytes + 4];
  std::memset(header, ' ', kStlHeaderBytes);
  std::memcpy(header, kStlHeaderText, std::strlen(kStlHeaderText));
  std::memset(header + kStlHeaderBytes, 0, 4);
  if (!file.Write(header, sizeof header)) return false;

  StlOut out;
  out.file = &file;
  out.scale = kStlExportScale;
  PipeCtx c;
  pipe_ctx_init(c);
  // The solid is the model's, whatever view the window shows: parts of
  // symbols on layers shown in 3D views only belong to it, and in a plan
  // view they would be left out.
  c.view_mode = kViewParallel;
  c.owner = &out;
  mat4 ident;
  setident(ident);
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); Interrupted(c) == 0 && !out.failed && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (ent_ispspace(e, false)) continue;
    out.cuts.clear();
    poly3_ent(c, e, ident, StlFacetCallback, 0);
  }
  if (out.failed) return false;
  // Nothing solid writes no file: the staged one goes, and a file of that
  // name stays as it was.
  if (out.count == 0) {
    wrterri(kMsgStlNothingSolid, true);
    return false;
  }
  const uint32_t count = out.count;
  if (!file.WriteAt(kStlHeaderBytes, &count, sizeof count)) return false;
  return file.Commit();
}

bool StlBytesAreBinary(std::string_view bytes) {
  if (bytes.size() < kStlHeaderBytes + 4) return false;
  const uint64_t count = ReadU32(bytes.data() + kStlHeaderBytes);
  return static_cast<uint64_t>(bytes.size()) == kStlHeaderBytes + 4 + kStlFacetBytes * count;
}

bool StlFileIsBinary(const std::string& fileName) {
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(fileName), platform::FileAccess::Read);
  if (!fd.valid()) return false;
  platform::FileStatus st;
  if (platform::StatusOfFile(fd.get(), st) != 0) return false;
  char countBytes[4];
  if (platform::ReadFullAt(fd.get(), countBytes, 4, kStlHeaderBytes).bytes != 4) return false;
  const uint64_t count = ReadU32(countBytes);
  return static_cast<uint64_t>(st.size) == kStlHeaderBytes + 4 + kStlFacetBytes * count;
}

int64_t StlReadBinary(std::string_view bytes, double scale, const StlFacetSink& sink) {
  if (bytes.size() < kStlHeaderBytes + 4) return 0;
  // A count larger than the bytes hold stops at their end.
  const uint64_t held = (bytes.size() - kStlHeaderBytes - 4) / kStlFacetBytes;
  const uint64_t count = std::min<uint64_t>(ReadU32(bytes.data() + kStlHeaderBytes), held);
  const char* p = bytes.data() + kStlHeaderBytes + 4;
  int64_t made = 0;
  for (uint64_t i = 0; i < count; ++i, p += kStlFacetBytes) {
    float f[9];
    std::memcpy(f, p + 12, sizeof f);
    point v[3];
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
      v[k] = point{f[3 * k] * scale, f[3 * k + 1] * scale, f[3 * k + 2] * scale};
      finite = finite && Finite(v[k]);
    }
    if (!finite) continue;
    sink(v, 3);
    ++made;
  }
  return made;
}

int64_t StlReadAscii(std::string_view bytes, double scale, const StlFacetSink& sink) {
  enum class FileState { BeforeSolid, InSolid };
  FileState state = FileState::BeforeSolid;
  bool inLoop = false;
  std::vector<point> loop;
  int64_t made = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    size_t at = 0;
    const std::string_view first = NextWord(line, at);
    if (first.empty() || first[0] == '#' || first[0] == '!' || first[0] == '$') continue;
    if (state == FileState::BeforeSolid) {
      if (SameWord(first, "solid")) state = FileState::InSolid;
      continue;
    }
    if (SameWord(first, "facet")) {
      loop.clear();
      inLoop = false;
    } else if (SameWord(first, "outer")) {
      if (SameWord(NextWord(line, at), "loop")) inLoop = true;
    } else if (SameWord(first, "vertex")) {
      if (!inLoop) continue;
      point p;
      p.x = WordReal(NextWord(line, at)) * scale;
      p.y = WordReal(NextWord(line, at)) * scale;
      p.z = WordReal(NextWord(line, at)) * scale;
      loop.push_back(p);
    } else if (SameWord(first, "endloop") || SameWord(first, "endfacet")) {
      if (inLoop) made += StlEmitLoop(loop, sink);
      loop.clear();
      inLoop = false;
    } else if (SameWord(first, "endsolid")) {
      break;
    }
  }
  return made;
}

int64_t StlReadFacets(std::string_view bytes, double scale, const StlFacetSink& sink) {
  return StlBytesAreBinary(bytes) ? StlReadBinary(bytes, scale, sink) : StlReadAscii(bytes, scale, sink);
}

bool StlImportFile(const std::string& fileName, SymRec& symbol, double scale) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  const std::string name =
      ChangeFileExt(FileNameOf(fileName), "") + "_" + std::to_string(StateRec.props.color);
  if (FindSymbolByName(space, name, symbol)) return true;

  // The facets take the current properties and the symbol layer standing
  // for the current layer.
  EntRecord facet;
  ent_init(facet, kEntPolygon);
  facet.layer = SavevarCurrentLayer();
  LyrRecord symLayer;
  if (!MatchEntLayer(space, facet, symLayer, false)) return false;
  const EntProps props = StateRec.props;

  // A file that cannot be read, or gives no facet, makes no symbol: an
  // empty one would be placed as nothing at all, and the user would not
  // learn why.
  std::string bytes;
  if (const int rc = platform::ReadWholeFile(fileName, bytes); rc != 0) {
    wrtioerr(rc, fileName);
    return false;
  }
  if (StlReadFacets(bytes, scale, [](const point*, int32_t) {}) == 0) {
    wrterr(msg_get(kMsgStlNoFacets) + fileName, true);
    return false;
  }

  // The definition is recorded for undo once it is complete: its entities
  // live in the symbol's own chain, which entity records cannot take back.
  std::optional<QuietUndo> quiet(std::in_place);
  lgl_addr addr;
  if (!sym_append(space, addr)) return false;
  SymRec sym;
  if (!sym_getin(space, sym, addr, false)) return false;

  // The new entities join the definition's chain; the symbol layer itself
  // stays empty, as for every symbol.
  lgl_addr first = NilAddr(), last = NilAddr();
  int32_t count = 0;
  EntExtents ext{point{0, 0, 0}, point{0, 0, 0}};
  const lgl_addr layerAddr = symLayer.addr;
  StlReadFacets(bytes, scale, [&](const point* v, int32_t n) {
    facet.poly.nverts = n;
    for (int32_t i = 0; i < n; ++i) {
      facet.poly.verts[i] = v[i];
      facet.poly.edgeflags[i] = 1;
    }
    EntRecord stored = facet;
    lgl_addr at;
    WriteNewEntity(space, stored, props, layerAddr, at, count, nullptr, &ext, true, last, first, true);
  });

  SetSymName(sym, name);
  sym.entfirst = first;
  sym.entlast = last;
  sym.entcount = count;
  sym.extmin = count > 0 ? ext.min : point{0, 0, 0};
  sym.extmax = count > 0 ? ext.max : point{0, 0, 0};
  sym.symtype = 0;
  sym.flag = 0;
  sym_update(sym);
  quiet.reset();
  RecordSymAdd(sym);
  symbol = sym;
  return true;
}

bool StlImportCommand(const std::string& fileName, SymRec& symbol) {
  std::unique_ptr<NestedStep> step;
  if (Read_Ini_Bool("Undo", "Disable During Import", true)) step = std::make_unique<NestedStep>();
  return StlImportFile(fileName, symbol, kStlImportScale);
}

}  // namespace krvn
