#include "database/iteration_modes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/byte_fields.h"
#include "database/chain_runs.h"
#include "database/region_walk.h"
#include "database/entity_store.h"
#include "database/entity_extents.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/symbol_table.h"

namespace krvn {
namespace {

// ---- handles of caller-owned records -----------------------------------------------------

template <class T>
class HandleTable {
 public:
  uint32_t Handle(T* p) {
    if (!p) return 0;
    auto it = index_.find(p);
    if (it != index_.end()) return it->second;
    items_.push_back(p);
    const auto id = static_cast<uint32_t>(items_.size());
    index_.emplace(p, id);
    return id;
  }
  T* From(uint32_t id) const { return id == 0 || id > items_.size() ? nullptr : items_[id - 1]; }
  void Clear() {
    items_.clear();
    index_.clear();
  }

 private:
  std::vector<T*> items_;
  std::unordered_map<T*, uint32_t> index_;
};

HandleTable<EntFilter> gFilters;
HandleTable<point> gFences;

// ---- loop detection ------------------------------------------------------------------------
//
// The mode record has no room for walk state, so each walk's loop detector
// lives beside it, keyed by the record's address (ent_first resets it). It
// runs Brent's cycle search over the candidates the walk looks at: constant
// work per candidate, and a walk that goes round a loop of links meets its
// saved candidate again within twice the loop's length. Meeting it again is
// not proof: a walk may legitimately come back to an address (an entity
// moved to the end of the chain it walks, or a freed slot reused by an
// entity added behind it). So a meeting is checked by following the links
// from there without side effects: only when they lead back to the same
// entity, or on past more blocks than the space holds, is it a loop.

// A run of the chain being learnt while the walk reads it (see
// database/chain_runs.h). expect is the entity the run goes on with: a walk
// that leaves the chain, or a caller whose records disagree with it, drops
// the run.
struct RunBuild {
  bool open = false;
  lgl_addr expect{-1, 0};
  ChainRun run;
};

struct LoopState {
  lgl_addr saved{-1, 0};
  int64_t power = 1;
  int64_t lam = 0;
  RunBuild build;
  // Entities a plain walk has still to pass of a run learnt before.
  int32_t known = 0;
  // The first entity of the run the walk passed over last.
  lgl_addr passed{-1, 0};
};

// Entities of one run: a window over a part of a large drawing passes over
// the rest in steps of this many.
constexpr int32_t kRunLength = 256;
// Runs a plain walk learns are longer: a window's walk pays for each run it
// looks at, and at ten million entities runs of 256 cost it more than the
// few it must read; the window walks learn shorter ones where they read.
constexpr int32_t kPlainRunLength = 2048;

struct LoopStates {
  std::unordered_map<const ModeRecord*, LoopState> map;
  const ModeRecord* lastKey = nullptr;
  LoopState* last = nullptr;
};
LoopStates gLoops;

// Records of walks long finished pile up under old addresses; past this many
// they are dropped (a dropped state only restarts the search).
constexpr size_t kMaxLoopStates = 4096;

LoopState& LoopOf(const ModeRecord& m) {
  if (&m == gLoops.lastKey) return *gLoops.last;
  if (gLoops.map.size() >= kMaxLoopStates && gLoops.map.find(&m) == gLoops.map.end()) gLoops.map.clear();
  LoopState& s = gLoops.map[&m];
  gLoops.lastKey = &m;
  gLoops.last = &s;
  return s;
}

void ResetIteration() {
  gFilters.Clear();
  gFences.Clear();
  gLoops.map.clear();
  gLoops.lastKey = nullptr;
  gLoops.last = nullptr;
}
KRVN_GLOBAL_RESET(ResetIteration);

// ---- reading stored entities and layers ---------------------------------------------------

// The parts of a stored entity the walk tests without reading the record.
struct EntHead {
  lgl_addr next{-1, 0};
  lgl_addr prev{-1, 0};
  lgl_addr layer{-1, 0};
  lgl_addr atrfirst{-1, 0};
  uint8_t kind = 0;
  int32_t flags = 0;
};

// withSecond: also the second block (layer and attribute chain).
bool ReadHead(TKVAddrSpace* s, lgl_addr a, EntHead& h, bool withSecond) {
  uint8_t b[kBlockSize];
  if (isnil(a) || !StoredBlockRead(s, a, b)) return false;
  h.next = Get<lgl_addr>(b, 8);
  h.prev = Get<lgl_addr>(b, 16);
  h.kind = b[32];
  h.flags = Get<int32_t>(b, 60);
  if (!ent_iskind(h.kind)) return false;
  if (!withSecond) return true;
  const lgl_addr second = Get<lgl_addr>(b, 0);
  if (isnil(second) || !StoredBlockRead(s, second, b)) return false;
  h.layer = Get<lgl_addr>(b, 8);
  h.atrfirst = Get<lgl_addr>(b, 32);
  return true;
}

bool IsLocked(const LyrRecord& r) { return r.lock == 1; }

// ---- one call's view of a walk --------------------------------------------------------------

struct Walk {
  Walk(ModeRecord& mode, TKVAddrSpace* space) : m(mode), s(space) {
    const uint8_t w = m.walk;
    if (w < kWalkObjectList && w % 10 <= kWalkSelSet) {
      base = w % 10;
      lockReq = w / 10;
      known = true;
    }
    layerWalk = known && (base == kWalkLayersOn || base == kWalkAllLayers);
    setWalk = known && base == kWalkSelSet;
    filter = EntFilterFromId(m.filter);
    const bool filterOn = filter && filter->active;
    needFull = (m.flags & kModeFlagBox) || m.fence || filterOn;
    // The tests that pick entities by what the user sees. Only these hide
    // dimensions while dimensions are not shown: see Accept.
    selecting = m.kindOn || (m.flags & kModeFlagBox) || m.fence || m.atr || filterOn;
    needRead = selecting || m.ignore || m.macroWalk;
    // Runs are passed over (and learnt, as plain walks learn them) by
    // window and crossing walks along whole layer chains that the plan
    // extents decide; every other test of Accept can only refuse more, so a
    // run whose extents miss the window, or miss what a crossing box
    // reaches, holds nothing the walk would yield.
    crossing = (m.flags & kModeFlagCrossing) != 0;
    const point boxMin = m.boxmin;
    const point boxMax = m.boxmax;
    runs = ChainRunsEnabled() && (layerWalk || (known && base == kWalkLayer)) && (m.flags & kModeFlagBox) &&
           !m.group && !m.single &&
           (crossing ? Display().CrossingReach(boxMin, boxMax, reachMin, reachMax)
                     : Display().BoxTestByPlanExtent());
    // A region walk passes over runs: it reads no more than the walk would
    // without its region (and learns runs only as a plain walk).
    region = ChainRunsEnabled() && (layerWalk || (known && base == kWalkLayer)) && (m.flags & kModeFlagRegion) &&
             !(m.flags & kModeFlagBox) && !m.group && !m.single;
    // A run holds nothing but lines, circles and arcs: a walk whose kinds
    // are none of these (the search for construction lines) would refuse
    // every entity of it, so it passes over every run others learnt.
    kindsMissRuns = ChainRunsEnabled() && (layerWalk || (known && base == kWalkLayer)) && m.kindOn &&
                    !m.kinds[kEntLine - 1] && !m.kinds[kEntCircle - 1] && !m.kinds[kEntArc - 1] && !m.group &&
                    !m.single;
    // A plain walk along whole layer chains learns runs too: its caller
    // reads every entity anyway (the redraw that first shows a drawing), so
    // the first window over the drawing already passes over what misses it.
    learn = ChainRunsEnabled() && (layerWalk || (known && base == kWalkLayer)) && m.simple;
  }

  ModeRecord& m;
  TKVAddrSpace* s;
  uint8_t base = 0;
  uint8_t lockReq = 0;  // 0 any layer, 1 locked, 2 unlocked
  bool known = false;
  bool layerWalk = false;
  bool setWalk = false;
  EntFilter* filter = nullptr;
  bool needFull = false;
  bool selecting = false;
  bool needRead = false;
  bool crossing = false;
  // The box a crossing walk's runs are held against.
  point reachMin{};
  point reachMax{};
  bool runs = false;
  bool region = false;
  bool kindsMissRuns = false;
  bool learn = false;
  lgl_addr layer{-1, 0};  // the layer being walked
  // The lock state of the last layer looked up for a set walk.
  lgl_addr lockLayer{-1, 0};
  bool lockLayerOk = false;
  EntRecord rec;

  bool LockOk(const LyrRecord& r) const {
    return lockReq == 0 || (lockReq == 1 ? IsLocked(r) : !IsLocked(r));
  }
  // Layer walks take a layer that satisfies the walk's condition.
  bool LayerTaken(const LyrRecord& r) const { return (base == kWalkAllLayers || r.on) && LockOk(r); }

  // Whether the stored entity's layer satisfies the lock condition.
  bool EntityLayerOk(lgl_addr a) {
    EntHead h;
    if (!ReadHead(s, a, h, true)) return false;
    if (!eq_lgl_addr(h.layer, lockLayer)) {
      LyrRecord r;
      lockLayer = h.layer;
      lockLayerOk = ReadLayerRecord(s, h.layer, r) && LockOk(r);
    }
    return lockLayerOk;
  }

  // The layer the walk takes after the layer at from, with its record;
  // false when there is none (or the chain cannot be read).
  bool LayerAfter(lgl_addr from, lgl_addr& at, LyrRecord& r) {
    if (!ReadLayerRecord(s, from, r)) return false;
    lgl_addr a = r.next;
    // No layer is passed twice in one move; more moves than the space has
    // blocks mean the layer chain loops.
    for (int64_t n = 0; !isnil(a) && n <= s->usedTotal; ++n) {
      if (!ReadLayerRecord(s, a, r)) return false;
      if (LayerTaken(r) && !isnil(r.entfirst)) {
        at = a;
        return true;
      }
      a = r.next;
    }
    return false;
  }

  // The next layer after the one being walked that the walk takes, and its
  // first entity. Leaving a layer marks its last entity as a group end.
  bool NextLayer(lgl_addr& cand) {
    LyrRecord r;
    if (!ReadLayerRecord(s, layer, r)) return false;
    if (!NoEntRepair && !isnil(r.entlast)) ent_setgrpendin(s, r.entlast, true);
    lgl_addr a;
    if (!LayerAfter(layer, a, r)) return false;
    layer = a;
    m.stopAt = lgl_addr{r.entlast};
    cand = lgl_addr{r.entfirst};
    return true;
  }

  // The set walk's next entry, past those whose layer fails the lock test.
  lgl_addr SetAdvance(bool first) {
    lgl_addr a;
    if (first)
      ss_first(m.ssnum, m.sscursor, a);
    else
      ss_next(m.sscursor, a);
    if (lockReq == 0) return a;
    LoopState& loop = LoopOf(m);
    while (!isnil(a) && !EntityLayerOk(a)) {
      if (Meets(loop, a)) return NilAddr();
      ss_next(m.sscursor, a);
    }
    return a;
  }

  // The candidate after cand, whose stored successor is storedNext.
  lgl_addr Successor(lgl_addr cand, lgl_addr storedNext) {
    if (setWalk) return SetAdvance(false);
    if (m.stop && eq_lgl_addr(cand, m.stopAt)) return NilAddr();
    return storedNext;
  }

  // ---- loops ----

  // Brent's step for candidate a; true when the walk is going round a loop.
  bool Meets(LoopState& st, lgl_addr a) {
    if (eq_lgl_addr(a, st.saved)) {
      if (Loops(a)) return true;
      st.power = 1;
      st.lam = 0;
      return false;
    }
    if (++st.lam >= st.power) {
      st.saved = a;
      st.power *= 2;
      st.lam = 0;
    }
    return false;
  }

  // Follows the walk's links from a, changing nothing: true when they come
  // back to a or go on past more blocks than the space holds.
  bool Loops(lgl_addr a) {
    const int64_t limit = std::max<int64_t>(s->usedTotal, 1) + 1;
    uint8_t b[kBlockSize];
    if (setWalk) {
      // A set entry met again lies in a loop of set blocks when the blocks
      // from the cursor's come back to it.
      lgl_addr blk = m.sscursor.block;
      for (int64_t n = 0; n < limit; ++n) {
        if (isnil(blk) || !StoredBlockRead(s, blk, b)) return false;
        blk = Get<lgl_addr>(b, 0);
        if (eq_lgl_addr(blk, m.sscursor.block)) return true;
      }
      return true;
    }
    lgl_addr cur = a;
    lgl_addr lyr = layer;
    lgl_addr stopAt = m.stopAt;
    for (int64_t n = 0; n < limit; ++n) {
      lgl_addr next = NilAddr();
      if (!m.stop || !eq_lgl_addr(cur, stopAt)) {
        EntHead h;
        if (!ReadHead(s, cur, h, false)) return false;
        next = h.next;
      }
      // At a layer's end a layer walk goes on with the next layer it takes.
      while (isnil(next)) {
        if (!layerWalk) return false;
        if (++n >= limit) return true;
        LyrRecord r;
        if (!ReadLayerRecord(s, lyr, r) || isnil(r.next)) return false;
        lyr = r.next;
        if (!ReadLayerRecord(s, lyr, r)) return false;
        if (LayerTaken(r)) {
          next = lgl_addr{r.entfirst};
          stopAt = lgl_addr{r.entlast};
        }
      }
      if (eq_lgl_addr(next, a)) return true;
      cur = next;
    }
    return true;
  }

  // ---- runs ----

  // Leaving a layer marks its last entity as a group end (NextLayer). A walk
  // that learns or passes over runs does it before it closes the layer's
  // last run: the flag is no fact a run keeps, so when that mark is the only
  // write since a run was read, the run still holds what it read and goes on
  // from the new clock. That is so for the run being read, for the one the
  // walk passed over last (passed: its first entity; mostly the one that
  // ends the layer) and for the first run of the next layer, which may
  // share the page: otherwise the mark would drop them, and the next walk
  // would read each layer's ends again. The page's own stamp moves as for
  // any write.
  void MarkLayerEnd(LoopState& loop, lgl_addr passed) {
    RunBuild& b = loop.build;
    LyrRecord r;
    if (NoEntRepair || !ReadLayerRecord(s, layer, r) || isnil(r.entlast)) return;
    const lgl_addr last = r.entlast;
    const ChainRun* held[2] = {isnil(passed) ? nullptr : ChainRunAt(s, passed), nullptr};
    lgl_addr nextLayer;
    if (LayerAfter(layer, nextLayer, r)) held[1] = ChainRunAt(s, lgl_addr{r.entfirst});
    const uint64_t before = s->writeClock;
    ent_setgrpendin(s, last, true);
    if (s->writeClock != before + 1) return;
    if (b.open && b.run.clock == before) b.run.clock = s->writeClock;
    // Copied before either is recorded again: recording may drop the others.
    ChainRun kept[2];
    int n = 0;
    for (const ChainRun* h : held)
      if (h && (n == 0 || !eq_lgl_addr(h->first, kept[0].first))) kept[n++] = *h;
    for (int i = 0; i < n; ++i) {
      kept[i].clock = s->writeClock;
      ChainRunRecord(s, std::move(kept[i]));
    }
  }

  void OpenRun(RunBuild& b, lgl_addr at) {
    b.open = true;
    b.expect = at;
    b.run = ChainRun{};
    b.run.first = at;
    b.run.clock = s->writeClock;
  }

  // The run ends before at; recorded when the walk followed it there.
  void CloseRun(RunBuild& b, lgl_addr at) {
    if (b.open && b.run.count > 0 && eq_lgl_addr(b.expect, at)) {
      b.run.next = at;
      ChainRunRecord(s, std::move(b.run));
    }
    b.open = false;
  }

  // The entity just read at cand joins the open run, or ends it when its
  // kind is not one the plan extents decide. An entity with attributes ends
  // it too: its shown attributes and its hatch origin lie outside its
  // extent, and region walks (database/region_walk.h) rely on runs whose
  // every point lies in their box.
  void AddToRun(RunBuild& b, lgl_addr cand, lgl_addr storedNext) {
    point lo, hi;
    const int32_t has = Display().PlanExtent(rec, lo, hi);
    const lgl_addr atrfirst = rec.atrfirst;
    if (has < 0 || !isnil(atrfirst)) {
      CloseRun(b, cand);
      return;
    }
    ChainRun& r = b.run;
    if (has > 0) {
      if (!r.hasBox) {
        r.min = lo;
        r.max = hi;
        r.hasBox = true;
      } else {
        r.min.x = std::min(r.min.x, lo.x);
        r.min.y = std::min(r.min.y, lo.y);
        r.max.x = std::max(r.max.x, hi.x);
        r.max.y = std::max(r.max.y, hi.y);
      }
    }
    ++r.count;
    r.last = cand;
    b.expect = storedNext;
  }

  // A plain walk reads the entity it yields into the open run, as a window
  // walk reads it, before its caller does; a stretch some walk learnt and
  // that still holds is passed over uncounted, so only what no walk knows
  // yet costs the second read.
  void Learn(LoopState& loop, lgl_addr cand) {
    RunBuild& b = loop.build;
    if (loop.known > 0) {
      --loop.known;
      return;
    }
    if (const ChainRun* r = ChainRunAt(s, cand)) {
      CloseRun(b, cand);
      loop.known = r->count - 1;
      loop.passed = cand;
      return;
    }
    // Only lines, circles and arcs join a run: the kind in the first block
    // ends it for any other entity without reading the whole record, which
    // the caller reads anyway.
    EntHead h;
    if (!ReadHead(s, cand, h, false)) {
      b.open = false;
      return;
    }
    if (h.kind != kEntLine && h.kind != kEntCircle && h.kind != kEntArc) {
      CloseRun(b, cand);
      return;
    }
    if (b.open && (!eq_lgl_addr(b.expect, cand) || b.run.count >= kPlainRunLength)) CloseRun(b, cand);
    if (!b.open) OpenRun(b, cand);
    BlockPageCollector pages(&b.run.pages);
    if (!ent_getin(rec, s, cand, false)) {
      b.open = false;
      return;
    }
    const lgl_addr next = rec.next;
    AddToRun(b, cand, next);
  }

  // Where a walk goes on after passing over the run; false when it must
  // read the run after all: a walk that stops at the layer's last entity
  // stops there, and one whose stop lies inside the run reads up to it.
  bool PastRun(const ChainRun& r, lgl_addr& past) const {
    past = r.next;
    if (!m.stop) return true;
    const lgl_addr stopAt = m.stopAt;
    if (eq_lgl_addr(r.last, stopAt)) {
      past = NilAddr();
      return true;
    }
    return !ChainRunMayHold(r, stopAt.page);
  }

  // No entity of the run can lie strictly inside the window, nor can a
  // crossing box take one: each lies clear of what the box reaches, by the
  // comparisons the crossing test makes of its own extent.
  bool Misses(const ChainRun& r) const {
    if (!r.hasBox) return true;
    if (crossing)
      return r.max.x < reachMin.x || r.max.y < reachMin.y || r.min.x > reachMax.x || r.min.y > reachMax.y;
    const point lo = m.boxmin;
    const point hi = m.boxmax;
    return r.max.x <= lo.x || r.max.y <= lo.y || r.min.x >= hi.x || r.min.y >= hi.y;
  }

  // Every entity of the run lies wholly outside the region, edges included.
  bool RegionMisses(const ChainRun& r) const {
    if (!r.hasBox) return false;
    const point lo = m.boxmin;
    const point hi = m.boxmax;
    return r.max.x < lo.x || r.max.y < lo.y || r.min.x > hi.x || r.min.y > hi.y;
  }

  // ---- tests ----

  // Whether a candidate that was read passes every test that is on.
  bool Accept(const EntHead& h) {
    const int32_t kind = h.kind;
    // Dimensions are left out while they are not shown only by walks that
    // select what the user sees. A walk that is merely not simple (it stops
    // at the layer's end, walks a group or one entity, skips unused entities
    // or serves a macro) must not lose them: a copy, move or erase over such
    // a walk would leave the drawing's hidden dimensions behind.
    if (selecting) {
      if (needFull) {
        if (!FilterMatch(rec, filter)) return false;
      } else if (kind == kEntDimension && !DimensionsShown()) {
        return false;
      }
    }
    if (m.ignore && (h.flags & kEntFlagUnused)) return false;
    if (m.kindOn && !m.kinds[kind - 1]) return false;
    if (m.atr) {
      AtrRecord r;
      if (!atr_findin(s, h.atrfirst, m.atrname.str(), r)) return false;
    }
    if (m.flags & kModeFlagBox) {
      const point lo = m.boxmin;
      const point hi = m.boxmax;
      if (!Display().EntInBox(rec, lo, hi, crossing)) return false;
    }
    if (m.fence) {
      const point* pts = FencePointsFromId(m.fencepts);
      const point lo = m.fencemin;
      const point hi = m.fencemax;
      if (!pts || m.fencecount < 1 || !Display().EntInFence(rec, pts, m.fencecount, crossing, lo, hi))
        return false;
    }
    if (m.macroWalk) {
      const bool plotting = Plotting().MacroPlotRunning();
      if (kind == kEntAtrText && !plotting) return false;
      if (kind >= kEntObject && kind <= kEntLastObject && !plotting && !Prefs.AllowSmartEntityRetrieval) return false;
    }
    return true;
  }

  // From a candidate to the entity the walk yields (nil at the end).
  lgl_addr Seek(lgl_addr cand, bool first) {
    LoopState& loop = LoopOf(m);
    RunBuild& build = loop.build;
    for (;;) {
      if (isnil(cand)) {
        if (layerWalk && (learn || runs || region || kindsMissRuns)) MarkLayerEnd(loop, loop.passed);
        if (runs || learn) CloseRun(build, cand);
        if (!layerWalk || !NextLayer(cand)) return NilAddr();
      }
      if (Meets(loop, cand)) return NilAddr();
      if (region || kindsMissRuns) {
        lgl_addr past;
        if (const ChainRun* r = ChainRunAt(s, cand); r && (kindsMissRuns || RegionMisses(*r)) && PastRun(*r, past)) {
          NoteChainRunPassed();
          loop.passed = cand;
          cand = past;
          first = false;
          continue;
        }
      }
      if (m.simple) {
        if (learn) Learn(loop, cand);
        return cand;
      }
      if (m.group && !first) {
        EntHead h;
        if (!ReadHead(s, cand, h, false)) return NilAddr();
        if (!isnil(h.prev) && ent_isgrpend(s, h.prev)) return NilAddr();
      }
      if (m.single && !first) return NilAddr();
      if (!needRead) return cand;
      if (runs) {
        lgl_addr past;
        if (const ChainRun* r = ChainRunAt(s, cand); r && Misses(*r) && PastRun(*r, past)) {
          CloseRun(build, cand);
          NoteChainRunPassed();
          loop.passed = cand;
          cand = past;
          first = false;
          continue;
        }
        if (build.open && (!eq_lgl_addr(build.expect, cand) || build.run.count >= kRunLength))
          CloseRun(build, cand);
        if (!build.open) OpenRun(build, cand);
      }
      EntHead h;
      {
        BlockPageCollector pages(runs ? &build.run.pages : nullptr);
        // A full read brings the second block's layer and attribute chain
        // along: it is not read twice for every entity a box or fence looks at.
        if (!ReadHead(s, cand, h, !needFull)) return NilAddr();
        if (needFull) {
          if (!ent_getin(rec, s, cand, false)) return NilAddr();
          const lgl_addr layer = rec.layer;
          const lgl_addr atrfirst = rec.atrfirst;
          h.layer = layer;
          h.atrfirst = atrfirst;
        }
      }
      if (runs) AddToRun(build, cand, h.next);
      if (Accept(h)) return cand;
      cand = Successor(cand, h.next);
      first = false;
    }
  }
};

}  // namespace

// Every entity of a kind on every layer of the active drawing, for the
// vertex code's whole-drawing operations. The walk moves on before the
// visitor runs, so the visitor may change and store the entity.
void ForEachEntityOfKind(int32_t kind, const std::function<void(EntRecord& e)>& visit) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  mode_enttype(m, kind);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    visit(e);
  }
}

// ---- handles and services ------------------------------------------------------------------

EntFilterId EntFilterHandle(EntFilter* filter) { return gFilters.Handle(filter); }
EntFilter* EntFilterFromId(EntFilterId id) { return gFilters.From(id); }
FencePointsId FencePointsHandle(point* points) { return gFences.Handle(points); }
point* FencePointsFromId(FencePointsId id) { return gFences.From(id); }


// ---- setters ---------------------------------------------------------------------------------

void mode_init(ModeRecord& m) {
  std::memset(&m, 0, sizeof m);
  m.space = ActiveAddrSpaceId();
  m.start = NilAddr();
  m.stopAt = NilAddr();
  m.layer = NilAddr();
  m.sscursor.block = NilAddr();
  m.filter = 0;
  mode_lyr(m, 0);
}

void mode_init1(ModeRecord& m) {
  mode_init(m);
  mode_lyr(m, SavevarLayerSearch() ? 1 : 0);
}

void mode_lyr(ModeRecord& m, int32_t scope) {
  m.walk = static_cast<uint8_t>(scope);
  if (scope == 0) {
    lgl_addr current;
    getlyrcurr(current);
    m.layer = current;
  }
}

void mode_1lyr(ModeRecord& m, lgl_addr layerAddr) {
  m.walk = kWalkLayer;
  m.layer = layerAddr;
}

void mode_ss(ModeRecord& m, int32_t n) {
  m.walk = kWalkSelSet;
  m.ssnum = n;
}

void mode_startat(ModeRecord& m, lgl_addr addr) {
  m.walk = kWalkChain;
  m.start = addr;
}

void mode_ents(ModeRecord& m, const EntRecord& e) { mode_startat(m, e.addr); }

void mode_sym(ModeRecord& m, const SymRec& sym) { mode_startat(m, sym.entfirst); }

void mode_1ent(ModeRecord& m, const EntRecord& e) {
  m.single = 1;
  mode_startat(m, e.addr);
}

bool mode_group(ModeRecord& m, const EntRecord& e) {
  EntRecord first = e;
  const bool ok = ent_group(first);
  m.group = 1;
  mode_startat(m, ok ? first.addr : e.addr);
  return ok;
}

void mode_enttype(ModeRecord& m, int32_t kind) {
  m.kindOn = 1;
  if (kind >= kEntKindMin && kind <= kEntKindMax) m.kinds[kind - 1] = 1;
}

void mode_allkinds(ModeRecord& m) {
  m.kindOn = 1;
  for (int32_t k = kEntKindMin; k <= kEntKindMax; ++k)
    if (k != kEntConstLine) m.kinds[k - 1] = 1;
}

void mode_closedkinds(ModeRecord& m) {
  m.kindOn = 1;
  for (int32_t k : {23, 14, 4, 2, 6, 25, 7, 10, 15, 32, 31, 11, 12}) m.kinds[k - 1] = 1;
}

void mode_lyrlocked(ModeRecord& m, bool locked) {
  if (m.walk <= kWalkSelSet) m.walk = static_cast<uint8_t>(m.walk + (locked ? kWalkLocked : kWalkUnlocked));
}

void mode_box_pt(ModeRecord& m, const point& corner1, const point& corner2) {
  m.flags |= kModeFlagBox;
  m.boxmin = point{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), 0.0};
  m.boxmax = point{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), 0.0};
  m.fencecount = 2;
}

void mode_region(ModeRecord& m, point a, point b) {
  m.flags |= kModeFlagRegion;
  m.boxmin = point{std::min(a.x, b.x), std::min(a.y, b.y), 0.0};
  m.boxmax = point{std::max(a.x, b.x), std::max(a.y, b.y), 0.0};
}

void mode_box(ModeRecord& m, double x1, double y1, double x2, double y2) {
  mode_box_pt(m, point{x1, y1, 0.0}, point{x2, y2, 0.0});
}

void mode_fence(ModeRecord& m, point* points, int32_t count) {
  m.fence = 1;
  m.fencepts = FencePointsHandle(points);
  m.fencecount = count;
  point lo{0.0, 0.0, 0.0};
  point hi{0.0, 0.0, 0.0};
  if (points && count > 0) poly_fix_flags(points, count, lo, hi, nullptr);
  m.fencemin = lo;
  m.fencemax = hi;
}

void mode_boxoption(ModeRecord& m) { m.flags |= kModeFlagCrossing; }

void mode_atr(ModeRecord& m, std::string_view name) {
  m.atr = 1;
  m.atrname.set(name);
}

void mode_ignore(ModeRecord& m) { m.ignore = 1; }
void mode_stp(ModeRecord& m) { m.stop = 1; }

void mode_initfilter(ModeRecord& m, bool useLayerSearch, EntFilter* filter) {
  if (useLayerSearch)
    mode_init1(m);
  else
    mode_init(m);
  m.filter = EntFilterHandle(filter);
}

bool mode_autoss(ModeRecord& m) {
  const int32_t bits = SavevarSelSetBits() & 0xFF;
  for (int32_t n = 0; n < 8; ++n) {
    if (bits & (1 << n)) {
      mode_init(m);
      mode_ss(m, n);
      return true;
    }
  }
  return false;
}

void mode_objlist(ModeRecord& m) {
  mode_init(m);
  m.walk = kWalkObjectList;
  m.ssnum = 0;
}

// ---- walking -----------------------------------------------------------------------------------

lgl_addr ent_first(lgl_addr& addr, ModeRecord& m) {
  setnil(addr);
  LoopOf(m) = LoopState{};
  TKVAddrSpace* s = AddrSpaceFromId(m.space);
  if (!s) return addr;
  const EntFilter* f = EntFilterFromId(m.filter);
  m.simple = !(m.stop || (m.flags & kModeFlagBox) || m.fence || m.atr || m.kindOn || m.group || m.single ||
               m.ignore || m.macroWalk || (f && f->active));

  if (m.walk == kWalkObjectList) {
    m.ssnum = 0;
    lgl_addr a;
    // A nil entry is one the list forgot (its entity was deleted).
    while (Shell().WindowObjectAt(m.ssnum, a)) {
      if (!isnil(a)) {
        addr = a;
        break;
      }
      ++m.ssnum;
    }
    return addr;
  }

  Walk w(m, s);
  if (!w.known) return addr;
  lgl_addr cand = NilAddr();
  bool haveLayer = false;
  LyrRecord r;
  switch (w.base) {
    case kWalkLayer:
      if (ReadLayerRecord(s, m.layer, r) && w.LockOk(r)) {
        w.layer = lgl_addr{m.layer};
        m.stopAt = lgl_addr{r.entlast};
        cand = lgl_addr{r.entfirst};
        haveLayer = true;
      }
      break;
    case kWalkLayersOn:
    case kWalkAllLayers: {
      lgl_addr a = s->firstLayer;
      for (int64_t n = 0; !isnil(a) && n <= s->usedTotal; ++n) {
        if (!ReadLayerRecord(s, a, r)) break;
        if (w.LayerTaken(r)) {
          w.layer = a;
          m.stopAt = lgl_addr{r.entlast};
          cand = lgl_addr{r.entfirst};
          haveLayer = true;
          break;
        }
        a = r.next;
      }
      break;
    }
    case kWalkChain:
      m.stopAt = NilAddr();
      if (w.lockReq == 0 || w.EntityLayerOk(m.start)) cand = lgl_addr{m.start};
      break;
    case kWalkSelSet: {
      // A long search for the first entry on a locked layer shows the
      // busy cursor.
      const bool busy = w.lockReq == 1 && Display().IsDefaultCursor();
      if (busy) Display().ShowBusyCursor(true);
      cand = w.SetAdvance(true);
      if (busy) Display().ShowBusyCursor(false);
      break;
    }
    default:
      break;
  }

  if (isnil(cand) && !haveLayer) return addr;
  addr = w.Seek(cand, true);
  return addr;
}

void ent_next(lgl_addr& addr, const EntRecord& ent, ModeRecord& m) {
  setnil(addr);
  TKVAddrSpace* s = AddrSpaceFromId(m.space);
  if (!s) return;
  if (m.walk == kWalkObjectList) {
    lgl_addr a;
    while (Shell().WindowObjectAt(++m.ssnum, a)) {
      if (!isnil(a)) {
        addr = a;
        break;
      }
    }
    return;
  }
  Walk w(m, s);
  if (!w.known) return;
  w.layer = ent.layer;
  const lgl_addr entAddr = ent.addr;
  const lgl_addr cand = w.Successor(entAddr, ent.next);
  addr = w.Seek(cand, false);
}

bool lyr_testscope(lgl_addr layerAddr, int32_t scope, int32_t msg) {
  TKVAddrSpace* s = ActiveAddrSpace();
  bool ok = true;
  if (scope >= 0 && scope <= 22 && scope % 10 <= 2) {
    const int32_t base = scope % 10;
    const int32_t lockReq = scope / 10;
    LyrRecord r;
    const bool readable = s && ReadLayerRecord(s, layerAddr, r);
    if (base == 0)
      ok = eq_lgl_addr(layerAddr, SavevarCurrentLayer());
    else if (base == 1)
      ok = readable && r.on;
    if (ok && lockReq != 0) ok = readable && (lockReq == 1 ? IsLocked(r) : !IsLocked(r));
  }
  if (!ok && msg > 0) wrterri(msg, true);
  return ok;
}

}  // namespace krvn
