#include "core/math_constants.h"
#include "display/entity_extent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/paper_scale.h"
#include "database/upcalls.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/entity_visibility.h"
#include "display/view_routines.h"
#include "geometry/clipping.h"
#include "geometry/number_checks.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {


// Savevar bytes that switch instance clip boxes off.
constexpr size_t kSavevarXrefClipOff = 2005;
constexpr size_t kSavevarSymbolClipOff = 2006;
// Savevar byte: dimensions are shown.
constexpr size_t kSavevarDimsShown = 1056;
// Sv byte: the clip cube ignores z.
constexpr size_t kSvCubeNoZ = 1073;

// Definitions nested deeper than this are taken for a loop even when no
// address repeats (a chain of distinct copies that never ends).
constexpr int kMaxSymbolNesting = 64;

TKVAddrSpace* SpaceOfEntityExtent(const EntRecord& e) {
  TKVAddrSpace* s = AddrSpaceFromId(e.space);
  return s ? s : ActiveAddrSpace();
}

point OriginImage(const EntRecord& e) {
  point r;
  pnt_xform(point{0, 0, 0}, r, mat4{e.matrix});
  return r;
}

bool FiniteEntityExtent(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A height that is not a number stays one, so the box is refused.
void OrderedZ(double z1, double z2, point& min, point& max) {
  if (std::isnan(z1) || std::isnan(z2)) {
    min.z = max.z = std::nan("");
    return;
  }
  min.z = std::min(z1, z2);
  max.z = std::max(z1, z2);
}

bool SmartText(int32_t kind) { return kind == kEntPlainText || kind == kEntRtfText; }

// The cube's box into min and max; only x and y when the cube ignores z.
void TakeCubeBox(point& min, point& max) {
  const point lo = SvClipCubeMin(), hi = SvClipCubeMax();
  min.x = lo.x;
  min.y = lo.y;
  max.x = hi.x;
  max.y = hi.y;
  if (!Sv.Flag(kSvCubeNoZ)) {
    min.z = lo.z;
    max.z = hi.z;
  }
}

// Hands a measured box over only when it holds finite values.
bool Give(point lo, point hi, point& min, point& max) {
  if (!ext_finite(lo, hi)) return false;
  min = lo;
  max = hi;
  return true;
}

// Draws the entity through a private measuring context into a box grower.
// Dimensions pass their segments only.
bool MeasurePass(const EntRecord& e, point& min, point& max, bool segmentsOnly) {
  BoxGrower g;
  g.first = 1;
  ext_empty(g.min, g.max);
  PipeCtx c;
  pipe_ctx_geom(c);
  c.owner = &g;
  // The measure is in drawing coordinates: nothing projects, cuts or
  // stands in boxes for small things, and nothing is recorded for undo.
  c.clip_cube = 0;
  setident(c.proj_matrix);
  c.min_text_px = 0;
  c.min_sym_px = 0;
  c.undo_track = 0;
  c.poll_break = 0;
  c.count_entities = 0;
  mat4 ident;
  setident(ident);
  draw_ent(c, e, -2, false, ident, &box_grow_line, segmentsOnly ? &pipe_null_point : &box_grow_pt, true);
  if (g.first) return false;
  return Give(g.min, g.max, min, max);
}

// Kinds whose drawing routine has not come yet keep the record's own measure.
bool Drawable(const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind >= kEntObject && kind <= kEntLastObject) return true;
  return ent_draw_routine(kind) != nullptr;
}

bool ReadPointAtr(TKVAddrSpace* space, lgl_addr first, const char* name, point& p) {
  AtrRecord a;
  if (!atr_findin(space, first, name, a)) return false;
  std::memcpy(&p, &a.value.pntVal, sizeof p);
  return true;
}

// The instance clip box (symbols and references alike).
bool InstanceClip(const EntRecord& inst, point& min, point& max, bool clipFlag, size_t offSwitch) {
  TKVAddrSpace* space = SpaceOfEntityExtent(inst);
  const lgl_addr first = inst.atrfirst;
  AtrRecord on;
  point lo{}, hi{};
  const bool applies = atr_findin(space, first, "KV-XCLIP_ON", on) && (on.value.intVal & 1) != 0 &&
                       !Savevar.Flag(offSwitch) && ReadPointAtr(space, first, "KV-XCLIP_MIN", lo) &&
                       ReadPointAtr(space, first, "KV-XCLIP_MAX", hi);
  const uint8_t exemptByte = ent_cube_exempt_byte(inst);
  if (applies) {
    if (!clipFlag) {
      pnt_max(lo, min);
      pnt_min(hi, max);
      return true;
    }
    // With the cube shown as a box the cube decides, unless the instance is
    // exempt from it.
    if (!(exemptByte == 0 && SvClipCubeOn())) {
      AtrRecord noz;
      const bool planOnly = atr_findin(space, first, "KV-XCLIP_NOZ", noz);
      min.x = lo.x;
      min.y = lo.y;
      max.x = hi.x;
      max.y = hi.y;
      if (!planOnly) {
        min.z = lo.z;
        max.z = hi.z;
      }
      return true;
    }
  }
  return exemptByte == 1;
}

// The definitions being measured, outermost first: a definition met again
// holds itself.
struct OpenSymbol {
  AddrSpaceId space;
  lgl_addr addr;
};
std::vector<OpenSymbol> g_open_symbols;
bool g_self_holdingEntityExtent = false;

bool SymbolOpen(AddrSpaceId space, lgl_addr addr) {
  if (static_cast<int>(g_open_symbols.size()) >= kMaxSymbolNesting) return true;
  for (const OpenSymbol& s : g_open_symbols)
    if (s.space == space && eq_lgl_addr(s.addr, addr)) return true;
  return false;
}

}  // namespace

// ---- boxes ---------------------------------------------------------------------------

void minmax_xyz(point& min, point& max, double x, double y, double z) {
  if (x < min.x) min.x = x;
  if (x > max.x) max.x = x;
  if (y < min.y) min.y = y;
  if (y > max.y) max.y = y;
  if (z < min.z) min.z = z;
  if (z > max.z) max.z = z;
}

void box_extend2d(point& min, point& max, point p) {
  if (p.x < min.x) min.x = p.x;
  if (p.x > max.x) max.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.y > max.y) max.y = p.y;
}

double box_fold(const point* pts, int32_t coord, bool wantMax) {
  auto at = [&](int i) { return coord == 0 ? pts[i].x : coord == 1 ? pts[i].y : pts[i].z; };
  double r = at(0);
  for (int i = 1; i < 8; ++i) r = wantMax ? std::max(r, at(i)) : std::min(r, at(i));
  return r;
}

void box8corners(point min, point max, point corners[8]) {
  for (int i = 0; i < 8; ++i)
    corners[i] = point{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
}

void box_xform(point& min, point& max, const mat4& m) {
  point c[8];
  box8corners(min, max, c);
  for (point& p : c) pnt_xform(p, p, m);
  min = point{box_fold(c, 0, false), box_fold(c, 1, false), box_fold(c, 2, false)};
  max = point{box_fold(c, 0, true), box_fold(c, 1, true), box_fold(c, 2, true)};
}

void arc_box(point centre, point& min, point& max, double endang, double startang, double radius) {
  const point a{centre.x + radius * std::cos(startang), centre.y + radius * std::sin(startang), centre.z};
  const point b{centre.x + radius * std::cos(endang), centre.y + radius * std::sin(endang), centre.z};
  min = max = a;
  box_extend2d(min, max, b);
  if (betweenang(0.0, startang, endang)) max.x = centre.x + radius;
  if (betweenang(kHalfPi, startang, endang)) max.y = centre.y + radius;
  if (betweenang(kPi, startang, endang)) min.x = centre.x - radius;
  if (betweenang(3.0 * kHalfPi, startang, endang)) min.y = centre.y - radius;
}

void box_grow(BoxGrower& g, point p) {
  if (g.first) {
    g.min = g.max = p;
    g.first = 0;
    return;
  }
  if (p.x < g.min.x) g.min.x = p.x;
  else if (p.x > g.max.x) g.max.x = p.x;
  if (p.y < g.min.y) g.min.y = p.y;
  else if (p.y > g.max.y) g.max.y = p.y;
  if (p.z < g.min.z) g.min.z = p.z;
  else if (p.z > g.max.z) g.max.z = p.z;
}

void box_grow_pt(PipeCtx& c, point p, int32_t /*kind*/, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/) {
  auto* g = static_cast<BoxGrower*>(c.owner);
  if (!g) return;
  point r;
  pnt_xform(p, r, m);
  box_grow(*g, r);
}

void box_grow_line(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                   TKVAddrSpace* /*space*/) {
  auto* g = static_cast<BoxGrower*>(c.owner);
  if (!g) return;
  point r;
  pnt_xform(p1, r, m);
  box_grow(*g, r);
  pnt_xform(p2, r, m);
  box_grow(*g, r);
}

// ---- single entities -------------------------------------------------------------------

bool ent_extent_kind(const EntRecord& e, point& min, point& max, bool force) {
  if (!force && ent_ispspace(e, false)) return false;
  const int32_t kind = e.kind;
  if (kind == kEntConstLine) return false;
  point lo{}, hi{};
  switch (kind) {
    case kEntLine:
    case kEntLine3D: {
      const point a = e.line.p1, b = e.line.p2;
      if (!FiniteEntityExtent(a) || !FiniteEntityExtent(b)) return false;
      lo = point{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
      hi = point{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
      return Give(lo, hi, min, max);
    }
    case kEntCircle: {
      const EntCircle c = e.circle;
      lo = point{c.centre.x - c.radius, c.centre.y - c.radius, 0};
      hi = point{c.centre.x + c.radius, c.centre.y + c.radius, 0};
      OrderedZ(c.z1, c.z2, lo, hi);
      return Give(lo, hi, min, max);
    }
    case kEntArc: {
      const EntCircle c = e.circle;
      arc_box(c.centre, lo, hi, c.endang, c.startang, c.radius);
      OrderedZ(c.z1, c.z2, lo, hi);
      return Give(lo, hi, min, max);
    }
    case kEntBezier:
    case kEntBSpline: {
      // A count past the list is a damaged record: only the list is read.
      const int32_t n = std::clamp(int32_t{e.curve.npts}, 0, kCurveMaxPoints);
      if (n <= 0) {
        setpoint(min, 0.0);
        setpoint(max, 0.0);
        return false;
      }
      std::memcpy(&lo, &e.curve.pts[0], sizeof lo);
      hi = lo;
      for (int32_t i = 1; i < n; ++i) {
        point p;
        std::memcpy(&p, &e.curve.pts[i], sizeof p);
        if (!FiniteEntityExtent(p)) return false;
        box_extend2d(lo, hi, p);
      }
      OrderedZ(e.curve.z1, e.curve.z2, lo, hi);
      return Give(lo, hi, min, max);
    }
    case kEntPoint: {
      const point p = e.marker.p1;
      lo = point{p.x - 1.0, p.y - 1.0, p.z};
      hi = point{p.x + 1.0, p.y + 1.0, p.z};
      return Give(lo, hi, min, max);
    }
    case kEntDimension:
      if (!Savevar.Flag(kSavevarDimsShown)) return false;
      if (!Drawable(e)) return ent_extent_record(e, min, max, force);
      return MeasurePass(e, min, max, true);
    default:
      break;
  }
  if (kind == kEntEllipse || kind == kEntText || (kind >= kEntArc3D && kind <= kEntRevolution)) {
    if (!Drawable(e)) return ent_extent_record(e, min, max, force);
    return MeasurePass(e, min, max, false);
  }
  if (kind >= kEntObject && kind <= kEntLastObject) {
    // Doors and windows count only while their object can be converted.
    // One not loaded cannot tell and measures what it draws.
    if (kind == kEntDoor || kind == kEntWindow) {
      const ObjectId id = e.obj.obj;
      TKVEntityObj* obj = ObjectFromId(id);
      if (obj && !obj->CanConvert()) {
        ext_empty(min, max);
        return false;
      }
    }
    if (MeasurePass(e, min, max, false)) return true;
    ext_empty(min, max);
    return false;
  }
  setpoint(min, 0.0);
  setpoint(max, 0.0);
  return false;
}

bool xref_extent(const EntRecord& inst, point& min, point& max, bool refresh, bool clipFlag) {
  if (refresh) Files().XrefExtentsUpdate(inst, false);
  TKVAddrSpace* space = SpaceOfEntityExtent(inst);
  const lgl_addr first = inst.atrfirst;
  AtrRecord layer;
  if (atr_findin(space, first, "XREF-LAYER", layer)) {
    point lo{0, 0, 0}, hi{0, 0, 0};
    if (!ReadPointAtr(space, first, "XREF-MIN", lo) || !pnt_valid(lo)) lo = point{0, 0, 0};
    if (!ReadPointAtr(space, first, "XREF-MAX", hi) || !pnt_valid(hi)) hi = point{0, 0, 0};
    box_xform(lo, hi, mat4{inst.matrix});
    min = lo;
    max = hi;
  } else {
    min = max = OriginImage(inst);
  }
  return InstanceClip(inst, min, max, clipFlag, kSavevarXrefClipOff);
}

bool sym_extent(const EntRecord& inst, point& min, point& max, bool& found, bool clipFlag) {
  found = false;
  TKVAddrSpace* space = SpaceOfEntityExtent(inst);
  SymRec def;
  const lgl_addr symaddr = inst.sym.symaddr;
  const bool outermost = g_open_symbols.empty();
  if (outermost) g_self_holdingEntityExtent = false;
  if (space && !isnil(symaddr) && sym_getin(space, def, symaddr, false)) {
    TKVAddrSpace* defSpace = AddrSpaceFromId(def.space);
    if (!defSpace) defSpace = space;
    const AddrSpaceId key = AddrSpaceIdOf(space);
    if (SymbolOpen(key, symaddr)) {
      // The definition holds itself: measuring it would never end.
      g_self_holdingEntityExtent = true;
      return false;
    }
    // Popped on every way out, a database error from a damaged member
    // included.
    struct Opened {
      explicit Opened(OpenSymbol s) { g_open_symbols.push_back(s); }
      ~Opened() { g_open_symbols.pop_back(); }
      Opened(const Opened&) = delete;
      Opened& operator=(const Opened&) = delete;
    };
    std::optional<Opened> opened(std::in_place, OpenSymbol{key, symaddr});
    point lo{}, hi{};
    const int32_t viewMode = SvViewMode();
    const lgl_addr data = inst.sym.symdata;
    const bool dataValid = !isnil(data) && addrSpcValid(space, data);
    ChainWalkGuard guard;
    EntRecord m;
    for (lgl_addr a = def.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(m, defSpace, a, true);) {
      a = m.next;
      if (!ent_vis_attr(m, viewMode)) continue;
      if (m.kind == kEntAtrText) {
        m.atext.linked = dataValid ? 1 : 0;
        if (dataValid) m.atext.linkaddr = data;
        else m.atext.linkaddr = NilAddr();
      }
      point mlo, mhi;
      if (!ent_extent_calc(m, mlo, mhi, kExtentPlain, false)) continue;
      if (!found) {
        lo = mlo;
        hi = mhi;
        found = true;
      } else {
        pnt_min(mlo, lo);
        pnt_max(mhi, hi);
      }
    }
    opened.reset();
    if (found) {
      mat4 own = inst.matrix;
      if (ent_annot(inst) == 1) matpaperscale(own, false, true);
      box_xform(lo, hi, own);
      if (ext_finite(lo, hi)) {
        min = lo;
        max = hi;
      } else {
        found = false;
      }
    }
  } else {
    min = max = OriginImage(inst);
    found = ext_finite(min, max);
  }
  if (outermost && g_self_holdingEntityExtent) {
    g_self_holdingEntityExtent = false;
    wrterri(kMsgSymbolHoldsItself, false);
  }
  return InstanceClip(inst, min, max, clipFlag, kSavevarSymbolClipOff);
}

bool ent_extent_calc(const EntRecord& e, point& min, point& max, int32_t mode, bool force) {
  if (mode < kExtentPlain || mode > kExtentCubeCut) return false;
  if (!force && ent_ispspace(e, false)) return false;
  bool cubeBox = false;
  if (mode == kExtentDisplay) cubeBox = ClipCubeDisplay;
  if (mode == kExtentDrawing) cubeBox = ClipCubeExtents || Sv.Flag(kSvCubeNoZ);
  const bool cubeOn = SvClipCubeOn();
  const int32_t kind = e.kind;
  bool found = false, exempt = false;
  if (kind == kEntXRef) {
    // Mode 3 leaves a loaded reference's box as the caller passed it.
    found = true;
    if (Files().XrefLoaded(e)) {
      if (mode != kExtentCubeCut) {
        exempt = xref_extent(e, min, max, mode == kExtentDisplay || mode == kExtentDrawing, cubeBox);
        found = ext_finite(min, max);
      }
    } else {
      min = max = OriginImage(e);
      found = ext_finite(min, max);
    }
  } else if (kind == kEntSymbol) {
    exempt = sym_extent(e, min, max, found, cubeBox);
  } else if (cubeOn && ent_cube_exempt_byte(e) == 0) {
    if (cubeBox) {
      if (Sv.Flag(kSvCubeNoZ)) ent_extent_kind(e, min, max, force);
      TakeCubeBox(min, max);
      found = true;
    } else {
      found = ent_extent_kind(e, min, max, force);
    }
  } else {
    if (SmartText(kind) && ent_annot(e) != 0) {
      TKVAddrSpace* space = SpaceOfEntityExtent(e);
      if (space && space->objects) space->objects->InvalidateAddr(e.addr);
    }
    found = ent_extent_kind(e, min, max, force);
    exempt = ent_cube_exempt(e);
  }
  if (found && cubeOn && !exempt && mode != kExtentPlain) {
    if (cubeBox) {
      TakeCubeBox(min, max);
    } else {
      const point lo = SvClipCubeMin(), hi = SvClipCubeMax();
      point a = min, b = max;
      if (!clip(a, b, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, true)) ext_empty(min, max);
      pnt_max(lo, min);
      pnt_min(hi, max);
    }
  }
  return found;
}

bool ent_extent(const EntRecord& e, point& min, point& max, bool force) {
  if (!force && ent_ispspace(e, false)) return true;
  return ent_extent_calc(e, min, max, kExtentPlain, force);
}

void RegisterExtentExports() {
  KRVN_REGISTER_EXPORT("ent_extent", &ent_extent,
                       "bool ent_extent(const EntRecord& e, point& min, point& max, bool force)");
  KRVN_REGISTER_EXPORT("minmax_xyz", &minmax_xyz, "void minmax_xyz(point& min, point& max, double x, double y, double z)");
}

}  // namespace krvn
