#include "core/math_constants.h"
#include "draw2d/parallel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/object_entities.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/vertex_chain_offset.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "draw2d/curve_records.h"
#include "draw2d/polyline_pick.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kParallelTiny = 1e-12;
// Offset ends nearer than this in x and in y are taken as joined.
constexpr double kJoinTol = 0.1;
constexpr int32_t kParallelCaption = 308;
constexpr int32_t kParallelPromptFirst = 1414;
constexpr int32_t kParallelPromptSecond = 1415;
constexpr int32_t kParallelPromptPick = 1416;
constexpr int32_t kPromptSide = 1417;
constexpr int32_t kPromptDistance = 1421;
constexpr int32_t kMsgDistance = 4519;
constexpr int32_t kLabelThrough = 533;
constexpr int32_t kLabelTyped = 563;
constexpr int32_t kLabelHeight = 1545;
constexpr int32_t kParallelLabelLayerSearch = 15;
constexpr int32_t kLabelNewDistance = 165;
constexpr int32_t kLabelHalve = 1543;
constexpr int32_t kLabelDouble = 1544;
constexpr int32_t kParallelMsgLayerSearchOn = 542;
constexpr int32_t kParallelMsgLayerSearchOff = 543;
// The set of the entities passed over by the exit key, and the set the
// command empties when it ends.
constexpr int32_t kParallelSetSkipped = 13;
constexpr int32_t kSetScratch = 10;

enum : int32_t {
  kFinish = 0,
  kDistFirst = 1,
  kDistSecond = 2,
  kParallelPick = 3,
  kParallelSide = 4,
  kPickThrough = 5,
  kTypeDistance = 6,
  kParallelEscape = 7,
  kTypeHeight = 8,
};

}  // namespace

bool pline_offset(bool side, lgl_addr sourceFirst, TKVAddrSpace* space, bool no_nesting, bool closed,
                  TKVAddrSpace* space2, lgl_addr& resultFirst, lgl_addr& resultLast, double distance) {
  TKVUndoBuf* undo = no_nesting ? nullptr : GetCurrentUndoBuf();
  int32_t token = 0;
  if (undo) UndoBeginNested(undo, token);
  const std::vector<PvertRecord> source = polyvert_readchain(space, sourceFirst);
  std::vector<PvertRecord> offset;
  pvchain_offset(side, source, offset, closed, distance);
  polyvert_delall(space2, resultFirst, resultLast);
  bool ok = true;
  for (PvertRecord& v : offset) {
    if (!polyvert_addin(v, resultFirst, resultLast, space2)) {
      ok = false;
      break;
    }
  }
  if (undo) UndoEndNested(undo, token);
  return ok;
}

bool parallel_pickok(const EntRecord& e, point p) {
  point c{};
  if (e.kind == kEntCircle || e.kind == kEntArc) c = point{e.circle.centre.x, e.circle.centre.y, e.circle.centre.z};
  else if (e.kind == kEntEllipse) c = point{e.ellipse.centre.x, e.ellipse.centre.y, e.ellipse.centre.z};
  else return true;
  return !(std::fabs(c.x - p.x) < kParallelTiny && std::fabs(c.y - p.y) < kParallelTiny);
}

int32_t ellipse_side(const EntRecord& ellipse, point p, bool& ok, double distance) {
  const EntEllipse el = ellipse.ellipse;
  const double c = std::cos(el.rotang), s = std::sin(el.rotang);
  const double dx = p.x - el.centre.x, dy = p.y - el.centre.y;
  const double u = (dx * c + dy * s) / el.xrad, v = (-dx * s + dy * c) / el.yrad;
  if (u * u + v * v >= 1.0) {
    ok = true;
    return 1;
  }
  ok = distance < el.xrad && distance < el.yrad;
  return -1;
}

namespace {

// The foot of the perpendicular from s onto the line through a and b.
point Foot(const point& a, const point& b, const point& s) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return a;
  const double t = ((s.x - a.x) * dx + (s.y - a.y) * dy) / len2;
  return point{a.x + t * dx, a.y + t * dy, s.z};
}

// The signed side of s against the picked segment: positive on its left.
double SegmentSide(const PvertRecord& v, const point& s) {
  const point a = v.pnt, b = v.nextPnt;
  if (v.shape == kPvertArc && std::fabs(v.bulge) > kParallelTiny) {
    point c{};
    double radius = 0, s0 = 0, e0 = 0;
    bool ccw = true;
    bulgearc_calc(a, b, v.bulge, c, radius, s0, e0, ccw);
    const double d = std::hypot(s.x - c.x, s.y - c.y);
    return ccw ? radius - d : d - radius;
  }
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  if (!(len > 0)) return 0.0;
  return ((b.x - a.x) * (s.y - a.y) - (b.y - a.y) * (s.x - a.x)) / len;
}

bool WriteCopy(EntRecord& copy) {
  if (!ent_update(copy)) return false;
  ent_draw_dl(copy, 1, true);
  return true;
}

bool CopyLine(ParallelState& r, point s, EntRecord& copy) {
  EntLine l = r.picked.line;
  const point f = Foot(l.p1, l.p2, s);
  const double a = atan2_snap(s.x - f.x, s.y - f.y);
  if (SavevarParThrough()) r.distance = std::hypot(s.x - f.x, s.y - f.y);
  const double dx = r.distance * std::cos(a), dy = r.distance * std::sin(a);
  const double dz = r.heightOn ? r.height : 0.0;
  l.p1 = point{l.p1.x + dx, l.p1.y + dy, l.p1.z + dz};
  l.p2 = point{l.p2.x + dx, l.p2.y + dy, l.p2.z + dz};
  if (!ent_copy(r.picked, copy, false, false)) return false;
  copy.line = l;
  return WriteCopy(copy);
}

bool CopyCircle(ParallelState& r, point s, EntRecord& copy) {
  EntCircle c = r.picked.circle;
  const double d = std::hypot(s.x - c.centre.x, s.y - c.centre.y);
  if (SavevarParThrough()) {
    c.radius = d;
  } else if (d >= c.radius) {
    c.radius += r.distance;
  } else if (r.distance < c.radius) {
    c.radius -= r.distance;
  } else {
    wrterri(kMsgParallelTooFar, true);
    return false;
  }
  if (r.heightOn) {
    c.z1 += r.height;
    c.z2 += r.height;
    c.centre.z = c.z1;
  }
  if (!ent_copy(r.picked, copy, false, false)) return false;
  copy.circle = c;
  return WriteCopy(copy);
}

bool CopyEllipse(ParallelState& r, point s, EntRecord& copy) {
  EntEllipse el = r.picked.ellipse;
  if (SavevarParThrough()) {
    // Both radii scaled so that the copy passes through the side point.
    const double c = std::cos(el.rotang), sn = std::sin(el.rotang);
    const double dx = s.x - el.centre.x, dy = s.y - el.centre.y;
    const double u = (dx * c + dy * sn) / el.xrad, v = (-dx * sn + dy * c) / el.yrad;
    const double k = std::sqrt(u * u + v * v);
    if (!(k > kParallelTiny) || !std::isfinite(k)) return false;
    el.xrad *= k;
    el.yrad *= k;
  } else {
    bool ok = true;
    const int32_t sign = ellipse_side(r.picked, s, ok, r.distance);
    if (!ok) {
      wrterri(kMsgParallelTooFar, true);
      return false;
    }
    el.xrad += sign * r.distance;
    el.yrad += sign * r.distance;
  }
  if (r.heightOn) {
    el.z1 += r.height;
    el.z2 += r.height;
  }
  if (!ent_copy(r.picked, copy, false, false)) return false;
  copy.ellipse = el;
  return WriteCopy(copy);
}

bool CopyPolyline(ParallelState& r, point s, EntRecord& copy) {
  const double sideValue = SegmentSide(r.pickedVert, s);
  double offset = 0.0;
  if (SavevarParThrough()) offset = sideValue;
  else offset = sideValue < -1e-10 ? -r.distance : r.distance;
  if (!ent_copy(r.picked, copy, false, false)) return false;
  void_delall(copy);
  EntPolyline p = copy.pline;
  lgl_addr first = p.vfirst, last = p.vlast;
  TKVAddrSpace* space = ActiveAddrSpace();
  const bool ok = pline_offset(true, r.boundFirst, space, true, r.boundClosed != 0, space, first, last, offset);
  p = copy.pline;
  p.vfirst = first;
  p.vlast = last;
  p.closed = r.boundClosed;
  if (r.heightOn) {
    p.z1 += r.height;
    p.z2 += r.height;
  }
  copy.pline = p;
  if (!ok || polyvert_count(first) < 2) {
    ent_del(copy);
    return false;
  }
  return WriteCopy(copy);
}

// The picked wall's live object.
TKVWalls* PickedWall(ParallelState& r) {
  if (auto* w = dynamic_cast<TKVWalls*>(ObjectFromId(r.picked.obj.obj))) return w;
  EntRecord e = r.picked;
  return dynamic_cast<TKVWalls*>(objent_attach(e, kEntWall, true, false));
}

// A new wall like the picked one through its first two points moved to
// the side of s; stored on the picked wall's layer with its properties.
bool CopyWall(ParallelState& r, point s) {
  TKVWalls* source = PickedWall(r);
  point p0{}, p1{};
  if (!source || source->points.Count() < 2 || !source->points.GetPoint(0, p0) || !source->points.GetPoint(1, p1)) {
    wrterri(kMsgParallelNoEntity, true);
    return false;
  }
  const point f = Foot(p0, p1, s);
  const double a = atan2_snap(s.x - f.x, s.y - f.y);
  if (SavevarParThrough()) r.distance = std::hypot(s.x - f.x, s.y - f.y);
  const double dx = r.distance * std::cos(a), dy = r.distance * std::sin(a);
  const double dz = r.heightOn ? r.height : 0.0;
  EntRecord e;
  EntInitDefault(e, kEntWall, 0);
  TKVEntityObj* wall = TKVWalls::NewObject(&e, kEntWall).release();
  bool stored = false;
  if (wall->AssignFrom(*source)) {
    wall->points.Clear();
    wall->AddPoint(point{p0.x + dx, p0.y + dy, p0.z + dz});
    wall->AddPoint(point{p1.x + dx, p1.y + dy, p1.z + dz});
    EntObjectPart part = e.obj;
    part.obj = wall->Id();
    e.obj = part;
    EntProps props;
    ent_getprops(props, r.picked);
    stored = ent_add2lyr(e, props, r.picked.layer);
    if (stored) ent_draw_dl(e, 1, false);
  }
  objent_free(wall);
  return stored;
}

}  // namespace

bool parallel_copy(ParallelState& r, point s) {
  EntRecord copy{};
  switch (r.picked.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine: return CopyLine(r, s, copy) && (r.heightOn ? (r.picked = copy, true) : true);
    case kEntCircle:
    case kEntArc:
      if (!CopyCircle(r, s, copy)) return false;
      if (r.heightOn && SavevarParThrough()) r.picked = copy;
      return true;
    case kEntEllipse:
      if (!CopyEllipse(r, s, copy)) return false;
      if (r.heightOn && SavevarParThrough()) r.picked = copy;
      return true;
    case kEntPolyline:
      if (!CopyPolyline(r, s, copy)) return false;
      if (r.heightOn) r.picked = copy;
      return true;
    case kEntWall: return CopyWall(r, s);
    default:
      wrterri(kMsgParallelNoEntity, true);
      return false;
  }
}

namespace {

void StoreDistance(const ParallelState& r) { SetSavevarParDist(r.distance); }

// In through mode the copy follows the cursor: lines and walls parallel to
// their run, polyline outlines offset by the cursor's distance from the
// picked segment.
void ThroughPreview(ParallelState& r) {
  const EntRecord& e = r.picked;
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: {
      const EntLine l = e.line;
      drag_offset_line(l.p1, l.p2);
      break;
    }
    case kEntWall: {
      TKVWalls* w = PickedWall(r);
      point p0{}, p1{};
      if (w && w->points.Count() >= 2 && w->points.GetPoint(0, p0) && w->points.GetPoint(1, p1))
        drag_offset_wall(p0, p1, w->Id());
      break;
    }
    case kEntPolyline:
      if (eq_lgl_addr(r.boundFirst, EntPolyline(e.pline).vfirst)) drag_ply_offset(e, e.addr, 0, r.pickedVert);
      break;
    default: break;
  }
}

int32_t PickSub() {
  if (SavevarParThrough()) return kPickThrough;
  return SvParTyped() ? kParallelPick : kDistFirst;
}

void ToggleLayerSearchParallel() {
  bool on = SavevarLayerSearch();
  msgtoggle(on, kParallelMsgLayerSearchOn, kParallelMsgLayerSearchOff);
  SetSavevarLayerSearch(on);
}

// The nearest entity of the kinds the command copies, passing over the
// entities the exit key skipped.
bool PickEntity(ParallelState& r, point p) {
  ModeRecord m;
  mode_initfilter(m, SavevarLayerSearch(), nullptr);
  for (int32_t k : {kEntLine, kEntCircle, kEntArc, kEntEllipse, kEntLine3D, kEntPolyline, kEntConstLine, kEntWall})
    mode_enttype(m, k);
  mode_lyrlocked(m, false);
  mode_ignore(m);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) {
    ss_clearunused();
    return false;
  }
  if (e.kind == kEntPolyline) {
    EntRecord voidRec;
    PvertRecord vert;
    bool inVoid = false;
    lgl_addr head{};
    if (!pline_pickseg(e, voidRec, p, vert, true, inVoid, head)) {
      wrterri(kMsgParallelNoEntity, true);
      return false;
    }
    const EntPolyline pl = (inVoid ? voidRec : e).pline;
    r.boundClosed = inVoid ? 1 : pl.closed;
    r.pickedVert = vert;
    r.boundFirst = head;
  }
  if (!parallel_pickok(e, p)) return false;
  r.picked = e;
  r.subState = kParallelSide;
  return true;
}

void SideKeys(ParallelState& r, int32_t code) {
  if (code == kKeyExitCode) {
    EntRecord e = r.picked;
    const lgl_addr at = r.picked.addr;
    if (ent_get(e, at, false)) {
      ssAdd(kParallelSetSkipped, e);
      ent_setunused(e, true);
    }
    r.subState = PickSub() == kPickThrough ? kPickThrough : kParallelPick;
    return;
  }
  r.key = code;
  r.returnState = kParallelSide;
  r.subState = kParallelEscape;
}

void PickKeys(ParallelState& r, int32_t code) {
  const bool through = SavevarParThrough();
  switch (code) {
    case kKeyF1: {
      SetSavevarParThrough(!through);
      r.subState = PickSub();
      return;
    }
    case kKeyF1 + 1:
      if (through) return;
      SetSvParTyped(!SvParTyped());
      r.subState = SvParTyped() ? kTypeDistance : kDistFirst;
      return;
    case kKeyF1 + 2:
      r.heightOn = !r.heightOn;
      if (r.heightOn) r.subState = kTypeHeight;
      return;
    case kKeyF1 + 5: ToggleLayerSearchParallel(); return;
    case kKeyF1 + 7:
      if (!through) r.subState = SvParTyped() ? kTypeDistance : kDistFirst;
      return;
    case kKeyF1 + 9:
      if (!through && r.distance / 2 != 0.0) r.distance /= 2;
      return;
    case kKeyShiftF1 + 1:
      if (!through && std::isfinite(r.distance * 2)) r.distance *= 2;
      return;
    default:
      if (code == kKeyExitCode) {
        if (through) StoreDistance(r);
        r.subState = through || SvParTyped() ? kFinish : kDistFirst;
      }
      return;
  }
}

void ContinueParallel(ParallelState& r) {
  const PointRequest req = r.request;
  point p{};
  const bool isPoint = req.kind == 0;
  if (isPoint && !RequestPointFinite(req, p)) return;
  switch (r.subState) {
    case kDistFirst:
      if (isPoint) {
        r.first = p;
        r.subState = kDistSecond;
      } else if (req.key == kKeyF1) {
        SetSavevarParThrough(!SavevarParThrough());
        if (SavevarParThrough()) r.subState = kPickThrough;
      } else if (req.key == kKeyF1 + 1 && !SavevarParThrough()) {
        SetSvParTyped(!SvParTyped());
        if (SvParTyped()) r.subState = kTypeDistance;
      } else if (req.key == kKeyF1 + 2) {
        r.heightOn = !r.heightOn;
        if (r.heightOn) r.subState = kTypeHeight;
      } else if (req.key == kKeyF1 + 5) {
        ToggleLayerSearchParallel();
      } else if (req.key == kKeyExitCode) {
        StoreDistance(r);
        r.subState = kFinish;
      }
      return;
    case kDistSecond:
      if (isPoint) {
        r.second = p;
        const double d = std::hypot(p.x - r.first.x, p.y - r.first.y);
        if (std::isfinite(d)) r.distance = d;
        r.subState = kParallelPick;
      } else if (req.key == kKeyF1 + 5) {
        ToggleLayerSearchParallel();
      } else if (req.key == kKeyExitCode) {
        r.subState = kDistFirst;
      }
      return;
    case kParallelPick:
    case kPickThrough:
      if (isPoint) PickEntity(r, p);
      else PickKeys(r, req.key);
      return;
    case kParallelSide: {
      if (!isPoint) {
        SideKeys(r, req.key);
        return;
      }
      const int32_t sets = SavevarSelSetBits();
      const bool ownSet = (sets & 0x8000) != 0;
      if (ownSet) SetSavevarSelSetBits(0);
      TKVUndoBuf* undo = GetCurrentUndoBuf();
      int32_t token = 0;
      UndoBeginNested(undo, token);
      const lgl_addr layer = SavevarCurrentLayer();
      lyr_endgroup(layer);
      const bool made = parallel_copy(r, p);
      lyr_endgroup(layer);
      UndoEndNested(undo, token);
      UndoSetStopPoint(undo);
      if (ownSet) SetSavevarSelSetBits(sets);
      (void)made;
      if (!SavevarParThrough()) r.subState = kParallelPick;
      return;
    }
    default:
      return;
  }
}

void PickLabels(const ParallelState& r) {
  Lblsinit();
  const bool through = SavevarParThrough();
  lblsetti(1, kLabelThrough, through);
  if (!through) {
    lblsetti(2, kLabelTyped, SvParTyped());
    Lblseti(8, kLabelNewDistance);
    Lblseti(10, kLabelHalve);
    Lblseti(12, kLabelDouble);
  }
  lblsetti(3, kLabelHeight, r.heightOn != 0);
  lblsetti(6, kParallelLabelLayerSearch, SavevarLayerSearch());
  lblson1();
}

int32_t ShowParallel(ParallelState& r) {
  int32_t next = kResultDone;
  CursorGlobals& g = Cursor();
  switch (r.subState) {
    case kDistFirst:
      Lblsinit();
      lblsetti(1, kLabelThrough, SavevarParThrough());
      if (!SavevarParThrough()) lblsetti(2, kLabelTyped, SvParTyped());
      lblsetti(3, kLabelHeight, r.heightOn != 0);
      lblsetti(6, kParallelLabelLayerSearch, SavevarLayerSearch());
      lblson1();
      wrtmsgi(kParallelPromptFirst, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kDistSecond:
      ss_clearunused();
      Lblsinit();
      lblsetti(6, kParallelLabelLayerSearch, SavevarLayerSearch());
      lblson1();
      wrtmsgi(kParallelPromptSecond, true);
      g.ref_point = r.first;
      g.rubber_line = 1;
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kParallelPick:
    case kPickThrough: {
      PickLabels(r);
      wrtmsgi(kParallelPromptPick, true);
      std::string text = msg_get(kMsgDistance);
      strcat_real(text, 255, r.distance);
      wrterr(text, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    }
    case kParallelSide:
      Lblsinit();
      lblson1();
      if (SavevarParThrough()) {
        g.rubber_line = 1;
        ThroughPreview(r);
      }
      wrtmsgi(kPromptSide, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kTypeDistance: {
      double* target = nullptr;
      target = &r.distance;
      callGetDis_r(kPromptDistance, target, 1, &next, &r.disRequest);
      return next;
    }
    case kTypeHeight:
      callGetDis_r(kPromptDistance, &r.height, 0, &next, &r.disRequest);
      return next;
    case kParallelEscape:
      callGlobalesc(r.key, &r.escape, &next);
      return next;
    default:
      return kResultDone;
  }
}

void FinishParallel(ParallelState& r) {
  ss_clearunused();
  ssClear(kSetScratch);
  r.subState = kFinish;
}

}  // namespace

int32_t parallel_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ParallelState);
    return kResultDone;
  }
  auto& r = *static_cast<ParallelState*>(*record);
  switch (action) {
    case kActionEnter:
      ss_clearunused();
      r.highlighted = 0;
      r.distance = SavevarParDist();
      if (!std::isfinite(r.distance)) r.distance = 0.0;
      r.savedDistance = r.distance;
      r.heightOn = 0;
      r.height = r.distance;
      r.ellRef[0] = r.ellRef[1] = 0.0;
      r.subState = PickSub();
      break;
    case kActionCancel:
      StoreDistance(r);
      FinishParallel(r);
      Cursor().rubber_line = 0;
      return kResultDone;
    default:
      Cursor().rubber_line = 0;
      if (r.subState == kTypeDistance) {
        // A typed value must be a number: a non-finite one keeps the old.
        if (!std::isfinite(r.distance)) r.distance = r.savedDistance;
        StoreDistance(r);
        r.subState = kParallelPick;
      } else if (r.subState == kTypeHeight) {
        if (!std::isfinite(r.height)) r.height = 0.0;
        r.subState = PickSub();
      } else if (r.subState == kParallelEscape) {
        r.subState = r.returnState;
      } else {
        ContinueParallel(r);
      }
      break;
  }
  wrtlvli(kParallelCaption);
  if (r.subState == kFinish) {
    FinishParallel(r);
    return kResultDone;
  }
  return ShowParallel(r);
}

void RegisterParallelState() { RegisterStateProc(kMenuParallel, &parallel_state); }

}  // namespace krvn
