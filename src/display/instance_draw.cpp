#include "display/instance_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/chain_runs.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/paper_scale.h"
#include "database/upcalls.h"
#include "database/xref_index.h"
#include "display/display_list.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/entity_inside.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/entity_visibility.h"
#include "geometry/polygon_set.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "database/xref_clip_boundary.h"

namespace krvn {

namespace {

constexpr double kEpsScale = 1e-12;
constexpr double kDefaultSpacing = 384.0;

bool DrawFirstInSymbols() {
  static const bool on = Read_Ini_Bool("KnockOuts", "Draw First In Symbols", false);
  return on;
}
bool NewMergeClip() {
  static const bool on = Read_Ini_Bool("XREFS", "New Merge Clip", true);
  return on;
}
bool ScaleDependentNested() {
  static const bool on = Read_Ini_Bool("General", "Allow Scale Dependent Nested Symbols", false);
  return on;
}

// The deferred list of the outermost symbol walker (references keep their
// own once their drawings are walked).
using DeferredList = std::vector<entrectype*>;
DeferredList* g_sym_deferred = nullptr;

// Owns one deferred list for the outermost walker and frees it (and what
// is still in it) on every way out.
class DeferredScope {
 public:
  DeferredScope(DeferredList*& slot, bool outermost) : slot_(slot), active_(outermost) {
    if (active_) slot_ = &list_;
  }
  ~DeferredScope() {
    if (!active_) return;
    for (entrectype* r : list_) entrectype_destroy(r);
    slot_ = nullptr;
  }
  DeferredScope(const DeferredScope&) = delete;
  DeferredScope& operator=(const DeferredScope&) = delete;
  DeferredList& List() { return list_; }

 private:
  DeferredList*& slot_;
  bool active_;
  DeferredList list_;
};

// The definitions being drawn, outermost first: a definition met again
// holds itself and would be drawn to the nesting limit over and over.
struct OpenDefinition {
  AddrSpaceId space;
  uint64_t addr;
};
std::vector<OpenDefinition> g_open_defs;
bool g_self_holding = false;

bool DefinitionOpen(AddrSpaceId space, lgl_addr addr) {
  const uint64_t key = lgl_addr_key(addr);
  return std::any_of(g_open_defs.begin(), g_open_defs.end(),
                     [&](const OpenDefinition& d) { return d.space == space && d.addr == key; });
}

bool ReadPoint(TKVAddrSpace* space, lgl_addr first, const char* name, point& p) {
  AtrRecord a;
  if (!atr_findin(space, first, name, a)) return false;
  std::memcpy(&p, &a.value.pntVal, sizeof p);
  return true;
}

bool ReadInt(TKVAddrSpace* space, lgl_addr first, const char* name, int32_t& v) {
  AtrRecord a;
  if (!atr_findin(space, first, name, a)) return false;
  v = a.value.intVal;
  return true;
}

// The clip boundary of the instance in the frame of the enclosing walk:
// its stored boundary (or its clip box) mapped through m.
void ClipBoundary(const EntRecord& inst, const point& lo, const point& hi, const mat4& m, Tgpc_polygon& q,
                  point& zlo, point& zhi) {
  point blo = lo, bhi = hi;
  xclipPolyGet(blo, bhi, inst, false, q, m);
  pnt_xform(lo, zlo, m);
  pnt_xform(hi, zhi, m);
}

// The outline of a clipped reference's boundary (drawn by the reference
// code when the instance is clipped and its drawing loaded). The outline is
// the clip's own edge: only the clip around the instance cuts it.
void DrawClipOutline(PipeCtx& c, const PipeCtx& saved, const EntRecord& inst, const mat4& m, PipeLineFn line,
                     PipePointFn pt, int32_t mode) {
  PipeCtx o;
  std::memcpy(static_cast<void*>(&o), &c, sizeof o);
  o.clip_cube = saved.clip_cube;
  o.clip_poly = saved.clip_poly;
  o.clip_is_box = saved.clip_is_box;
  o.cube_min = saved.cube_min;
  o.cube_max = saved.cube_max;
  o.cube_no_z = saved.cube_no_z;
  Files().XrefClipOutline(inst, o, m, line, pt, mode);
  c.break_code = o.break_code;
  c.entity_counter = o.entity_counter;
}

// The placeholder of a reference: a large cross at its insertion point.
void DrawPlaceholder(PipeCtx& c, const PipeCtx& saved, const EntRecord& inst, const mat4& M, int32_t mode,
                     PipePointFn pt) {
  c.clip_cube = saved.clip_cube;
  PipePen pen;
  pipe_pen_set(c, pen, inst);
  pt(c, point{0, 0, 0}, kMarkerRefPlaceholder, M, pen, mode);
}

// Walks the definition's chain in order (a loop or an unreadable record
// ends the walk).
template <typename Fn>
void ForEachChild(TKVAddrSpace* space, lgl_addr first, PipeCtx& c, Fn fn) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && c.break_code == 0 && guard.Visit(a) && ent_getin(e, space, a, false);) {
    a = e.next;
    fn(e);
  }
}

void InvalidateSmart(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (space && space->objects) space->objects->InvalidateAddr(e.addr);
}

}  // namespace

entrectype* entrectype_create(const EntRecord& e, const PipeCtx& c, const mat4& m) {
  auto* r = new entrectype;
  r->e = e;
  r->m = m;
  std::memcpy(static_cast<void*>(&r->ctx), &c, sizeof c);
  return r;
}

void entrectype_destroy(entrectype* r) { delete r; }

// ---- clip -----------------------------------------------------------------------

namespace {

// The enclosing clip an instance's clip is merged with: the fields of the
// context it was met in that the set-up reads.
struct OuterClip {
  Tgpc_polygon* poly;
  point lo;
  point hi;
  uint8_t cube;
  uint8_t noZ;
  uint8_t nested;
};

OuterClip OuterClipOf(const PipeCtx& c) {
  return OuterClip{c.clip_poly, c.cube_min, c.cube_max, c.clip_cube, c.cube_no_z,
                   static_cast<uint8_t>(c.in_xref || c.in_symbol)};
}

bool OuterClipApplies(const OuterClip& saved, const EntRecord& inst) {
  if (!saved.cube) return false;
  const bool nested = saved.nested != 0;
  if (NewMergeClip()) return !ent_cube_exempt(inst) || (SvNestedClipsMerge() && nested);
  return (SvNestedClipsMerge() && nested) || (inst.kind == kEntSymbol && !ent_cube_exempt(inst));
}

bool ClipSetup(const OuterClip& saved, PipeCtx& c, const EntRecord& inst, const mat4& m) {
  auto* p = new Tgpc_polygon();
  if (saved.cube) {
    if (saved.poly) {
      p->Assign(saved.poly);
    } else {
      p->NewContour();
      p->AddVertex(saved.lo.x, saved.lo.y);
      p->AddVertex(saved.lo.x, saved.hi.y);
      p->AddVertex(saved.hi.x, saved.hi.y);
      p->AddVertex(saved.hi.x, saved.lo.y);
    }
  }
  c.clip_poly = p;

  bool result = true;
  const bool ignored = inst.kind == kEntXRef ? SavevarXrefClipIgnored() : SavevarSymbolClipIgnored();
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  int32_t on = 0;
  point lo{}, hi{};
  if (c.view_mode == 0 && c.xclip_on && !ignored && space && ReadInt(space, inst.atrfirst, "KV-XCLIP_ON", on) &&
      (on & 1) != 0 && ReadPoint(space, inst.atrfirst, "KV-XCLIP_MIN", lo) &&
      ReadPoint(space, inst.atrfirst, "KV-XCLIP_MAX", hi)) {
    Tgpc_polygon q;
    point zlo, zhi;
    ClipBoundary(inst, lo, hi, m, q, zlo, zhi);
    c.clip_cube = 1;
    Point2D qlo{}, qhi{};
    q.GetExtents(qlo, qhi, true);
    c.cube_min = point{qlo.x, qlo.y, std::min(zlo.z, zhi.z)};
    c.cube_max = point{qhi.x, qhi.y, std::max(zlo.z, zhi.z)};
    AtrRecord noz;
    c.cube_no_z = atr_findin(space, inst.atrfirst, "KV-XCLIP_NOZ", noz) ? 1 : 0;
    if (OuterClipApplies(saved, inst)) {
      gpc_polygon_clip(GPC_INT, q, *p, q);
      const bool apart = c.cube_min.z > saved.hi.z || c.cube_max.z < saved.lo.z;
      if (q.TotalVertices() == 0 || (apart && !c.cube_no_z && !(SvNestedClipsMerge() && saved.noZ))) {
        q.Clear();
        result = false;
      } else {
        q.GetExtents(qlo, qhi, true);
        c.cube_min.x = qlo.x;
        c.cube_min.y = qlo.y;
        c.cube_max.x = qhi.x;
        c.cube_max.y = qhi.y;
        if (c.cube_no_z && saved.noZ) {
          c.cube_no_z = 1;
        } else if (c.cube_no_z) {
          c.cube_no_z = 0;
          c.cube_min.z = saved.lo.z;
          c.cube_max.z = saved.hi.z;
        } else if (saved.noZ) {
          if (SvNestedClipsMerge()) c.cube_no_z = 1;
        } else {
          c.cube_min.z = std::max(c.cube_min.z, saved.lo.z);
          c.cube_max.z = std::min(c.cube_max.z, saved.hi.z);
        }
      }
    }
    p->Assign(&q);
  }
  c.clip_is_box = p->TotalVertices() == 0 || p->IsRectangle() ? 1 : 0;
  return result;
}

}  // namespace

bool inst_outer_clip(const PipeCtx& saved, const EntRecord& inst) { return OuterClipApplies(OuterClipOf(saved), inst); }

bool inst_clip_setup(PipeCtx& saved, PipeCtx& c, const EntRecord& inst, const mat4& m) {
  std::memcpy(static_cast<void*>(&saved), &c, sizeof c);
  return ClipSetup(OuterClipOf(saved), c, inst, m);
}

// ---- line types of references -----------------------------------------------------

void xref_lt_enter(XrefLtSlot& saved, const PipeCtx& c) {
  // A reference's drawing keeps its own line-type table; the host's
  // definition replaces its entry while the reference is walked. Without a
  // loaded reference there is no entry to swap.
  saved.ltype = c.xref_ltype;
  saved.swapped = false;
}

void xref_lt_leave(const XrefLtSlot& /*saved*/, const PipeCtx& /*c*/) {}

// ---- children -----------------------------------------------------------------------

void sym_ent_draw(PipeCtx& c, const EntRecord& inst, EntRecord& child, PipeLineFn line, PipePointFn pt,
                  const mat4& m, bool list, int32_t mode) {
  if (ent_ispspace(child, false)) return;
  const bool paperInst = inst.scaledep == 1;
  if (paperInst) child.spacing = child.spacing * cvpaperdis(false, false, 1.0);
  if (child.kind == kEntAtrText) {
    TKVAddrSpace* space = AddrSpaceFromId(inst.space);
    const lgl_addr data = inst.sym.symdata;
    const bool valid = space && !isnil(data) && addrSpcValid(space, data);
    child.atext.linked = valid ? 1 : 0;
    child.atext.linkaddr = valid ? data : NilAddr();
  }
  // A pattern that does not scale with the symbol keeps its size.
  const uint8_t paperOn = c.paper_scale_on;
  const point paperScale = c.paper_scale;
  if (child.hatched && c.show_hatch && (child.hatchopts & 8) == 0 && !paperInst) {
    const mat4 im = inst.matrix;
    const double s = std::fabs(mat_scalefactor(im, false));
    if (s > kEpsScale) {
      c.paper_scale_on = 1;
      c.paper_scale = point{1 / s, 1 / s, 1 / s};
    }
  }
  draw_ent(c, child, mode, list, m, line, pt);
  c.paper_scale_on = paperOn;
  c.paper_scale = paperScale;
  ent_poll_break(c);
}

void xref_ent_draw(PipeCtx& c, const EntRecord& inst, EntRecord child, bool& drawn, PipeLineFn line, PipePointFn pt,
                   const mat4& m, bool list, int32_t mode) {
  const uint8_t flags = inst.xref.xrefopt3;
  if (child.kind == kEntXRef) {
    const int32_t idx = child.xref.xrefidx;
    if (idx == -2 || flags != 0) return;
  }
  drawn = true;
  const uint8_t hatch = c.show_hatch;
  if (inst.xref.xrefopt2 != 1) c.show_hatch = 0;
  draw_ent(c, child, mode, list, m, line, pt);
  c.show_hatch = hatch;
}

// ---- walkers ---------------------------------------------------------------------------

namespace {

// -1 until first asked: then the key's value, until the configuration
// dialog switches it.
int g_displayNesting = -1;
void ResetDisplayNesting() { g_displayNesting = -1; }
KRVN_GLOBAL_RESET(&ResetDisplayNesting);

bool DisplayNesting() { return XrefDisplayNesting(); }

}  // namespace

namespace {

bool g_culling = true;

// Lines are learnt into runs this long at most: short
// enough that a clip of a small part of a large drawing reads little more
// than what it shows.
constexpr int32_t kCullRunLength = 64;

// The clip box every segment of the walk is cut against (pipe_seg_clip) and
// the matrix that takes the referenced drawing there. Off unless the box
// decides alone: plan view, the box on, and a matrix whose plan x and y do
// not depend on z (the runs and extents hold plan boxes). A selection
// preview lets cube-exempt lines through the box, so it culls nothing.
struct CullBox {
  bool on = false;
  point lo{};
  point hi{};
  mat4 m{};

  CullBox(const PipeCtx& c, const mat4& M, PipeLineFn line) {
    // Only the pipeline's own line outputs cut at the box; other callers
    // (snap candidates, measuring) are handed every segment as before.
    const bool cuts = line == &pipe_line_cb || line == &pipe_line;
    on = g_culling && cuts && c.clip_cube && c.view_mode == 0 && c.xform_depth > 0 && drag_mode != 1000 &&
         M.m[2][0] == 0.0 && M.m[2][1] == 0.0;
    if (!on) return;
    lo = c.cube_min;
    hi = c.cube_max;
    m = M;
  }

  // Whether the plan box (lo, hi) of the referenced drawing lies wholly
  // outside the clip box once placed. The margin keeps rounding between
  // placing the box's corners and placing the entity's own points from
  // dropping anything that touches the box.
  bool Misses(const point& blo, const point& bhi) const {
    const point corners[4] = {{blo.x, blo.y, 0}, {bhi.x, blo.y, 0}, {bhi.x, bhi.y, 0}, {blo.x, bhi.y, 0}};
    point mn{}, mx{};
    for (int i = 0; i < 4; ++i) {
      point q;
      pnt_xform(corners[i], q, m);
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
      if (i == 0 || q.x < mn.x) mn.x = q.x;
      if (i == 0 || q.y < mn.y) mn.y = q.y;
      if (i == 0 || q.x > mx.x) mx.x = q.x;
      if (i == 0 || q.y > mx.y) mx.y = q.y;
    }
    const double margin =
        1e-9 * (1.0 + std::max({std::fabs(mn.x), std::fabs(mn.y), std::fabs(mx.x), std::fabs(mx.y)}));
    return mx.x < lo.x - margin || mn.x > hi.x + margin || mx.y < lo.y - margin || mn.y > hi.y + margin;
  }
};

// Stretches of a referenced drawing's layer chains learnt while walking
// them: consecutive lines without attributes, with the box of their plan
// extents. Kept per address space, beside the runs window walks learn
// (database/chain_runs.h), because these hold lines only: a circle or arc
// drawn with a line type places pattern strokes off its curve before the
// clip, so its extent does not bound what it draws. A run is a fact about
// the stored bytes as they were read and holds while none of the pages its
// records lie on has been written since.
struct CullRun {
  lgl_addr next{-1, 0};
  bool hasBox = false;
  point min{};
  point max{};
  int32_t count = 0;
  std::vector<int32_t> pages;
  uint64_t clock = 0;
};

struct SpaceRuns {
  TKVAddrSpace* space = nullptr;
  std::unordered_map<uint64_t, CullRun> runs;
};

std::unordered_map<AddrSpaceId, SpaceRuns> g_cull_runs;

void ResetCulling() {
  g_cull_runs.clear();
  g_culling = true;
}
const GlobalResetRegistration kResetCulling(ResetCulling);

// The runs of a space; those of a space that was closed (its handle names
// another one now, or none) are dropped first.
SpaceRuns& RunsOf(TKVAddrSpace* space) {
  for (auto it = g_cull_runs.begin(); it != g_cull_runs.end();) {
    if (AddrSpaceFromId(it->first) != it->second.space)
      it = g_cull_runs.erase(it);
    else
      ++it;
  }
  SpaceRuns& r = g_cull_runs[space->id];
  r.space = space;
  return r;
}

const CullRun* CullRunAt(SpaceRuns& index, lgl_addr first) {
  const auto it = index.runs.find(lgl_addr_key(first));
  if (it == index.runs.end()) return nullptr;
  const TKVAddrSpace& s = *index.space;
  for (const int32_t p : it->second.pages) {
    if (p < 0 || p >= s.pageCount || s.pages[static_cast<size_t>(p)].written > it->second.clock) {
      index.runs.erase(it);
      return nullptr;
    }
  }
  return &it->second;
}

// The run being learnt while the walk reads the chain.
struct RunLearner {
  SpaceRuns* index = nullptr;
  bool open = false;
  lgl_addr first{-1, 0};
  lgl_addr expect{-1, 0};
  CullRun run;

  explicit RunLearner(SpaceRuns* i) : index(i) {}
  bool Enabled() const { return index != nullptr; }

  // The run ends before at; recorded when the walk followed it there.
  void Close(lgl_addr at) {
    if (open && run.count > 0 && eq_lgl_addr(expect, at)) {
      run.next = at;
      std::sort(run.pages.begin(), run.pages.end());
      run.pages.erase(std::unique(run.pages.begin(), run.pages.end()), run.pages.end());
      // Runs whose boundaries moved are never looked up again; rather than
      // track them, the index starts over when it outgrows the drawing.
      const size_t limit =
          std::max<size_t>(4096, static_cast<size_t>(std::max(index->space->usedTotal, 0)) / 16);
      if (index->runs.size() >= limit) index->runs.clear();
      index->runs.insert_or_assign(lgl_addr_key(first), std::move(run));
    }
    open = false;
  }

  void Begin(lgl_addr at) {
    if (!index) return;
    if (open && (!eq_lgl_addr(expect, at) || run.count >= kCullRunLength)) Close(at);
    if (open) return;
    open = true;
    first = at;
    expect = at;
    run = CullRun{};
    run.clock = index->space->writeClock;
  }

  std::vector<int32_t>* Pages() { return index ? &run.pages : nullptr; }

  // The entity just read at at joins the run, or ends it when it is not a
  // line or has attributes (they are drawn where they stand).
  void Add(const EntRecord& e, lgl_addr at, int32_t has, const point& lo, const point& hi) {
    if (!index) return;
    const lgl_addr atrfirst = e.atrfirst;
    if (e.kind != kEntLine || has < 0 || !isnil(atrfirst)) {
      Close(at);
      return;
    }
    if (has > 0) {
      if (!run.hasBox) {
        run.min = lo;
        run.max = hi;
        run.hasBox = true;
      } else {
        run.min.x = std::min(run.min.x, lo.x);
        run.min.y = std::min(run.min.y, lo.y);
        run.max.x = std::max(run.max.x, hi.x);
        run.max.y = std::max(run.max.y, hi.y);
      }
    }
    ++run.count;
    const lgl_addr next = e.next;
    expect = next;
  }
};

// Whether the extent of a child read decides that it draws nothing inside
// the box: lines always; circles and arcs while no line type can place
// strokes off their curve and they hand nothing to the point output (the
// centre marker, a knock-out).
bool ExtentBounds(const PipeCtx& c, const EntRecord& e) {
  const int32_t kind = e.kind;
  const lgl_addr atrfirst = e.atrfirst;
  if (!isnil(atrfirst)) return false;
  if (kind == kEntLine) return true;
  return (kind == kEntCircle || kind == kEntArc) && !c.show_ltypes && !c.aux_switch && ent_knockout(e) == 0;
}

}  // namespace

bool XrefDisplayNesting() {
  if (g_displayNesting < 0) g_displayNesting = Read_Ini_Bool("XREFS", "Display Nesting", false) ? 1 : 0;
  return g_displayNesting == 1;
}
void SetXrefDisplayNesting(bool on) { g_displayNesting = on ? 1 : 0; }

void SetInstanceCulling(bool on) { g_culling = on; }
bool InstanceCulling() { return g_culling; }

// The layers of the referenced drawing that the instance lists, in chain
// order, each entity through xref_ent_draw. Under a clip, stretches of the
// chain and single entities whose plan extents lie wholly outside the clip
// box are passed over: every segment of theirs would be cut away.
void WalkReference(PipeCtx& c, const EntRecord& inst, TKVAddrSpace* drawing, bool& drawn, PipeLineFn line,
                   PipePointFn pt, const mat4& M, bool list, int32_t mode) {
  const std::vector<std::string> shown = XrefShownLayerNames(inst);
  const bool nested = inst.xref.xrefopt3 == 0 && DisplayNesting();
  const CullBox cull(c, M, line);
  // Runs are learnt on every walk, so that a clipped one finds them.
  SpaceRuns* index = ChainRunsEnabled() && g_culling ? &RunsOf(drawing) : nullptr;
  ChainWalkGuard layers;
  LyrRecord l;
  for (lgl_addr a = drawing->firstLayer;
       !isnil(a) && c.break_code == 0 && layers.Visit(a) && ReadLayerRecord(drawing, a, l); a = l.next) {
    std::string name = AnsiUpperCase(TrimBlanks(LyrFullName(l)));
    if (name.size() > 80) name.resize(80);
    if (std::find(shown.begin(), shown.end(), name) == shown.end()) continue;
    ChainWalkGuard ents;
    RunLearner learn(index);
    EntRecord child;
    lgl_addr x = l.entfirst;
    while (!isnil(x) && c.break_code == 0 && ents.Visit(x)) {
      if (cull.on && index) {
        const CullRun* r = CullRunAt(*index, x);
        if (r && (!r->hasBox || cull.Misses(r->min, r->max))) {
          // Lines only: each would have been drawn.
          drawn = true;
          learn.Close(x);
          x = r->next;
          continue;
        }
      }
      learn.Begin(x);
      {
        BlockPageCollector pages(learn.Pages());
        if (!ent_getin(child, drawing, x, false)) break;
      }
      point lo{}, hi{};
      const int32_t has = index || cull.on ? ent_plan_extent(child, lo, hi) : -1;
      learn.Add(child, x, has, lo, hi);
      const lgl_addr nextAddr = child.next;
      x = nextAddr;
      if (child.kind == kEntXRef && !nested) continue;
      if (cull.on && has > 0 && ExtentBounds(c, child) && cull.Misses(lo, hi)) {
        drawn = true;
        continue;
      }
      xref_ent_draw(c, inst, child, drawn, line, pt, M, list, mode);
      ent_poll_break(c);
    }
    if (isnil(x)) learn.Close(x);
  }
}


namespace {

// The bytes of an instance record that an instance uses: the header and the
// symbol's own fields. The rest of the record is room for the fields of
// other kinds and holds nothing of an instance.
constexpr size_t kSymInstanceBytes = offsetof(EntRecord, sym) + sizeof(EntSymbol);

// The fields of the context that a symbol's walk changes outside the
// drawing of its contents: its own settings, the clip, the depth counters,
// and the two that the display's line output changes (the stroke step and
// the clipboard's pen width). The break code and the entity counter are
// carried out, as a break ends the enclosing walks too.
#define KRVN_SYM_WALK_FIELDS(X)                                                                            \
  X(clip_poly) X(clip_is_box) X(clip_cube) X(cube_min) X(cube_max) X(cube_no_z) X(nest_depth) X(xform_depth) \
  X(sym_nesting) X(in_symbol) X(inst_display) X(inst_display2) X(paper_scale_allowed) X(paper_scale_on)      \
  X(paper_scale) X(paper_origin) X(inst_scale_feet) X(inst_ltype_scale) X(last_layer) X(stroke_step)         \
  X(clip_pen_width)

// Those fields as the walk found them, and the instance part of the
// outermost instance it replaced: a copy of the whole context each way
// (7.4 KB) and of the whole instance record (6.7 KB) cost more than the
// four segments of a box.
struct SymWalkEntry {
#define KRVN_SYM_FIELD(f) decltype(PipeCtx::f) f;
  KRVN_SYM_WALK_FIELDS(KRVN_SYM_FIELD)
#undef KRVN_SYM_FIELD
  bool topSet = false;
  uint8_t top[kSymInstanceBytes];

  void Save(const PipeCtx& c) {
#define KRVN_SYM_FIELD(f) f = c.f;
    KRVN_SYM_WALK_FIELDS(KRVN_SYM_FIELD)
#undef KRVN_SYM_FIELD
  }
  void Restore(PipeCtx& c) const {
#define KRVN_SYM_FIELD(f) c.f = f;
    KRVN_SYM_WALK_FIELDS(KRVN_SYM_FIELD)
#undef KRVN_SYM_FIELD
    if (topSet) std::memcpy(static_cast<void*>(&c.top_instance), top, sizeof top);
  }
  void SetTop(PipeCtx& c, const EntRecord& inst) {
    if (!topSet) std::memcpy(top, static_cast<const void*>(&c.top_instance), sizeof top);
    topSet = true;
    std::memcpy(static_cast<void*>(&c.top_instance), static_cast<const void*>(&inst), sizeof top);
  }
};
#undef KRVN_SYM_WALK_FIELDS

// Whether the walk's own fields are all the line and point callbacks can
// change: true for the display's outputs. Any other callback may change
// what it likes in the context and has always had all of it put back.
bool OwnOutputs(PipeLineFn line, PipePointFn pt) {
  return (line == &pipe_line_cb || line == &pipe_line || line == &pipe_null_line) &&
         (pt == &pipe_poly_cb || pt == &pipe_null_point);
}

}  // namespace

void sym_draw(PipeCtx& c, const EntRecord& inst, int32_t mode, PipePointFn pt, PipeLineFn line, const mat4& m,
              bool list) {
  // The paper-scale and line-type settings below hold for this instance's
  // contents only: the entities drawn after it must not inherit them.
  // The contents run every kind's drawing, which may change any field: the
  // whole context is kept while they are drawn (see below).
  const bool own = OwnOutputs(line, pt);
  SymWalkEntry entry;
  entry.Save(c);
  // Filled only where they are used: the context on entry (for another
  // caller's callbacks) and while the contents are drawn.
  PipeCtx wholeEntry;
  PipeCtx kept;
  PipeCtx* whole = nullptr;
  if (!own) std::memcpy(static_cast<void*>(&wholeEntry), &c, sizeof c);
  if (!c.in_xref || c.nest_depth == 0) {
    c.inst_display = inst.sym.symopt1;
    c.inst_display2 = inst.sym.symopt2;
  }
  mat4 im = inst.matrix;
  const bool paperInst = inst.scaledep == 1;
  if (!c.in_symbol && !paperInst && c.sym_nesting == 0 && ScaleDependentNested()) c.paper_scale_allowed = 1;
  if ((!c.in_symbol || (c.paper_scale_allowed && c.sym_nesting > 0 && ScaleDependentNested())) && paperInst) {
    if (c.sym_nesting == 0) c.paper_scale_allowed = 0;
    matpaperscale(im, false, false);
    const double f = cvpaperdis(false, false, 1.0);
    c.paper_scale_on = 1;
    mat_gettran(im, c.paper_origin);
    c.paper_scale = point{f, f, f};
  }
  if (!c.in_symbol) {
    // The instance's spacing is given in the default period's units.
    c.inst_scale_feet = 1;
    c.inst_ltype_scale = inst.spacing / kDefaultSpacing;
  }

  const bool outermost = c.sym_nesting == 0;
  if (outermost && g_open_defs.empty()) g_self_holding = false;
  ++c.nest_depth;
  ++c.sym_nesting;
  bool clipSet = false;
  auto finish = [&]() {
    // The contents' changes go first (the clip they end with is ours).
    if (whole) {
      whole->break_code = c.break_code;
      whole->entity_counter = c.entity_counter;
      std::memcpy(static_cast<void*>(&c), whole, sizeof c);
    }
    if (clipSet) delete c.clip_poly;
    if (!own) {
      // A break ends the enclosing walks too.
      wholeEntry.break_code = c.break_code;
      wholeEntry.entity_counter = c.entity_counter;
      std::memcpy(static_cast<void*>(&c), &wholeEntry, sizeof c);
    } else {
      entry.Restore(c);
    }
    // Reported once per outermost instance, however often the loop was met.
    if (outermost && g_self_holding) {
      g_self_holding = false;
      wrterri(kMsgInstanceHoldsItself, false);
    }
  };
  // Every way out restores the context, a database error from a damaged
  // definition included.
  struct Finish {
    decltype(finish)& f;
    ~Finish() { f(); }
  } finishing{finish};

  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  SymShape def;
  if (c.nest_depth > c.max_nest || !space || !sym_getshapein(space, inst.sym.symaddr, def)) {
    return;
  }
  const AddrSpaceId spaceId = inst.space;
  if (DefinitionOpen(spaceId, inst.sym.symaddr)) {
    g_self_holding = true;
    return;
  }
  TKVAddrSpace* defSpace = space;
  g_open_defs.push_back({spaceId, lgl_addr_key(inst.sym.symaddr)});
  struct Pop {
    ~Pop() { g_open_defs.pop_back(); }
  } pop;

  if (c.nest_depth == 1 || c.nest_depth == c.xref_nesting + 1) entry.SetTop(c, inst);

  clipSet = true;
  if (!ClipSetup(OuterClipOf(c), c, inst, m)) {
    return;
  }

  c.in_symbol = 1;
  PipePen pen;
  pipe_pen_set(c, pen, inst);
  mat4 M;
  matmmat(im, m, M);
  ++c.xform_depth;
  const double s = std::fabs(mat_scalefactor(M, false));
  if (KVDispList* l = ActiveDispList()) dl_add_ref_info(*l, c, 0, 0, M);

  const bool knock = ent_knockout(inst) != 0;
  if (c.insert_points && !knock) pt(c, point{0, 0, 0}, kMarkerInsertCross, M, pen, mode);

  const point lo = def.extmin;
  const point hi = def.extmax;
  if (s <= kEpsScale) {
    // Nothing to see.
  } else if (c.symbols_as_boxes ||
             (c.min_sym_px > 0 && hi.x - lo.x <= c.min_sym_px * c.pixel / s &&
              hi.y - lo.y <= c.min_sym_px * c.pixel / s)) {
    PipePen boxPen = pen;
    if (!c.highlight) boxPen.ltype = 1;
    const point a{lo.x, lo.y, lo.z}, b{hi.x, lo.y, lo.z}, d{hi.x, hi.y, lo.z}, e{lo.x, hi.y, lo.z};
    line(c, a, b, M, boxPen, mode, defSpace);
    line(c, b, d, M, boxPen, mode, defSpace);
    line(c, d, e, M, boxPen, mode, defSpace);
    line(c, e, a, M, boxPen, mode, defSpace);
  } else if (c.draw_edges && c.symbol_contents) {
    // One copy per instance against the drawing of all its contents.
    if (own) {
      std::memcpy(static_cast<void*>(&kept), &c, sizeof c);
      whole = &kept;
    }
    const bool knockFirst = SavevarKnockOutsOn() && DrawFirstInSymbols();
    DeferredScope deferred(g_sym_deferred, c.sym_nesting == 1);
    if (c.sym_nesting == 1) c.last_layer = NilAddr();
    const int32_t layerMode = SvSymbolLayerMode();
    bool layerShown = true;
    const bool viewFilter = false;  // the active drawing's view filter comes with the view states
    ForEachChild(defSpace, def.entfirst, c, [&](EntRecord& child) {
      if (layerMode != 0) {
        const lgl_addr childLayer = child.layer;
        if (!eq_lgl_addr(childLayer, c.last_layer)) {
          c.last_layer = childLayer;
          const bool switches = layerMode == 2 && !viewFilter && !c.no_sym_layers;
          layerShown = SymLayerShown(c.top_instance, defSpace, childLayer, switches);
        }
        if (!layerShown) return;
      }
      if (!ent_vis_check(child, c.view_mode, 0, c.no_sym_layers, c.printing || c.alt_output)) return;
      if (knockFirst && ent_knockout(child) == 0 && child.kind != kEntSymbol && g_sym_deferred) {
        g_sym_deferred->push_back(entrectype_create(child, c, M));
        return;
      }
      sym_ent_draw(c, inst, child, line, pt, M, list, mode);
    });
    if (c.sym_nesting == 1 && knockFirst && c.break_code == 0) {
      for (entrectype* r : deferred.List()) {
        if (c.break_code != 0) break;
        PipeCtx dc;
        std::memcpy(static_cast<void*>(&dc), &r->ctx, sizeof dc);
        dc.break_code = c.break_code;
        const int32_t kind = r->e.kind;
        if (kind == kEntPlainText || kind == kEntRtfText) InvalidateSmart(r->e);
        sym_ent_draw(dc, inst, r->e, line, pt, r->m, list, mode);
        c.break_code = dc.break_code;
      }
    }
    if (knock && c.insert_points) pt(c, point{0, 0, 0}, kMarkerInsertCross, M, pen, mode);
    if (whole) {
      whole->break_code = c.break_code;
      whole->entity_counter = c.entity_counter;
      std::memcpy(static_cast<void*>(&c), whole, sizeof c);
      whole = nullptr;
    }
  }
  --c.xform_depth;
}

void xref_draw(PipeCtx& c, const EntRecord& inst, int32_t mode, PipePointFn pt, PipeLineFn line, const mat4& m,
               bool list) {
  PipeCtx saved;
  const bool visible = inst_clip_setup(saved, c, inst, m);
  if (visible) {
    TKVAddrSpace* space = AddrSpaceFromId(inst.space);
    if (!(c.in_xref && SavevarXrefOverrideNested()) && space) {
      int32_t v = 0;
      if (ReadInt(space, inst.atrfirst, "XREF-HILITE", v)) c.xref_override = (v & 1) ? 1 : 0;
      if (ReadInt(space, inst.atrfirst, "XREF-COLOR", v)) c.xref_colour = v;
      if (ReadInt(space, inst.atrfirst, "XREF-LTYPE", v)) c.xref_ltype = v;
      AtrRecord a;
      c.xref_ltype_factor = atr_findin(space, inst.atrfirst, "XREF-SPACING", a) ? double{a.value.realVal} : kDefaultSpacing;
      c.ltype_scale = inst.spacing / kDefaultSpacing;
    }
    c.inst_display = inst.xref.xrefopt1;
    if (!c.in_xref && !c.xref_override && space) {
      const lgl_addr layer = inst.layer;
      const int32_t lt = SavevarLineTypeByLayer() ? lyr_hasltype(space, layer) : 0;
      if (lt >= 1) {
        c.xref_override = 1;
        c.xref_ltype = lt;
      }
      const double factor = SavevarLineSpacingByLayer() ? lyr_ltspacing(space, layer) : 0.0;
      if (factor > 0) {
        c.xref_override = 1;
        c.xref_ltype_factor = factor;
      }
    }
    if (!(c.in_xref && SavevarXrefSwitchesNested())) {
      c.xref_flag1 = inst.xref.xrefopt1;
      c.xref_flag2 = inst.xref.xrefopt2;
    }
    ++c.nest_depth;
    ++c.xform_depth;
    ++c.xref_nesting;
    if (c.clip_cube && ClipCubeDisplay && !c.printing) DrawClipOutline(c, saved, inst, m, line, pt, mode);
    mat4 M;
    const mat4 im = inst.matrix;
    matmmat(im, m, M);
    const int32_t index = inst.xref.xrefidx;
    TKVAddrSpace* drawing = index == -2 ? ActiveAddrSpace() : XrefIndexSpace(index);
    // A matrix that is not finite places nothing anywhere.
    const bool finite = std::all_of(&M[0][0], &M[0][0] + 16, [](double v) { return std::isfinite(v); });
    bool drawn = false;
    if (drawing && finite && c.nest_depth <= c.max_nest) {
      XrefLtSlot lt;
      xref_lt_enter(lt, c);
      c.in_xref = 1;
      if (KVDispList* l = ActiveDispList()) dl_add_ref_info(*l, c, 0, 0, M);
      WalkReference(c, inst, drawing, drawn, line, pt, M, list, mode);
      xref_lt_leave(lt, c);
    }
    if (!drawn && !c.printing && finite) DrawPlaceholder(c, saved, inst, M, mode, pt);
    --c.nest_depth;
    --c.xform_depth;
    --c.xref_nesting;
  }
  saved.break_code = c.break_code;
  saved.entity_counter = c.entity_counter;
  delete c.clip_poly;
  std::memcpy(static_cast<void*>(&c), &saved, sizeof c);
}

namespace {

void SymRoutine(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  sym_draw(c, e, mode, pt, line, m, true);
}
void XrefRoutine(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  xref_draw(c, e, mode, pt, line, m, true);
}

}  // namespace

void RegisterInstanceDrawRoutines() {
  set_ent_draw_routine(kEntSymbol, &SymRoutine);
  set_ent_draw_routine(kEntXRef, &XrefRoutine);
}

}  // namespace krvn
