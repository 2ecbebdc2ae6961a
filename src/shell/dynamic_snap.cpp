// The search under the cursor: collection of the candidates near the point,
// the chooser, and the search that runs the snap-point stage over them.
#include "shell/dynamic_snap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/bits_dates.h"
#include "core/key_queue.h"
#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/layers.h"
#include "database/paper_scale.h"
#include "database/poly_vertices.h"
#include "database/region_walk.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/display_list.h"
#include "display/display_list_pick.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/entity_flags.h"
#include "display/entity_pick.h"
#include "display/entity_visibility.h"
#include "display/view_window.h"
#include "files/xref_instances.h"
#include "geometry/number_checks.h"
#include "geometry/vectors.h"
#include "database/stored_texts.h"
#include "layers_symbols/symbol_layers.h"
#include "database/xref_clip_boundary.h"
#include "database/symbol_table.h"
#include "shell/snap_points.h"

namespace krvn {

namespace {

SnapSearchFlags g_flags;

// Instances inside instances deeper than this are a damaged (or
// self-holding) definition: they contribute nothing more.
constexpr int32_t kMaxNesting = 16;

void ResetSearchGlobals() { g_flags = SnapSearchFlags{}; }
KRVN_GLOBAL_RESET(&ResetSearchGlobals);

double PlanSq(point a, point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool IsObjectKind(int32_t kind) { return kind >= kEntObject && kind <= kEntLastObject; }
bool IsPlanKind(int32_t kind) { return ent_kind_2d(kind) || kind == kEntEllipse || kind == kEntText; }
bool PlanView() { return SvViewMode() == 0; }

// Made once: every entity near the cursor passes it on.
const mat4& Identity() {
  static const mat4 ident = [] {
    mat4 m;
    setident(m);
    return m;
  }();
  return ident;
}

// Candidates of earlier searches, kept for the next. A candidate holds a
// whole entity record, and a heap handed a hundred of them back after each
// search takes its pages from the system again at the next one, costing
// more than the search (the snap timer searches ten times a second).
constexpr size_t kSpareCandidates = 256;
SnapCandidateList& SpareCandidates() {
  static SnapCandidateList spare;
  return spare;
}

// The storage of the last search's list, for the next one's.
SnapCandidateList& SpareList() {
  static SnapCandidateList spare;
  return spare;
}

// Hands a search's candidates back to the spares when the search ends, and
// the list's storage with them. A search started while another runs (the
// break poll lets the window's events run) finds an empty spare list and
// makes its own.
struct CandidatesBack {
  SnapCandidateList& list;
  explicit CandidatesBack(SnapCandidateList& l) : list(l) { list.swap(SpareList()); }
  ~CandidatesBack() {
    SnapCandidateList& spare = SpareCandidates();
    for (std::unique_ptr<SnapCandidate>& c : list)
      if (spare.size() < kSpareCandidates) spare.push_back(std::move(c));
    list.clear();
    if (list.capacity() > SpareList().capacity()) list.swap(SpareList());
  }
  CandidatesBack(const CandidatesBack&) = delete;
  CandidatesBack& operator=(const CandidatesBack&) = delete;
};

// One collection: the record of the search, the list it fills, and what the
// per-kind collectors share. The drawing callbacks reach it through the
// context's owner pointer.
struct Collector {
  SnapSearchRecord* rec;
  SnapCandidateList* list;
  PipeCtx* ctx;
  bool quiet_limit;  // stop once the quiet search would give up anyway
  int32_t depth = 0;
  // The instance at the top of the expansion: its symbol-layer switches
  // decide for the layers of every nested definition.
  const EntRecord* top = nullptr;
  // The definitions being expanded: one that holds itself, however deep,
  // is expanded once.
  std::vector<uint64_t> open;

  // The candidate a top-level entity's record is read into: an entity
  // taken whole becomes it as it stands, its record never copied again.
  std::unique_ptr<SnapCandidate> reading;

  Collector(SnapSearchRecord* r, SnapCandidateList* l, PipeCtx* c, bool quietLimit)
      : rec(r), list(l), ctx(c), quiet_limit(quietLimit) {}
  ~Collector() {
    SnapCandidateList& spare = SpareCandidates();
    if (reading && spare.size() < kSpareCandidates) spare.push_back(std::move(reading));
  }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  bool Full() const {
    return quiet_limit && static_cast<int32_t>(list->size()) > kSnapQuietCandidateLimit;
  }
  int32_t NextNumber() const { return static_cast<int32_t>(list->size()) + 1; }
  static std::unique_ptr<SnapCandidate> Take() {
    SnapCandidateList& spare = SpareCandidates();
    if (spare.empty()) return std::make_unique<SnapCandidate>();
    std::unique_ptr<SnapCandidate> kept = std::move(spare.back());
    spare.pop_back();
    return kept;
  }
  EntRecord& ReadingRecord() {
    if (!reading) reading = Take();
    return reading->entity;
  }
  void Add(const EntRecord& e, const std::string& hint, bool hintGiven) {
    if (reading && &e == &reading->entity) {
      reading->Describe(hint, hintGiven, -1, false);
      list->push_back(std::move(reading));
      return;
    }
    std::unique_ptr<SnapCandidate> kept = Take();
    kept->Assign(e, hint, hintGiven, -1, false);
    list->push_back(std::move(kept));
  }
  // A generated record is told apart from the others by a running number
  // in the offset half of its own address.
  void AddNumbered(EntRecord& e, const std::string& hint, bool hintGiven) {
    const lgl_addr own{0, NextNumber()};
    e.addr = own;
    Add(e, hint, hintGiven);
  }
  bool Near(const EntRecord& e) { return EntNearPoint(e, *ctx, rec->search_point, rec->aperture); }
};

Collector& CollectorOf(const PipeCtx& c) { return *static_cast<Collector*>(c.owner); }

void CandidateLineCallback(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/,
                           int32_t /*mode*/, TKVAddrSpace* /*space*/) {
  Collector& col = CollectorOf(c);
  if (col.Full()) return;
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  if (!pnt_valid(a) || !pnt_valid(b)) return;
  EntRecord line;
  ent_init(line, kEntLine3D);
  line.line.p1 = a;
  line.line.p2 = b;
  if (!col.Near(line)) return;
  col.AddNumbered(line, col.rec->owner_hint, col.rec->owner_hint_present != 0);
}

void CandidatePointCallback(PipeCtx& c, point p, int32_t /*kind*/, const mat4& m, const PipePen& /*pen*/,
                            int32_t /*mode*/) {
  Collector& col = CollectorOf(c);
  if (col.Full()) return;
  point a;
  pnt_xform(p, a, m);
  if (!pnt_valid(a)) return;
  EntRecord marker;
  ent_init(marker, kEntPoint);
  marker.marker.p1 = a;
  if (!col.Near(marker)) return;
  col.AddNumbered(marker, col.rec->owner_hint, col.rec->owner_hint_present != 0);
}

// Draws the entity into the two collecting callbacks: its segments and
// points become candidates carrying the owner hint.
void Decompose(Collector& col, const EntRecord& e, const mat4& m) {
  PipeCtx c = *col.ctx;
  c.owner = &col;
  draw_ent(c, e, -2, false, m, CandidateLineCallback, CandidatePointCallback, false);
}

// The owner hint for the length of one expansion; the one before comes back
// afterwards, so an entity never shows the hint another expansion left.
class OwnerHint {
 public:
  OwnerHint(SnapSearchRecord& rec, const EntRecord* owner)
      : rec_(rec), saved_(rec.owner_hint), savedPresent_(rec.owner_hint_present) {
    rec_.owner_hint.clear();
    rec_.owner_hint_present = 0;
    if (owner) rec_.owner_hint_present = EntityHintLines(*owner, rec_.owner_hint) ? 1 : 0;
  }
  ~OwnerHint() {
    rec_.owner_hint = saved_;
    rec_.owner_hint_present = savedPresent_;
  }
  OwnerHint(const OwnerHint&) = delete;
  OwnerHint& operator=(const OwnerHint&) = delete;

 private:
  SnapSearchRecord& rec_;
  std::string saved_;
  uint8_t savedPresent_;
};

void CandidateDecompose(Collector& col, const EntRecord& e, const mat4& m) {
  const OwnerHint hint(*col.rec, &e);
  Decompose(col, e, m);
}

void CandidateSubEntity(Collector& col, EntRecord e, const mat4& m);

// The edges of a clipped instance's boundary, in plan view: each a 2D line
// from the clip box's lower to its upper z, through the instances around it.
void CandidateClipEdges(Collector& col, const EntRecord& inst, const mat4& acc) {
  if (inst.kind != kEntSymbol && inst.kind != kEntXRef) return;
  if ((inst.kind == kEntXRef && !g_flags.with_xrefs) || col.ctx->view_mode != 0 || col.Full()) return;
  if (!xref_clipon(inst, false)) return;
  point lo{}, hi{};
  if (!xref_clipbox(inst, lo, hi)) return;
  const double zlo = std::min(lo.z, hi.z), zhi = std::max(lo.z, hi.z);
  Tgpc_polygon boundary;
  xclipPolyGet(lo, hi, inst, false, boundary, acc);
  for (int32_t i = 0; i < boundary.ContourCount() && !col.Full(); ++i) {
    const Tgpc_vertex_list& contour = boundary.Contour(i);
    const int32_t n = contour.num_vertices;
    for (int32_t j = 0; j < n && !col.Full(); ++j) {
      const Point2D a = contour.vertex[j], b = contour.vertex[(j + 1) % n];
      EntRecord edge;
      EntInitDefault(edge, kEntLine, 0);
      edge.line.p1 = point{a.x, a.y, zlo};
      edge.line.p2 = point{b.x, b.y, zhi};
      if (col.Near(edge)) col.AddNumbered(edge, std::string(), false);
    }
  }
}

// A loaded reference: the entities of the layers the instance lists, in
// the referenced drawing, through the instance's placement. Nested
// references are searched only where the instance and "Display Nesting"
// allow it; a reference to the drawing itself offers nothing.
void CandidateXref(Collector& col, const EntRecord& inst, const mat4& acc) {
  if (!g_flags.with_xrefs || col.depth >= kMaxNesting || col.Full() || xref_isself(inst)) return;
  TKVAddrSpace* drawing = xref_space(inst);
  if (!drawing) return;
  const mat4 own = inst.matrix;
  mat4 m;
  matmmat(own, acc, m);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(m.m[r][k])) return;
  const OwnerHint hint(*col.rec, &inst);
  PipeCtx& c = *col.ctx;
  const uint8_t inXref = c.in_xref;
  c.in_xref = 1;
  ++col.depth;
  struct Back {
    Collector& col;
    uint8_t inXref;
    ~Back() {
      col.ctx->in_xref = inXref;
      --col.depth;
    }
  } back{col, inXref};
  const bool nested = inst.xref.xrefopt3 == 0 && XrefSettings().displayNesting;
  ChainWalkGuard layers;
  LyrRecord l;
  for (lgl_addr a = drawing->firstLayer; !isnil(a) && !col.Full() && layers.Visit(a) && ReadLayerRecord(drawing, a, l);
       a = l.next) {
    if (brkchk() != 0) return;
    AtrRecord listed;
    if (!xref_findlyr(inst, xref_layername(l), listed)) continue;
    ChainWalkGuard ents;
    EntRecord child;
    for (lgl_addr x = l.entfirst; !isnil(x) && !col.Full() && ents.Visit(x) && ent_getin(child, drawing, x, false);) {
      x = child.next;
      if (brkchk() != 0) return;
      if (child.kind == kEntXRef) {
        if (nested) CandidateXref(col, child, m);
        continue;
      }
      CandidateSubEntity(col, child, m);
    }
  }
}

void CandidateSymbol(Collector& col, const EntRecord& inst, const mat4& acc) {
  if (col.depth >= kMaxNesting || col.Full()) return;
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  if (!space) space = ActiveAddrSpace();
  mat4 own = inst.matrix;
  if (col.depth == 0 && ent_annot(inst) == 1) matpaperscale(own, false, true);
  mat4 m;
  matmmat(own, acc, m);
  // Members added whole show their own instance's hint, never one that an
  // earlier expansion left behind.
  const OwnerHint hint(*col.rec, &inst);
  SymRec def;
  const lgl_addr symaddr = inst.sym.symaddr;
  const uint64_t key = lgl_addr_key(symaddr) ^ (static_cast<uint64_t>(inst.space) << 48);
  const bool holdsItself = std::find(col.open.begin(), col.open.end(), key) != col.open.end();
  if (!SnapSymbolsAsPoints() && !holdsItself && space && !isnil(symaddr) && sym_getin(space, def, symaddr, false)) {
    TKVAddrSpace* defSpace = AddrSpaceFromId(def.space);
    if (!defSpace) defSpace = space;
    col.open.push_back(key);
    struct Close {
      Collector& col;
      ~Close() {
        col.open.pop_back();
        --col.depth;
      }
    } close{col};
    // The top instance is forgotten with the expansion that set it.
    struct Top {
      Collector& col;
      const EntRecord* saved;
      ~Top() { col.top = saved; }
    } top{col, col.top};
    if (col.depth == 0) col.top = &inst;
    ++col.depth;
    ChainWalkGuard guard;
    const int32_t viewMode = SvViewMode();
    const int32_t layerMode = SvSymbolLayerMode();
    const bool switches = layerMode == 2 && !col.ctx->no_sym_layers;
    lgl_addr lastLayer = NilAddr();
    bool layerShown = true;
    EntRecord member;
    for (lgl_addr a = def.entfirst; !isnil(a) && guard.Visit(a) && !col.Full() && ent_getin(member, defSpace, a, true);) {
      a = member.next;
      // Decided once for each run of members on one layer, as drawing does.
      if (layerMode != 0) {
        const lgl_addr layer = member.layer;
        if (!eq_lgl_addr(layer, lastLayer)) {
          lastLayer = layer;
          layerShown = SymLayerShown(col.top ? *col.top : inst, defSpace, layer, switches);
        }
        if (!layerShown) continue;
      }
      if (!ent_vis_attr(member, viewMode)) continue;
      if (member.kind == kEntAtrText && GetAttTextShown(member).empty()) continue;
      CandidateSubEntity(col, member, m);
    }
  }
  // The insertion point, with the instance's hint: the origin through every
  // instance around it, not through its own matrix alone.
  point origin;
  pnt_xform(point{0.0, 0.0, 0.0}, origin, m);
  if (!pnt_valid(origin) || col.Full()) return;
  EntRecord marker;
  ent_init(marker, kEntPoint);
  marker.marker.p1 = origin;
  if (SnapSymbolsAsPoints() || col.Near(marker)) col.AddNumbered(marker, col.rec->owner_hint, col.rec->owner_hint_present != 0);
}

void CandidatePolyline(Collector& col, const EntRecord& pl, const mat4& m) {
  TKVAddrSpace* space = AddrSpaceFromId(pl.space);
  if (!space) space = ActiveAddrSpace();
  std::string hint;
  const bool present = EntityHintLines(pl, hint);
  const bool ident = mat_isident(m);
  const auto ring = [&](lgl_addr first) {
    for (const PvertRecord& v : polyvert_readchain(space, first)) {
      if (col.Full()) return;
      EntRecord seg;
      polyvert2ent(v, seg);
      if (!ident && !ent_tranany(seg, m, false, false, 0)) continue;
      if (col.Near(seg)) col.AddNumbered(seg, hint, present);
    }
  };
  ring(pl.pline.vfirst);
  // The voids' edges are snapped to as the outline's are. (A polyline that
  // frames an inserted PDF page keeps its voids out of the search; pages
  // cannot be inserted yet, so every polyline's voids are searched.)
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = pl.pline.voidfirst; !isnil(at) && guard.Visit(at) && !col.Full() && plvoid_read(v, at, space);
       at = v.next)
    ring(v.pline.vfirst);
}

// A matrix that turns the z axis away from the vertical.
bool Tilts(const mat4& m) {
  point z;
  mat_zaxis(m, z);
  return !(z.z == 1.0 || z.z == -1.0 || (z.x == 0.0 && z.y == 0.0));
}

void CandidateSubEntity(Collector& col, EntRecord e, const mat4& m) {
  if (col.Full()) return;
  const int32_t kind = e.kind;
  if (Tilts(m)) {
    CandidateDecompose(col, e, m);
    return;
  }
  switch (kind) {
    case kEntXRef:
      CandidateClipEdges(col, e, m);
      CandidateXref(col, e, m);
      return;
    case kEntSymbol:
      CandidateClipEdges(col, e, m);
      CandidateSymbol(col, e, m);
      return;
    case kEntPolyline: {
      const mat4 own = e.matrix;
      if (mat_isident(own) && !mat_mirror2d(m))
        CandidatePolyline(col, e, m);
      else
        CandidateDecompose(col, e, m);
      return;
    }
    default:
      break;
  }
  if (IsObjectKind(kind) || ((kind == kEntPolygon || kind == kEntSlab) && !isnil(e.poly.voidfirst))) {
    CandidateDecompose(col, e, m);
    return;
  }
  if (!mat_isident(m)) {
    const bool ok = ent_transable(kind) ? ent_tranmat(e, m, false, false, false, true, false, false)
                                        : ent_tranany(e, m, false, false, 0);
    if (!ok) return;
  }
  if (col.Near(e)) col.AddNumbered(e, col.rec->owner_hint, col.rec->owner_hint_present != 0);
}

// The per-kind steps of a top-level entity.
void CollectTopLevel(Collector& col, EntRecord& e) {
  const int32_t kind = e.kind;
  const mat4& ident = Identity();
  switch (kind) {
    case kEntXRef:
      CandidateXref(col, e, ident);
      return;
    case kEntSymbol:
      CandidateSymbol(col, e, ident);
      return;
    case kEntPolyline:
      CandidatePolyline(col, e, ident);
      return;
    default:
      break;
  }
  if (IsObjectKind(kind) || (!IsPlanKind(kind) && PlanView())) {
    CandidateDecompose(col, e, ident);
    return;
  }
  col.Add(e, std::string(), false);
}

bool SymbolsAsPointsNear(const EntRecord& e) { return e.kind == kEntSymbol && SnapSymbolsAsPoints() && PlanView(); }

// An instance is worth expanding when its extents, grown by the aperture,
// hold the point: its members are each tested for nearness afterwards.
bool InstanceBoxNear(const EntRecord& e, point p, double aperture) {
  if (e.kind != kEntSymbol && e.kind != kEntXRef) return false;
  point lo, hi;
  if (!ent_extent_calc(e, lo, hi, kExtentPlain, false)) return false;
  return p.x >= lo.x - aperture && p.x <= hi.x + aperture && p.y >= lo.y - aperture && p.y <= hi.y + aperture;
}

// The entities a walk of the display list met, each once, in the order met.
// A walk mostly meets a handful, looked through as they come; past that
// they go into a set too. Kept from one walk for the next, the search
// under the cursor running ten times a second.
class ListHits {
 public:
  static constexpr size_t kLookedThrough = 16;

  void Clear() {
    addrs_.clear();
    if (!keys_.empty()) keys_.clear();
  }
  void Add(lgl_addr a) {
    const uint64_t key = lgl_addr_key(a);
    if (addrs_.size() < kLookedThrough) {
      for (const lgl_addr& h : addrs_)
        if (lgl_addr_key(h) == key) return;
    } else {
      if (keys_.empty())
        for (const lgl_addr& h : addrs_) keys_.insert(lgl_addr_key(h));
      if (!keys_.insert(key).second) return;
    }
    addrs_.push_back(a);
  }
  const std::vector<lgl_addr>& Addresses() const { return addrs_; }

 private:
  std::vector<lgl_addr> addrs_;
  std::unordered_set<uint64_t> keys_;
};

// The hits kept between walks. A walk takes them for its length, so that one
// started while another reads its hits (the break poll lets the window's
// events run) starts from empty ones of its own.
ListHits& SpareHits() {
  static ListHits spare;
  return spare;
}

// The display list's walk: every listed entity with a cached segment within
// the aperture, once.
struct ListWalk {
  double aperture2;
  ListHits hits;
  // The entity whose segments are being walked, once it was found near:
  // its other segments need no test.
  const DLEntity* taken = nullptr;
};

int32_t ListWalkCb(int32_t type, const DLEntity* d, const point& a, const point& b, DLPickReq& req) {
  if (type != 2 || !d) return 0;
  ListWalk& w = *static_cast<ListWalk*>(req.context.owner);
  if (d == w.taken) return 0;
  if (dis_from_seg(a, b, req.cursor) >= w.aperture2) return 0;
  w.taken = d;
  w.hits.Add(d->address);
  return 0;
}

bool CollectFromList(Collector& col, KVDispList& l, point sp, double aperture) {
  DLPickReq req;
  std::memset(static_cast<void*>(&req), 0, sizeof req);
  pnt_xform(sp, req.cursor, view_matrix);
  req.aperture = aperture;
  pipe_init(req.context);
  ListWalk w{aperture * aperture, std::move(SpareHits()), nullptr};
  struct HitsBack {
    ListWalk& w;
    ~HitsBack() {
      w.hits.Clear();
      SpareHits() = std::move(w.hits);
    }
  } back{w};
  w.hits.Clear();
  req.context.owner = &w;
  dl_walk(l, ListWalkCb, req);
  for (const lgl_addr& a : w.hits.Addresses()) {
    if (col.Full()) break;
    EntRecord& e = col.ReadingRecord();
    if (!ent_get(e, a, false)) continue;
    CandidateClipEdges(col, e, Identity());
    CollectTopLevel(col, e);
  }
  return true;
}

void AddClipCubeEdges(Collector& col) {
  const point lo = col.ctx->cube_min, hi = col.ctx->cube_max;
  const point corners[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
  for (int i = 0; i < 4 && !col.Full(); ++i) {
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    const point a = corners[i], b = corners[(i + 1) % 4];
    line.line.p1 = point{a.x, a.y, SavevarZBase()};
    line.line.p2 = point{b.x, b.y, SavevarZHeight()};
    if (col.Near(line)) col.AddNumbered(line, std::string(), false);
  }
}

// In a 3D view the clip cube is a box: a slab on the clip rectangle at the
// cube's lower z, up to its upper z, every edge shown.
void CandidateClipCubeBox(Collector& col) {
  const point lo = col.ctx->cube_min, hi = col.ctx->cube_max;
  EntRecord box;
  EntInitDefault(box, kEntSlab, 0);
  box.poly.nverts = 4;
  box.poly.isslab = 1;
  box.poly.closed = 1;
  const point corners[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
  for (int i = 0; i < 4; ++i) {
    box.poly.verts[i] = corners[i];
    box.poly.edgeflags[i] = 1;
  }
  box.poly.top = point{lo.x, lo.y, hi.z};
  if (col.Near(box)) col.AddNumbered(box, std::string(), false);
}

// Everything a search holds back or sets for its length comes back on
// every way out, a database error included.
class CollectionScope {
 public:
  CollectionScope() : selWord_(SavevarSelSetBits()) { SetSavevarSelSetBits(selWord_ & ~(1 << kSnapBitSelSet)); }
  ~CollectionScope() { SetSavevarSelSetBits(selWord_); }
  CollectionScope(const CollectionScope&) = delete;
  CollectionScope& operator=(const CollectionScope&) = delete;

 private:
  int32_t selWord_;
};

}  // namespace

const SnapSearchFlags& SnapSearchState() { return g_flags; }

void SnapPipeInit(PipeCtx& c) {
  pipe_ctx_reset(c);
  c.owner = nullptr;
  c.owner_aux = nullptr;
  c.line_out = nullptr;
  // Hatch lines are searched only while they are shown and snapped to.
  c.show_hatch = (SavevarHatchShown() && SavevarSnapHatchLines()) ? 1 : 0;
  c.clip_cube = SvClipCubeOn() ? 1 : 0;
  c.clip_is_box = c.clip_cube;
  if (c.pixel == 0.0 || !std::isfinite(c.pixel)) c.pixel = 1.0;
}

bool EntNearPoint(const EntRecord& e, PipeCtx& c, point p, double aperture) {
  const int32_t kind = e.kind;
  const bool plan = c.view_mode == 0;
  double d = 0.0;
  if ((kind == kEntLine || kind == kEntLine3D) && plan && !c.xclip_on && !c.clip_cube) {
    d = dis_from_seg(point{e.line.p1}, point{e.line.p2}, p);
  } else if (SymbolsAsPointsNear(e)) {
    d = PlanSq(SymInsertionPoint(e), p);
  } else if (kind == kEntPoint && plan) {
    d = PlanSq(point{e.marker.p1}, p);
  } else {
    d = ent_dist_pt(c, e, p, false, view_matrix);
  }
  return std::isfinite(d) && d < aperture * aperture;
}

// The construction lines of the active drawing in walk order. Finding them
// reads every entity of the drawing, which would cost a display-list search
// many times over; the addresses are kept while the drawing is not written
// to (its write clock), is the same drawing (its set-up stamp) and the walk
// covers the same layers.
const std::vector<lgl_addr>& SnapConstructionLines() {
  struct Index {
    const TKVAddrSpace* space = nullptr;
    TTimeStamp stamp{0, 0};
    uint64_t clock = 0;
    ModeRecord mode{};
    std::vector<lgl_addr> lines;
  };
  static Index index;
  ModeRecord mode;
  mode_init1(mode);
  mode_enttype(mode, kEntConstLine);
  const TKVAddrSpace* space = ActiveAddrSpace();
  if (space && index.space == space && SameTimeStamp(index.stamp, space->stamp) && index.clock == space->writeClock &&
      std::memcmp(&index.mode, &mode, sizeof mode) == 0)
    return index.lines;
  index.lines.clear();
  index.space = space;
  if (!space) return index.lines;
  index.stamp = space->stamp;
  index.mode = mode;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    index.lines.push_back(a);
    ent_next(a, e, mode);
  }
  // Taken after the walk: reading pages writes nothing, so a clock that
  // moved meant the walk itself wrote, and the next search walks again.
  index.clock = space->writeClock;
  return index.lines;
}

int32_t CollectSnapCandidates(SnapCandidateList& list, PipeCtx& c, point searchPoint, bool quiet, bool keepOutside,
                              double aperture, const ModeRecord& mode) {
  const CollectionScope scope;
  SnapSearchRecord& rec = *static_cast<SnapSearchRecord*>(c.owner);
  rec.search_point = searchPoint;
  rec.aperture = aperture;
  Collector col(&rec, &list, &c, quiet && !keepOutside);
  KVDispList* dl = ActiveDispList();
  ModeRecord walk = mode;
  if (dl && dl_usable(*dl, walk)) {
    CollectFromList(col, *dl, searchPoint, aperture);
  } else {
    // Held to the aperture's square, the walk passes over the stretches of
    // lines, circles and arcs that window walks learnt and that lie wholly
    // outside it: in a plan view without a clip cube each of those measures
    // by its closed form, never nearer than its extents (a reference's clip
    // only takes parts away), so none of them would pass the test below. A
    // walk held to a box or fence keeps it.
    const bool boxed = (walk.flags & kModeFlagBox) != 0 || walk.fence != 0;
    if (!boxed && c.view_mode == 0 && !c.clip_cube && std::isfinite(aperture) && aperture > 0) {
      const double reach = aperture * (1 + 1e-9) + 1e-12 * (std::fabs(searchPoint.x) + std::fabs(searchPoint.y));
      mode_region(walk, point{searchPoint.x - reach, searchPoint.y - reach, 0.0},
                  point{searchPoint.x + reach, searchPoint.y + reach, 0.0});
    }
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, walk); !col.Full() && ent_get(e, a, false);) {
      ent_next(a, e, walk);
      // A clipped instance's boundary may pass near where its contents do not.
      CandidateClipEdges(col, e, Identity());
      if (!EntNearPoint(e, c, searchPoint, aperture) && !SymbolsAsPointsNear(e) &&
          !InstanceBoxNear(e, searchPoint, aperture))
        continue;
      // What the window does not show for its layer's view kind or display
      // scale offers nothing, as on the display list's path.
      if (!ent_vis_attr(e, SvViewMode())) continue;
      CollectTopLevel(col, e);
    }
  }
  if (c.clip_cube && !col.Full()) {
    if (c.view_mode == 0)
      AddClipCubeEdges(col);
    else if (!c.cube_no_z)
      CandidateClipCubeBox(col);
  }
  if (!SavevarConstLinesHidden() && !col.Full()) {
    const OwnerHint none(rec, nullptr);
    EntRecord e;
    const mat4& ident = Identity();
    for (const lgl_addr a : SnapConstructionLines()) {
      if (col.Full()) break;
      if (!ent_get(e, a, false)) break;
      if (!EntNearPoint(e, c, searchPoint, aperture)) continue;
      Decompose(col, e, ident);
    }
  }
  return static_cast<int32_t>(list.size());
}

bool SnapSearch(const ModeRecord& mode, PipeCtx& c, point& p, double aperture, bool keepOutside) {
  // The lists own their items and the scratch set is emptied on every way
  // out: the normal end, the quiet give-up and a database error alike.
  struct ScratchSet {
    ScratchSet() { ssClear(kSnapScratchSet); }
    ~ScratchSet() { ssClear(kSnapScratchSet); }
  } scratch;
  SnapCandidateList list;
  const CandidatesBack back(list);
  if (!pnt_valid(p) || !std::isfinite(aperture) || aperture <= 0.0) {
    if (g_flags.verbose) wrterri(kMsgSnapNothingNear, true);
    return false;
  }
  const int32_t modes = SavevarSnapModes();
  if (g_flags.verbose && modes == 0) {
    wrterri(kMsgSnapNoMode, true);
    return false;
  }
  const point sp{p.x, p.y, 0.0};
  SnapSearchRecord rec;
  rec.cursor = sp;
  rec.keep_outside = keepOutside ? 1 : 0;
  void* const savedOwner = c.owner;
  c.owner = &rec;
  struct OwnerBack {
    PipeCtx& c;
    void* owner;
    ~OwnerBack() { c.owner = owner; }
  } ownerBack{c, savedOwner};
  int32_t count = CollectSnapCandidates(list, c, sp, !g_flags.verbose, keepOutside, aperture, mode);
  SnapChoice choice;
  if (Prefs.ShowAbsoluteZero && aperture * aperture > PlanSq(point{0.0, 0.0, 0.0}, sp)) {
    OfferSnapPointAt(0.0, 0.0, SavevarZBase(), sp, choice, rec, c, kSnapCodeAbsoluteZero);
    ++count;
  }
  if (count == 0) {
    if (g_flags.verbose) wrterri(kMsgSnapNothingNear, true);
    return false;
  }
  if (count > kSnapQuietCandidateLimit && !g_flags.verbose && !keepOutside) return false;
  // Only a point of a candidate beats the origin, however far it lies.
  choice.best_dist = 2147483647.0;
  rec.pick3d = 0;
  // The candidates offer better points one after another: only the last
  // one's label is seen, and it is set once, on every way out.
  choice.hold_label = true;
  struct LabelAtEnd {
    SnapChoice& choice;
    ~LabelAtEnd() {
      if (choice.label_due) SetSnapLabel(choice.code);
    }
  } labelAtEnd{choice};
  const mat4 drawXform = view_matrix;
  const PipeCtx kept = c;
  const point cursor{p.x, p.y, p.z};
  for (size_t i = 0; i < list.size(); ++i) {
    SnapPointsOfCandidate(list, i, cursor, sp, aperture, drawXform, c, rec, choice);
    c.clip_poly = kept.clip_poly;
    c.clip_cube = kept.clip_cube;
    c.clip_is_box = kept.clip_is_box;
  }
  if (choice.found) {
    p = choice.best;
    return true;
  }
  if (g_flags.verbose) wrterri(kMsgSnapNoPoint, true);
  return false;
}

bool DynSnapAtPoint(point& p, bool withXrefs, bool verbose) {
  if (!ActiveAddrSpace()) return false;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (undo) UndoBeginNested(undo, token);
  struct Scope {
    TKVUndoBuf* undo;
    int32_t& token;
    SnapSearchFlags saved;
    ~Scope() {
      if (undo) UndoEndNested(undo, token);
      g_flags = saved;
    }
  } scope{undo, token, g_flags};
  g_flags.running = true;
  g_flags.with_xrefs = withXrefs;
  g_flags.verbose = verbose;
  PipeCtx c;
  SnapPipeInit(c);
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, SavevarLayerSearch() ? kWalkLayersOn : kWalkLayer);
  const int32_t word = SavevarSelSetBits();
  if (word & (1 << kSnapBitSelSet)) {
    const int32_t low = word & 0xff;
    if (low != 0) {
      mode_init(mode);
      mode_ss(mode, bitfirst(low));
    }
  }
  // Apertures of 0 or below are read as one pixel.
  const int32_t pixels = std::max<int32_t>(1, SavevarPickBoxHalfSize());
  const double aperture = pixels * std::fabs(c.pixel);
  const bool found = SnapSearch(mode, c, p, aperture, false);
  // The point takes the base height: 3D pick, where a snap point keeps its
  // own, is not offered.
  p.z = SavevarZBase();
  return found;
}

}  // namespace krvn
