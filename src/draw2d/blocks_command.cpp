#include "draw2d/blocks_command.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/rubber_band.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/incline_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/modelling_settings.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 4;
constexpr double kTiny = 1e-12;
constexpr int32_t kDragRectangle = 111;

enum : int32_t {
  kDone = 0,
  kCornerA = 1,
  kOpposite = 2,
  kPointB = 3,
  kPointC = 4,
  kTop = 5,
  kViewer = 6,
  kEscape = 7,
  kHeight = 8,
};

BlocksDrag* g_blocksDrag = nullptr;

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

bool Finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

double Length(point a, point b) {
  const point d = Sub(b, a);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void StopDrag() {
  if (drag_mode == -kDragBlocks || drag_mode == kDragBlocks || drag_mode == kDragRectangle) drag_mode = 0;
  g_blocksDrag = nullptr;
}

void Corners(const EntRecord& e, point out[4]) {
  std::memcpy(out, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, box), sizeof(point) * 4);
}

void SetCorners(EntRecord& e, const point in[4]) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, box), in, sizeof(point) * 4);
}

// Starts the base again at corner A (exit in a later state).
void Restart(BlocksState& s) {
  blocks_guides(s, 0);
  s.state = kCornerA;
}

// The block is done: the guides go, it is built, the next starts.
void Finish(BlocksState& s) {
  blocks_guides(s, 0);
  block_build(s);
  s.state = kCornerA;
}

int32_t Show(BlocksState& s) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  const int32_t st = s.state;
  if (st >= kCornerA && st <= kTop) {
    blocks_guides(s, 1);
    wrtlvli(-68);
    blocks_labels();
  }
  switch (st) {
    case kCornerA:
      ShowMsgNo(54);
      callGetpoint(kPickMode, &s.pick, 0, &next);
      return next;
    case kOpposite:
      ShowMsgNo(400);
      drag_mode = kDragRectangle;
      setrubpnt(s.a);
      callGetpoint(kPickMode, &s.pick, 0, &next);
      return next;
    case kPointB:
      ShowMsgNo(55);
      Cursor().rubber_line = 1;
      setrubpnt(s.a);
      callGetpoint(kPickMode, &s.pick, 0, &next);
      return next;
    case kPointC:
    case kTop:
      ShowMsgNo(56);
      setrubpnt(s.a);
      if (SvDragFeedback()) {
        s.drag.kind = st == kPointC ? 1 : 2;
        s.drag.a = s.a;
        s.drag.b = s.b;
        s.drag.c = s.c;
        g_blocksDrag = &s.drag;
        drag_mode = -kDragBlocks;
      } else {
        Cursor().rubber_line = 1;
      }
      callGetpoint(kPickMode, &s.pick, 0, &next);
      s.pick.callFlag = 0;
      return next;
    case kViewer: menuViewer(&next); return next;
    case kEscape: callGlobalesc(s.escapeKey, &s.esc, &next); return next;
    case kHeight:
      wrtlvli(-68);
      ShowMsgNo(456);
      callGetDis_r(-456, &s.height, 0, &next, &s.dis);
      return next;
    default:
      blocks_guides(s, 0);
      s.state = kDone;
      return kResultDone;
  }
}

void TakePoint(BlocksState& s, point p) {
  if (!Finite(p)) return;
  switch (s.state) {
    case kCornerA:
      s.a = p;
      s.state = SvBlockMode() == 0 ? kOpposite : kPointB;
      return;
    case kOpposite: {
      PointList4 l;
      marker_pts(l, s.a, false, p);
      s.b = l.pts[1];
      s.c = l.pts[3];
      if (SvConeApexAbove()) {
        s.h = s.a;
        Finish(s);
      } else {
        s.state = kTop;
      }
      return;
    }
    case kPointB:
      s.b = p;
      s.state = kPointC;
      return;
    case kPointC:
      s.c = p;
      if (SvConeApexAbove()) {
        s.h = s.a;
        Finish(s);
      } else {
        s.state = kTop;
      }
      return;
    case kTop:
      s.h = p;
      Finish(s);
      return;
    default: s.state = kCornerA; return;
  }
}

}  // namespace

bool block_valid(const EntRecord& e) {
  if (e.kind != kEntBox) return false;
  point c[4];
  Corners(e, c);
  for (const point& p : c)
    if (!Finite(p)) return false;
  return Length(c[0], c[1]) > kTiny && Length(c[0], c[2]) > kTiny && Length(c[0], c[3]) > kTiny;
}

bool block_build(BlocksState& s) {
  EntRecord e;
  EntInitDefault(e, kEntBox, 0);
  point c[4] = {s.a, s.b, s.c, s.h};
  const double zb = SavevarZBase(), zh = SavevarZHeight(), h = SvSlabThickness();
  double base = zb, top = zh;
  switch (SvBlockZMode()) {
    case 0: top = zb + h; break;
    case 1:
      base = zh;
      top = zh + h;
      break;
    default: break;
  }
  for (int i = 0; i < 3; ++i) c[i].z = base;
  c[3].z = top;
  for (point& p : c) p = ViewToModel(p);
  SetCorners(e, c);
  if (!block_valid(e)) {
    wrterri(kMsgBadBlock, true);
    return false;
  }
  return StoreNew3D(e, StoreNew3DOptions{});
}

void block_zmsg() {
  std::string t;
  const double h = SvSlabThickness();
  switch (SvBlockZMode()) {
    case 0:
      t = msg_get(-744);
      strcat_sdis(t, 255, true, SavevarZBase());
      t += msg_get(-746);
      strcat_sdis(t, 255, true, h);
      break;
    case 1:
      t = msg_get(-745);
      strcat_sdis(t, 255, true, SavevarZHeight());
      t += msg_get(-746);
      strcat_sdis(t, 255, true, h);
      break;
    default:
      t = msg_get(-742);
      strcat_sdis(t, 255, true, SavevarZBase());
      t += msg_get(-743);
      strcat_sdis(t, 255, true, SavevarZHeight());
      break;
  }
  wrterr(t, true);
}

void blocks_guides(const BlocksState& s, int32_t mode) {
  if (s.state == kPointC) {
    ent_draw_line(s.a, s.b, mode);
  } else if (s.state == kTop) {
    const point d{s.b.x + s.c.x - s.a.x, s.b.y + s.c.y - s.a.y, s.a.z};
    ent_draw_line(s.a, s.b, mode);
    ent_draw_line(s.a, s.c, mode);
    ent_draw_line(s.c, d, mode);
    ent_draw_line(s.b, d, mode);
  }
}

void blocks_labels() {
  const int32_t mode = SvBlockMode(), z = SvBlockZMode();
  Lblsinit();
  lblsetti(1, 33, mode == 0);
  lblsetti(2, -471, mode == 1);
  lblsetti(4, -84, SvConeApexAbove());
  lblsetti(6, -216, z == 0);
  lblsetti(7, -217, z == 1);
  lblsetti(8, -170, z == 2);
  Lblseti(9, -493);
  Lblseti(19, -49);
  lblson1();
}

void blocks_key(BlocksState& s, int32_t key) {
  switch (key) {
    case 315:
      SetSvBlockMode(0);
      wrterri(-387, true);
      if (s.state == kPointB || s.state == kPointC) {
        blocks_guides(s, 0);
        s.state = kOpposite;
      }
      return;
    case 316:
      SetSvBlockMode(1);
      wrterri(-388, true);
      if (s.state == kOpposite) s.state = kPointB;
      return;
    case 318: {
      uint8_t on = SvConeApexAbove() ? 1 : 0;
      ToggleFlagMsg(on, 81, 82);
      SetSvConeApexAbove(on != 0);
      if (!on && s.state == kTop) Restart(s);
      return;
    }
    case 320:
    case 321:
    case 322:
      SetSvBlockZMode(key - 320);
      block_zmsg();
      return;
    case 323:
      s.height = SvSlabThickness();
      s.saved = s.state;
      s.state = kHeight;
      return;
    case 348:
      s.saved = s.state;
      s.state = kViewer;
      return;
    case 349:
      blocks_guides(s, 0);
      s.state = s.state == kCornerA ? kDone : kCornerA;
      return;
    default: break;
  }
  if (isFnKey(key)) return;
  s.saved = s.state;
  s.escapeKey = key;
  s.state = kEscape;
}

void blocks_drag(const point& t, uint8_t) {
  const BlocksDrag* d = g_blocksDrag;
  if (!d || !std::isfinite(t.x) || !std::isfinite(t.y)) return;
  const point a = d->a, b = d->b, c = d->c;
  if (d->kind == 1) {
    const point dd{b.x + t.x - a.x, b.y + t.y - a.y, t.z};
    drag_line2(b, dd);
    drag_line2(t, dd);
    drag_line2(a, t);
    return;
  }
  const point dd{b.x + c.x - a.x, b.y + c.y - a.y, a.z};
  const point ta = t;
  const point tb{t.x + b.x - a.x, t.y + b.y - a.y, t.z};
  const point tc{t.x + c.x - a.x, t.y + c.y - a.y, t.z};
  const point td{t.x + b.x + c.x - 2 * a.x, t.y + b.y + c.y - 2 * a.y, t.z};
  drag_line2(ta, tb);
  drag_line2(tb, td);
  drag_line2(td, tc);
  drag_line2(tc, ta);
  drag_line2(a, ta);
  drag_line2(b, tb);
  drag_line2(dd, td);
  drag_line2(c, tc);
}

int32_t blocks_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(BlocksState);
    return kResultDone;
  }
  auto& s = *static_cast<BlocksState*>(*record);
  StopDrag();
  if (action == kActionEnter) {
    s.state = kCornerA;
    return Show(s);
  }
  if (action == kActionCancel) {
    blocks_guides(s, 0);
    Cursor().rubber_line = 0;
    s.state = kDone;
    return kResultDone;
  }
  switch (s.state) {
    case kCornerA:
    case kOpposite:
    case kPointB:
    case kPointC:
    case kTop:
      if (s.pick.kind != 0) {
        blocks_key(s, s.pick.key);
        break;
      }
      blocks_guides(s, 0);
      TakePoint(s, Picked(s.pick));
      break;
    case kViewer:
    case kEscape: s.state = s.saved; break;
    case kHeight:
      if (std::isfinite(s.height) && std::fabs(s.height) > kTiny) SetSvSlabThickness(s.height);
      block_zmsg();
      s.state = s.saved;
      break;
    default: s.state = kCornerA; break;
  }
  return Show(s);
}

void RegisterBlocksState() {
  RegisterStateProc(kMenuBlocks, &blocks_state);
  set_drag_routine(kDragBlocks, &blocks_drag);
}

}  // namespace krvn
