#include "draw2d/freehand.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "draw2d/curve_records.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kFreehandCaption = 5;
constexpr int32_t kPromptStart = 62;
constexpr int32_t kFreehandPromptDraw = 63;
constexpr int32_t kPromptStoring = 64;
constexpr int32_t kLabelLines = 502;
constexpr int32_t kLabel3DLines = 503;
constexpr int32_t kLabelPline = 504;
constexpr int32_t kFreehandLabelClosed = 269;

enum : int32_t { kFreehandDone = 0, kWaitFirst = 1, kDrawing = 2, kFreehandEscape = 3 };

// The stroke under way and the context its segments are drawn in.
lgl_addr g_first = NilAddr();
lgl_addr g_last = NilAddr();
bool g_active = false;
PipeCtx g_ctx{};

TKVAddrSpace* Space() { return ActiveAddrSpace(); }

EntRecord ChainPline(lgl_addr first, lgl_addr last, bool closed) {
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  EntPolyline p = e.pline;
  p.vfirst = first;
  p.vlast = last;
  p.closed = closed ? 1 : 0;
  p.z1 = SavevarZBase();
  p.z2 = SavevarZHeight();
  e.pline = p;
  return e;
}

void ForgetFreehand() {
  g_first = NilAddr();
  g_last = NilAddr();
  g_active = false;
  if (std::abs(drag_mode) == kDragFreehand) drag_mode = 0;
}

// Lines or 3D lines from the chain, one group, as one undo step.
int32_t StoreSegments(lgl_addr& first, lgl_addr& last, bool closed, int32_t kind) {
  freehand_draw(0, first, last, closed);
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(layer);
  int32_t count = 0;
  if (closed && freehand_close_seg(first, last, kind)) count = 1;
  const double zb = SavevarZBase(), zh = SavevarZHeight();
  const EntProps props = StateRec.props;
  PvertRecord v;
  // The chain's last vertex starts no segment (the reader would give it
  // the chain's first point, a line of no length): it is only deleted.
  for (int32_t guard = 0; !isnil(first) && guard < (1 << 24); ++guard) {
    const lgl_addr at = first;
    if (!polyvert_read(v, at, first, Space())) {
      polyvert_delall(Space(), first, last);
      break;
    }
    const bool lastVertex = v.isLast != 0 || isnil(v.next);
    EntRecord e{};
    if (!lastVertex) {
      polyvert2ent(v, e);
      e.kind = static_cast<uint8_t>(kind);
      EntLine l = e.line;
      l.p1 = v.pnt;
      l.p2 = v.nextPnt;
      l.p2.z = kind == kEntLine3D ? l.p1.z : zh;
      e.line = l;
    }
    polyvert_del(v, first, last);
    // Two cursor events at one place give no segment either.
    if (lastVertex || samepnt3(v.pnt, v.nextPnt, 1e-12)) continue;
    if (ent_add2lyr(e, props, layer)) {
      ent_draw_dl(e, 1, true);
      ++count;
    }
  }
  (void)zb;
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  std::string text;
  strclr(text, 255);
  strcat_int(text, 255, count);
  strcati(text, 255, kind == kEntLine3D ? kMsgFreehand3DLines : kMsgFreehandLines);
  wrterr(text, true);
  return count;
}

}  // namespace

lgl_addr freehand_first() { return g_first; }
lgl_addr freehand_last() { return g_last; }

bool freehand_start(point first) {
  pipe_ctx_drag(g_ctx);
  g_first = NilAddr();
  g_last = NilAddr();
  PvertRecord v;
  polyvert_init(v);
  v.pnt = first;
  if (!polyvert_addin(v, g_first, g_last, Space())) {
    ForgetFreehand();
    return false;
  }
  g_active = true;
  drag_mode = kDragFreehand;
  return true;
}

void freehand_drag(const point& pt, uint8_t /*draw*/) {
  if (!g_active || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return;
  PvertRecord last;
  if (!polyvert_read(last, g_last, g_first, Space())) return;
  last.bulge = 0.0;
  last.shape = kPvertStraight;
  polyvert_update(last);
  PvertRecord v;
  polyvert_init(v);
  v.pnt = pt;
  polyvert_addin(v, g_first, g_last, Space());
  // Each move starts from the clean picture: the whole stroke is drawn.
  EntRecord e = ChainPline(g_first, g_last, false);
  const EntProps props = StateRec.props;
  ent_setprops(props, e);
  mat4 m;
  setident(m);
  g_ctx.drag_mode = kDragFreehand;
  draw_ent(g_ctx, e, 1, false, m, &pipe_line, &pipe_poly_cb);
}

void freehand_draw(int32_t drawMode, lgl_addr first, lgl_addr last, bool closed) {
  if (isnil(first)) return;
  const EntRecord e = ChainPline(first, last, closed);
  ent_draw_dl(e, drawMode, false);
}

bool freehand_close_seg(lgl_addr first, lgl_addr last, int32_t kind) {
  PvertRecord a, b;
  if (!polyvert_read(a, last, first, Space()) || !polyvert_read(b, first, first, Space())) return false;
  EntRecord e;
  EntInitDefault(e, kind, 0);
  const double zb = SavevarZBase();
  e.line.p1 = point{a.pnt.x, a.pnt.y, zb};
  e.line.p2 = point{b.pnt.x, b.pnt.y, kind == kEntLine3D ? zb : SavevarZHeight()};
  const EntProps props = StateRec.props;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  ent_draw_dl(e, 1, true);
  return true;
}

int32_t freehand_store_lines(lgl_addr& first, lgl_addr& last, bool closed) {
  return StoreSegments(first, last, closed, kEntLine);
}

int32_t freehand_store_3dlines(lgl_addr& first, lgl_addr& last, bool closed) {
  return StoreSegments(first, last, closed, kEntLine3D);
}

bool freehand_store_pline(lgl_addr& first, lgl_addr& last, bool closed) {
  freehand_draw(0, first, last, closed);
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(layer);
  EntRecord e = ChainPline(first, last, closed);
  const EntProps props = StateRec.props;
  const bool stored = ent_add2lyr(e, props, layer);
  if (stored) ent_draw_dl(e, 1, true);
  else polyvert_delall(Space(), first, last);  // nothing takes the chain over
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  first = NilAddr();
  last = NilAddr();
  return stored;
}

void freehand_discard() {
  if (!g_active && isnil(g_first)) return;
  freehand_draw(0, g_first, g_last, false);
  polyvert_delall(Space(), g_first, g_last);
  ForgetFreehand();
}

namespace {

void StoreFreehand(FreehandState& r) {
  lgl_addr first = g_first, last = g_last;
  const bool closed = r.closed != 0;
  g_active = false;
  drag_mode = 0;
  switch (SavevarFreehandMode()) {
    case 0:
      wrtmsgi(kPromptStoring, true);
      freehand_store_lines(first, last, closed);
      break;
    case 1:
      wrtmsgi(kPromptStoring, true);
      freehand_store_3dlines(first, last, closed);
      break;
    default:
      freehand_store_pline(first, last, closed);
      break;
  }
  ForgetFreehand();
}

void ContinueFreehand(FreehandState& r) {
  const PointRequest req = r.request;
  point p{};
  const bool isPoint = req.kind == 0;
  if (isPoint && !RequestPointFinite(req, p)) return;
  switch (r.state) {
    case kWaitFirst:
      if (isPoint) {
        if (freehand_start(p)) r.state = kDrawing;
        return;
      }
      switch (req.key) {
        case kKeyF1: SetSavevarFreehandMode(0); break;
        case kKeyF1 + 1: SetSavevarFreehandMode(1); break;
        case kKeyF1 + 2: SetSavevarFreehandMode(2); break;
        case kKeyF1 + 4: r.closed = !r.closed; break;
        default:
          if (req.key == kKeyExitCode) r.state = kFreehandDone;
          break;
      }
      return;
    case kDrawing:
      if (isPoint || req.key == kKeyExitCode) {
        StoreFreehand(r);
        r.state = kWaitFirst;
      } else {
        r.escapeKey = req.key;
        r.state = kFreehandEscape;
      }
      return;
    case kFreehandEscape:
      if (IsDisplayKey(r.escapeKey)) {
        freehand_draw(1, g_first, g_last, r.closed != 0);
        pipe_ctx_drag(g_ctx);
      }
      g_active = !isnil(g_first);
      drag_mode = kDragFreehand;
      r.state = kDrawing;
      return;
    default:
      r.state = kFreehandDone;
      return;
  }
}

int32_t ShowFreehand(FreehandState& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kWaitFirst: {
      Lblsinit();
      const int32_t mode = SavevarFreehandMode();
      lblsetti(1, kLabelLines, mode == 0);
      lblsetti(2, kLabel3DLines, mode == 1);
      lblsetti(3, kLabelPline, mode != 0 && mode != 1);
      lblsetti(5, kFreehandLabelClosed, r.closed != 0);
      lblson1();
      wrtlvli(kFreehandCaption);
      wrtmsgi(kPromptStart, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    }
    case kDrawing:
      Lblsinit();
      lblson1();
      wrtmsgi(kFreehandPromptDraw, true);
      callGetpoint(0, &r.request, 0, &next);
      r.request.callFlag = 0;
      return next;
    case kFreehandEscape:
      // The stroke waits while the global key runs; its drag pauses.
      g_active = false;
      callGlobalesc(r.escapeKey, &r.escape, &next);
      return next;
    default:
      return kResultDone;
  }
}

}  // namespace

int32_t freehand_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(FreehandState);
    return kResultDone;
  }
  auto& r = *static_cast<FreehandState*>(*record);
  switch (action) {
    case kActionEnter:
      r.closed = 0;
      ForgetFreehand();
      r.state = kWaitFirst;
      break;
    case kActionCancel:
      // A stroke that is not stored leaves nothing in the drawing.
      freehand_discard();
      r.state = kFreehandDone;
      break;
    default:
      ContinueFreehand(r);
      break;
  }
  if (r.state == kFreehandDone) {
    freehand_discard();
    return kResultDone;
  }
  return ShowFreehand(r);
}

void RegisterFreehandState() {
  RegisterStateProc(kMenuFreehand, &freehand_state);
  set_drag_routine(kDragFreehand, &freehand_drag);
}

}  // namespace krvn
