// The entity writer of reduced copies. The current format takes every entity
// as it is; the older formats 11.00 to 14.00 hold at most 36 vertices in a
// polygon and 36 divisions in the counts of the tessellated solids, and
// 11.00 (rich text also 12.00) no object entities, so those are turned into
// plainer entities on the way. 11.00 and 12.00 draw no arrowheads on
// polylines (the arrow is written as its lines and head); 11.00 to 13.00
// have no paper-sized hatches, dimensions or symbol instances, and 11.00
// and 12.00 no paper-sized texts either, so those are fixed at the
// drawing's plot scale; symbol instances of every older format keep their
// line-type scale as a plain factor. The symbol definitions of an 11.00
// copy go through the same writer entity by entity.
//
// The source is never written: every change that touches more than the
// record (an attribute, a hatch definition, an object's data) is made on the
// copy in the target.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/preferences.h"
#include "database/dimension_scale.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/object_entities.h"
#include "database/entity_transform.h"
#include "database/paper_scale.h"
#include "database/stored_entity.h"
#include "database/text_object_fields.h"
#include "database/undo_scopes.h"
#include "display/pipeline.h"
#include "display/pline_arrows.h"
#include "files/file_crunch.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "display/hatch_records.h"
#include "text/paragraph/para_text.h"

namespace krvn {

namespace {

constexpr int32_t kOlderCountLimit = 36;
constexpr int32_t kPlanMode = 2;
constexpr int32_t kModelMode = 1;
// The option byte of an entity that carries its symbol's mode.
constexpr int kSymbolModeOpt = 4;

bool IsObjectKind(int32_t kind) { return kind >= kEntObject && kind <= kEntLastObject; }

void Clamp(int32_t& count) { count = std::min(count, kOlderCountLimit); }

// Counts above the older limit become the limit (formats 11.00 to 13.00).
void ClampCounts(EntRecord& e) {
  int32_t a = 0, b = 0;
  switch (e.kind) {
    case kEntArc3D: a = e.arc3d.divs; Clamp(a); e.arc3d.divs = a; break;
    case kEntCylinder: a = e.cyl.divs; Clamp(a); e.cyl.divs = a; break;
    case kEntCone: a = e.cone.divs; Clamp(a); e.cone.divs = a; break;
    case kEntTruncCone: a = e.tcone.divs; Clamp(a); e.tcone.divs = a; break;
    case kEntSpline: a = e.spline.npts; Clamp(a); e.spline.npts = a; break;
    case kEntTorus:
      a = e.torus.divs1; b = e.torus.divs2; Clamp(a); Clamp(b);
      e.torus.divs1 = a; e.torus.divs2 = b;
      break;
    case kEntSphere:
      a = e.sphere.divs1; b = e.sphere.divs2; Clamp(a); Clamp(b);
      e.sphere.divs1 = a; e.sphere.divs2 = b;
      break;
    case kEntPatch:
      a = e.patch.udivs; b = e.patch.vdivs; Clamp(a); Clamp(b);
      e.patch.udivs = a; e.patch.vdivs = b;
      break;
    case kEntRevolution:
      a = e.rev.divs1; b = e.rev.divs2; Clamp(a); Clamp(b);
      e.rev.divs1 = a; e.rev.divs2 = b;
      break;
    default: break;
  }
}

// ---- what the older formats hold differently ----------------------------------------

constexpr double kFootUnits = 384.0;  // drawing units per foot

bool PaperSized(const EntRecord& e) { return (e.scaledep & 1) != 0; }
void ClearPaperSized(EntRecord& e) { e.scaledep = static_cast<uint8_t>(e.scaledep & ~1); }
double PaperToDrawing(double v) { return cvpaperdis(false, false, v); }

// The changes the record itself carries. Symbol instances of the older
// formats hold their line-type scale as a factor (not in drawing units per
// foot) and have no marker saying which form they hold; 11.00 to 13.00 have
// no paper-sized instances and 11.00 and 12.00 no paper-sized texts.
void AdjustRecord(EntRecord& e, int32_t format) {
  if (e.kind == kEntSymbol) {
    const double spacing = e.spacing;
    e.spacing = spacing / kFootUnits;
    e.sym.symopt1 = 0;
    if (format <= 3 && PaperSized(e)) {
      mat4 m = e.matrix;
      matpaperscale(m, false, false);
      e.matrix = m;
      ClearPaperSized(e);
    }
  }
  if (format <= 2 && PaperSized(e)) {
    if (e.kind == kEntText) {
      const double size = e.text.size;
      e.text.size = PaperToDrawing(size);
      ClearPaperSized(e);
    } else if (e.kind == kEntAtrText) {
      const double size = e.atext.size;
      e.atext.size = PaperToDrawing(size);
      ClearPaperSized(e);
    }
  }
}

// Makes another space the active one for calls that work on the active
// drawing only, and puts the previous one back however the call ends.
class ActiveTargetScope {
 public:
  explicit ActiveTargetScope(TKVAddrSpace* space) : kept_(ActiveAddrSpace()) {
    if (space != kept_) SetActiveAddrSpace(space);
  }
  ~ActiveTargetScope() {
    if (ActiveAddrSpace() != kept_) SetActiveAddrSpace(kept_);
  }
  ActiveTargetScope(const ActiveTargetScope&) = delete;
  ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;

 private:
  TKVAddrSpace* kept_;
};

// Whether the copy needs changes beyond its record (made in the target).
bool NeedsCopyAdjusting(const EntRecord& source, int32_t format) {
  const bool paper = PaperSized(source);
  if (format <= 3 && paper && source.hatched) return true;
  if (format <= 3 && paper && source.kind == kEntDimension) return true;
  if (format <= 2 && (source.kind == kEntPlainText || source.kind == kEntRtfText)) return true;
  return false;
}

// The changes of the copy that reach beyond its record: a paper-sized hatch
// fixed at drawing size, a paper-sized dimension's sizes with its shown
// attributes, and the text objects' paper sizes and centred wrap width
// (which 11.00 and 12.00 measure across the whole width, not from the
// centre). The copy is the target layer's last entity.
void AdjustCopy(TKVAddrSpace* target, const EntRecord& source, const LyrRecord& targetLayer, int32_t format) {
  const lgl_addr at = targetLayer.entlast;
  if (!target || isnil(at)) return;
  ActiveTargetScope scope(target);
  QuietUndo quiet;
  const bool textObject = source.kind == kEntPlainText || source.kind == kEntRtfText;
  EntRecord copy;
  if (!ent_getin(copy, target, at, textObject)) return;
  bool changed = false;
  // The record's own changes may have cleared the copy's flag already.
  const bool paper = PaperSized(source);
  if (format <= 3 && paper && copy.hatched && (copy.hatchopts & kHatchFollowScale) == 0) {
    HatchRec h;
    if (GetEntHatchDef(copy, h)) {
      mat4 id;
      setident(id);
      FollowEntHatch(copy, id, 0.0, PaperToDrawing(1.0));
    }
  }
  if (format <= 3 && paper && copy.kind == kEntDimension) {
    ent_scaledep(copy, false, true);
    ClearPaperSized(copy);
    changed = true;
  }
  if (format <= 2 && textObject) {
    if (TKVRTFText* obj = ParaTextOf(copy)) {
      if (format == 2 && paper && copy.kind == kEntPlainText) {
        const bool margin = Read_Ini_Bool("Smart Text", "Smart Text Margin Obeys TextScale", true);
        ParaObjectConvertSizes(*obj, margin, [](double v) { return PaperToDrawing(v); });
        ClearPaperSized(copy);
        changed = true;
      }
      if (obj->Block1.HAlign == 1) {
        obj->WrapWidth *= 2;
        changed = true;
      }
    }
  }
  if (changed) ent_updates(copy);
}

// ---- cutting a large polygon into triangles ------------------------------------------

struct Flat {
  double x, y;
};

double Cross(Flat o, Flat a, Flat b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double SignedArea(const std::vector<Flat>& p) {
  double s = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) s += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  return s / 2;
}

bool SegmentsCross(Flat a, Flat b, Flat c, Flat d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The polygon's plane: the two coordinates in which its normal is smallest
// (Newell's normal), so a tilted face keeps its shape when flattened.
int DropAxis(const std::vector<point>& v) {
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0, n = v.size(); i < n; ++i) {
    const point a = v[i], b = v[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  nx = std::fabs(nx), ny = std::fabs(ny), nz = std::fabs(nz);
  return nz >= nx && nz >= ny ? 2 : (ny >= nx ? 1 : 0);
}

Flat Project(point p, int drop) {
  if (drop == 2) return {p.x, p.y};
  if (drop == 1) return {p.z, p.x};
  return {p.y, p.z};
}

// The outline with every void joined to it by a bridge to the nearest
// outline vertex that the bridge can reach without crossing an edge.
std::vector<point> JoinVoids(std::vector<point> outer, std::vector<std::vector<point>> voids, int drop) {
  auto flat = [&](const std::vector<point>& v) {
    std::vector<Flat> f;
    for (const point& p : v) f.push_back(Project(p, drop));
    return f;
  };
  const bool ccw = SignedArea(flat(outer)) > 0;
  for (std::vector<point>& h : voids) {
    // Voids run against the outline.
    if ((SignedArea(flat(h)) > 0) == ccw) std::reverse(h.begin(), h.end());
  }
  for (const std::vector<point>& h : voids) {
    if (h.size() < 3) continue;
    const std::vector<Flat> fo = flat(outer);
    const std::vector<Flat> fh = flat(h);
    size_t bestO = 0, bestH = 0;
    double best = -1;
    for (size_t j = 0; j < fh.size(); ++j)
      for (size_t i = 0; i < fo.size(); ++i) {
        const double d = std::hypot(fo[i].x - fh[j].x, fo[i].y - fh[j].y);
        if (best >= 0 && d >= best) continue;
        bool clear = true;
        auto blocked = [&](const std::vector<Flat>& ring) {
          for (size_t k = 0, n = ring.size(); k < n && clear; ++k)
            if (SegmentsCross(fo[i], fh[j], ring[k], ring[(k + 1) % n])) clear = false;
        };
        blocked(fo);
        for (const std::vector<point>& other : voids) blocked(flat(other));
        if (clear) best = d, bestO = i, bestH = j;
      }
    if (best < 0) continue;
    std::vector<point> joined(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(bestO) + 1);
    for (size_t k = 0; k <= h.size(); ++k) joined.push_back(h[(bestH + k) % h.size()]);
    joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(bestO), outer.end());
    outer = std::move(joined);
  }
  return outer;
}

// Ear clipping: triangles of the ring as index triples; a ring it cannot
// finish (self-crossing) is closed off as a fan of what remains.
std::vector<std::array<size_t, 3>> Triangulate(const std::vector<point>& ring, int drop) {
  std::vector<Flat> f;
  for (const point& p : ring) f.push_back(Project(p, drop));
  const double sense = SignedArea(f) >= 0 ? 1.0 : -1.0;
  std::vector<size_t> idx(ring.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::vector<std::array<size_t, 3>> out;
  size_t guard = idx.size() * idx.size() + 8;
  while (idx.size() > 3 && guard-- > 0) {
    bool cut = false;
    for (size_t k = 0, n = idx.size(); k < n; ++k) {
      const size_t ia = idx[(k + n - 1) % n], ib = idx[k], ic = idx[(k + 1) % n];
      const Flat a = f[ia], b = f[ib], c = f[ic];
      if (Cross(a, b, c) * sense <= 0) continue;
      bool inside = false;
      for (size_t m = 0; m < n && !inside; ++m) {
        const size_t ip = idx[m];
        if (ip == ia || ip == ib || ip == ic) continue;
        const Flat p = f[ip];
        if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y)) continue;
        inside = Cross(a, b, p) * sense >= 0 && Cross(b, c, p) * sense >= 0 && Cross(c, a, p) * sense >= 0;
      }
      if (inside) continue;
      out.push_back({ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(k));
      cut = true;
      break;
    }
    if (!cut) break;
  }
  for (size_t k = 1; k + 1 < idx.size(); ++k) out.push_back({idx[0], idx[k], idx[k + 1]});
  return out;
}

}  // namespace

bool TfFileCrunch::WriteCrunchEntity(const EntRecord& source, LyrRecord& targetLayer) {
  const int32_t format = saveFormat;
  if (format < 1 || format > 4) return CopyEntityToTarget(source, targetLayer, source.ssbits);
  const int32_t bits = source.ssbits;

  // Object entities the format has no place for: the entities they show.
  if ((IsObjectKind(source.kind) && format == 1) || (source.kind == kEntRtfText && format == 2)) {
    EntRecord e = source;
    TKVEntityObj* obj = ObjectFromId(e.obj.obj);
    if (!obj) obj = objent_attach(e, e.kind, true, false);
    if (!obj) {
      ++lostEntities;
      return false;
    }
    int32_t written = 0;
    auto hand = [&](const EntRecord& produced, ObjDrawContext& ctx) {
      EntRecord out = produced;
      ent_tranany(out, ctx.matrix, false, false, 0);
      if (CopyEntityToTarget(out, targetLayer, bits)) ++written;
    };
    mat4 id;
    setident(id);
    const bool model = obj->IsArch();
    if (Prefs.AutoExtract2D || (Prefs.AutoExtract3D && !model)) {
      ObjDrawContext ctx;
      objent_explode(obj, e, ctx, kPlanMode, hand, id);
    }
    if (Prefs.AutoExtract3D && model) {
      ObjDrawContext ctx;
      objent_explode(obj, e, ctx, kModelMode, hand, id);
    }
    if (written == 0) ++lostEntities;
    return written > 0;
  }

  // Arrowheads on polylines: the arrow as the lines and head it is drawn
  // with, each stored with its own properties.
  if (format <= 2 && source.kind == kEntPolyline && ent_hasarrow(source)) {
    ArrowTarget out{target_, targetLayer.addr, targetLayer.entfirst, targetLayer.entlast, 0};
    PipeCtx c;
    pipe_ctx_clear(c);
    c.last_layer = NilAddr();
    c.flag_g = 0;
    c.flag_h = 1;
    c.owner = &out;
    mat4 id;
    setident(id);
    {
      QuietUndo quiet;
      pline_draw_arrows(c, source, 1, id, &pipe_null_line, &pipe_null_point);
    }
    targetLayer.entfirst = out.first;
    targetLayer.entlast = out.last;
    targetLayer.entcount = targetLayer.entcount + out.count;
    if (!intoDefinition_) WriteLayerRecord(targetLayer, target_ != ActiveAddrSpace());
    if (out.count == 0) ++lostEntities;
    return out.count > 0;
  }

  // Polygons and slabs above the older vertex limit: triangles (a slab's
  // bottom and top faces and one side face per edge).
  if ((source.kind == kEntPolygon || source.kind == kEntSlab) && source.poly.nverts > kOlderCountLimit) {
    const int32_t count = source.poly.nverts;
    const int32_t n = std::clamp<int32_t>(count, 0, kPolyMaxVerts);
    std::vector<point> outer(static_cast<size_t>(n));
    std::memcpy(outer.data(), reinterpret_cast<const uint8_t*>(&source) + offsetof(EntRecord, poly) +
                                  offsetof(EntPolygon, verts),
                sizeof(point) * static_cast<size_t>(n));
    std::vector<std::vector<point>> voids;
    TKVAddrSpace* from = AddrSpaceFromId(source.space);
    lgl_addr va = source.poly.voidfirst;
    for (int32_t guard = 0; !isnil(va) && from && guard < 10000; ++guard) {
      EntRecord v;
      if (!void_read(v, va, from)) break;
      const int32_t vcount = v.poly.nverts;
      const int32_t vn = std::clamp<int32_t>(vcount, 0, kPolyMaxVerts);
      std::vector<point> ring(static_cast<size_t>(vn));
      std::memcpy(ring.data(), reinterpret_cast<const uint8_t*>(&v) + offsetof(EntRecord, poly) +
                                   offsetof(EntPolygon, verts),
                  sizeof(point) * static_cast<size_t>(vn));
      voids.push_back(std::move(ring));
      va = v.next;
    }
    const int drop = DropAxis(outer);
    const std::vector<point> ring = voids.empty() ? outer : JoinVoids(outer, voids, drop);
    const auto triangles = Triangulate(ring, drop);
    const bool slab = source.kind == kEntSlab;
    const point top = source.poly.top;
    const point v0 = outer.empty() ? point{0, 0, 0} : outer[0];
    const point lift{top.x - v0.x, top.y - v0.y, top.z - v0.z};
    auto up = [&](point p) { return point{p.x + lift.x, p.y + lift.y, p.z + lift.z}; };
    int32_t written = 0;
    auto store = [&](std::initializer_list<point> pts) {
      EntRecord piece = source;
      piece.kind = kEntPolygon;
      EntPolygon poly{};
      poly.nverts = static_cast<int32_t>(pts.size());
      int32_t i = 0;
      for (const point& p : pts) poly.verts[i++] = p;
      for (int32_t k = 0; k < poly.nverts; ++k) poly.edgeflags[k] = 1;
      poly.voidfirst = NilAddr();
      poly.voidlast = NilAddr();
      piece.poly = poly;
      piece.atrfirst = NilAddr();
      piece.atrlast = NilAddr();
      if (CopyEntityToTarget(piece, targetLayer, bits)) ++written;
    };
    for (const auto& t : triangles) {
      store({ring[t[0]], ring[t[1]], ring[t[2]]});
      if (slab) store({up(ring[t[2]]), up(ring[t[1]]), up(ring[t[0]])});
    }
    if (slab) {
      auto sides = [&](const std::vector<point>& r) {
        for (size_t i = 0, m = r.size(); i < m; ++i) {
          const point a = r[i], b = r[(i + 1) % m];
          store({a, b, up(b), up(a)});
        }
      };
      sides(outer);
      for (const std::vector<point>& h : voids) sides(h);
    }
    if (written == 0) ++lostEntities;
    return written > 0;
  }

  EntRecord e = source;
  AdjustRecord(e, format);
  if (format <= 3) ClampCounts(e);
  if (!CopyEntityToTarget(e, targetLayer, bits)) return false;
  if (NeedsCopyAdjusting(source, format)) AdjustCopy(target_, source, targetLayer, format);
  return true;
}

bool TfFileCrunch::CopyTargetSymbolDef(const SymRec& source, SymRec& out) {
  if (saveFormat != 1) return CopySymbolDef(source, out, target_, false, true);
  TKVAddrSpace* from = AddrSpaceFromId(source.space);
  if (!from || !target_) return false;
  // The record, its name and attributes as the plain copy makes them, with
  // no entities; they follow one by one through the writer.
  SymRec shell = source;
  shell.entfirst = NilAddr();
  shell.entlast = NilAddr();
  shell.entcount = 0;
  if (!CopySymbolDef(shell, out, target_, false, true)) return false;

  // Like the plain copy: the definition's entities lie on no layer of the
  // target, so nothing of them is recorded for undo.
  QuietUndo quiet;
  // Put back however the copy ends (a nested definition is written inside
  // an outer one's walk; an error may end the walk).
  struct Into {
    bool& flag;
    bool kept;
    ~Into() { flag = kept; }
  } into{intoDefinition_, intoDefinition_};
  intoDefinition_ = true;
  lgl_addr first = NilAddr(), last = NilAddr();
  int32_t count = 0;
  uint8_t mode = 0;
  std::set<std::pair<int32_t, int32_t>> seen;
  EntRecord e;
  for (lgl_addr a = source.entfirst; !isnil(a) && ent_getin(e, from, a, true); a = lgl_addr{e.next}) {
    if (!seen.insert({a.page, a.offset}).second) break;
    // The definition's mode follows its entities, as in the plain copy.
    if (e.optbytes[kSymbolModeOpt] != 0) mode = e.optbytes[kSymbolModeOpt];
    LyrRecord layer;
    if (!MatchEntLayer(target_, e, layer, false)) continue;
    // The copy joins the definition's chain; the symbol layer stays empty.
    layer.entfirst = first;
    layer.entlast = last;
    layer.entcount = count;
    EntRecord plain = e;
    plain.ssbits = 0;  // a definition's entities belong to no selection set
    const bool written = WriteCrunchEntity(plain, layer);
    first = lgl_addr{layer.entfirst};
    last = lgl_addr{layer.entlast};
    count = layer.entcount;
    if (written && e.grpend) ent_setgrpendin(target_, last, true);
  }

  // Read again: nested definitions copied meanwhile may have moved links.
  SymRec fresh;
  if (sym_getin(target_, fresh, out.addr, false)) out = fresh;
  out.entfirst = first;
  out.entlast = last;
  out.entcount = count;
  if (mode != 0) out.modebyte = mode;
  sym_update(out);
  return true;
}

}  // namespace krvn
