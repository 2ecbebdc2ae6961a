#include "display/redraw.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_extents.h"
#include "database/entity_layout.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/object_regen.h"
#include "database/record_gather.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/cached_drawing.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/dim_recompute.h"
#include "display/dl_pool.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/entity_flags.h"
#include "display/entity_pick.h"
#include "display/entity_visibility.h"
#include "display/first_view_walk.h"
#include "display/grid.h"
#include "display/hatch_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "platform/message_sink.h"

namespace krvn {

RedrawFlags redraw_flags;
bool self_xref_drawn = false;
int32_t walk_progress_after_ms = 1000;
int32_t walk_progress_every_ms = 250;

namespace {

constexpr int32_t kMsgInterrupted = 1171;
constexpr int32_t kMsgAborted = 68;
constexpr int32_t kMsgFlatViewOnly = 15060;
constexpr int32_t kMsgSmartRegen = 5155;
constexpr int32_t kMsgWalkProgress = 15020;
constexpr int32_t kSelSetDeferred = 13;

// What ent_pipe_one needs of the scan that runs it.
struct ScanState {
  int32_t mode = 1;
  bool list = true;
};
ScanState g_scan;

bool g_busy = false;

void ResetRedrawGlobals() {
  redraw_flags = RedrawFlags{};
  self_xref_drawn = false;
}
KRVN_GLOBAL_RESET(ResetRedrawGlobals);

TKVAddrSpace* ActiveSpace() { return ActiveAddrSpace(); }

// The layers of the active drawing in chain order; a chain that loops
// ends where it would come round again.
std::vector<lgl_addr> Layers() {
  std::vector<lgl_addr> layers;
  const int32_t n = numlayer();
  lgl_addr a = lyr_first();
  for (int32_t i = 0; i < n && !isnil(a); ++i, a = lyr_next(a)) layers.push_back(a);
  return layers;
}

// The entities of the layers a walk draws, as their layers count them: what
// a walk of them lists at most. A count beyond reason (a damaged layer)
// reserves nothing.
int32_t EntitiesToList() {
  int64_t n = 0;
  for (const lgl_addr a : Layers()) {
    LyrRecord r;
    if (!lyr_get(a, r) || !lyr_ison(a)) continue;
    const int32_t count = r.entcount;
    if (count > 0) n += count;
  }
  constexpr int64_t kMostReserved = int64_t{1} << 26;
  return n > kMostReserved ? 0 : static_cast<int32_t>(n);
}

// The lines a walk handed to a second thread are kept and drawn before
// anything else lists, draws or copies.
void SettleAside() {
  if (KVDispList* l = ActiveDispList()) dl_aside_settle(*l);
}

// Slices of a walk drawn unsettled (DrawLayerHits' settled false): the
// drawing stays held across them, and the lines handed aside are kept and
// drawn where the window's events may draw (Due), and once at the end.
class UnsettledSlices {
 public:
  UnsettledSlices() : held_(dd_hold_allow(draw_data, true)) {}
  UnsettledSlices(const UnsettledSlices&) = delete;
  UnsettledSlices& operator=(const UnsettledSlices&) = delete;
  void Settle() {
    SettleAside();
    dd_hold_allow(draw_data, false);
    dd_hold_allow(draw_data, true);
  }
  // Before a poll that may pump the window's events.
  void Due() {
    if (brkpoll_due()) Settle();
  }
  void End() {
    SettleAside();
    dd_hold_allow(draw_data, false);
    dd_hold_allow(draw_data, held_);
  }

 private:
  const bool held_;
};

bool LayerInView(lgl_addr a) {
  LyrRecord r;
  return lyr_get(a, r) && lyr_vis_view(r);
}

bool IsParallelMode(int32_t mode) { return mode == 1 || (mode >= 5 && mode <= 8); }

// An interruption is reported and the walk goes on (0); an abort is
// reported and ends it (-1).
int32_t Reported(int32_t result, PipeCtx& c) {
  if (result == 1) {
    wrterri(kMsgInterrupted, true);
    c.break_code = 0;
    return 0;
  }
  if (result == -1) wrterri(kMsgAborted, true);
  return result;
}

// The share of a walk drawn so far, on the error line once the walk has
// taken long enough for the wait to be noticed: a walk of millions of
// entities takes seconds, and the picture alone does not tell how many
// are left. The clock is read once every kStride entities.
class WalkProgress {
 public:
  explicit WalkProgress(int64_t total)
      : total_(total), start_(std::chrono::steady_clock::now()), last_(start_) {}
  // Unless the line was written since (a break reported), it gets back
  // what it held.
  ~WalkProgress() {
    if (shown_ && platform::CurrentMessageSink().panelText(platform::Panel::Error) == "  " + written_)
      wrterr(saved_, true);
  }
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;

  void Step() {
    if ((++done_ & (kStride - 1)) == 0) Check();
  }

 private:
  static constexpr int64_t kStride = 1024;

  void Check() {
    const auto now = std::chrono::steady_clock::now();
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    if (ms(now - start_) < walk_progress_after_ms) return;
    if (shown_ && ms(now - last_) < walk_progress_every_ms) return;
    if (!shown_) {
      // The line as the sink keeps it starts with the two blanks every
      // writer puts before the text.
      saved_ = platform::CurrentMessageSink().panelText(platform::Panel::Error);
      if (saved_.rfind("  ", 0) == 0) saved_.erase(0, 2);
      shown_ = true;
    }
    last_ = now;
    // Knock-outs drawn after the layers are not in the count: the share
    // stays below a whole until the walk ends.
    const int64_t percent = total_ > 0 ? std::min<int64_t>(99, done_ * 100 / total_) : 99;
    char text[256];
    std::snprintf(text, sizeof text, msg_get(kMsgWalkProgress).c_str(), static_cast<int>(percent));
    written_ = text;
    wrterr(written_, true);
  }

  int64_t total_;
  int64_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  bool shown_ = false;
  std::string saved_;
  std::string written_;
};
WalkProgress* g_progress = nullptr;

// A whole walk reads every entity of each layer it draws: on the way it
// measures their extents as the recalculation of the layers' extents (the
// View menu's zoom to extents) measures them, so that the recalculation
// need not read the whole store again while nothing was written into it.
// Only kinds whose extents their records alone give are measured; a layer
// holding any other kind is left to the store's walk.
struct LayerMeasure {
  bool measurable = true;
  bool ended = false;  // the scan went to the chain's end
  bool any = false;
  point min{0, 0, 0};
  point max{0, 0, 0};
};
LayerMeasure* g_measure = nullptr;

void Measure(LayerMeasure& m, const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind != kEntLine && kind != kEntLine3D && kind != kEntCircle && kind != kEntArc) {
    m.measurable = false;
    return;
  }
  point lo, hi;
  // A line's box without the clip cube is its kind's, which the display's
  // hook gives after the cube's tests and the instance's: those were a
  // quarter of the walk's thread at ten million lines.
  const bool line = kind == kEntLine || kind == kEntLine3D;
  if (line && !SvClipCubeOn() ? !ent_extent_kind(e, lo, hi, false) : !ent_extent_measure(e, lo, hi, 1, false)) return;
  // As mode_extents folds them, so that the box is the same to the bit.
  if (!m.any) {
    m.min = lo;
    m.max = hi;
    m.any = true;
  } else {
    pnt_min(lo, m.min);
    pnt_max(hi, m.max);
  }
}

// The store's write clock a measuring walk started at, as the list keeps
// it while the walk runs (KVDispList::measuring_walk): a walk keeps what it
// measured only while no entity was written since.
class MeasuringClock {
 public:
  MeasuringClock(KVDispList* list, const TKVAddrSpace* space) : list_(list), space_(space) {
    if (!list_) return;
    outer_ = list_->measuring_walk;
    start_ = space_->writeClock;
    list_->measuring_walk = {true, space_->id, start_};
  }
  // A walk run inside another's input pump hands the outer one its clock
  // back, moved on as its own was.
  ~MeasuringClock() {
    if (!list_) return;
    if (outer_.running && outer_.space == space_->id && outer_.clock == start_ && Holds())
      outer_.clock = space_->writeClock;
    list_->measuring_walk = outer_;
  }
  MeasuringClock(const MeasuringClock&) = delete;
  MeasuringClock& operator=(const MeasuringClock&) = delete;

  uint64_t Clock() const { return list_ ? list_->measuring_walk.clock : 0; }
  bool Holds() const { return list_ && space_->writeClock == list_->measuring_walk.clock; }

 private:
  KVDispList* list_;
  const TKVAddrSpace* space_;
  decltype(KVDispList::measuring_walk) outer_{};
  uint64_t start_ = 0;
};

// The layer's whole entity chain through the scan; with measured, the
// layer's extents are added to it when the scan read all of them.
int32_t DrawLayer(PipeCtx& c, lgl_addr layer, int32_t mode, std::vector<DLLayerExtents>* measured = nullptr) {
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, layer);
  if (!measured) return ent_pipe_scan(c, m, false, mode, true, true);
  LayerMeasure measure;
  ext_empty(measure.min, measure.max);
  g_measure = &measure;
  const int32_t result = ent_pipe_scan(c, m, false, mode, true, true);
  g_measure = nullptr;
  if (result == 0 && measure.ended && measure.measurable) measured->push_back({layer, measure.min, measure.max});
  return result;
}

void DrawCurrentLayer(PipeCtx& c, int32_t& result, int32_t mode, bool showLayers,
                      std::vector<DLLayerExtents>* measured = nullptr) {
  LyrRecord lyr;
  lyr_fetchcurr(lyr);
  if (isnil(lyr.addr) || lyr_ispspace(lyr, false)) return;
  if (view_filter_on && !lyr_vis_view(lyr)) return;
  if (showLayers) Shell().CurrentLayerShown();
  result = Reported(DrawLayer(c, lyr.addr, mode, measured), c);
}

void DrawConstLines(int32_t mode) {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.defer_fills = 1;
  for (const lgl_addr a : Layers()) {
    if (!lyr_ison(a)) continue;
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, a);
    mode_enttype(m, kEntConstLine);
    ent_pipe_scan(c, m, false, mode, false, false);
  }
}

// Whether the first pass of construction lines can show anything: a replay
// leaves out the lines it listed, which are drawn anew for the view; a
// walk draws them with their layers, over anything drawn before. So only a
// list that is to be replayed and holds construction lines needs the pass,
// which otherwise reads every entity of the drawing once more.
bool ListHoldsConstLines(const KVDispList& l) { return l.const_lines > 0; }
bool ConstLinesFirstNeeded(const KVDispList* l) {
  if (!l || !dl_is_on(*l) || l->slot_list.Count() == 0 || l->built_proj != SvViewMode()) return false;
  return ListHoldsConstLines(*l);
}

// The drawing attribute that asks for the lights of references; missing
// reads as off.
bool XRefLightsAttribute() {
  AtrRecord r;
  if (!atr_find(SavevarHeaderAtrFirst(), "glShowLts", r)) return false;
  std::string text;
  atr_2str(r, text, 255);
  return std::atof(text.c_str()) != 0;
}

// Takes an entity out of the display list without erasing it and marks its
// smart object for rebuilding.
void Unlist(const EntRecord& e) {
  KVDispList* l = ActiveDispList();
  if (!l || !dl_entity_at(*l, e.addr)) return;
  dl_ent_drop(*l, e.addr, false);
  if (TKVAddrSpace* s = AddrSpaceFromId(e.space); s && s->objects) s->objects->InvalidateAddr(e.addr);
}

// The members of a set, the set emptied.
std::vector<lgl_addr> LendSet(int32_t n) {
  std::vector<lgl_addr> members;
  if (ssLength(n) == 0) return members;
  SelSetCursor cursor;
  lgl_addr a;
  for (ss_first(n, cursor, a); !isnil(a) && members.size() < static_cast<size_t>(ssLength(n)); ss_next(cursor, a))
    members.push_back(a);
  ssClear(n);
  return members;
}

void TakeBackSet(int32_t n, const std::vector<lgl_addr>& members) {
  EntRecord e;
  for (const lgl_addr a : members)
    if (ent_get(e, a, false)) ssAdd(n, e);
}

// The view box of the list's coordinates: the sink's clip box, as the
// replay and the visibility tests take it.
void ViewBox(Point2D& lo, Point2D& hi) {
  lo = Point2D{view_window.min.x - 0.5, view_window.min.y - 0.5};
  hi = Point2D{view_window.max.x + 0.5, view_window.max.y + 0.5};
}

// A list that holds only the box of a first view is replayed while the
// view stays inside that box: it holds all that such a view shows. A view
// that leaves the box clears it, and the walk lists the whole drawing.
bool Replay(KVDispList& l, int32_t& result) {
  if (l.incomplete != kDLListedBox) return dl_replay(l, result);
  Point2D lo, hi;
  ViewBox(lo, hi);
  if (!dl_box_holds_view(l, lo, hi, ScreenBox.pixel)) {
    dl_clear(l);
    return false;
  }
  l.incomplete = 0;
  const bool replayed = dl_replay(l, result);
  // Unless the replay cleared the list, it still holds only its box.
  if (l.built_proj != kDLNoProjection && l.incomplete == 0) l.incomplete = kDLListedBox;
  return replayed;
}

// The layers a walk draws, in the order it draws them (the current layer
// first or last by the drawing's setting), as dwg_redraw's walk takes them.
std::vector<lgl_addr> LayersDrawn(int32_t order, lgl_addr current) {
  std::vector<lgl_addr> drawn;
  LyrRecord lyr;
  lyr_fetchcurr(lyr);
  const bool currentDrawn = (order == 0 || order == 1) && !isnil(lyr.addr) && !lyr_ispspace(lyr, false) &&
                            !(view_filter_on && !lyr_vis_view(lyr));
  const lgl_addr currentAddr = lyr.addr;
  if (order == 0 && currentDrawn) drawn.push_back(currentAddr);
  for (const lgl_addr a : Layers()) {
    if (view_filter_on && !LayerInView(a)) continue;
    if (lyr_ison(a) && !((order == 0 || order == 1) && eq_lgl_addr(a, current))) drawn.push_back(a);
  }
  if (order == 1 && currentDrawn) drawn.push_back(currentAddr);
  return drawn;
}

// One layer's entities of a first-view walk, drawn as ent_pipe_scan draws
// a layer's chain: the same entities in the same order, less the lines
// that lie clear of the view. With measure, they are measured as the scan
// of a whole layer measures them.
// gathered: the records of every layer's hits, copied out ahead (hits
// those of its chain-th layer).
// from, to: the hits a slice of a walk draws (to is cut to their number),
// reached where it stopped.
// settled: the lines handed aside are kept and drawn by the return, and
// the drawing held is drawn; without, the caller does that once its slices
// are drawn (and has allowed the holding), for each settling waits until
// the threads aside are idle.
// lines: the lines of every layer's hits, read aside behind the walk that
// found them (KeptLines).
int32_t DrawLayerHits(PipeCtx& c, const std::vector<lgl_addr>& hits, RecordGather& gathered, size_t chain,
                      int32_t mode, LayerMeasure* measure = nullptr, size_t from = 0,
                      size_t to = std::numeric_limits<size_t>::max(), size_t* reached = nullptr,
                      bool settled = true, const KeptLines* lines = nullptr) {
  to = std::min(to, hits.size());
  const ScanState saved = g_scan;
  g_scan = ScanState{mode, true};
  // The painter aside draws through draw_data: unsettled, it is not
  // touched here.
  std::optional<UnsettledSlices> own;
  if (settled) own.emplace();
  c.poll_break = 0;
  c.count_entities = 1;
  // Scans the drawing of an entity starts count nothing.
  WalkProgress* const progress = std::exchange(g_progress, nullptr);
  // A chain's entities lie far apart in the store, each read a wait on
  // memory: the blocks of one a few places on are fetched while this one
  // is read and drawn.
  constexpr size_t kAhead = 6;
  const TKVAddrSpace* space = ActiveSpace();
  const auto fetch = [&](lgl_addr a) {
    const uint8_t* page = space ? addrSpcPageBytes(space, a.page) : nullptr;
    const uint32_t offset = static_cast<uint32_t>(a.offset);
    if (page && offset < static_cast<uint32_t>(kPageSize)) PrefetchRecordBlocks(page, offset, kEntHeaderBlocks + 1);
  };
  const auto kept = [&](size_t at) { return lines && lines->Has(chain, at); };
  if (!gathered.on())
    for (size_t i = from; i < std::min(from + kAhead, to); ++i)
      if (!kept(i)) fetch(hits[i]);
  EntRecord e;
  size_t i = from;
  const auto get = [&](size_t at) {
    if (lines && lines->Read(chain, hits, at, e)) return true;
    if (const RecordGather::Record* r = gathered.At(chain, at))
      return RecordGather::Read(*r, e, ActiveSpace(), hits[at]);
    return ent_get(e, hits[at], false);
  };
  for (; i < to && get(i); ++i) {
    if (i + kAhead < to) {
      if (!kept(i + kAhead)) {
        if (gathered.on())
          gathered.Prefetch(chain, i + kAhead);
        else
          fetch(hits[i + kAhead]);
      }
    }
    if (i + 1 < to)
      if (const KVDispList* l = ActiveDispList(); l && !l->aside) l->index.Prefetch(hits[i + 1]);
    if (measure && measure->measurable) Measure(*measure, e);
    if (progress) progress->Step();
    if (ent_pipe_one(c, e) != 0) break;
  }
  if (measure) measure->ended = i == hits.size();
  if (reached) *reached = i;
  g_progress = progress;
  if (own) own->End();
  g_scan = saved;
  return c.break_code;
}

// A walk whose slots are indexed once it is over (DLAddrIdxList::Defer).
struct DeferredIndex {
  KVDispList& list;
  explicit DeferredIndex(KVDispList& l) : list(l) { list.index.Defer(list.slot_list); }
  DeferredIndex(const DeferredIndex&) = delete;
  DeferredIndex& operator=(const DeferredIndex&) = delete;
  ~DeferredIndex() {
    // No slot may be taken on the other thread once the walk's are counted.
    try {
      dl_aside_settle(list);
    } catch (...) {
      // Raised where the walk settles: whoever catches it drops the list.
    }
    list.index.EndDefer();
  }
};

// The first walk into an empty list of a large plan lists only a box
// around the view: the whole drawing read entity by entity takes many
// seconds, most of it spent on lines the view never shows. The walk of the
// store that finds the rest reads only the heads and ends of lines. False
// when it does not apply or cannot be sure of the chains: the whole walk
// follows then.
//
// With whole, the walk that follows a list of the first view's box lists
// every entity: the chains found by the walk in file order are read entity
// by entity from their addresses, where following each chain's links read
// the store once for every layer, each time from end to end, and read each
// line twice to learn its runs.
bool FirstViewWalk(KVDispList* list, PipeCtx& c, int32_t mode, int32_t& result, bool showLayers,
                   bool whole = false) {
  if (!list || !dl_is_on(*list) || list->slot_list.Count() != 0 || list->incomplete || !dl_rect_listed(*list) ||
      mode != 1 || SvViewMode() != 0 || c.view_mode != 0 || c.clip_cube || c.xform_depth != 0 ||
      c.global_overshoot || c.printing)
    return false;
  if (EntitiesToList() < first_view_walk_from) return false;
  const int32_t order = SavevarCurrentLayerOrder();
  const lgl_addr current = SavevarCurrentLayer();
  const std::vector<lgl_addr> layers = LayersDrawn(order, current);
  Point2D lo, hi, boxMin, boxMax;
  ViewBox(lo, hi);
  if (!(lo.x <= hi.x && lo.y <= hi.y)) return false;
  if (!(ScreenBox.pixel > 0 && std::isfinite(ScreenBox.pixel))) return false;
  if (whole) {
    // Every line meets a box without bounds.
    const double inf = std::numeric_limits<double>::infinity();
    boxMin = Point2D{-inf, -inf};
    boxMax = Point2D{inf, inf};
  } else {
    first_view_box(lo, hi, ScreenBox.pixel, boxMin, boxMax);
    // A box that holds the whole drawing leaves nothing out: the whole walk
    // lists the same and reads each record once.
    if (first_view_box_holds_layers(ActiveSpace(), layers, boxMin, boxMax)) return false;
  }
  std::vector<std::vector<lgl_addr>> hits;
  int64_t leftOut = 0;
  // The walk reads every line's ends: it measures the layers' extents as the
  // whole walk does, so that the first zoom to extents need not read the
  // store again.
  TKVAddrSpace* space = ActiveSpace();
  std::vector<DLLayerExtents> measured;
  std::vector<DLLayerExtents>* measuring = SvClipCubeOn() ? nullptr : &measured;
  const MeasuringClock clock(measuring ? list : nullptr, space);
  std::unique_ptr<KeptLines> lines;
  // The whole walk measures the entities it reads, as the scans of the
  // whole layers measure them; the walk that finds them need read no line's
  // ends.
  if (whole) {
    if (!first_view_take_chains(space, layers, hits, nullptr, &lines) &&
        !first_view_hits(space, layers, boxMin, boxMax, hits, leftOut))
      return false;
  } else {
    // The walk of the whole drawing comes next, or the listing while the
    // window waits: its memory is filled in while the processors would
    // idle.
    dl_reserve_ahead(EntitiesToList());
    std::vector<std::vector<lgl_addr>> chains;
    // Their lines are read aside behind the walk that finds them, and on
    // while this one draws the box and the window shows it; what is read
    // holds for the store as it was when the reading began.
    const uint64_t began = space->writeClock;
    auto read = std::make_unique<KeptLines>();
    if (!first_view_hits(space, layers, boxMin, boxMax, hits, leftOut, measuring, &chains, read.get()))
      return false;
    first_view_keep_chains(space, layers, std::move(chains), &began, std::move(read));
  }
  int64_t listed = 0;
  for (const auto& h : hits) listed += static_cast<int64_t>(h.size());
  dl_reserve(*list, static_cast<int32_t>(std::min<int64_t>(listed, int64_t{1} << 26)));
  // The whole walk lists each entity of its chains once, which the walk
  // in file order found whole: its slots are indexed once it is over.
  std::optional<DeferredIndex> deferred;
  if (whole) deferred.emplace(*list);
  // Many records are copied out ahead by threads of their own while this
  // one draws: a layer's next record nearly always lies on another page.
  RecordGather gathered(space, hits, 0, 0, lines.get());
  // As the whole walk: the current layer first or last, a break reported
  // between layers. The layers are settled once, at the end: settling each
  // kept the threads aside waiting for one another a hundred times.
  UnsettledSlices slices;
  // A break is reported on the error line with the layer's lines drawn.
  const auto draw = [&](size_t i, LayerMeasure* measure) {
    const int32_t code =
        DrawLayerHits(c, hits[i], gathered, i, mode, measure, 0, std::numeric_limits<size_t>::max(), nullptr, false,
                      lines.get());
    if (code != 0) slices.Settle();
    return Reported(code, c);
  };
  for (size_t i = 0; i < layers.size(); ++i) {
    if (result == -1) break;
    const bool currentApart =
        ((order == 0 && i == 0) || (order == 1 && i + 1 == layers.size())) && eq_lgl_addr(layers[i], current);
    if (currentApart && showLayers) {
      slices.Settle();
      Shell().CurrentLayerShown();
    }
    point keptMin, keptMax;
    if (whole && measuring &&
        dl_walked_layer_extents(*list, space, clock.Clock(), layers[i], keptMin, keptMax)) {
      // The first picture's walk measured the layer, and nothing was
      // written since: measuring it again gives the same box to the bit.
      // Kept as the walk keeps what it measures, once it read every entity.
      LayerMeasure read;
      read.measurable = false;
      result = draw(i, &read);
      if (result == 0 && read.ended) measured.push_back({layers[i], keptMin, keptMax});
    } else if (whole && measuring) {
      LayerMeasure measure;
      ext_empty(measure.min, measure.max);
      result = draw(i, &measure);
      if (result == 0 && measure.ended && measure.measurable) measured.push_back({layers[i], measure.min, measure.max});
    } else {
      result = draw(i, nullptr);
    }
    if (!currentApart && result == 0) {
      slices.Due();
      result = Reported(brkpoll(), c);
    }
  }
  slices.End();
  // A walk broken off lists less than the box: the next redraw walks anew.
  // One that took in every entity of the box, and nothing unlisted, leaves
  // a list marked as holding that box alone, unless nothing was left out.
  // As after the whole walk: only while the drawing wrote nothing into the
  // store.
  if (result == 0 && clock.Holds() && !measured.empty())
    list->walked_extents =
        DLWalkedExtents{space->id, space->stamp, clock.Clock(), PaperSpaceMarking(), std::move(measured)};
  if (result == -1) {
    dl_set_incomplete(*list);
  } else if (list->incomplete == 0 && leftOut > 0) {
    list->incomplete = kDLListedBox;
    list->listed_min = boxMin;
    list->listed_max = boxMax;
  }
  return true;
}

// ---- the rest listed while the window waits -------------------------------------------------
//
// After the first picture of a large plan the list holds only the box
// around the view, and the first pan or zoom that leaves the box waits for
// the walk of the whole drawing: seconds at ten million lines. While the
// window waits for input that walk is made a slice at a time, into a list
// of its own, in the order the whole walk lists: once whole it takes the
// box's list's place as if that walk had made it, and the first zoom
// replays. Between slices the box's list stays the window's, for the
// redraws of views inside it. A slice draws as the walk does, onto the
// back buffer alone, whose pixels it puts back: the picture stays as it is.

// The rest listed while the window waits, for one window and one store.
struct IdleListing {
  DrawingSurface* surface = nullptr;
  AddrSpaceId space = 0;
  TTimeStamp stamp{0, 0};
  // The store's write clock the entities were found at: a page written
  // since that holds one of them or a layer's record ends the listing.
  uint64_t clock = 0;
  // The clock when the listing was last found standing.
  uint64_t checked = 0;
  std::vector<uint64_t> pages;  // a bit for each such page
  bool paperMarking = false;
  std::vector<lgl_addr> layers;
  std::vector<std::vector<lgl_addr>> hits;  // every entity of each layer, in chain order
  std::unique_ptr<KeptLines> lines;         // the lines among them, as read aside behind the first picture's walk
  std::unique_ptr<KVDispList> list;
  // The list's second thread, from the first slice to the hand-over: one
  // for every slice put the growing list's arrays in a heap of each
  // thread's own, tens of megabytes more at ten million lines.
  std::optional<DLListAside> aside;
  size_t layer = 0;  // where the next slice goes on
  size_t at = 0;
  bool measuring = false;
  LayerMeasure measure;
  std::vector<DLLayerExtents> measured;

  // The lay-out of the walked list, on a thread of its own: the list is no
  // one else's until the hand-over, and laying out ten million records
  // took the window a second and more.
  std::thread layOut;
  std::atomic<bool> laidOut{false};
  std::exception_ptr layOutError;
  // Set when the window needs the list before the lay-out is done: the
  // lay-out stops at its next look, unless it is moving the records, and
  // the window goes on with it a step at a time while it waits.
  std::atomic<bool> giveWay{false};

  IdleListing() = default;
  IdleListing(const IdleListing&) = delete;
  IdleListing& operator=(const IdleListing&) = delete;
  ~IdleListing() {
    if (layOut.joinable()) layOut.join();
  }

  bool Marked(size_t q) const { return q / 64 < pages.size() && (pages[q / 64] >> (q % 64) & 1) != 0; }
  void Mark(lgl_addr a) {
    const auto q = static_cast<size_t>(a.page);
    if (a.page >= 0 && q / 64 < pages.size()) pages[q / 64] |= uint64_t{1} << (q % 64);
  }
};
std::unique_ptr<IdleListing> g_idle;
// A store whose walk writes into it (knock-outs held back, say) cannot be
// listed out of sight: not tried again while its clock stands there.
struct {
  AddrSpaceId space = 0;
  uint64_t clock = 0;
} g_idleDeclined;
bool g_idleRunning = false;
int64_t g_idleHandedOver = 0;

const GlobalResetRegistration kResetIdleListing([] {
  g_idle.reset();
  g_idleDeclined = {};
  g_idleRunning = false;
});

// Whether the active window's list is one the idle listing takes over: a
// first view's box, drawn as FirstViewWalk draws, with nothing on the
// window but what the back buffer holds. In the foreground the listing
// runs inside a redraw, which draws a long drawing itself.
bool IdleListable(DrawingSurface* s, const KVDispList* l, bool foreground = false) {
  if (!s || !l || !dl_is_on(*l) || l->incomplete != kDLListedBox || l->aside || !l->idle || !dl_rect_listed(*l))
    return false;
  if (s->mirror || s->preview_drawing || s->PreviewDevice() || s->drag_pan) return false;
  if (!foreground && s->long_drawing > 0) return false;
  if (SvViewMode() != 0 || ssLength(kSelSetDeferred) != 0) return false;
  PipeCtx c;
  pipe_ctx_draw(c);
  return c.view_mode == 0 && !c.clip_cube && c.xform_depth == 0 && !c.global_overshoot && !c.printing;
}

bool IdlePagesStand(const IdleListing& w, const TKVAddrSpace& space) {
  // Every write of a page moves the clock: with nothing written since the
  // last look found them standing, there is no page to look at.
  if (space.writeClock == w.checked) return true;
  for (int32_t q = 0; q < space.pageCount; ++q)
    if (space.pages[static_cast<size_t>(q)].written > w.clock && w.Marked(static_cast<size_t>(q))) return false;
  return true;
}

// Whether what the listing found still stands for the active window.
bool IdleStands(IdleListing& w, bool foreground = false) {
  const TKVAddrSpace* space = ActiveSpace();
  if (!space || w.surface != ActiveSurface() || w.space != space->id || !SameTimeStamp(w.stamp, space->stamp) ||
      w.paperMarking != PaperSpaceMarking() || !IdleListable(w.surface, ActiveDispList(), foreground))
    return false;
  if (!IdlePagesStand(w, *space) ||
      !first_view_same_layers(w.layers, LayersDrawn(SavevarCurrentLayerOrder(), SavevarCurrentLayer())))
    return false;
  w.checked = space->writeClock;
  return true;
}

// Gives the listing up; the chains it found go back for the walk that may
// follow.
void IdleDrop() {
  std::unique_ptr<IdleListing> w = std::move(g_idle);
  if (!w) return;
  if (const TKVAddrSpace* space = ActiveSpace(); space && space->id == w->space)
    first_view_keep_chains(space, w->layers, std::move(w->hits), &w->clock, std::move(w->lines));
}

std::unique_ptr<IdleListing> IdleStart() {
  DrawingSurface* s = ActiveSurface();
  KVDispList* box = ActiveDispList();
  TKVAddrSpace* space = ActiveSpace();
  if (!space || !IdleListable(s, box) || EntitiesToList() < first_view_walk_from) return nullptr;
  if (g_idleDeclined.space == space->id && g_idleDeclined.clock == space->writeClock) return nullptr;
  // Taking the chains waits for their lines: while many are still to be
  // read the listing starts later, where a few take less than a tick.
  constexpr size_t kLinesWorthWaitingFor = 65536;
  if (first_view_lines_left() > kLinesWorthWaitingFor) return nullptr;
  auto w = std::make_unique<IdleListing>();
  w->surface = s;
  w->space = space->id;
  w->stamp = space->stamp;
  w->paperMarking = PaperSpaceMarking();
  w->layers = LayersDrawn(SavevarCurrentLayerOrder(), SavevarCurrentLayer());
  const auto mark = [&] {
    w->pages.assign((static_cast<size_t>(std::max(space->pageCount, 0)) + 63) / 64, 0);
    for (const lgl_addr a : w->layers) w->Mark(a);
    for (const std::vector<lgl_addr>& h : w->hits)
      for (const lgl_addr a : h) w->Mark(a);
  };
  // Chains kept from before a write that one of their pages shows (the
  // knock-out the first picture held back marks its entity) are found
  // anew.
  bool found = first_view_take_chains(space, w->layers, w->hits, &w->clock, &w->lines);
  if (found) mark();
  if (!found || !IdlePagesStand(*w, *space)) {
    w->clock = space->writeClock;
    w->lines.reset();
    const double inf = std::numeric_limits<double>::infinity();
    int64_t leftOut = 0;
    if (!first_view_hits(space, w->layers, Point2D{-inf, -inf}, Point2D{inf, inf}, w->hits, leftOut)) {
      g_idleDeclined = {space->id, space->writeClock};
      return nullptr;
    }
    mark();
  }
  w->checked = space->writeClock;
  int64_t listed = 0;
  for (const std::vector<lgl_addr>& h : w->hits) listed += static_cast<int64_t>(h.size());
  w->list = std::make_unique<KVDispList>(s);
  KVDispList& l = *w->list;
  l.rect_set = box->rect_set;
  l.double_prec = box->double_prec;
  l.use_box_on_scroll = box->use_box_on_scroll;
  l.lay_out_from = box->lay_out_from;
  dl_reserve(l, static_cast<int32_t>(std::min<int64_t>(listed, int64_t{1} << 26)));
  // It lists each entity of the chains once, as the zoom's whole walk
  // does: its slots are indexed once every layer is listed.
  l.index.Defer(l.slot_list);
  w->measuring = !SvClipCubeOn();
  ext_empty(w->measure.min, w->measure.max);
  return w;
}

enum class IdleStep { kMore, kWalked, kGone };

// Lists on, until the budget is spent (a negative one: to the end). In
// the foreground, for a redraw that waits, the walk's progress shows and a
// break key stops it (result -1).
IdleStep IdleSlice(IdleListing& w, int64_t budgetMs, bool foreground, int32_t& result) {
  DrawingSurface* s = w.surface;
  std::optional<PollsOff> pollsOff;
  if (!foreground) pollsOff.emplace();
  const QImage kept = s->BackPixels().copy();
  const std::vector<uint8_t> touched = s->touched_tiles;
  const int32_t touchedCount = s->touched_count;
  // In the foreground the user waits for this picture: it grows on the
  // canvas as a walk's does.
  if (!foreground) ++s->quiet;
  std::swap(s->display_list, w.list);
  KVDispList& l = *s->display_list;
  PipeCtx c;
  pipe_ctx_draw(c);
  c.defer_fills = 1;
  const uint64_t clock = ActiveSpace()->writeClock;
  int32_t code = 0;
  {
    int64_t left = 0;
    for (size_t i = w.layer; i < w.hits.size(); ++i) left += static_cast<int64_t>(w.hits[i].size());
    std::optional<WalkProgress> progress;
    if (foreground) {
      progress.emplace(left);
      g_progress = &*progress;
    }
    // In the foreground the slice lists for the view the redraw shows: what
    // was listed before is drawn for it first, and the rest as it is listed,
    // so that the picture is whole once the last entity is listed.
    if (foreground) dl_draw_listed(l, code);
    if (!w.aside && left >= dl_aside_from) w.aside.emplace(l);
    RecordGather gathered(ActiveSpace(), w.hits, w.layer, w.at, w.lines.get());
    const auto start = std::chrono::steady_clock::now();
    const size_t chunk = static_cast<size_t>(std::max(idle_listing_chunk, 1));
    // Broken off while what was listed was drawn: nothing more is listed.
    const bool broken = code != 0;
    // The chunks are settled once, at the end: settling each kept the
    // threads aside waiting for one another at every chunk.
    UnsettledSlices slices;
    while (!broken && w.layer < w.hits.size()) {
      const std::vector<lgl_addr>& h = w.hits[w.layer];
      const size_t to = std::min(h.size(), w.at + chunk);
      size_t reached = w.at;
      code = DrawLayerHits(c, h, gathered, w.layer, 1, w.measuring ? &w.measure : nullptr, w.at, to, &reached,
                           false, w.lines.get());
      if (code != 0) break;
      // A record that cannot be read ends its layer's scan, as in the
      // whole walk.
      if (reached < to || to == h.size()) {
        if (w.measuring && w.measure.ended && w.measure.measurable)
          w.measured.push_back({w.layers[w.layer], w.measure.min, w.measure.max});
        w.measure = LayerMeasure{};
        ext_empty(w.measure.min, w.measure.max);
        ++w.layer;
        w.at = 0;
      } else {
        w.at = to;
      }
      if (foreground) {
        slices.Due();
        code = Reported(brkpoll(), c);
        if (code == -1) break;
      } else if (budgetMs >= 0 &&
                 std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(budgetMs)) {
        break;
      }
    }
    slices.End();
    g_progress = nullptr;
  }
  std::swap(s->display_list, w.list);
  if (!foreground) --s->quiet;
  result = code;
  // A walk that writes into the store (a knock-out held back marks its
  // entity) cannot be kept apart from the window's. In the foreground the
  // walk's input pump may commit the drawing meanwhile, which writes no
  // entity.
  const bool wrote = ActiveSpace()->writeClock != clock;
  IdleStep step = IdleStep::kWalked;
  if (ssLength(kSelSetDeferred) != 0 || (wrote && !foreground)) {
    ssClear(kSelSetDeferred);
    g_idleDeclined = {w.space, ActiveSpace()->writeClock};
    step = IdleStep::kGone;
  } else if (wrote && !IdlePagesStand(w, *ActiveSpace())) {
    step = IdleStep::kGone;
  } else if (code == -1) {
    step = IdleStep::kMore;
  } else if (code != 0) {
    step = IdleStep::kGone;
  } else if (w.layer < w.hits.size()) {
    step = IdleStep::kMore;
  }
  // Walked whole in the foreground, the slice has drawn the redraw's view
  // as the replay of its list would: the picture stays. Broken off by the
  // user, what it drew stays too, as a broken walk's picture does.
  if (foreground && (step == IdleStep::kWalked || (step == IdleStep::kMore && code == -1))) return step;
  QImage& back = s->BackPixels();
  if (back.size() == kept.size() && back.format() == kept.format())
    std::memcpy(back.bits(), kept.constBits(), static_cast<size_t>(kept.sizeInBytes()));
  s->touched_tiles = touched;
  s->touched_count = touchedCount;
  return step;
}

// Starts the walked list's lay-out; true when there is none to wait for.
bool IdleLayOut(IdleListing& w) {
  w.aside.reset();
  // Every layer is listed: the lines read aside have served, and their
  // room (36 bytes a line) would stand beside the lay-out's arrays at its
  // highest. The chains stay, for a walk after a drop.
  w.lines.reset();
  KVDispList& l = *w.list;
  l.index.EndDefer();
  if (w.layOut.joinable() || l.slot_list.Count() < l.lay_out_from) return !w.layOut.joinable() || w.laidOut.load();
  try {
    w.layOut = std::thread([&w] {
      try {
        (void)dl_lay_out_some(*w.list, [&w] { return w.giveWay.load(std::memory_order_relaxed); });
      } catch (...) {
        w.layOutError = std::current_exception();
      }
      w.laidOut.store(true);
    });
  } catch (const std::system_error&) {
    dl_lay_out(l);
    return true;
  }
  return false;
}

// The walked list, laid out, handed to the window in place of the box's;
// false when its lay-out failed (the listing is then given up).
bool IdleHandOver(IdleListing& w) {
  if (w.layOut.joinable()) w.layOut.join();
  if (w.layOutError) return false;
  KVDispList& l = *w.list;
  const TKVAddrSpace* space = ActiveSpace();
  KVDispList& box = *w.surface->display_list;
  if (w.measuring && !w.measured.empty())
    l.walked_extents = DLWalkedExtents{space->id, space->stamp, space->writeClock, w.paperMarking, std::move(w.measured)};
  else
    l.walked_extents = box.walked_extents;
  // Whole unless its slots, indexed, named an address twice.
  l.incomplete = l.index.Twice() ? 1 : 0;
  std::swap(w.surface->display_list, w.list);
  ++g_idleHandedOver;
  return true;
}

// The listing's own memory (the box's list, the chains) goes back with the
// lay-out's.
void IdleDone() {
  g_idle.reset();
  dl_large_release_kept();
}

// Runs the listing in the foreground for a redraw whose view has left the
// box: true when the window's list is whole now and the view drawn from it
// onto the back buffer, as its replay draws it (the list is still to be
// laid out); false (result -1) when the user broke it off, or when there
// was none to finish (or it was listed and laid out: the window's list is
// then the listing's, to be replayed).
bool IdleFinish(int32_t& result) {
  if (!g_idle || g_idleRunning) return false;
  KVDispList* box = ActiveDispList();
  Point2D lo, hi;
  ViewBox(lo, hi);
  if (!box || dl_box_holds_view(*box, lo, hi, ScreenBox.pixel)) return false;
  if (!IdleStands(*g_idle, true)) {
    IdleDrop();
    return false;
  }
  if (g_idle->layOut.joinable()) {
    // Every layer is listed and the list is being laid out on a thread of
    // its own, which moves its records: drawn meanwhile, they were read as
    // they moved. The lay-out stops where it is, unless it is moving them,
    // and the redraw replays the list handed over, which is laid out on
    // while the window waits.
    g_idle->giveWay.store(true, std::memory_order_relaxed);
    if (IdleHandOver(*g_idle))
      IdleDone();
    else
      IdleDrop();
    return false;
  }
  g_idleRunning = true;
  IdleStep step = IdleSlice(*g_idle, -1, true, result);
  if (step == IdleStep::kWalked) {
    g_idle->aside.reset();
    g_idle->list->index.EndDefer();
    if (!IdleHandOver(*g_idle)) step = IdleStep::kGone;
  }
  g_idleRunning = false;
  if (step == IdleStep::kWalked) {
    dl_drawn_as_replayed(*ActiveDispList());
    IdleDone();
    return true;
  }
  if (step == IdleStep::kGone) IdleDrop();
  return false;
}

}  // namespace

// ---- the redraw ------------------------------------------------------------------------------

void dwg_redraw(int32_t mode, bool drag, bool showLayers) {
  if (!ActiveSpace()) return;
  view_setup();
  int32_t result = 0;
  SetSvViewMarkerShown(false);
  SetSavevarXRefLightsShown(XRefLightsAttribute());
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);

  if (mode == 0) {
    view_clip_select(draw_rects.active > 0 ? draw_rects.active : 1);
  } else {
    const LongDrawing whole;
    KVDispList* list = ActiveDispList();
    const bool clinesFirst = SavevarConstLinesFirst() && !SavevarConstLinesHidden();
    if (clinesFirst && ConstLinesFirstNeeded(list)) DrawConstLines(mode);
    bool replayed = false;
    // A list that held only the first view's box and that the view has
    // left is listed whole now, for the pans and zooms to come.
    const bool leftBox = list && list->incomplete == kDLListedBox;
    // The walk of the whole drawing the window began while it waited is
    // finished where the view leaves the box; broken off, it waits for the
    // next.
    bool broken = false;
    // The view drawn by a walk that listed the drawing (the listing begun
    // while the window waited, finished): its list is laid out once the
    // picture is whole.
    bool walked = false;
    if (leftBox && g_idle) {
      int32_t finished = 0;
      walked = IdleFinish(finished);
      // The list the listing handed over, if it did.
      list = ActiveDispList();
      if (!walked) broken = finished == -1;
    }
    if (broken) result = -1;
    if (list && !broken && !walked) replayed = Replay(*list, result);
    if (!replayed && !broken && !walked && !redraw_flags.skip_full) {
      // A redraw shows what is stored: it records nothing for undo, so an
      // Undo after a view change still takes back the last drawing step.
      // Set 13 also holds the entities a command has stepped past (Identify's
      // repeated picks): they are lent to the knock-outs for this redraw and
      // handed back after it, or their marks would never be released.
      const std::vector<lgl_addr> lent = LendSet(kSelSetDeferred);
      PipeCtx c;
      pipe_ctx_draw(c);
      c.defer_fills = 1;
      brkpoll();
      result = 0;
      const int32_t order = SavevarCurrentLayerOrder();
      const lgl_addr current = SavevarCurrentLayer();
      WalkProgress progress(EntitiesToList());
      g_progress = &progress;
      {
        // A walk of many lines keeps and draws its plain lines on a second
        // thread while it reads on; each scan settles the list at its end.
        std::optional<DLListAside> aside;
        if (list && dl_is_on(*list) && EntitiesToList() >= dl_aside_from) aside.emplace(*list);
        if (!FirstViewWalk(list, c, mode, result, showLayers, leftBox)) {
          if (list && dl_is_on(*list) && list->slot_list.Count() == 0) dl_reserve(*list, EntitiesToList());
          // The layers' extents are measured where they can hold: for a
          // listed walk of the drawing with the clip cube off, and only
          // while the walk writes nothing into the store.
          TKVAddrSpace* space = ActiveSpace();
          std::vector<DLLayerExtents> measured;
          std::vector<DLLayerExtents>* measuring =
              list && dl_is_on(*list) && !SvClipCubeOn() ? &measured : nullptr;
          const MeasuringClock clock(measuring ? list : nullptr, space);
          if (order == 0) DrawCurrentLayer(c, result, mode, showLayers, measuring);
          for (const lgl_addr a : Layers()) {
            if (result == -1) break;
            if (view_filter_on && !LayerInView(a)) continue;
            const bool drawn = lyr_ison(a) && !((order == 0 || order == 1) && eq_lgl_addr(a, current));
            if (drawn) result = Reported(DrawLayer(c, a, mode, measuring), c);
            if (result == 0) result = Reported(brkpoll(), c);
          }
          if (order == 1 && result != -1) DrawCurrentLayer(c, result, mode, showLayers, measuring);
          // A walk broken off leaves what the last whole one measured.
          if (result == 0 && clock.Holds() && !measured.empty())
            list->walked_extents =
                DLWalkedExtents{space->id, space->stamp, clock.Clock(), PaperSpaceMarking(), std::move(measured)};
        }
      }

      // The knock-outs held back by the first pass cover what the layers drew.
      c.defer_fills = 0;
      ModeRecord m;
      mode_init(m);
      mode_ss(m, kSelSetDeferred);
      if (result != -1) {
        c.break_code = 0;
        ent_pipe_scan(c, m, false, mode, true, true);
      }
      g_progress = nullptr;
      ssClear(kSelSetDeferred);
      TakeBackSet(kSelSetDeferred, lent);
      if (showLayers) Shell().CurrentLayerShown();
      walked = true;
    }
    if (result != -1 && !redraw_flags.scrolling) grid_draw(1);
    // After a walk the lines go over everything the layers drew; after a
    // replay only the lines the list left out need drawing.
    if (!SavevarConstLinesFirst() && !SavevarConstLinesHidden() && result != -1 &&
        (!replayed || ListHoldsConstLines(*list)))
      DrawConstLines(mode);
    // The hatch command's origin marker goes over the picture drawn anew.
    if (result != -1) hatch_origin_marker_redraw();
    // The clip cube's outline goes over the picture drawn anew.
    if (result == 0) Views().ClipOutlineRedrawn(drag);
    // The light markers go over a complete picture; they read the lights
    // without creating any setting, so a redraw records nothing.
    if (result != -1) Shading().PictureRedrawn();
    ent_vis_cache_clear(ActiveSurface());
    // A list made by a whole walk is where the pans and zooms to come
    // read: laid out by place, they read as few pages as the view shows.
    // That waits for the window's next wait, once the picture is on the
    // screen.
    if (walked) {
      if (result == 0 && list && dl_is_on(*list) && !list->incomplete && list->slot_list.Count() >= list->lay_out_from)
        list->lay_out_due = true;
      // What a list of the first view's box alone took ahead for the walk
      // of the whole drawing stays for it.
      dl_large_release_kept(list && list->incomplete == kDLListedBox);
    }
  }

  UndoEndNested(undo, token);
  redraw_flags = RedrawFlags{};
}

// ---- the rest listed while the window waits ----

int32_t idle_listing_chunk = 8192;

bool dwg_idle_listing_due() {
  if (g_idleRunning || g_busy) return false;
  if (g_idle) return true;
  if (const KVDispList* l = ActiveDispList(); l && l->lay_out_due) return true;
  const TKVAddrSpace* space = ActiveSpace();
  if (!space || (g_idleDeclined.space == space->id && g_idleDeclined.clock == space->writeClock)) return false;
  return IdleListable(ActiveSurface(), ActiveDispList()) && EntitiesToList() >= first_view_walk_from;
}

bool dwg_list_while_idle(int32_t budgetMs) {
  // Not inside a walk's input pump, nor while the program is busy.
  const DrawingSurface* s = ActiveSurface();
  if (g_idleRunning || g_busy || (s && s->long_drawing > 0)) return g_idle != nullptr;
  if (g_idle && !IdleStands(*g_idle)) IdleDrop();
  if (KVDispList* l = ActiveDispList(); !g_idle && l && l->lay_out_due) {
    // The window's own list, laid out a slice at a time: the window takes
    // input between slices, and laying out ten million records took it
    // two seconds and more.
    std::function<bool()> enough;
    if (budgetMs > 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
      enough = [until] { return std::chrono::steady_clock::now() >= until; };
    }
    if (dl_lay_out_some(*l, enough) == DLLayOutStep::kOngoing) return true;
    dl_large_release_kept();
    return false;
  }
  if (!g_idle) {
    // Finding the entities is a step of its own.
    g_idle = IdleStart();
    return g_idle != nullptr;
  }
  IdleListing& w = *g_idle;
  g_idleRunning = true;
  IdleStep step = IdleStep::kWalked;
  if (w.layer < w.hits.size()) {
    int32_t result = 0;
    step = IdleSlice(w, budgetMs, false, result);
  } else if (IdleLayOut(w)) {
    // Once every layer is listed and the list laid out.
    if (IdleHandOver(w))
      IdleDone();
    else
      step = IdleStep::kGone;
  }
  g_idleRunning = false;
  if (step == IdleStep::kGone) IdleDrop();
  return g_idle != nullptr;
}

void dwg_idle_no_entity_written(const TKVAddrSpace* space, uint64_t before, uint64_t after) {
  if (!g_idle || !space || g_idle->space != space->id) return;
  // Nothing written between the last look and these writes: the pages they
  // wrote, records of the layers or the header among the entities, hold
  // what the listing found.
  if (g_idle->checked == before) g_idle->clock = g_idle->checked = after;
}

void dwg_idle_listing_gone(const DrawingSurface* s) {
  if (g_idle && g_idle->surface == s) g_idle.reset();
}

int64_t IdleListingsHandedOver() { return g_idleHandedOver; }

bool dwg_idle_listing_laying_out() {
  return g_idle && g_idle->layOut.joinable() && !g_idle->laidOut.load();
}

void pipe_redraw_all(bool drag) {
  SetSvViewMarkerShown(false);
  view_clip_select(1);
  dwg_redraw(1, drag, true);
}

void dwg_redraw_smart() {
  dwg_redraw(0, false, true);
  // Drawn anew from a cleared list: the picture starts clean too, or what
  // left the drawing (a layer switched off, an object rebuilt smaller)
  // would stay on the screen until the next zoom.
  draw_clip_rect();
  if (KVDispList* l = ActiveDispList()) dl_clear(*l);
  TKVAddrSpace* space = ActiveSpace();
  const bool rebuild = !Prefs.NewSmartObjectGeneration || self_xref_drawn;
  if (rebuild && space && space->objects && space->objects->Count() > 0) {
    TKVUndoBuf* undo = GetCurrentUndoBuf();
    int32_t token = 0;
    UndoBeginNested(undo, token);
    space->objects->Rebuild(-1);
    AllSymsObjEntsRegen(space);
    UndoEndNested(undo, token);
  }
  dwg_redraw(1, false, true);
}

void dwg_regen_all() {
  draw_clip_rect();
  if (KVDispList* l = ActiveDispList()) dl_clear(*l);
  pipe_redraw_all(false);
}

// ---- scans --------------------------------------------------------------------------------------

int32_t ent_pipe_scan(PipeCtx& c, ModeRecord& m, bool reset, int32_t drawMode, bool list, bool count) {
  if (reset) {
    view_setup();
    SetSvViewMarkerShown(false);
    const int32_t sel = SavevarRectSelector();
    view_clip_select(sel >= 1 && sel <= 3 ? sel : 1);
    if (KVDispList* l = ActiveDispList()) dl_clear(*l);
  }
  const ScanState saved = g_scan;
  g_scan = ScanState{drawMode, list};
  // Each listed entity leaves its vectors to the next one's batch; all are
  // drawn by the end of the scan.
  const bool held = dd_hold_allow(draw_data, true);
  c.poll_break = 0;
  c.count_entities = count ? 1 : 0;
  // A scan the drawing of an entity starts measures nothing.
  LayerMeasure* measure = std::exchange(g_measure, nullptr);
  WalkProgress* const progress = std::exchange(g_progress, nullptr);
  bool ended = true;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    // The list's index entry of the next entity is fetched while this one
    // is drawn: entities of a layer lie far apart, so the entry that
    // listing it looks up is rarely in the cache.
    if (list && !isnil(a))
      if (const KVDispList* l = ActiveDispList(); l && !l->aside) l->index.Prefetch(a);
    if (measure && measure->measurable) Measure(*measure, e);
    if (progress) progress->Step();
    if (ent_pipe_one(c, e) != 0) {
      ended = false;
      break;
    }
  }
  if (measure) measure->ended = ended;
  g_progress = progress;
  SettleAside();
  dd_hold_allow(draw_data, false);
  dd_hold_allow(draw_data, held);
  g_scan = saved;
  return c.break_code;
}

int32_t ent_pipe_one(PipeCtx& c, EntRecord& e) {
  c.highlight = ssMember(kSelSetHighlight, e) ? 1 : 0;
  const bool deferred = c.defer_fills && ent_knockout(e) != 0 && (ent_canfill(e) || e.kind == kEntSymbol) &&
                        !view_filter_on && SavevarKnockOutsOn();
  if (deferred) {
    ssAdd(kSelSetDeferred, e);
  } else {
    const int32_t kind = e.kind;
    if (g_scan.mode == 1 && (kind == kEntPlainText || kind == kEntRtfText) && Prefs.NewSmartObjectGeneration) {
      if (TKVAddrSpace* s = AddrSpaceFromId(e.space); s && s->objects) s->objects->InvalidateAddr(e.addr);
    }
    if (!(kind == kEntLine && g_scan.list && ent_list_plain_line(c, e, g_scan.mode, view_matrix))) {
      SettleAside();
      draw_ent(c, e, g_scan.mode, g_scan.list, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    }
  }
  if (c.poll_break && c.break_code == 0) {
    // What the user breaks off has been drawn.
    SettleAside();
    dd_release_held();
    c.break_code = brkpoll();
  }
  return c.break_code;
}

// ---- single entities ----------------------------------------------------------------------

void ent_redraw(const EntRecord& e) {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.builtin_lt_switch = 0;
  Unlist(e);
  draw_ent(c, e, 1, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
}

void pipe_draw_ent(const EntRecord& e) {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.builtin_lt_switch = 0;
  draw_ent(c, e, -2, false, view_matrix, &pipe_null_line, &pipe_null_point);
}

namespace {
DimRecomputeFn g_dimRecompute = nullptr;
}  // namespace

void set_dim_recompute(DimRecomputeFn fn) { g_dimRecompute = fn; }

void dim_recompute(EntRecord& e) {
  // Only the stored results change: the recompute outputs no piece.
  if (e.kind != kEntDimension || ent_ispspace(e, false)) return;
  if (g_dimRecompute) g_dimRecompute(e);
}

void dim_regen(const EntRecord& e) {
  EntRecord copy = e;
  dim_recompute(copy);
}

void smart_regen() {
  wrterri(kMsgSmartRegen, true);
  ShowBusyCursor(true);
  // Each wall, door and window is invalidated as it comes; the objects
  // rebuild their generated entities when they are drawn.
  PipeCtx c;
  pipe_ctx_draw(c);
  c.builtin_lt_switch = 0;
  for (const lgl_addr a : Layers()) {
    if (!lyr_ison(a)) continue;
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, a);
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); !isnil(at) && ent_get(e, at, false);) {
      ent_next(at, e, m);
      const int32_t kind = e.kind;
      if (kind != kEntWall && kind != kEntDoor && kind != kEntWindow) continue;
      Unlist(e);
      if (TKVAddrSpace* s = AddrSpaceFromId(e.space); s && s->objects) s->objects->InvalidateAddr(e.addr);
      draw_ent(c, e, 1, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    }
  }
  ShowBusyCursor(false);
  clrerr();
}

// ---- view mode ----------------------------------------------------------------------------

void view_mode_set(int32_t mode) {
  const int32_t current = SvViewMode();
  if (mode == 4) {
    if (current != 2 && current != 3) return;
    // The window shows the view it is now in, not the projection it left,
    // and the user learns where that projection went: it waits in its slot.
    view_setmodein(SvLastFlatViewMode(), false);
    Display().RegenAll();
    wrterri(kMsgFlatViewOnly, true);
    return;
  }
  if (mode == current) return;
  if (mode == 0 || IsParallelMode(mode)) SetSvLastFlatViewMode(mode);
  view_setmodein(mode, false);
  if (!SvViewModeFlag(mode)) Display().RegenAll();
}

// ---- busy cursor and the rest -------------------------------------------------------------

int32_t LoadBusyCursor() {
  // Animated cursor files have no form here: the system's wait cursor.
  return -11;
}

void ShowBusyCursor(bool on) {
  if (on == g_busy) return;
  g_busy = on;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (on) {
    LoadBusyCursor();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

bool IsDefaultCursor() { return !g_busy; }

int32_t win_version() { return 0; }

void RegisterDisplayExports() {
  KRVN_REGISTER_EXPORT("ent_draw_dl", &ent_draw_dl, "void ent_draw_dl(const EntRecord& e, int32_t mode, bool list)");
  KRVN_REGISTER_EXPORT("ent_draw_2d", &ent_draw_2d, "void ent_draw_2d(const EntRecord& e, int32_t mode)");
  KRVN_REGISTER_EXPORT("gridCalc", &gridCalc,
                       "void gridCalc(const point& origin, double angle, mat4& inverse, mat4& matrix)");
  KRVN_REGISTER_EXPORT("gridsnapto", &gridsnapto,
                       "void gridsnapto(point& p, const point& spacing, const mat4& inverse, const mat4& matrix)");
  KRVN_REGISTER_EXPORT("betweenang", &betweenang, "bool betweenang(double angle, double start, double end)");
  KRVN_REGISTER_EXPORT("project", &project, "void project(point a, point b, point& p)");
  KRVN_REGISTER_EXPORT("dis_from_arc",
                       static_cast<double (*)(point, point, double, double, double)>(&dis_from_arc),
                       "double dis_from_arc(point p, point centre, double radius, double start, double end)");
}

void do_sleep(uint16_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace krvn
