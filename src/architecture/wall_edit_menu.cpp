#include "architecture/wall_edit_menu.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "architecture/opening_command.h"
#include "architecture/wall_edges.h"
#include "architecture/wall_input.h"
#include "architecture/walls.h"
#include "commands/drag_objects.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/planes.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionWallEdit = 1333;
constexpr int32_t kCaptionFlip = 1360;
constexpr int32_t kCaptionEndData = 1550;
constexpr int32_t kLabelBreak = 1326;
constexpr int32_t kLabelPolylines = 1329;
constexpr int32_t kLabelFlip = 1360;
constexpr int32_t kLabelEndData = 1550;
constexpr int32_t kLabelEndA = 1321;
constexpr int32_t kLabelEndB = 1322;
constexpr int32_t kLabelCode16 = 1335;
constexpr int32_t kLabelCode8 = 1336;
constexpr int32_t kWallEditMenuPromptMenu = 9459;
constexpr int32_t kPromptSegment = 4926;
constexpr int32_t kPromptBreak = 4927;
constexpr int32_t kPromptPolyline = 4932;
constexpr int32_t kPromptSideRef = 520;
constexpr int32_t kWallEditMenuPromptSide = 2437;
constexpr int32_t kPromptFlip = 4717;
constexpr int32_t kPromptEndData = 5829;

enum : int32_t {
  kWallEditMenuEnd = 0,
  kMenu = 1,
  kPickSegment = 2,
  kBreakPoint = 3,
  kPickPolyline = 7,
  kFlipWalls = 8,
  kPolylineSide = 9,
  kEndData = 10,
};

TKVWalls* StoredWallWallEditMenu(const EntRecord& e) {
  if (e.kind != kEntWall) return nullptr;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !space->objects) return nullptr;
  return dynamic_cast<TKVWalls*>(space->objects->ObjectOf(e.addr));
}

TKVWalls* DragWall(const WallEditState& s) { return dynamic_cast<TKVWalls*>(ObjectFromId(s.dragWall)); }

bool PickNear(EntRecord& e, point p, int32_t kind) {
  ModeRecord m;
  mode_init1(m);
  mode_enttype(m, kind);
  return ent_pick_near(e, p, m, 0, false);
}

int32_t AskPointWallEditMenu(WallEditState& s) {
  int32_t next = kResultDone;
  callGetpoint(0, &s.request, 0, &next);
  return next;
}

void EndPreviewWallEditMenu(WallEditState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
}

void SetPointData(TKVWalls& w, int32_t i, uint8_t a, uint8_t b, uint8_t code) {
  if (TWallPointDataObject* pd = w.PointData(i)) {
    pd->wallData[0] = a;
    pd->wallData[1] = b;
    pd->wallData[2] = code;
  }
}

// Writes a changed wall back and shows it again.
bool RewriteWallEditMenu(EntRecord& e) {
  if (TKVWalls* w = StoredWallWallEditMenu(e)) w->MarkChanged();
  if (!ent_update(e)) return false;
  ent_draw_dl(e, 1, true);
  return true;
}

// State 3: the break point goes into the picked wall.
void BreakAt(WallEditState& s, point p) {
  if (s.endA) {
    EntRecord near;
    if (PickNear(near, p, kEntWall)) {
      TKVWalls* nw = StoredWallWallEditMenu(near);
      int32_t seg = -1;
      point a, b;
      if (nw && nw->SegmentAt(p, seg, false) && nw->points.GetPoint(seg, a) && nw->points.GetPoint(seg + 1, b)) {
        const double z = p.z;
        project(a, b, p);
        p.z = z;
      }
    }
  }
  EntRecord e;
  if (!ent_get(e, s.pickedAddr, false)) return;
  TKVWalls* w = StoredWallWallEditMenu(e);
  if (!w || s.segment < 0 || s.segment + 1 >= w->points.Count()) return;
  if (!lyr_writable(e.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  point at;
  w->points.GetPoint(s.segment, at);
  NestedStep step;
  ent_draw_dl(e, 0, true);
  const int32_t index = s.segment + 1;
  w->points.Insert(index, point{p.x, p.y, at.z});
  SetPointData(*w, index, s.endA, s.endB, s.endCode);
  if (RewriteWallEditMenu(e)) WallSplitSegments(e.addr, false);
  RedrawCutWalls();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
}

// The segment of the polyline nearest p: which side of it p lies on.
bool SideOfWallEditMenu(const EntRecord& pl, point p) {
  PvertRecord v{};
  polyvert_nearest(AddrSpaceFromId(pl.space), pl.pline.vfirst, v, p, pl.pline.closed != 0);
  const double bulge = v.bulge;
  if (bulge != 0.0 && std::isfinite(bulge)) {
    point c;
    double r = 0, a0 = 0, a1 = 0;
    bool ccw = false;
    bulgearc_calc(v.pnt, v.nextPnt, bulge, c, r, a0, a1, ccw);
    const double d = std::sqrt(pnt_distsq(c, p));
    return ccw ? d <= r : d >= r;
  }
  return crossz(v.pnt, v.nextPnt, p) > 0;
}

void FlipSelected(WallEditState& s) {
  mode_lyrlocked(s.mode, false);
  lgl_addr a;
  EntRecord e;
  int32_t count = 0;
  NestedStep step;
  for (ent_first(a, s.mode); ent_get(e, a, false);) {
    ent_next(a, e, s.mode);
    TKVWalls* w = StoredWallWallEditMenu(e);
    if (!w || !lyr_writable(e.layer, ActiveAddrSpace())) continue;
    ent_draw_dl(e, 0, true);
    w->Rec.flip = w->Rec.flip ? 0 : 1;
    if (RewriteWallEditMenu(e)) ++count;
  }
  RedrawCutWalls();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
  wrtcountmsg(count);
}

void SetEndData(WallEditState& s) {
  // A window over one end of a wall takes that wall: the end is what the
  // user points at, so the window works as a crossing one here.
  mode_lyrlocked(s.mode, false);
  mode_enttype(s.mode, kEntWall);
  mode_boxoption(s.mode);
  const bool box = (s.mode.flags & kModeFlagBox) != 0;
  const bool fence = s.mode.fence != 0 && s.mode.fencecount > 2;
  const point boxMin = s.mode.boxmin, boxMax = s.mode.boxmax;
  const uint8_t code = s.endCode == 8 ? 8 : 16;
  lgl_addr a;
  EntRecord e;
  NestedStep step;
  for (ent_first(a, s.mode); ent_get(e, a, false);) {
    ent_next(a, e, s.mode);
    TKVWalls* w = StoredWallWallEditMenu(e);
    if (!w || !lyr_writable(e.layer, ActiveAddrSpace())) continue;
    bool changed = false;
    for (int32_t i = 0; i < 2 && i < w->points.Count(); ++i) {
      point p;
      w->points.GetPoint(i, p);
      bool chosen = true;
      if (box)
        chosen = pnt_inbox(p, boxMin, boxMax, false);
      else if (fence)
        chosen = pnt_in_poly(p, s.fence, s.mode.fencecount, nullptr, nullptr) > 0;
      if (!chosen) continue;
      if (!changed) ent_draw_dl(e, 0, true);
      SetPointData(*w, i, s.endA, s.endB, code);
      changed = true;
    }
    if (changed) RewriteWallEditMenu(e);
  }
  RedrawCutWalls();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
}

void EndCodeLabels(const WallEditState& s, int32_t keyA, int32_t keyB, int32_t code16, bool code32Lit) {
  if (!s.endA || s.endB) return;
  lblsetti(keyA, kLabelCode16, code32Lit ? s.endCode == 32 : s.endCode == code16);
  lblsetti(keyB, kLabelCode8, s.endCode == 8);
}

int32_t AskWallEditMenu(WallEditState& s) {
  wrtlvli(kCaptionWallEdit);
  int32_t next = kResultDone;
  switch (s.state) {
    case kMenu:
      Lblsinit();
      Lblseti(1, kLabelBreak);
      Lblseti(6, kLabelPolylines);
      Lblseti(9, kLabelFlip);
      Lblseti(11, kLabelEndData);
      lblson1();
      wrtmsgi(kWallEditMenuPromptMenu, true);
      return AskPointWallEditMenu(s);
    case kPickSegment:
    case kPickPolyline:
      Lblsinit();
      lblson1();
      wrtmsgi(s.state == kPickSegment ? kPromptSegment : kPromptPolyline, true);
      return AskPointWallEditMenu(s);
    case kBreakPoint:
      Lblsinit();
      lblsetti(1, kLabelEndA, s.endA != 0);
      lblsetti(2, kLabelEndB, s.endB != 0);
      EndCodeLabels(s, 3, 4, 16, false);
      lblson1();
      wrtmsgi(kPromptBreak, true);
      WallEditHilite(s, true);
      drag_ent_start(s.dragEnt, 1, kDragEntFirst, 0, 0, 0);
      s.dragging = 1;
      return AskPointWallEditMenu(s);
    case kPolylineSide:
      Lblsinit();
      lblson1();
      wrtmsgi(s.refLineFlag ? kPromptSideRef : kWallEditMenuPromptSide, true);
      return AskPointWallEditMenu(s);
    case kFlipWalls:
      wrtlvli(kCaptionFlip);
      Lblsinit();
      lblson1();
      mode_init(s.mode);
      callSelEntsMsg(kPromptFlip, &s.mode, s.fence, &s.select, &next);
      return next;
    case kEndData:
      wrtlvli(kCaptionEndData);
      Lblsinit();
      lblsetti(13, kLabelEndB, s.endB != 0);
      lblsetti(14, kLabelEndA, s.endA != 0);
      EndCodeLabels(s, 15, 16, 32, true);
      lblson1();
      mode_init(s.mode);
      callSelEntsMsg(kPromptEndData, &s.mode, s.fence, &s.select, &next);
      return next;
    default:
      EndPreviewWallEditMenu(s);
      WallEditHilite(s, false);
      if (TKVEntityObj* o = ObjectFromId(s.dragWall)) objent_free(o);
      s.dragWall = 0;
      return kResultDone;
  }
}

void MenuKey(WallEditState& s, int32_t key) {
  switch (key) {
    case kKeyF1: s.state = kPickSegment; break;
    case kKeyF1 + 5: s.state = kPickPolyline; break;
    case kKeyF1 + 8: s.state = kFlipWalls; break;
    case kKeyShiftF1: s.state = kEndData; break;
    case kKeyExitCode: s.state = kWallEditMenuEnd; break;
    default: break;
  }
}

void PickSegment(WallEditState& s, point p) {
  EntRecord e;
  if (!PickNear(e, p, kEntWall)) return;
  TKVWalls* w = StoredWallWallEditMenu(e);
  int32_t seg = -1;
  if (!w || !w->SegmentAt(p, seg, false)) return;
  TKVWalls* drag = DragWall(s);
  if (!drag) return;
  drag->AssignFrom(*w);
  point a, b;
  w->points.GetPoint(seg, a);
  w->points.GetPoint(seg + 1, b);
  drag->points.Clear();
  drag->TKVEntityObj::AddPoint(a);
  drag->TKVEntityObj::AddPoint(b);
  drag->SetStyleName(w->GetStyleName());
  s.picked = e;
  s.pickedAddr = e.addr;
  s.pickedPoint = p;
  s.segment = seg;
  s.state = kBreakPoint;
}

void PickPolyline(WallEditState& s, point p) {
  EntRecord e;
  if (!PickNear(e, p, kEntPolyline)) return;
  s.picked = e;
  s.pickedAddr = e.addr;
  hiliteEnt(true, s.picked, false, false, true, true);
  s.highlighted = 1;
  int32_t ref = -1;
  if (TStyleListObject* lists = SpaceStyleLists(ActiveAddrSpace())) {
    std::string name = SavevarWallStyle();
    if (auto* style = dynamic_cast<TWallStyleObj*>(lists->Walls().GetStyle(name))) ref = style->RefLine();
  }
  s.refLineFlag = ref != 0 ? 1 : 0;
  s.state = kPolylineSide;
}

void ContinueWallEditMenu(WallEditState& s) {
  const bool isPoint = s.request.kind == 0;
  point p;
  std::memcpy(&p, s.request.point, sizeof p);
  const int32_t key = s.request.key;
  switch (s.state) {
    case kMenu:
      if (!isPoint) MenuKey(s, key);
      break;
    case kPickSegment:
      if (isPoint)
        PickSegment(s, p);
      else if (key == kKeyExitCode)
        s.state = kMenu;
      break;
    case kBreakPoint:
      EndPreviewWallEditMenu(s);
      WallEditHilite(s, false);
      if (isPoint) {
        BreakAt(s, p);
        s.state = kPickSegment;
        break;
      }
      switch (key) {
        case kKeyF1: s.endA = s.endA ? 0 : 1; break;
        case kKeyF1 + 1: s.endB = s.endB ? 0 : 1; break;
        case kKeyF1 + 2:
          if (s.endA && !s.endB) s.endCode = s.endCode == 16 ? 32 : 16;
          break;
        case kKeyF1 + 3:
          if (s.endA && !s.endB) s.endCode = s.endCode == 8 ? 32 : 8;
          break;
        case kKeyExitCode: s.state = kPickSegment; break;
        default: break;
      }
      break;
    case kPickPolyline:
      if (isPoint)
        PickPolyline(s, p);
      else if (key == kKeyExitCode)
        s.state = kMenu;
      break;
    case kPolylineSide:
      WallEditHilite(s, false);
      if (isPoint) {
        EntRecord pl;
        if (ent_get(pl, s.pickedAddr, false) && pl.kind == kEntPolyline)
          PolylineToWalls(pl, SideOfWallEditMenu(pl, p), s.refLineFlag != 0);
        s.state = kPickPolyline;
      } else if (key == kKeyExitCode) {
        s.state = kMenu;
      }
      break;
    case kFlipWalls:
      if (s.select.result == 0)
        FlipSelected(s);
      else if (s.select.result == 2 && s.select.key == kKeyExitCode)
        s.state = kMenu;
      break;
    case kEndData:
      if (s.select.result == 0) {
        SetEndData(s);
        break;
      }
      if (s.select.result != 2) break;
      switch (s.select.key) {
        case kKeyShiftF1 + 2: s.endB = s.endB ? 0 : 1; break;
        case kKeyShiftF1 + 3: s.endA = s.endA ? 0 : 1; break;
        case kKeyShiftF1 + 4:
          if (s.endA && !s.endB) s.endCode = 32;
          break;
        case kKeyShiftF1 + 5:
          if (s.endA && !s.endB) s.endCode = 8;
          break;
        case kKeyExitCode: s.state = kMenu; break;
        default: break;
      }
      break;
    default: break;
  }
}

}  // namespace

void WallEditHilite(WallEditState& s, bool on) {
  if (s.highlighted) {
    EntRecord e;
    if (ent_get(e, s.pickedAddr, false)) hiliteEnt(false, e, false, false, true, true);
    s.highlighted = 0;
  }
  if (on) {
    EntRecord e;
    if (ent_get(e, s.pickedAddr, false)) {
      hiliteEnt(true, e, false, false, true, true);
      s.highlighted = 1;
    }
  }
}

bool WallCopySegment(int32_t first, int32_t last, const EntRecord& source, const TKVEntityObj& path,
                     EntRecord& made) {
  EntRecord copy;
  if (!ent_copy(source, copy, false, true)) return false;
  TKVWalls* w = StoredWallWallEditMenu(copy);
  if (!w) {
    if (ent_get(copy, copy.addr, false)) ent_del(copy);
    return false;
  }
  w->AssignFrom(path);
  for (int32_t i = w->points.Count(); i > last; --i) w->points.Delete(i - 1);
  for (int32_t i = first - 1; i >= 1; --i) w->points.Delete(i - 1);
  w->MarkChanged();
  if (!ent_update(copy)) {
    if (ent_get(copy, copy.addr, false)) ent_del(copy);
    return false;
  }
  EntRecord src = source;
  if (ent_get(src, source.addr, false) && ent_get(copy, copy.addr, false)) ent_relink(src, copy);
  if (ent_get(copy, copy.addr, false)) ent_draw_dl(copy, 1, true);
  made = copy;
  return true;
}

bool WallSplitSegments(lgl_addr wallAddr, bool eraseFirst) {
  EntRecord e;
  if (!ent_get(e, wallAddr, false)) return false;
  TKVWalls* w = StoredWallWallEditMenu(e);
  if (!w || w->points.Count() < 3) return false;
  TKVWalls temp(nullptr, kEntWall);
  temp.AssignFrom(*w);
  if (eraseFirst) ent_draw_dl(e, 0, true);
  const int32_t n = temp.points.Count();
  std::vector<EntRecord> made;
  // Each copy goes after the one before, so the pieces keep the run's order.
  EntRecord after = e;
  for (int32_t i = 1; i < n; ++i) {
    EntRecord piece;
    if (!WallCopySegment(i, i + 1, after, temp, piece)) {
      for (EntRecord& m : made)
        if (ent_get(m, m.addr, false)) ent_del(m);
      ent_draw_dl(e, 1, true);
      return false;
    }
    made.push_back(piece);
    after = piece;
  }
  if (ent_get(e, wallAddr, false)) {
    ent_draw_dl(e, 0, true);
    ent_del(e);
  }
  for (EntRecord& m : made)
    if (ent_get(m, m.addr, false)) ent_draw_dl(m, 1, true);
  return true;
}

bool PolylineToWalls(EntRecord& pl, bool side, bool refLineFlag) {
  // A locked layer would refuse the wall after the polyline is gone: ask first.
  if (!lyr_writable(pl.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  TKVAddrSpace* space = AddrSpaceFromId(pl.space);
  const EntPolyline pline = pl.pline;
  TKVWalls made(nullptr, kEntWall);
  made.Rec.drawnLeft = side ? 1 : 0;
  made.Rec.flip = side ? (refLineFlag ? 1 : 0) : (refLineFlag ? 0 : 1);
  made.SetStyleName(SavevarWallStyle());
  made.SetHeight(pline.z2 - pline.z1);
  made.Rec.refLine = static_cast<int8_t>(CurrentWallRefLineByte());
  PvertRecord v{};
  int32_t guard = 0;
  point firstPt{};
  for (lgl_addr a = pline.vfirst; !isnil(a) && guard < 100000; ++guard) {
    if (!polyvert_read(v, a, pline.vfirst, space)) break;
    const point p{v.pnt.x, v.pnt.y, pline.z1};
    if (guard == 0) firstPt = p;
    made.TKVEntityObj::AddPoint(p);
    SetPointData(made, made.points.Count() - 1, 1, 0, WallDefaultEndCode());
    made.SetPointBulge(made.points.Count() - 1, std::isfinite(v.bulge) ? v.bulge : 0.0);
    a = v.next;
  }
  if (made.points.Count() >= 2 && pline.closed) {
    made.TKVEntityObj::AddPoint(firstPt);
    SetPointData(made, made.points.Count() - 1, 1, 0, WallDefaultEndCode());
    made.SetPointBulge(made.points.Count() - 1, 0.0);
  }
  if (made.points.Count() < 2) return false;
  if (!pline.closed) made.SetPointBulge(made.points.Count() - 1, 0.0);
  EntProps props;
  ent_getprops(props, pl);
  NestedStep step;
  EntRecord e;
  EntInitDefault(e, kEntWall, made.Id());
  const lgl_addr layer = pl.layer;
  lyr_endgroup(layer);
  if (!ent_add2lyr(e, props, layer)) {
    ent_draw_dl(pl, 1, true);
    return false;
  }
  lyr_endgroup(layer);
  ent_draw_dl(pl, 0, true);
  if (ent_get(pl, pl.addr, false)) ent_del(pl);
  if (!WallSplitSegments(e.addr, false) && ent_get(e, e.addr, false)) ent_draw_dl(e, 1, true);
  RedrawCutWalls();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
  return true;
}

int32_t WallEditMenu(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WallEditState));
    return kResultDone;
  }
  auto& s = *static_cast<WallEditState*>(*record);
  switch (action) {
    case kActionEnter: {
      std::memset(&s, 0, sizeof s);
      s.state = kMenu;
      s.endA = 1;
      s.endB = 0;
      s.endCode = WallDefaultEndCode();
      s.pickedAddr = NilAddr();
      auto drag = std::make_unique<TKVWalls>(nullptr, kEntWall);
      s.dragWall = drag.release()->Id();
      EntInitDefault(s.dragEnt, kEntWall, s.dragWall);
      break;
    }
    case kActionCancel: s.state = kWallEditMenuEnd; break;
    default: ContinueWallEditMenu(s); break;
  }
  return AskWallEditMenu(s);
}

void RegisterWallEditMenu() { RegisterStateProc(kMenuWallEdit, &WallEditMenu); }

}  // namespace krvn
