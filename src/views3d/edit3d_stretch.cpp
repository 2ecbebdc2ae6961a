#include "views3d/edit3d_stretch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/cleanup_settings.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

enum : int32_t {
  kStrDone = 0,
  kStrFirst = 1,
  kStrSecond = 2,
  kStrPointArea = 3,
  kStrBoxFirst = 4,
  kStrBoxSecond = 5,
  kStrView = 6,
  kStrZ = 8,
  kStrFence = 9,
  kStrMask = 10,
  kStrLinePick = 11,
  kStrLineEnd = 12,
  kStrExclude = 13,
};
constexpr int32_t kStrLevel = 29;
constexpr int32_t kStrLengthMsg = -695;
constexpr int32_t kStrZOnlyMsg = -591;
constexpr int32_t kStrRotatedBoxDrag = 111;
constexpr int32_t kStrFencePrompt = 94;

enum class SAct : uint8_t {
  LineEnd,
  Remembered,
  RememberedHalf,
  RememberedDouble,
  Z,
  ZOnly,
  ZOnlyQuiet,
  Point3D,
  Halve,
  Double,
  View,
  Exit,
  NewDisp,
  AreaPoint,
  AreaBox,
  AreaFence,
  Mask,
  LayerSearch,
  Exclude,
  Reverse,
  AndCopy,
  KeepGroups,
  BackToFirst,
};

// When a key acts and shows its label.
enum : uint8_t {
  kStrInFirst = 1,
  kStrInSecond = 2,
  kStrNoLabel = 4,
  kStrIfAndCopy = 8,
  kStrIfMask = 16,
};

struct StrKey {
  int f;
  SAct act;
  int32_t label;
  uint8_t when;
};

constexpr int kSF1 = 11, kSF2 = 12, kSF6 = 16, kSF7 = 17, kSF8 = 18, kSF9 = 19;

constexpr StrKey kStrPointNew[] = {
    {1, SAct::LineEnd, 1531, kStrInFirst},   {5, SAct::Remembered, 623, 0},
    {8, SAct::RememberedHalf, 1428, 0},      {9, SAct::RememberedDouble, 1429, 0},
    {10, SAct::Z, -85, 0},                   {kSF1, SAct::ZOnly, -253, 0},
    {kSF6, SAct::Point3D, -171, kStrInFirst}, {kSF9, SAct::View, -49, 0},
    {kExitKey, SAct::Exit, 0, kStrNoLabel},
};
constexpr StrKey kStrPointClassic[] = {
    {1, SAct::LineEnd, 1531, kStrInFirst},    {6, SAct::NewDisp, 165, kStrInSecond},
    {7, SAct::Z, -85, 0},                     {8, SAct::ZOnly, -253, 0},
    {10, SAct::Remembered, 623, 0},           {kSF6, SAct::Point3D, -171, kStrInFirst},
    {kSF7, SAct::Halve, 1418, 0},             {kSF9, SAct::View, -49, 0},
    {kExitKey, SAct::Exit, 0, kStrNoLabel},
};
constexpr StrKey kStrAreaNew[] = {
    {1, SAct::AreaPoint, 285, 0},      {3, SAct::AreaBox, 286, 0},        {4, SAct::AreaFence, -166, 0},
    {5, SAct::Mask, 1146, kStrIfMask}, {6, SAct::LayerSearch, -136, 0},    {7, SAct::Exclude, 1591, 0},
    {8, SAct::NewDisp, 165, 0},        {9, SAct::Reverse, 164, 0},         {10, SAct::Z, -85, 0},
    {kSF2, SAct::AndCopy, 581, 0},     {kSF6, SAct::Halve, 1428, 0},       {kSF7, SAct::Double, 1429, 0},
    {kSF8, SAct::KeepGroups, 1280, kStrIfAndCopy}, {kSF9, SAct::View, -49, 0},
    {kExitKey, SAct::BackToFirst, 0, kStrNoLabel},
};
constexpr StrKey kStrAreaClassic[] = {
    {1, SAct::AreaPoint, 285, 0},      {2, SAct::AreaBox, 286, 0},           {3, SAct::AreaFence, -166, 0},
    {4, SAct::LayerSearch, -136, 0},   {5, SAct::Mask, 1146, kStrIfMask},     {6, SAct::NewDisp, 165, 0},
    {7, SAct::Z, -85, 0},              {8, SAct::ZOnlyQuiet, 0, kStrNoLabel}, {9, SAct::Reverse, 164, 0},
    {kSF2, SAct::AndCopy, 581, 0},     {kSF6, SAct::Halve, 1428, 0},          {kSF7, SAct::Double, 1429, 0},
    {kSF8, SAct::KeepGroups, 1280, kStrIfAndCopy}, {kSF9, SAct::View, -49, 0},
    {kExitKey, SAct::BackToFirst, 0, kStrNoLabel},
};

bool IsAreaState(int32_t s) { return s == kStrPointArea || s == kStrBoxFirst || s == kStrFence; }

// The active filter exists only while the global mask is in use.
bool MaskOffered(const Stretch3DRecord& r) { return FilterEnabled() && r.filter != nullptr; }

std::span<const StrKey> StrKeysOf(int32_t state) {
  const bool n = New3DLayout();
  if (IsAreaState(state)) return n ? std::span<const StrKey>(kStrAreaNew) : std::span<const StrKey>(kStrAreaClassic);
  return n ? std::span<const StrKey>(kStrPointNew) : std::span<const StrKey>(kStrPointClassic);
}

bool StrApplies(const StrKey& k, const Stretch3DRecord& r) {
  if ((k.when & kStrInFirst) && r.state != kStrFirst) return false;
  if ((k.when & kStrInSecond) && r.state != kStrSecond) return false;
  if ((k.when & kStrIfAndCopy) && !SvStretch3DAndCopy()) return false;
  if ((k.when & kStrIfMask) && !MaskOffered(r)) return false;
  return true;
}

int32_t AreaKind() { return SvStretch3DArea(); }

void StrLabels(const Stretch3DRecord& r) {
  Lblsinit();
  const int32_t kind = AreaKind();
  for (const StrKey& k : StrKeysOf(r.state)) {
    if ((k.when & kStrNoLabel) || !StrApplies(k, r)) continue;
    switch (k.act) {
      case SAct::AreaPoint: lblsetti(k.f, k.label, kind == kStretch3DPoint); break;
      case SAct::AreaBox: lblsetti(k.f, k.label, kind == kStretch3DBox); break;
      case SAct::AreaFence: lblsetti(k.f, k.label, kind == kStretch3DFence); break;
      case SAct::Mask: lblsetti(k.f, k.label, r.filter && r.filter->active); break;
      case SAct::LayerSearch: lblsetti(k.f, k.label, SavevarLayerSearch()); break;
      case SAct::Exclude: lblsetti(k.f, k.label, r.excluding != 0); break;
      case SAct::AndCopy: lblsetti(k.f, k.label, SvStretch3DAndCopy()); break;
      case SAct::KeepGroups: lblsetti(k.f, k.label, SavevarCopyKeepsGroups3D()); break;
      case SAct::Point3D: lblsetti(k.f, k.label, r.d.point3d != 0); break;
      default: Lblseti(k.f, k.label); break;
    }
  }
}

int32_t AreaState() {
  switch (AreaKind()) {
    case kStretch3DPoint: return kStrPointArea;
    case kStretch3DBox: return kStrBoxFirst;
    case kStretch3DFence: return kStrFence;
    default: return kStrFirst;
  }
}

bool CursorRotated() { return Cursor().snap_rotation.angle != 0.0; }

void ClearCursorModes() {
  Cursor().rubber_line = 0;
  Cursor().rubber_box = 0;
  drag_mode = 0;
}

void StrLeave(Stretch3DRecord& r) {
  ClearCursorModes();
  SetEntityPickActive(false);
  LeaveEdit3D();
  r.excluding = 0;
  r.state = kStrDone;
}

bool Finite3(point v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int32_t AskPoint(Stretch3DRecord& r) {
  int32_t next = kResultDone;
  if (r.d.point3d && (r.state == kStrFirst || r.state == kStrSecond || r.state == kStrLinePick ||
                      r.state == kStrLineEnd)) {
    menu3dPoint(&r.request.pick, &next);
    return next;
  }
  callGetpoint(4, &r.request.pick, 0, &next);
  return next;
}

int32_t ShowStretch(Stretch3DRecord& r) {
  int32_t next = kResultDone;
  if (r.state == kStrFirst || r.state == kStrLinePick || r.state == kStrLineEnd) SetEntityPickActive(false);
  if (IsAreaState(r.state)) SetEntityPickActive(true);
  if (r.state != kStrSecond && r.state != kStrLineEnd && r.state != kStrBoxSecond) ClearCursorModes();
  switch (r.state) {
    case kStrFirst:
    case kStrSecond:
      wrtlvli(kStrLevel);
      StrLabels(r);
      lblson1();
      wrtmsgi(r.state == kStrFirst ? -444 : -445, true);
      if (r.state == kStrSecond) {
        if (r.d.point3d) {
          point anchor;
          pnt_xform(r.d.first, anchor, WorkingPlaneMatrix());
          anchor.z = 0;
          std::memcpy(r.request.pick.point, &anchor, sizeof anchor);
          Cursor().ref_point = anchor;
          drag_mode = -56;
        } else {
          Cursor().ref_point = r.d.first;
          drag_mode = -51;
        }
      }
      return AskPoint(r);
    case kStrPointArea:
    case kStrBoxFirst:
      wrtlvli(kStrLevel);
      StrLabels(r);
      lblson1();
      wrtmsgi(r.state == kStrPointArea ? -446 : -447, true);
      return AskPoint(r);
    case kStrBoxSecond:
      wrtlvli(kStrLevel);
      Lblsinit();
      if (CursorRotated()) lblsetti(2, 1232, SavevarStretch3DRotatedBox());
      lblson1();
      wrtmsgi(-448, true);
      Cursor().ref_point = r.corner1;
      if (CursorRotated() && SavevarStretch3DRotatedBox())
        drag_mode = kStrRotatedBoxDrag;
      else
        Cursor().rubber_box = 1;
      return AskPoint(r);
    case kStrView: SetNextMenu(kMenuViewer3D, &next); return next;
    case kStrZ:
      wrtlvli(kStrLevel);
      r.zTyped = r.d.disp.z;
      callGetDis(-580, &r.zTyped, 0, &r.request.dis, &next);
      return next;
    case kStrFence:
      wrtlvli(kStrLevel);
      StrLabels(r);
      menuSub1058(&r.restartFence, kStrFencePrompt, "", &r.fence, &next);
      return next;
    case kStrMask: callMask(r.filter, &r.request.mask, &next); return next;
    case kStrLinePick:
    case kStrLineEnd:
      wrtlvli(kStrLevel);
      Lblsinit();
      if (r.state == kStrLinePick) lblsetti(12, 581, SvStretch3DAndCopy());
      lblsetti(16, -171, r.d.point3d != 0);
      lblson1();
      wrtmsgi(r.state == kStrLinePick ? 5744 : 5745, true);
      if (r.state == kStrLineEnd) Cursor().rubber_line = 1;
      return AskPoint(r);
    case kStrExclude: return ShowExclude(r.exclMode, r.exclFence, &r.request.sel);
    default: StrLeave(r); return kResultDone;
  }
}

// ---- the displacement ---------------------------------------------------------------------------

void RecordDisplacement(Displacement3D& d, point v) {
  d.disp = v;
  d.plane = WorkingPlaneMatrix();
  d.projection = CurrentProjection();
  SetSavevarDisplacement3D(v);
  ShowLength3D(v, kStrLengthMsg);
}

void StretchSecondPoint(Stretch3DRecord& r, point p) {
  const point v{p.x - r.d.first.x, p.y - r.d.first.y, p.z - r.d.first.z};
  if (!Finite3(v)) return;
  r.d.second = p;
  RecordDisplacement(r.d, v);
  r.state = AreaState();
}

// The remembered displacement scaled: halving and doubling keep the matrix
// and projection recorded with it, the plain key takes the current ones.
void Remembered(Stretch3DRecord& r, double f) {
  point v = SavevarDisplacement3D();
  if (!Finite3(v)) v = point{0, 0, 0};
  v = point{v.x * f, v.y * f, v.z * f};
  if (f == 1.0) {
    RecordDisplacement(r.d, v);
  } else {
    r.d.disp = v;
    SetSavevarDisplacement3D(v);
    ShowLength3D(v, kStrLengthMsg);
  }
  r.state = AreaState();
}

void ZOnly(Stretch3DRecord& r, bool message) {
  r.d.disp.x = 0;
  r.d.disp.y = 0;
  r.d.plane = WorkingPlaneMatrix();
  r.d.projection = CurrentProjection();
  SetSavevarDisplacement3D(r.d.disp);
  if (message)
    ShowErrorMsgNo(std::abs(kStrZOnlyMsg));
  else
    ShowLength3D(r.d.disp, kStrLengthMsg);
  r.state = AreaState();
}

void SetArea(Stretch3DRecord& r, int32_t kind) {
  if (kind == kStretch3DFence) {
    r.fence.count = 0;
    r.restartFence = 1;
  }
  if (AreaKind() == kind) return;
  SetSvStretch3DArea(kind);
  r.state = AreaState();
}

// ---- the operation -------------------------------------------------------------------------------

void RunArea(Stretch3DRecord& r, int32_t kind, const point* poly, int32_t n) {
  Stretch3DRun run;
  run.kind = kind;
  run.M = Stretch3DMatrix(r.d);
  r.matrix = run.M;
  run.plane = WorkingPlaneMatrix();
  run.projection = CurrentProjection();
  run.andCopy = SvStretch3DAndCopy();
  if (kind == kStretch3DFence) {
    if (n < 3) return;  // no area
    run.fenceCount = std::min(n, kStretch3DFenceMax);
    std::copy(poly, poly + run.fenceCount, run.fence);
    if (!poly_fix(run.fence, run.fenceCount, run.lo, run.hi)) return;
  } else if (kind == kStretch3DPoint) {
    const double ap = std::max(1, SavevarPickBoxHalfSize()) * pixsize();
    run.lo = point{r.pick.x - ap, r.pick.y - ap, 0};
    run.hi = point{r.pick.x + ap, r.pick.y + ap, 0};
    box_order(run.lo, run.hi);
  } else {
    run.lo = r.corner1;
    run.hi = r.corner2;
    box_order(run.lo, run.hi);
  }
  const int32_t count = Stretch3DOperation(run, r.filter, r.excluding != 0);
  MyBitBlast();
  Report3D(-589, count, run.name);
  AfterOperation3D(r.excluding != 0);
}

bool Excluded(const EntRecord& e, bool excluding) { return excluding && ssMember(kSetHilite, e); }

// A point area that stretched nothing: the line nearest the click has its
// nearer end moved.
void SingleLineFallback(Stretch3DRun& run, bool excluding) {
  const point centre{(run.lo.x + run.hi.x) / 2, (run.lo.y + run.hi.y) / 2, 0};
  ModeRecord m;
  mode_init1(m);
  mode_lyrlocked(m, false);
  EntRecord e;
  if (!ent_pick_near(e, centre, m, 0, false)) return;
  if ((e.kind != kEntLine && e.kind != kEntLine3D) || Excluded(e, excluding)) return;
  point a = e.line.p1, b = e.line.p2;
  if (!pipe_pt_xform(run.view, a, view_matrix, false, false) || !pipe_pt_xform(run.view, b, view_matrix, false, false))
    return;
  const double da = (a.x - centre.x) * (a.x - centre.x) + (a.y - centre.y) * (a.y - centre.y);
  const double db = (b.x - centre.x) * (b.x - centre.x) + (b.y - centre.y) * (b.y - centre.y);
  draw_ent_pipe(run.draw, e, 0, true);
  point moved;
  if (da < db) {
    pnt_xform(point{e.line.p1}, moved, run.M);
    e.line.p1 = moved;
  } else {
    pnt_xform(point{e.line.p2}, moved, run.M);
    e.line.p2 = moved;
  }
  ent_update(e);
  draw_ent_pipe(run.draw, e, 1, true);
}

// ---- line-end mode -----------------------------------------------------------------------------

void PickLine(Stretch3DRecord& r, point p) {
  const mat4 W = WorkingPlaneMatrix();
  const int32_t projection = CurrentProjection();
  if (r.d.point3d) pnt_xform(point{p}, p, W);
  ModeRecord m;
  mode_init1(m);
  mode_lyrlocked(m, false);
  mode_enttype(m, kEntLine3D);
  if (projection == 0) mode_enttype(m, kEntLine);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) return;
  if (e.kind != kEntLine3D && !(projection == 0 && e.kind == kEntLine)) return;
  point a = e.line.p1, b = e.line.p2;
  if (projection != 0) {
    PipeCtx c;
    pipe_ctx_init(c);
    pipe_pt_xform(c, a, W, true, false);
    pipe_pt_xform(c, b, W, true, false);
  }
  const double da = (a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y);
  const double db = (b.x - p.x) * (b.x - p.x) + (b.y - p.y) * (b.y - p.y);
  r.lineEnd = da >= db ? 2 : 1;
  r.line = e;
  const point fixed = r.lineEnd == 2 ? point{e.line.p1} : point{e.line.p2};
  point anchor;
  pnt_xform(fixed, anchor, W);
  anchor.z = 0;
  Cursor().ref_point = anchor;
  hi_lite(true, r.line, false, true);
  r.state = kStrLineEnd;
}

void MoveLineEnd(Stretch3DRecord& r, point p) {
  if (!Finite3(p)) return;
  if (!r.d.point3d && CurrentProjection() != 0) {
    mat4 inv;
    setident(inv);
    mat_invert(WorkingPlaneMatrix(), inv);
    PipeCtx c;
    pipe_ctx_init(c);
    pipe_pt_xform(c, p, inv, true, true);
  }
  EntRecord e;
  if (!ent_get(e, r.line.addr, false)) {
    r.state = kStrLinePick;
    return;
  }
  hi_lite(false, e, false, true);
  EntRecord target = e;
  if (SvStretch3DAndCopy()) {
    if (!ent_copy(e, target, false, true)) {
      r.state = kStrLinePick;
      return;
    }
  } else {
    ent_draw_dl(e, 0, true);
  }
  if (r.lineEnd == 1)
    target.line.p1 = p;
  else
    target.line.p2 = p;
  ent_update(target);
  ent_draw_dl(target, 1, true);
  UndoSetStopPoint(GetCurrentUndoBuf());
  r.state = kStrLinePick;
}

// ---- keys --------------------------------------------------------------------------------------

void ToggleStretchAndCopy() {
  bool on = SvStretch3DAndCopy();
  msgtoggle(on, 5501, 5502);
  SetSvStretch3DAndCopy(on);
}

void StrKeyPressed(Stretch3DRecord& r, int32_t key) {
  const int fk = FnKeyConv(key);
  const StrKey* hit = nullptr;
  for (const StrKey& k : StrKeysOf(r.state))
    if (k.f == fk && StrApplies(k, r)) hit = &k;
  if (!hit) return;
  switch (hit->act) {
    case SAct::LineEnd: r.state = kStrLinePick; break;
    case SAct::Remembered: Remembered(r, 1.0); break;
    case SAct::RememberedHalf: Remembered(r, 0.5); break;
    case SAct::RememberedDouble: Remembered(r, 2.0); break;
    case SAct::Z:
      r.returnState = r.state;
      r.state = kStrZ;
      break;
    case SAct::ZOnly: ZOnly(r, true); break;
    case SAct::ZOnlyQuiet: ZOnly(r, false); break;
    case SAct::Point3D: r.d.point3d = r.d.point3d ? 0 : 1; break;
    case SAct::Halve: ScaleDisplacement3D(r.d, 0.5, kStrLengthMsg); break;
    case SAct::Double: ScaleDisplacement3D(r.d, 2.0, kStrLengthMsg); break;
    case SAct::View:
      r.returnState = r.state;
      r.state = kStrView;
      break;
    case SAct::Exit:
      if (r.state == kStrSecond) {
        r.state = kStrFirst;
      } else {
        StrLeave(r);
      }
      break;
    case SAct::NewDisp: r.state = kStrFirst; break;
    case SAct::AreaPoint: SetArea(r, kStretch3DPoint); break;
    case SAct::AreaBox: SetArea(r, kStretch3DBox); break;
    case SAct::AreaFence: SetArea(r, kStretch3DFence); break;
    case SAct::Mask:
      r.filter->active = r.filter->active ? 0 : 1;
      if (r.filter->active) {
        r.returnState = r.state;
        r.state = kStrMask;
      } else {
        wrterri(1535, true);
      }
      break;
    case SAct::LayerSearch: {
      const bool on = !SavevarLayerSearch();
      SetSavevarLayerSearch(on);
      ShowErrorMsgNo(on ? 251 : 252);
      lbl_refresh_toggles();
      break;
    }
    case SAct::Exclude: ToggleExclude(r.excluding, r.state, r.excludeReturn, kStrExclude); break;
    case SAct::Reverse:
      r.d.disp = point{-r.d.disp.x, -r.d.disp.y, -r.d.disp.z};
      SetSavevarDisplacement3D(r.d.disp);
      ShowLength3D(r.d.disp, kStrLengthMsg);
      break;
    case SAct::AndCopy: ToggleStretchAndCopy(); break;
    case SAct::KeepGroups: ToggleCopyKeepsGroups3D(); break;
    case SAct::BackToFirst: r.state = kStrFirst; break;
  }
}

void OnBoxSecond(Stretch3DRecord& r) {
  ClearCursorModes();
  const PointRequest& q = r.request.pick;
  if (q.kind != 0) {
    const int f = FnKeyConv(q.key);
    if (f == kExitKey) {
      SetSvStretch3DArea(kStretch3DBox);
      r.state = AreaState();
    } else if (f == 2 && CursorRotated()) {
      SetSavevarStretch3DRotatedBox(!SavevarStretch3DRotatedBox());
    }
    return;
  }
  const point p = PickedPoint(q);
  if (!Finite3(p)) return;
  r.corner2 = p;
  if (CursorRotated() && SavevarStretch3DRotatedBox()) {
    // The box follows the cursor: it is stretched as a four-point fence.
    const double a = Cursor().snap_rotation.angle;
    std::array<point, 4> corners;
    rect_corners(corners, r.corner1, r.corner2, point{std::cos(a), std::sin(a), 0});
    SetSvStretch3DArea(kStretch3DFence);
    RunArea(r, kStretch3DFence, corners.data(), 4);
  } else {
    RunArea(r, kStretch3DBox, nullptr, 0);
  }
  SetSvStretch3DArea(kStretch3DBox);
  r.state = kStrBoxFirst;
}

void OnFence(Stretch3DRecord& r) {
  const Fence1058Request& f = r.fence;
  if (f.result == 2) {
    StrKeyPressed(r, f.key);
    return;
  }
  const int32_t n = std::clamp<int32_t>(int32_t{f.count}, 0, kStretch3DFenceMax);
  // Copied out of the packed request into aligned points.
  point poly[kStretch3DFenceMax];
  std::memcpy(poly, reinterpret_cast<const uint8_t*>(&r.fence) + offsetof(Fence1058Request, points),
              sizeof(point) * static_cast<size_t>(n));
  RunArea(r, kStretch3DFence, poly, n);
  r.restartFence = 1;
}

void OnPointState(Stretch3DRecord& r) {
  const PointRequest& q = r.request.pick;
  if (q.kind != 0) {
    StrKeyPressed(r, q.key);
    return;
  }
  const point p = PickedPoint(q);
  if (!Finite3(p)) return;
  switch (r.state) {
    case kStrFirst:
      r.d.first = p;
      r.state = kStrSecond;
      break;
    case kStrSecond: StretchSecondPoint(r, p); break;
    case kStrPointArea:
      r.pick = p;
      RunArea(r, kStretch3DPoint, nullptr, 0);
      break;
    case kStrBoxFirst:
      r.corner1 = p;
      r.state = kStrBoxSecond;
      break;
    default: break;
  }
}

void OnLineState(Stretch3DRecord& r) {
  const PointRequest& q = r.request.pick;
  if (q.kind != 0) {
    const int f = FnKeyConv(q.key);
    if (f == kSF2) {
      ToggleStretchAndCopy();
    } else if (f == kSF6 && r.state == kStrLinePick) {
      r.d.point3d = r.d.point3d ? 0 : 1;
    } else if (f == kExitKey) {
      if (r.state == kStrLineEnd) {
        EntRecord e;
        if (ent_get(e, r.line.addr, false)) hi_lite(false, e, false, true);
        r.state = kStrLinePick;
      } else {
        r.state = kStrFirst;
      }
    }
    return;
  }
  const point p = PickedPoint(q);
  if (!Finite3(p)) return;
  if (r.state == kStrLinePick)
    PickLine(r, p);
  else
    MoveLineEnd(r, p);
}

}  // namespace

mat4 Stretch3DMatrix(const Displacement3D& d) {
  mat4 T;
  settran(T, d.disp.x, d.disp.y, d.disp.z);
  if (d.point3d || !IsParallelViewMode(d.projection)) return T;
  mat4 inv;
  setident(inv);
  mat_invert(d.plane, inv);
  mat4 a, m;
  matmmat(d.plane, T, a);
  matmmat(a, inv, m);
  return m;
}

int32_t Stretch3DOperation(Stretch3DRun& run, const EntFilter* filter, bool excluding) {
  run.count = 0;
  Stretch3DPrepare(run);
  TimeTrack track;
  ModeRecord m;
  mode_init1(m);
  mode_lyrlocked(m, false);
  lgl_addr a;
  EntRecord e;
  if (run.andCopy) {
    // Every source is collected first, so a copy is never stretched twice.
    ssClear(kSetMade3D);
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (Excluded(e, excluding) || !Stretch3DMayTouch(run, e) || !stretch_touches(run, e)) continue;
      ssAdd(kSetMade3D, e);
      ent_setunused(e, true);
    }
    const bool keep = SavevarCopyKeepsGroups3D();
    bool stop = false;
    ForEachInSet(kSetMade3D, [&](EntRecord& src) {
      if (stop) return false;
      if (!FilterMatch(src, filter)) return true;
      EntRecord copy;
      if (!ent_copy(src, copy, false, true)) return true;
      ent_setunused(copy, false);
      stretch_entity(run, copy);
      if (keep && ent_isgrpend(AddrSpaceFromId(src.space), src.addr))
        ent_setgrpendin(AddrSpaceFromId(copy.space), copy.addr, true);
      stop = BreakPolled3D();
      return true;
    });
    ss_clearunused();
  } else {
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (Excluded(e, excluding) || !FilterMatch(e, filter) || !Stretch3DMayTouch(run, e)) continue;
      stretch_entity(run, e);
      if (BreakPolled3D()) break;
    }
    if (run.count == 0 && run.kind == kStretch3DPoint) SingleLineFallback(run, excluding);
  }
  return run.count;
}

int32_t edit3d_stretch(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Stretch3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Stretch3DRecord>(record);
  if (action == kActionEnter) {
    std::memset(&r, 0, sizeof r);
    r.state = kStrFirst;
    r.restartFence = 1;
    ResetDisplacement3D(r.d);
    setident(r.matrix);
    r.filter = FilterActive();
    ReadCopyKeepsGroups3D();
    return ShowStretch(r);
  }
  if (action == kActionCancel) {
    StrLeave(r);
    return kResultDone;
  }
  switch (r.state) {
    case kStrFirst:
    case kStrSecond:
    case kStrPointArea:
    case kStrBoxFirst: OnPointState(r); break;
    case kStrBoxSecond: OnBoxSecond(r); break;
    case kStrView: r.state = r.returnState; break;
    case kStrZ:
      if (std::isfinite(r.zTyped)) r.d.disp.z = r.zTyped;
      r.state = r.returnState;
      break;
    case kStrFence: OnFence(r); break;
    case kStrMask: r.state = AreaState(); break;
    case kStrLinePick:
    case kStrLineEnd: OnLineState(r); break;
    case kStrExclude: ContinueExclude(r.request.sel, r.exclMode, r.state, r.excludeReturn); break;
    default: r.state = kStrDone; break;
  }
  return ShowStretch(r);
}

}  // namespace krvn
