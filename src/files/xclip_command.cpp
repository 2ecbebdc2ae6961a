#include "files/xclip_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/dialog_commands.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "commands/entity_highlight.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/entity_flags.h"
#include "display/entity_pick.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "draw2d/polyline_edit.h"
#include "draw2d/polyline_input.h"
#include "files/xref_attributes.h"
#include "files/xref_instances.h"
#include "geometry/matrix.h"
#include "database/xref_clip_boundary.h"

namespace krvn {

namespace {

enum Step : int32_t {
  kStepEnd = 0,
  kStepMain = 1,
  kStepPoints = 2,
  kStepEntity = 3,
  kStepLowZ = 4,
  kStepHighZ = 5,
  kStepEscape = 6,
  kStepPolyline = 7,
};

constexpr double kTiny = 1e-12;
constexpr int32_t Fn(int32_t n) { return n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11; }
bool IsFunctionKey(int32_t key) {
  return (key >= kKeyF1 && key < kKeyF1 + 10) || (key >= kKeyShiftF1 && key < kKeyShiftF1 + 10);
}

// The drag routine reads the first and last points of the running command.
const XClipState* g_dragState = nullptr;

// Each stored change of the command is an undo step of its own.
// The stop closes the step before it; the nested step holds the change.
class ClipChange {
  struct Stop {
    Stop() { UndoSetStopPoint(GetCurrentUndoBuf()); }
  };
  Stop stop_;
  NestedStep step_;
};

// Every change starts from the stored record: a copy kept across input
// steps misses what walks and other steps wrote since.
bool Reread(EntRecord& e) {
  EntRecord fresh;
  const lgl_addr at = e.addr;
  if (isnil(at) || !ent_get(fresh, at, false)) return false;
  e = fresh;
  return true;
}

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

// The chosen instance is shown highlighted by drawing alone. Joining it to
// the highlight set would write the set's bit into its record, and the
// undo steps of the clip changes would then bring the bit back after the
// command has ended.
lgl_addr g_highlighted = NilAddr();

bool Highlighted(const EntRecord& e) {
  const lgl_addr a = e.addr, h = g_highlighted;
  return !isnil(h) && eq_lgl_addr(a, h);
}

void Highlight(const EntRecord& e) {
  g_highlighted = e.addr;
  PipeCtx c;
  pipe_ctx_draw(c);
  HiliteRedraw(c, e, true, true, true, true);
}

void ClearHighlight() {
  const lgl_addr h = g_highlighted;
  g_highlighted = NilAddr();
  EntRecord e;
  if (isnil(h) || !ent_get(e, h, false)) return;
  PipeCtx c;
  pipe_ctx_draw(c);
  HiliteRedraw(c, e, false, true, true, true);
}

// The polygons belong to the one running clip command, not to its record: a
// record abandoned without its exit (a reset state machine, a new command
// entered over it) must not take them with it.
std::unique_ptr<Tgpc_polygon> g_shown, g_input;

void FreePolygons(XClipState& s) {
  g_shown.reset();
  g_input.reset();
  s.shown = s.input = nullptr;
}

void NewPolygons(XClipState& s) {
  FreePolygons(s);
  g_shown = std::make_unique<Tgpc_polygon>(1);
  g_input = std::make_unique<Tgpc_polygon>(1);
  s.shown = g_shown.get();
  s.input = g_input.get();
}

void EmptyInput(XClipState& s) {
  if (!s.input) return;
  s.input->Clear();
  s.input->NewContour();
}

// The outline as temporary lines from the lower to the upper Z, never
// stored.
void xclipOutlineDraw(const XClipState& s, const Tgpc_polygon* poly, int32_t mode, bool closed) {
  if (!poly || poly->TotalVertices() == 0) return;
  PipeCtx c;
  pipe_draw(c);
  for (int32_t i = 0; i < poly->ContourCount(); ++i) {
    const int32_t n = poly->VertexCount(i);
    for (int32_t j = 0; j + 1 < n + (closed ? 1 : 0); ++j) {
      Point2D a, b;
      poly->GetVertex(i, j, a);
      poly->GetVertex(i, (j + 1) % n, b);
      EntRecord line;
      EntInitDefault(line, kEntLine, 0);
      line.ltype = 3;
      line.weight = 1;
      line.line.p1 = point{a.x, a.y, s.lowZ};
      line.line.p2 = point{b.x, b.y, s.highZ};
      draw_ent(c, line, mode, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    }
  }
}

// The instance as the boundary work needs it: unclipped while editing.
void ShowUnclipped(XClipState& s) {
  if (s.clipOn && s.editing) {
    xclipInstanceRedraw(s.inst, 0, true, true);
    xclipInstanceRedraw(s.inst, 1, false, false);
  }
}

void xclipDragTwoLines(const point& pt, uint8_t /*draw*/) {
  const XClipState* s = g_dragState;
  if (!s) return;
  drag_line2(pt, s->dragFirst);
  drag_line2(pt, s->dragLast);
}

// A point added to the boundary being entered.
void AddPoint(XClipState& s, point p);

// The checks of an entered boundary (messages on the error line) and its
// box; then the writing of box and boundary.
bool BoundaryAccepted(XClipState& s, point& min, point& max);
bool BoundaryWrite(XClipState& s, const point& min, const point& max);

void FinishInput(XClipState& s) {
  s.step = kStepMain;
  xclipOutlineDraw(s, s.shown, 0, true);
  point min, max;
  if (BoundaryAccepted(s, min, max)) {
    // The instance is erased and drawn again inside the change's own step:
    // its draw records belong to the change they show.
    ClipChange change;
    // Shown whole until now: for the boundary work, or because its clip was
    // off. The new boundary switches the clip on, so it is drawn clipped.
    xclipInstanceRedraw(s.inst, 0, false, true);
    if (BoundaryWrite(s, min, max)) xclipLoadInstance(s, false);
    xclipInstanceRedraw(s.inst, 1, s.clipOn != 0, true);
  } else if (s.clipOn && s.editing) {
    xclipInstanceRedraw(s.inst, 0, false, true);
    xclipInstanceRedraw(s.inst, 1, true, true);
  }
  EmptyInput(s);
  s.editing = 0;
  drag_mode_set(0, 0);
  Cursor().rubber_line = 0;
}

void AddPoint(XClipState& s, point p) {
  Tgpc_polygon& in = *s.input;
  if (in.ContourCount() == 0) in.NewContour();
  if (!s.polygonMode && in.VertexCount(0) == 1) {
    // Two corners make the rectangle, in the order they were picked.
    Point2D first;
    in.GetVertex(0, 0, first);
    xclipOutlineDraw(s, s.shown, 0, true);
    in.AddVertex(first.x, p.y);
    in.AddVertex(p.x, p.y);
    in.AddVertex(p.x, first.y);
    FinishInput(s);
    return;
  }
  in.AddVertex(p.x, p.y);
  if (in.LastEdgeCrosses()) {
    wrterr("Cannot cross over itself. Point discarded", true);
    in.DropLastVertex();
  }
  xclipOutlineDraw(s, s.input, 1, false);
}

// The nearest instance of the command's kind on the layers that are on.
bool PickInstance(XClipState& s, point at) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, s.symbolMode ? kEntSymbol : kEntXRef);
  EntRecord e;
  if (!ent_pick_near(e, at, m, 0, true)) return false;
  if (e.kind != (s.symbolMode ? kEntSymbol : kEntXRef)) return false;
  if (s.loaded) {
    xclipOutlineDraw(s, s.shown, 0, true);
    ClearHighlight();
    MyBitBlast();
  }
  s.inst = e;
  xclipLoadInstance(s, true);
  return true;
}

bool ZAxisVertical(const EntRecord& e) {
  const mat4 m = e.matrix;
  point o, z;
  pnt_xform(point{0, 0, 0}, o, m);
  pnt_xform(point{0, 0, 1}, z, m);
  return std::fabs(z.x - o.x) < 1e-9 && std::fabs(z.y - o.y) < 1e-9;
}

void PickBoundaryEntity(XClipState& s, point at) {
  ModeRecord m;
  mode_init1(m);
  for (int32_t kind : {kEntPolyline, kEntCircle, kEntArc, kEntEllipse}) mode_enttype(m, kind);
  EntRecord e;
  if (!ent_pick_near(e, at, m, 0, true)) return;
  const int32_t kind = e.kind;
  if (kind != kEntPolyline && kind != kEntCircle && kind != kEntArc && kind != kEntEllipse) return;
  if (kind == kEntPolyline && void_count(e) > 0) {
    wrterri(kMsgXClipVoids, true);
    return;
  }
  if (kind == kEntPolyline && !ZAxisVertical(e)) {
    wrterri(kMsgXClipTilted, true);
    return;
  }
  xclipOutlineFromEntity(s, e);
  FinishInput(s);
}

// Flips a flag kept as an attribute that is present or not (no-Z): every
// attribute of the name goes, and one empty one comes back when the flag is
// now set. With redraw and the clip on the instance is drawn again.
void xclipToggleFlagAttr(uint8_t& flag, const char* name, EntRecord& inst, int32_t msgSet, int32_t msgCleared,
                         bool clipOn, bool redraw) {
  const bool show = redraw && clipOn;
  ClipChange change;
  Reread(inst);
  if (show) xclipInstanceRedraw(inst, 0, true, true);
  flag = flag ? 0 : 1;
  wrtmsgi(flag ? msgSet : msgCleared, true);
  XrefAtrDeleteAll(inst, name);
  if (flag) XrefAtrAddText(inst, name, "", kAtrString);
  ent_writebare(inst);
  Reread(inst);
  if (show) xclipInstanceRedraw(inst, 1, true, true);
}

void ToggleNoZ(XClipState& s, bool redraw) {
  xclipToggleFlagAttr(s.noZ, "KV-XCLIP_NOZ", s.inst, 0, 0, s.clipOn != 0, redraw);
}

void ToggleClipOn(XClipState& s) {
  ClipChange change;
  Reread(s.inst);
  xclipInstanceRedraw(s.inst, 0, s.clipOn != 0, true);
  s.clipOn = s.clipOn ? 0 : 1;
  AtrRecord a;
  if (XrefAtrFind(s.inst, "KV-XCLIP_ON", a)) XrefAtrSetInt(s.inst, "KV-XCLIP_ON", s.clipOn);
  Reread(s.inst);
  xclipInstanceRedraw(s.inst, 1, true, true);
}

void ToggleNoClip(XClipState& s) {
  EntRecord e = s.inst;
  if (!Reread(e)) return;
  ClipChange change;
  e.optbytes[6] = e.optbytes[6] == 0 ? 1 : 0;
  ent_update(e);
  s.inst = e;
}

void EditAsPolyline(XClipState& s) {
  if (s.clipOn) {
    xclipInstanceRedraw(s.inst, 0, true, true);
    xclipInstanceRedraw(s.inst, 1, false, false);
  }
  EntRecord pline;
  if (!xclipToPolyline(s, pline)) {
    // As the exit key of the point input, on an empty boundary.
    xclipOutlineDraw(s, s.shown, 0, true);
    EmptyInput(s);
    FinishInput(s);
    return;
  }
  EmptyInput(s);
  xclipOutlineDraw(s, s.shown, 0, true);
  s.editing = 1;
  s.step = kStepPolyline;
}

void Escape(XClipState& s, int32_t key) {
  s.escapeKey = key;
  s.escapeStep = s.step;
  s.step = kStepEscape;
}

void xclipMenuKeys(XClipState& s, int32_t key) {
  if (key == kKeyExitCode) {
    s.step = kStepEnd;
    return;
  }
  if (!s.loaded) return;
  switch (key) {
    case Fn(1): ToggleClipOn(s); return;
    case Fn(2):
      s.editing = 1;
      EmptyInput(s);
      s.step = kStepPoints;
      return;
    case Fn(3):
      s.editing = 1;
      EmptyInput(s);
      s.step = kStepEntity;
      return;
    case Fn(4):
    case Fn(5):
      if (s.noZ) return;
      s.zStep = s.step;
      s.step = key == Fn(4) ? kStepLowZ : kStepHighZ;
      return;
    case Fn(6): ToggleNoZ(s, true); return;
    case Fn(8): EditAsPolyline(s); return;
    case Fn(10): ToggleNoClip(s); return;
    default: break;
  }
  if (IsFunctionKey(key)) return;
  if (key == kKeyDialogCommand && (pending_cmd == 143 || pending_cmd == 178)) s.reread = 1;
  Escape(s, key);
}

void xclipInputKeys(XClipState& s, int32_t key) {
  if (!s.loaded) return;
  const int32_t entered = s.input && s.input->ContourCount() > 0 ? s.input->VertexCount(0) : 0;
  switch (key) {
    case Fn(2):
      if (s.step == kStepEntity) {
        EmptyInput(s);
        s.step = kStepPoints;
      }
      return;
    case Fn(3):
      if (s.step == kStepPoints) {
        xclipOutlineDraw(s, s.input, 0, false);
        EmptyInput(s);
        s.step = kStepEntity;
      }
      return;
    case Fn(4):
    case Fn(5):
      if (s.noZ) return;
      s.zStep = s.step;
      s.step = key == Fn(4) ? kStepLowZ : kStepHighZ;
      return;
    case Fn(6): ToggleNoZ(s, false); return;
    case Fn(10):
      if (s.step == kStepPoints && entered < 2) s.polygonMode = s.polygonMode ? 0 : 1;
      return;
    case Fn(17):
      if (s.step == kStepPoints && entered >= 1) {
        xclipOutlineDraw(s, s.input, 0, false);
        s.input->DropLastVertex();
        xclipOutlineDraw(s, s.input, 1, false);
      }
      return;
    case Fn(18):
      if (s.step == kStepPoints) {
        xclipOutlineDraw(s, s.input, 0, false);
        s.step = kStepMain;
        EmptyInput(s);
        s.editing = 0;
        drag_mode_set(0, 0);
        Cursor().rubber_line = 0;
      }
      return;
    case kKeyExitCode: FinishInput(s); return;
    default: break;
  }
  if (IsFunctionKey(key)) return;
  if (IsDisplayKey(key)) s.editing = 0;
  Escape(s, key);
}

// The Z range typed for one end; equal ends are asked again.
void TakeZ(XClipState& s) {
  if (!std::isfinite(s.lowZ) || !std::isfinite(s.highZ) || std::fabs(s.lowZ - s.highZ) < kTiny) {
    wrterri(kMsgXClipDegenerate, true);
    return;
  }
  if (s.lowZ > s.highZ) std::swap(s.lowZ, s.highZ);
  {
    ClipChange change;
    Reread(s.inst);
    xclipInstanceRedraw(s.inst, 0, s.clipOn != 0, true);
    point p;
    if (XrefAtrPoint(s.inst, "KV-XCLIP_MIN", p)) XrefAtrSetPoint(s.inst, "KV-XCLIP_MIN", point{p.x, p.y, s.lowZ});
    if (XrefAtrPoint(s.inst, "KV-XCLIP_MAX", p)) XrefAtrSetPoint(s.inst, "KV-XCLIP_MAX", point{p.x, p.y, s.highZ});
    Reread(s.inst);
    xclipInstanceRedraw(s.inst, 1, s.clipOn != 0, true);
  }
  s.step = s.zStep;
}

void Continue(XClipState& s) {
  const PointRequest& p = s.request.pick;
  switch (s.step) {
    case kStepMain:
      if (p.kind != 0) {
        xclipMenuKeys(s, p.key);
      } else {
        PickInstance(s, point{p.point[0], p.point[1], p.point[2]});
      }
      break;
    case kStepPoints:
      if (p.kind != 0) {
        xclipInputKeys(s, p.key);
      } else if (s.loaded) {
        AddPoint(s, point{p.point[0], p.point[1], p.point[2]});
      }
      break;
    case kStepEntity:
      if (p.kind != 0) {
        xclipInputKeys(s, p.key);
      } else if (s.loaded) {
        PickBoundaryEntity(s, point{p.point[0], p.point[1], p.point[2]});
      }
      break;
    case kStepLowZ:
    case kStepHighZ: TakeZ(s); break;
    case kStepPolyline:
      xclipPolylineReturn(s);
      s.step = kStepMain;
      break;
    case kStepEscape:
      if (s.loaded) {
        xclipOutlineDraw(s, s.shown, 1, true);
        if (s.reread) {
          if (Reread(s.inst)) xclipInstanceRedraw(s.inst, 1, true, true);
          s.reread = 0;
        }
      }
      s.step = s.escapeStep;
      break;
    default: s.step = kStepEnd; break;
  }
}

void MainLabels(const XClipState& s) {
  Lblsinit();
  if (s.loaded) {
    lblsetti(1, -167, s.clipOn != 0);
    Lblseti(2, -251);
    Lblseti(3, 1401);
    if (!s.noZ) {
      Lblseti(4, -168);
      Lblseti(5, -169);
    }
    lblsetti(6, -509, s.noZ != 0);
    Lblseti(8, s.symbolMode ? 1508 : 1509);
    lblsetti(10, 1588, ent_cube_exempt_byte(s.inst) == 1);
  }
  Lblseti(20, 233);
}

void InputLabels(const XClipState& s) {
  const int32_t entered = s.input && s.input->ContourCount() > 0 ? s.input->VertexCount(0) : 0;
  Lblsinit();
  if (s.step == kStepEntity) Lblseti(2, -251);
  if (s.step == kStepPoints) Lblseti(3, 1401);
  if (!s.noZ) {
    Lblseti(4, -168);
    Lblseti(5, -169);
  }
  lblsetti(6, -509, s.noZ != 0);
  if (s.step == kStepPoints && entered < 2) lblsetti(10, 1330, s.polygonMode != 0);
  if (s.step == kStepPoints && entered >= 1) Lblseti(17, -55);
  if (s.step == kStepPoints) Lblset(18, "Cancel", "");
  Lblseti(20, 233);
}

// Rubber bands of the point input by the points entered so far.
void PointRubber(XClipState& s) {
  drag_mode_set(0, 0);
  Cursor().rubber_line = 0;
  const int32_t n = s.input && s.input->ContourCount() > 0 ? s.input->VertexCount(0) : 0;
  if (n == 0) {
    wrtmsgi(s.polygonMode ? kPromptXClipPoint1 : kPromptXClipCorner1, true);
    return;
  }
  Point2D first, last;
  s.input->GetVertex(0, 0, first);
  s.input->GetVertex(0, n - 1, last);
  if (n == 1) {
    Cursor().ref_point = point{first.x, first.y, 0};
    if (s.polygonMode) {
      Cursor().rubber_line = 1;
      wrtmsgi(kPromptXClipPointNext, true);
    } else {
      drag_mode_set(116, 0);
      wrtmsgi(kPromptXClipCorner2, true);
    }
    return;
  }
  s.dragFirst = point{first.x, first.y, 0};
  s.dragLast = point{last.x, last.y, 0};
  g_dragState = &s;
  drag_mode_set(kDragXClipTwoLines, 1);
  wrtmsgi(kPromptXClipPointNext, true);
}

int32_t Show(XClipState& s) {
  int32_t next = kResultDone;
  wrtlvli(s.caption);
  switch (s.step) {
    case kStepMain:
      MainLabels(s);
      if (s.loaded) xclipOutlineDraw(s, s.shown, 1, true);
      wrtmsgi(s.symbolMode ? (s.loaded ? kPromptXClipSymbolKeys : kPromptXClipPickSymbol)
                           : (s.loaded ? kPromptXClipRefKeys : kPromptXClipPickRef),
              true);
      MyBitBlast();
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    case kStepPoints:
      wrtlvli(kLevelXClipPoints);
      ShowUnclipped(s);
      xclipOutlineDraw(s, s.shown, 1, true);
      InputLabels(s);
      PointRubber(s);
      MyBitBlast();
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    case kStepEntity:
      ShowUnclipped(s);
      InputLabels(s);
      wrtmsgi(kPromptXClipEntity, true);
      MyBitBlast();
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    case kStepLowZ:
    case kStepHighZ:
      Lblsinit();
      wrtlvli(kLevelXClipZ);
      callGetDis_r(s.step == kStepLowZ ? kPromptXClipLowZ : kPromptXClipHighZ,
                   s.step == kStepLowZ ? &s.lowZ : &s.highZ, 0, &next, &s.request.dis);
      return next;
    case kStepEscape:
      callGlobalesc(s.escapeKey, &s.request.escape, &next);
      return next;
    case kStepPolyline: {
      UndoBeginNested(GetCurrentUndoBuf(), s.undoToken);
      EntRecord pl;
      if (ent_get(pl, LastPline(), false)) ent_draw_dl(pl, 1, true);
      MyBitBlast();
      callPolyEditRestricted(&s.request.edit, &next);
      return next;
    }
    default:
      if (s.loaded) xclipOutlineDraw(s, s.shown, 0, true);
      ClearHighlight();
      drag_mode_set(0, 0);
      Cursor().rubber_line = 0;
      MyBitBlast();
      FreePolygons(s);
      if (g_dragState == &s) g_dragState = nullptr;
      return kResultDone;
  }
}

// The box a clip starts from when the instance has none: its extents.
bool DefaultBox(const EntRecord& e, point& lo, point& hi) {
  lo = point{1e300, 1e300, 1e300};
  hi = point{-1e300, -1e300, -1e300};
  bool found = false;
  if (e.kind == kEntXRef) {
    xref_extent(e, lo, hi, false, false);
    found = hi.x >= lo.x && hi.y >= lo.y;
  } else {
    sym_extent(e, lo, hi, found, false);
  }
  if (!found || !std::isfinite(lo.x) || !std::isfinite(hi.x) || hi.x - lo.x < kTiny || hi.y - lo.y < kTiny) {
    const mat4 m = e.matrix;
    pnt_xform(point{0, 0, 0}, lo, m);
    hi = point{lo.x + 1, lo.y + 1, lo.z};
  }
  return true;
}

void xclipOutlineCollect(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                    TKVAddrSpace* /*space*/) {
  auto* poly = static_cast<Tgpc_polygon*>(c.owner);
  if (!poly) return;
  if (poly->ContourCount() == 0) poly->NewContour();
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  if (poly->VertexCount(0) == 0) poly->AddVertex(a.x, a.y);
  poly->AddVertex(b.x, b.y);
}

}  // namespace

void xclipInstanceRedraw(const EntRecord& inst, int32_t mode, bool honour, bool /*noLights*/) {
  // No light markers are shown with references yet, so the no-lights
  // choice has nothing to erase.
  PipeCtx c;
  pipe_draw(c);
  c.xclip_on = honour ? 1 : 0;
  c.highlight = Highlighted(inst) ? 1 : 0;
  draw_ent(c, inst, mode, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
}

void xclipLoadInstance(XClipState& s, bool highlight) {
  s.loaded = 0;
  // The record read during a walk may miss what the walk wrote after it
  // (the group-end mark of the layer's last entity): writing that copy
  // back would undo it unrecorded.
  Reread(s.inst);
  if (highlight) {
    ClearHighlight();
    Highlight(s.inst);
  }
  if (!s.shown) NewPolygons(s);
  s.shown->Clear();
  s.shown->NewContour();
  // What a first pick adds to the instance is one undo step.
  std::optional<ClipChange> change;
  point lo, hi;
  if (!XrefAtrPoint(s.inst, "KV-XCLIP_MIN", lo) || !XrefAtrPoint(s.inst, "KV-XCLIP_MAX", hi)) {
    DefaultBox(s.inst, lo, hi);
    change.emplace();
    XrefAtrSetPoint(s.inst, "KV-XCLIP_MIN", lo);
    XrefAtrSetPoint(s.inst, "KV-XCLIP_MAX", hi);
    Reread(s.inst);
  }
  s.loaded = 1;
  xclipPolyGet(lo, hi, s.inst, false, *s.shown, Ident());
  s.lowZ = lo.z;
  s.highZ = hi.z;
  int32_t on = 0;
  if (XrefAtrInt(s.inst, "KV-XCLIP_ON", on)) {
    s.clipOn = (on & 1) != 0 ? 1 : 0;
  } else {
    s.clipOn = 0;
    if (!change) change.emplace();
    XrefAtrAddInt(s.inst, "KV-XCLIP_ON", 0);
    Reread(s.inst);
  }
  change.reset();
  AtrRecord noz;
  s.noZ = XrefAtrFind(s.inst, "KV-XCLIP_NOZ", noz) ? 1 : 0;
  if (highlight) xclipInstanceRedraw(s.inst, 1, true, true);
}

namespace {

bool BoundaryAccepted(XClipState& s, point& min, point& max) {
  if (!s.input) return false;
  Tgpc_polygon& in = *s.input;
  if (in.ContourCount() > 0) in.CloseContour(true, 3);
  if (in.TotalVertices() < 3) {
    wrterr("Insufficients points for closed boundary. Clip boundary not set.", true);
    return false;
  }
  if (in.LastEdgeCrosses()) {
    wrterr("Clip boundary is self crossing. Cannot set as new boundary", true);
    return false;
  }
  Point2D lo{1e12, 1e12}, hi{-1e12, -1e12};
  in.GetExtents(lo, hi, false);
  min = point{lo.x, lo.y, s.lowZ};
  max = point{hi.x, hi.y, s.highZ};
  AtrRecord a;
  if (hi.x - lo.x < kTiny || hi.y - lo.y < kTiny || !XrefAtrFind(s.inst, "KV-XCLIP_MIN", a) ||
      !XrefAtrFind(s.inst, "KV-XCLIP_MAX", a)) {
    wrterri(kMsgXClipDegenerate, true);
    return false;
  }
  // Too long a boundary is refused before the box moves to it.
  if (in.VertexCount(0) > kClipMaxPoints) {
    wrterri(kMsgClipBoundaryTooLong, true);
    return false;
  }
  return true;
}

bool BoundaryWrite(XClipState& s, const point& min, const point& max) {
  bool stored = false;
  {
    ClipChange change;
    Reread(s.inst);
    XrefAtrSetPoint(s.inst, "KV-XCLIP_MIN", min);
    XrefAtrSetPoint(s.inst, "KV-XCLIP_MAX", max);
    stored = xclipPolyPut(s.inst, *s.input);
    // A boundary the user gives is meant to clip: it comes switched on.
    if (stored && Reread(s.inst)) {
      AtrRecord on;
      if (XrefAtrFind(s.inst, "KV-XCLIP_ON", on)) XrefAtrSetInt(s.inst, "KV-XCLIP_ON", 1);
    }
  }
  Reread(s.inst);
  return stored;
}

}  // namespace

bool xclipBoundaryStore(XClipState& s) {
  point min, max;
  return BoundaryAccepted(s, min, max) && BoundaryWrite(s, min, max);
}

void xclipOutlineFromEntity(XClipState& s, const EntRecord& e) {
  EmptyInput(s);
  PipeCtx c;
  pipe_ctx_clear(c);
  c.view_mode = 0;
  c.clip_cube = 0;
  c.owner = s.input;
  draw_ent(c, e, 1, false, Ident(), &xclipOutlineCollect, &pipe_null_point);
}

bool xclipToPolyline(XClipState& s, EntRecord& pline) {
  point lo, hi;
  if (!XrefAtrPoint(s.inst, "KV-XCLIP_MIN", lo) || !XrefAtrPoint(s.inst, "KV-XCLIP_MAX", hi)) return false;
  NestedStep step;
  const lgl_addr layerAddr = s.inst.layer;
  LyrRecord layer;
  if (!lyr_get(layerAddr, layer)) return false;
  s.savedLock = layer.lock;
  layer.lock = -1;
  lyr_put(layer);
  Tgpc_polygon q;
  point a = lo, b = hi;
  xclipPolyGet(a, b, s.inst, true, q, Ident());
  std::vector<Point2D> pts;
  if (q.ContourCount() == 1 && q.VertexCount(0) > 2) {
    for (int32_t i = 0; i < q.VertexCount(0); ++i) {
      Point2D p;
      q.GetVertex(0, i, p);
      pts.push_back(p);
    }
  } else {
    pts = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  }
  auto relock = [&] {
    LyrRecord l;
    if (lyr_get(layerAddr, l)) {
      l.lock = s.savedLock;
      lyr_put(l);
    }
    return false;
  };
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const Point2D& p : pts)
    if (!polyvert_addpnt(point{p.x, p.y, 0}, first, last, false)) return relock();
  const mat4 m = s.inst.matrix;
  point origin;
  pnt_xform(point{0, 0, 0}, origin, m);
  EntInitDefault(pline, kEntPolyline, 0);
  EntPolyline pl = pline.pline;
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = 1;
  pl.z1 = origin.z;
  pl.z2 = origin.z;
  pline.pline = pl;
  pline.optbytes[6] = 1;  // the clips in force do not hide it
  if (!ent_add2lyr(pline, StateRec.props, layerAddr)) return relock();
  SetLastPline(pline.addr);
  return true;
}

void xclipPolylineReturn(XClipState& s) {
  UndoEndNested(GetCurrentUndoBuf(), s.undoToken);
  EntRecord pl;
  if (!ent_get(pl, LastPline(), false) || pl.kind != kEntPolyline) return;
  xclipOutlineFromEntity(s, pl);
  {
    NestedStep step;
    ent_draw_dl(pl, 0, true);
    ent_del(pl);
  }
  SetLastPline(NilAddr());
  FinishInput(s);
  LyrRecord layer;
  if (lyr_get(s.inst.layer, layer)) {
    layer.lock = s.savedLock;
    lyr_put(layer);
  }
}

int32_t xclipCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(XClipState));
    return kResultDone;
  }
  auto& s = *static_cast<XClipState*>(*record);
  switch (action) {
    case kActionEnter: {
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      XClipArgs a{1, NilAddr(), kLevelXClipRefs, 0};
      if (args && *args) std::memcpy(&a, *args, sizeof a);
      // The arguments are a packed record: their fields are read as values.
      const int32_t caption = a.caption, symbolMode = a.symbolMode;
      s.caption = caption != 0 ? caption : (symbolMode ? kLevelXClipSymbols : kLevelXClipRefs);
      s.symbolMode = symbolMode ? 1 : 0;
      NewPolygons(s);
      g_dragState = &s;
      s.step = kStepMain;
      s.loaded = s.reread = s.noZ = s.polygonMode = 0;
      EntRecord e;
      const lgl_addr at = a.addr;
      if (a.entityGiven == 0 && !isnil(at) && ent_get(e, at, false) &&
          e.kind == (s.symbolMode ? kEntSymbol : kEntXRef)) {
        s.inst = e;
        xclipLoadInstance(s, true);
      }
      break;
    }
    case kActionCancel:
      // The boundary being edited as a polyline is taken before leaving.
      if (s.step == kStepPolyline) xclipPolylineReturn(s);
      s.step = kStepEnd;
      break;
    default: Continue(s); break;
  }
  return Show(s);
}

void RegisterXClipStates() {
  RegisterStateProc(kMenuXClip, &xclipCommand);
  set_drag_routine(kDragXClipTwoLines, &xclipDragTwoLines);
}

}  // namespace krvn
