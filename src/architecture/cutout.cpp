#include "architecture/cutout.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "architecture/arch_emit.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_command.h"
#include "architecture/wall_edges.h"
#include "architecture/walls.h"
#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/layer_request.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

[[maybe_unused]] const bool kBound = EntClassBind(EntClassRegistry(), "TKVCutOut", &TKVCutOut::NewObject);

constexpr int32_t kCaptionCutOut = 212;
constexpr int32_t kPromptFirst = 507;
constexpr int32_t kPromptSecond = 508;
constexpr int32_t kLabelEndFlag = 1322;
constexpr int32_t kLabelOwnLayer = 1128;
constexpr int32_t kLabelLayerSearch = 1129;
constexpr int32_t kMsgCutOutLayerIs = 1349;
constexpr int32_t kMsgLayerOff1 = 1647;
constexpr int32_t kMsgLayerOff2 = 1648;
constexpr int32_t kPromptLayerQuestion = 1649;
constexpr int32_t kMsgLayerGone = -1328;
constexpr int32_t kMsgChosenLayerOff = 1252;
constexpr int32_t kMsgOwnLayerOff = 1234;
constexpr int32_t kMsgLayerIsOn = 298;
constexpr int32_t kPromptCutOutLayer = 1233;
constexpr int32_t kMsgSearchAll = 4127;
constexpr int32_t kMsgSearchCurrent = 4128;
constexpr int32_t kKeyEndFlag = kKeyF1 + 1;
constexpr int32_t kKeyOwnLayer = kKeyF1 + 4;
constexpr int32_t kKeyLayerSearch = kKeyF1 + 5;
constexpr double kSameTol = 1e-6;
constexpr int32_t kMenuWallOpening = 391;

TKVWalls* StoredWall(const EntRecord& e) {
  if (e.kind != kEntWall) return nullptr;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !space->objects) return nullptr;
  return dynamic_cast<TKVWalls*>(space->objects->ObjectOf(e.addr));
}

TKVCutOut* CutOutOf(const CutOutState& s) { return dynamic_cast<TKVCutOut*>(ObjectFromId(s.object)); }

point Foot(point p, point a, point b) {
  point q;
  proj_pnt2(p, a, b, q);
  q.z = a.z;
  return q;
}

// The arc of a curved segment: centre, radius and the bulge (its sign is the
// direction); false for a straight segment.
bool SegmentArc(const TKVWalls& w, int32_t seg, point& c, double& r, double& bulge) {
  bulge = w.PointBulge(seg);
  point a, b;
  if (bulge == 0.0 || !std::isfinite(bulge) || !w.points.GetPoint(seg, a) || !w.points.GetPoint(seg + 1, b))
    return false;
  double a0 = 0, a1 = 0;
  bool ccw = false;
  bulgearc_calc(a, b, bulge, c, r, a0, a1, ccw);
  return r > 0 && std::isfinite(r);
}

// The angle swept from the segment's start s to q, in the segment's own
// direction: 0 at the start, the arc's whole angle at its end.
double SweepTo(point c, point s, point q, double bulge) {
  constexpr double kTurn = 2 * M_PI;
  double d = std::atan2(q.y - c.y, q.x - c.x) - std::atan2(s.y - c.y, s.x - c.x);
  if (bulge < 0) d = -d;
  d = std::fmod(d, kTurn);
  if (d < 0) d += kTurn;
  return d > kTurn - 1e-9 ? 0.0 : d;
}

// p moved onto the wall's control line at segment seg: the perpendicular
// foot on a straight segment, the nearest point of the arc on a curved one.
point OnSegment(const TKVWalls& w, int32_t seg, point p) {
  point a, b, c;
  w.points.GetPoint(seg, a);
  w.points.GetPoint(seg + 1, b);
  double r = 0, bulge = 0;
  if (!SegmentArc(w, seg, c, r, bulge)) return Foot(p, a, b);
  const double d = std::hypot(p.x - c.x, p.y - c.y);
  if (d < 1e-12) return a;
  return point{c.x + r * (p.x - c.x) / d, c.y + r * (p.y - c.y) / d, a.z};
}

// How far along segment seg the point q (on its control line) lies, from
// the segment's start.
double AlongSegment(const TKVWalls& w, int32_t seg, point q) {
  point a, c;
  w.points.GetPoint(seg, a);
  double r = 0, bulge = 0;
  if (!SegmentArc(w, seg, c, r, bulge)) return std::sqrt(pnt_distsq(a, q));
  return r * SweepTo(c, a, q, bulge);
}

// Whether q (on the segment's control line) lies between its ends.
bool WithinSegment(const TKVWalls& w, int32_t seg, point q) {
  point a, b, c;
  w.points.GetPoint(seg, a);
  w.points.GetPoint(seg + 1, b);
  double r = 0, bulge = 0;
  if (!SegmentArc(w, seg, c, r, bulge)) return PntPosOnSeg(a, b, q, kSameTol) >= 0;
  if (samepnt2(q, a, kSameTol) || samepnt2(q, b, kSameTol)) return true;
  return SweepTo(c, a, q, bulge) <= SweepTo(c, a, b, bulge) + kSameTol / r;
}

// The bulge of the piece of segment seg from u to v (both on it, u first).
double PieceBulge(const TKVWalls& w, int32_t seg, point u, point v) {
  point a, c;
  w.points.GetPoint(seg, a);
  double r = 0, bulge = 0;
  if (!SegmentArc(w, seg, c, r, bulge)) return 0.0;
  const double sweep = SweepTo(c, a, v, bulge) - SweepTo(c, a, u, bulge);
  return (bulge < 0 ? -1.0 : 1.0) * std::tan(sweep / 4);
}

// The wall layers a pick searches: the cut-out layer, else the layers that
// are on (layer search) or the current layer.
bool LayerSearched(const TKVWalls& w, TKVAddrSpace* space) {
  if (SavevarCutoutOwnLayer()) return eq_lgl_addr(w.OwnerLayer, SavevarCutoutLayer());
  if (SavevarLayerSearch()) return lyr_ontest(w.OwnerLayer, space);
  return eq_lgl_addr(w.OwnerLayer, SavevarCurrentLayer());
}

// The wall nearest to p among the searched ones that has a segment there,
// and p moved onto that segment.
TKVWalls* FindWall(point p, point& snapped, int32_t& segment) {
  TKVAddrSpace* space = ActiveAddrSpace();
  TKVWalls* best = nullptr;
  double bestDist = 0;
  for (TKVArch* o : ArchObjectsOf(space)) {
    auto* w = dynamic_cast<TKVWalls*>(o);
    int32_t seg = -1;
    if (!w || !w->Stored() || !LayerSearched(*w, space) || !w->SegmentAt(p, seg, false)) continue;
    if (seg + 1 >= w->points.Count()) continue;
    const point q = OnSegment(*w, seg, p);
    const double d = pnt_distsq(p, q);
    if (!best || d < bestDist) {
      best = w;
      bestDist = d;
      snapped = q;
      segment = seg;
    }
  }
  return best;
}

// The segment that holds the first point (already on the control line) and
// has p beside it: at a corner the first point lies on two segments, and a
// cut along either is meant.
bool CommonSegment(TKVWalls& w, point first, point p, int32_t& segment) {
  const double reach = w.OverallWidth() + SavevarPickBoxHalfSize() * pixsize();
  for (int32_t k = 0; k + 1 < w.points.Count(); ++k) {
    const point f = OnSegment(w, k, first), q = OnSegment(w, k, p);
    if (!samepnt2(f, first, kSameTol) || !WithinSegment(w, k, f) || !WithinSegment(w, k, q)) continue;
    if (std::sqrt(pnt_distsq(p, q)) > reach) continue;
    segment = k;
    return true;
  }
  return false;
}

// The wall point's data as 16 bytes; defaults for a point without data.
struct PointEntry {
  point p;
  uint8_t data[16];
};

PointEntry EntryOf(const TKVWalls& w, int32_t i) {
  PointEntry e{};
  w.points.GetPoint(i, e.p);
  if (const TWallPointDataObject* pd = w.PointData(i))
    std::memcpy(e.data, pd->wallData, sizeof e.data);
  else
    e.data[0] = 1, e.data[2] = 8;
  return e;
}

PointEntry NewEnd(point p, const PointEntry& like) {
  PointEntry e = like;
  e.p = point{p.x, p.y, like.p.z};
  const double zero = 0.0;
  std::memcpy(e.data + 8, &zero, sizeof zero);
  return e;
}

void Labels() {
  Lblsinit();
  lblsetti(2, kLabelEndFlag, WallEndFlag());
  lblsetti(5, kLabelOwnLayer, SavevarCutoutOwnLayer());
  if (!SavevarCutoutOwnLayer()) lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
}

void EndPreview(CutOutState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
}

void Restart(CutOutState& s) {
  EndPreview(s);
  if (TKVCutOut* o = CutOutOf(s)) o->points.Clear();
  s.pointIndex = 1;
}

void FreeObject(CutOutState& s) {
  EndPreview(s);
  if (TKVEntityObj* o = ObjectFromId(s.object)) objent_free(o);
  s.object = 0;
}

// F5: the own-layer option.
void OwnLayerKey(CutOutState& s) {
  SetSavevarCutoutOwnLayer(!SavevarCutoutOwnLayer());
  if (!SavevarCutoutOwnLayer()) {
    wrterri(SavevarLayerSearch() ? kMsgSearchAll : kMsgSearchCurrent, true);
    return;
  }
  LyrRecord r{};
  if (!lyr_get(SavevarCutoutLayer(), r) || !r.on) {
    SetSavevarCutoutLayer(SavevarCurrentLayer());
    lyr_get(SavevarCurrentLayer(), r);
  }
  wrterr(msg_get(kMsgCutOutLayerIs) + GetFullLayerName(r), true);
  s.subState = kCutOutLayerChoice;
}

bool LayerChosen(const CutOutState& s) {
  if (s.layer.result != kLayerChosen) return true;
  LyrRecord r{};
  if (!lyr_get(s.layer.layer, r)) {
    SetSavevarCutoutLayer(SavevarCurrentLayer());
    return true;
  }
  if (!r.on) {
    SetSavevarCutoutLayer(SavevarCurrentLayer());
    wrterri(kMsgChosenLayerOff, true);
    return false;
  }
  SetSavevarCutoutLayer(s.layer.layer);
  return true;
}

void ApplyAnswer(bool yes) {
  if (!yes) {
    SetSavevarCutoutOwnLayer(false);
    wrterri(kMsgOwnLayerOff, true);
    return;
  }
  LyrRecord r{};
  if (!lyr_get(SavevarCutoutLayer(), r)) return;
  r.on = 1;
  lyr_put(r);
  wrterr(GetFullLayerName(r) + msg_get(kMsgLayerIsOn), true);
  if (SvLayerRedraw()) dwg_redraw_smart();
}

// The first point: the wall it lies in; false with the message when none.
bool TakeFirst(CutOutState& s, point p) {
  point q;
  int32_t seg = -1;
  TKVWalls* w = FindWall(p, q, seg);
  if (!w || !lyr_writable(w->OwnerLayer, ActiveAddrSpace())) {
    wrterri(kMsgCutOutNoWall, true);
    return false;
  }
  s.first = q;
  s.wall = w->entAddr;
  if (TKVCutOut* o = CutOutOf(s)) {
    o->points.Clear();
    o->Height = w->Height();
    o->JoinStamp = w->JoinStamp;
    o->TKVEntityObj::AddPoint(q);
  }
  s.pointIndex = 2;
  return true;
}

// The second point: checks, then the cut. True when the wall was cut.
bool TakeSecond(CutOutState& s, point p) {
  EntRecord e;
  TKVWalls* w = nullptr;
  const bool readable = ent_get(e, s.wall, false) && (w = StoredWall(e)) != nullptr && w->points.Count() >= 2;
  point second = p;
  int32_t seg2 = -1;
  if (readable && (CommonSegment(*w, s.first, p, seg2) || w->SegmentAt(p, seg2, false)))
    second = OnSegment(*w, seg2, p);
  if (std::fabs(second.x - s.first.x) <= kSameTol && std::fabs(second.y - s.first.y) <= kSameTol) {
    wrterri(kMsgCutOutSamePoint, true);
    return false;
  }
  if (!readable) {
    wrterri(kMsgCutOutWallUnreadable, true);
    return false;
  }
  int32_t seg1 = -1;
  if (CommonSegment(*w, s.first, second, seg1)) seg2 = seg1;
  if ((seg1 < 0 && !w->SegmentAt(s.first, seg1, false)) || seg2 < 0) {
    wrterri(kMsgCutOutNoSegment, true);
    return false;
  }
  if (!lyr_writable(e.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  if (seg1 != seg2) {
    wrterri(kMsgCutOutTwoSegments, true);
    return false;
  }
  s.second = second;
  if (s.programmatic && s.caller) {
    if (TKVCutOut* o = CutOutOf(s)) {
      o->points.Clear();
      o->TKVEntityObj::AddPoint(s.first);
      o->TKVEntityObj::AddPoint(second);
      cutout_result(*o, *w, *s.caller);
    }
  }
  return CutWall(s.wall, s.first, second, seg1);
}

void TakePoint(CutOutState& s, point p) {
  const lgl_addr target = SavevarCutoutOwnLayer() ? SavevarCutoutLayer() : SavevarCurrentLayer();
  if (!lyr_writable(target, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    if (s.programmatic) s.subState = kCutOutEnd;
    return;
  }
  if (s.pointIndex == 1 && SavevarCutoutOwnLayer()) {
    LyrRecord r{};
    if (!lyr_get(SavevarCutoutLayer(), r)) {
      wrterri(kMsgLayerGone, true);
      SetSavevarCutoutOwnLayer(false);
      if (s.programmatic) s.subState = kCutOutEnd;
      return;
    }
    if (!r.on) {
      wrterr(msg_get(kMsgLayerOff1) + GetFullLayerName(r) + msg_get(kMsgLayerOff2), true);
      wrtmsgi(kPromptLayerQuestion, true);
      s.subState = kCutOutQuestion;
      return;
    }
  }
  bool ok = false;
  if (s.pointIndex == 1) {
    ok = TakeFirst(s, p);
  } else {
    ok = TakeSecond(s, p);
    if (ok) s.cutDone = 1;
    Restart(s);
  }
  // A caller's two points are used once: the command ends after the cut or
  // at the first refusal.
  if (s.programmatic && (!ok || s.cutDone)) s.subState = kCutOutEnd;
}

void TakeKey(CutOutState& s, int32_t key) {
  if (s.pointIndex == 2) {
    if (key == kKeyExitCode) Restart(s);
    return;
  }
  switch (key) {
    case kKeyEndFlag: SetWallEndFlag(!WallEndFlag()); break;
    case kKeyOwnLayer: OwnLayerKey(s); break;
    case kKeyLayerSearch:
      if (!SavevarCutoutOwnLayer()) {
        SetSavevarLayerSearch(!SavevarLayerSearch());
        wrterri(SavevarLayerSearch() ? kMsgSearchAll : kMsgSearchCurrent, true);
      }
      break;
    case kKeyExitCode: s.subState = kCutOutEnd; break;
    default: break;
  }
}

int32_t Ask(CutOutState& s) {
  int32_t next = kResultDone;
  if (!s.programmatic) wrtlvli(kCaptionCutOut);
  switch (s.subState) {
    case kCutOutPoints:
      if (s.programmatic) {
        point p{};
        void* from = s.caller ? (s.pointIndex == 1 ? s.caller->p1 : s.caller->p2) : nullptr;
        if (!from) {
          s.subState = kCutOutEnd;
          return Ask(s);
        }
        std::memcpy(&p, from, sizeof p);
        s.request.kind = 0;
        std::memcpy(s.request.point, &p, sizeof p);
        callNone(&next);
        return next;
      }
      if (s.pointIndex == 1) {
        Labels();
        Cursor().rubber_line = 0;
        if (TKVCutOut* o = CutOutOf(s)) o->points.Clear();
        wrtmsgi(kPromptFirst, true);
      } else {
        Lblsinit();
        lblson1();
        wrtmsgi(kPromptSecond, true);
        drag_ent_start(s.ent, 1, kDragEntNext, 0, 0, 0);
        s.dragging = 1;
      }
      callGetpoint(0, &s.request, 0, &next);
      return next;
    case kCutOutLayerChoice:
      EndPreview(s);
      callGetLyr(kPromptCutOutLayer, &s.layerPosition, &s.layerResult, &s.layer, &next);
      return next;
    case kCutOutQuestion:
      EndPreview(s);
      callAnswer(0, &s.answer, &next);
      return next;
    default:
      FreeObject(s);
      return kResultDone;
  }
}

void Continue(CutOutState& s) {
  switch (s.subState) {
    case kCutOutPoints: {
      EndPreview(s);
      if (s.request.kind == 0) {
        point p;
        std::memcpy(&p, s.request.point, sizeof p);
        TakePoint(s, p);
      } else if (s.request.kind == 2) {
        TakeKey(s, s.request.key);
      }
      break;
    }
    case kCutOutLayerChoice:
      if (!LayerChosen(s)) return;  // the layer is asked again
      s.subState = kCutOutPoints;
      Restart(s);
      break;
    case kCutOutQuestion:
      ApplyAnswer(s.answer.answer != 0);
      s.subState = kCutOutPoints;
      Restart(s);
      break;
    default: break;
  }
}

void Enter(CutOutState& s, void** args) {
  std::memset(&s, 0, sizeof s);
  // Menu 391 hands over its own record, whose first field points to the
  // first cut point; the other callers give none or a nil first field. The
  // argument of a state entered from a menu or the root may be a record
  // left from an earlier request, so only the wall-opening state's is read.
  MStateHeader caller{};
  std::memcpy(&caller, MStateArena() + MState().mstate_frame, sizeof caller);
  void* arg = args && caller.prev_menu == kMenuWallOpening ? *args : nullptr;
  void* firstField = nullptr;
  if (arg) std::memcpy(&firstField, arg, sizeof firstField);
  s.programmatic = firstField ? 1 : 0;
  s.caller = s.programmatic ? static_cast<WallCutRequest*>(arg) : nullptr;
  s.subState = kCutOutPoints;
  s.pointIndex = 1;
  s.wall = NilAddr();
  auto made = std::make_unique<TKVCutOut>(nullptr, kEntCutOut);
  s.object = made.release()->Id();
  EntInitDefault(s.ent, kEntCutOut, s.object);
}

}  // namespace

// ---- the object -------------------------------------------------------------------------------

TKVCutOut::TKVCutOut(const EntRecord* e, int32_t kind) : TKVArchOpening(e, kind) {
  AddStreamableRecord(streamList, &Height, static_cast<int32_t>(sizeof Height));
  Rec.cutWalls = 1;
  Rec.centred = 0;
  Rec.wallHosted = 1;
}

std::unique_ptr<TKVEntityObj> TKVCutOut::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVCutOut>(e, kind);
}

void TKVCutOut::GenerateEntities() {
  const int32_t n = points.Count();
  if (n < 2) return;
  EntProps props;
  GetOwnerProps(true, props);
  mat4 id;
  setident(id);
  const EmitTarget t{id, &ObjectSink, this};
  auto rectangle = [&](point a, point b, point c, point d) {
    EmitLine3D(a, b, props, t);
    EmitLine3D(b, c, props, t);
    EmitLine3D(c, d, props, t);
    EmitLine3D(d, a, props, t);
    EmitLine3D(a, c, props, t);
    EmitLine3D(b, d, props, t);
  };
  TKVWalls* wall = nullptr;
  point p0, p1;
  points.GetPoint(0, p0);
  points.GetPoint(1, p1);
  int32_t seg = -1;
  if (FindHostWall(wall) && wall->SegmentAt(p0, seg, false)) {
    const WallSegmentLines lines = SpanOnLines(*wall, seg);
    if (lines.count >= 2) {
      rectangle(lines.lines[0].first, lines.lines[0].second, lines.lines[1].second, lines.lines[1].first);
      const point pts[3] = {lines.lines[1].first, lines.lines[1].second, lines.lines[0].first};
      SetPoints(2, pts, 3);
      return;
    }
  }
  if (n == 5) {
    point a, b, c;
    points.GetPoint(2, a);
    points.GetPoint(3, b);
    points.GetPoint(4, c);
    rectangle(a, b, point{b.x + c.x - a.x, b.y + c.y - a.y, b.z}, c);
    return;
  }
  if (n == 2) EmitLine3D(p0, p1, props, t);
}

void InstallCutOuts() { EntClassBind(EntClassRegistry(), "TKVCutOut", &TKVCutOut::NewObject); }

// ---- the cut ----------------------------------------------------------------------------------

bool wall_piece_store(const TKVWalls& copy, int32_t from, int32_t to, bool end_first, lgl_addr layer,
                      const EntProps& props, EntRecord& stored) {
  const int32_t n = copy.points.Count();
  if (from < 0 || to >= n || to - from < 1) return false;
  TKVWalls made(nullptr, kEntWall);
  made.AssignFrom(copy);
  for (int32_t i = n - 1; i > to; --i) made.points.Delete(i);
  for (int32_t i = from - 1; i >= 0; --i) made.points.Delete(i);
  const int32_t end = end_first ? 0 : made.points.Count() - 1;
  if (TWallPointDataObject* pd = made.PointData(end)) pd->wallData[1] = WallEndFlag() ? 1 : 0;
  EntRecord e;
  EntInitDefault(e, kEntWall, made.Id());
  lyr_endgroup(layer);
  if (!ent_add2lyr(e, props, layer)) return false;
  lyr_endgroup(layer);
  stored = e;
  return true;
}

bool CutWall(lgl_addr wallAddr, point a, point b, int32_t segment) {
  EntRecord e;
  if (!ent_get(e, wallAddr, false)) {
    wrterri(kMsgCutOutWallUnreadable, true);
    return false;
  }
  TKVWalls* w = StoredWall(e);
  const int32_t n = w ? w->points.Count() : 0;
  if (!w || segment < 0 || segment + 1 >= n) {
    wrterri(kMsgCutOutWallUnreadable, true);
    return false;
  }
  if (!lyr_writable(e.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  point s, t;
  w->points.GetPoint(segment, s);
  w->points.GetPoint(segment + 1, t);
  if (AlongSegment(*w, segment, b) < AlongSegment(*w, segment, a)) std::swap(a, b);
  const bool atStart = samepnt2(a, s, kSameTol);
  const bool atEnd = samepnt2(b, t, kSameTol);

  // The run with the cut points in it: points 0..segment, the first cut
  // point unless it is the segment's start, the second unless it is its
  // end, then the rest.
  std::vector<PointEntry> run;
  // On a curved segment the pieces left of it keep their part of the arc:
  // the start takes the bulge up to the first cut point, the second cut
  // point the bulge on to the segment's end; a piece's last point has none.
  auto setBulge = [](PointEntry& pe, double bulge) { std::memcpy(pe.data + 8, &bulge, sizeof bulge); };
  for (int32_t i = 0; i <= segment; ++i) run.push_back(EntryOf(*w, i));
  setBulge(run.back(), atStart ? 0.0 : PieceBulge(*w, segment, s, a));
  const PointEntry startEntry = run.back();
  if (!atStart) run.push_back(NewEnd(a, startEntry));
  const int32_t firstEnd = static_cast<int32_t>(run.size()) - 1;
  setBulge(run.back(), 0.0);
  if (!atEnd) {
    run.push_back(NewEnd(b, EntryOf(*w, segment + 1)));
    setBulge(run.back(), PieceBulge(*w, segment, b, t));
  }
  const int32_t secondStart = firstEnd + 1;
  for (int32_t i = segment + 1; i < n; ++i) run.push_back(EntryOf(*w, i));
  const int32_t last = static_cast<int32_t>(run.size()) - 1;

  TKVWalls copy(nullptr, kEntWall);
  copy.AssignFrom(*w);
  copy.points.Clear();
  for (const PointEntry& pe : run) {
    copy.TKVEntityObj::AddPoint(pe.p);
    if (TWallPointDataObject* pd = copy.PointData(copy.points.Count() - 1))
      std::memcpy(pd->wallData, pe.data, sizeof pe.data);
  }
  EntProps props;
  ent_getprops(props, e);
  const lgl_addr layer = e.layer;

  // The pieces are stored before the wall goes: a piece that cannot be
  // stored takes the stored ones out again, and the wall stays.
  NestedStep step;
  std::vector<EntRecord> stored;
  bool ok = true;
  if (secondStart < last) {
    EntRecord piece;
    ok = wall_piece_store(copy, secondStart, last, true, layer, props, piece);
    if (ok) stored.push_back(piece);
  }
  if (ok && firstEnd > 0) {
    EntRecord piece;
    ok = wall_piece_store(copy, 0, firstEnd, false, layer, props, piece);
    if (ok) stored.push_back(piece);
  }
  // Records are read again before they go: a later store links after them.
  auto remove = [](lgl_addr a) {
    EntRecord r;
    if (ent_get(r, a, false)) ent_del(r);
  };
  if (!ok) {
    for (EntRecord& p : stored) remove(p.addr);
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  ent_draw_dl(e, 0, true);
  remove(wallAddr);
  for (EntRecord& p : stored) {
    EntRecord now;
    if (ent_get(now, p.addr, false)) ent_draw_dl(now, 1, true);
  }
  RedrawCutWalls();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
  return true;
}

void cutout_result(TKVCutOut& cut, TKVWalls& wall, WallCutRequest& caller) {
  int32_t seg = -1;
  point p0;
  if (!cut.points.GetPoint(0, p0) || !wall.SegmentAt(p0, seg, false)) return;
  const WallSegmentLines lines = cut.SpanOnLines(wall, seg);
  if (lines.count < 2) return;
  auto put = [](void* to, point p) {
    if (to) std::memcpy(to, &p, sizeof p);
  };
  const WallCutFields f = WallCutFieldsOf(caller);
  put(f.Cut1, lines.lines[0].first);
  put(f.Cut2, lines.lines[0].second);
  put(f.Far2, lines.lines[1].second);
  // The corner across the wall from the first point: the start on the last
  // line.
  put(f.Far1, lines.lines[1].first);
  if (f.Done) {
    const uint8_t one = 1;
    std::memcpy(f.Done, &one, 1);
  }
  const lgl_addr nil = NilAddr();
  for (int k = 0; k < 6; ++k) std::memcpy(caller.reserved + k * sizeof nil, &nil, sizeof nil);
}

int32_t cutout_state(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CutOutState));
    return kResultDone;
  }
  auto& s = *static_cast<CutOutState*>(*record);
  switch (action) {
    case kActionEnter: Enter(s, args); break;
    case kActionCancel:
      FreeObject(s);
      return kResultDone;
    default: Continue(s); break;
  }
  return Ask(s);
}

void RegisterCutOutStates() { RegisterStateProc(kMenuCutOut, &cutout_state); }

}  // namespace krvn
