#include "architecture/window_command.h"

#include <cstring>

#include "architecture/door_command.h"
#include "architecture/opening_settings.h"
#include "architecture/wall_edges.h"
#include "architecture/window.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "dialogs/window_style_dialog.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionWindow = 1317;
constexpr int32_t kPromptEnd = 503;
constexpr int32_t kPromptCentre = 504;
constexpr int32_t kPromptOtherEnd = 505;
constexpr int32_t kPromptSide = 506;
constexpr int32_t kMsgNoWall = 1448;
constexpr int32_t kKeyShiftF3 = kKeyShiftF1 + 2;

TKVWindow* WindowOf(const WindowCommandState& s) { return dynamic_cast<TKVWindow*>(ObjectFromId(s.window)); }

void EndPreview(WindowCommandState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
  SetOpeningPreview(0, nullptr);
}

// Every way out of the command lets the template window go.
void FreeWindow(WindowCommandState& s) {
  EndPreview(s);
  if (TKVEntityObj* w = ObjectFromId(s.window)) objent_free(w);
  s.window = 0;
}

void ResetPoints(WindowCommandState& s) {
  if (TKVWindow* w = WindowOf(s)) w->points.Clear();
  s.first = point{0, 0, 0};
  s.complete = 0;
  EndPreview(s);
  s.step = 1;
}

void Labels() {
  Lblsinit();
  lblsetti(1, 1310, SvPickOpeningByEdges());
  lblsetti(2, 1311, SvOpeningCentrePoint());
  lblsetti(3, 1312, SvCutWallWithOpening());
  lblsetti(4, 1313, WindowZAtSill());
  if (SvCutWallWithOpening()) {
    lblsetti(5, 1128, SvOpeningWallLayerSearch());
    if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  }
  lblsetti(13, 1314, false);
  lblson1();
}

int32_t Ask(WindowCommandState& s) {
  if (s.subState != 1) {
    FreeWindow(s);
    s.subState = 0;
    return kResultDone;
  }
  wrtlvli(kCaptionWindow);
  SyncWindowFromSettings(s);
  Labels();
  if (s.showStyle) {
    ShowWindowStyleError();
    s.showStyle = 0;
  }
  TKVWindow* w = WindowOf(s);
  int32_t prompt;
  if (s.step == 1) {
    s.complete = 0;
    if (w) w->points.Clear();
    EndPreview(s);
    prompt = SvPickOpeningByEdges() ? kPromptEnd : kPromptCentre;
  } else if (s.step == 2) {
    prompt = kPromptOtherEnd;
    if (w && w->JoinsWalls()) {
      SetOpeningPreview(s.window, &s.templ);
      drag_mode = kDragOpening;
      s.dragging = 1;
    }
  } else {
    prompt = kPromptSide;
    SetOpeningPreview(s.window, &s.templ);
    drag_mode = kDragOpening;
    s.dragging = 1;
  }
  wrtmsgi(prompt, true);
  int32_t next = kResultDone;
  callGetpoint(0, &s.request, 0, &next);
  return next;
}

// The template's copy stored in the drawing as one undo step; a copy whose
// two ends coincide is taken out again. The template starts over.
void StoreWindow(WindowCommandState& s) {
  TKVWindow* w = WindowOf(s);
  if (!w) return;
  EndPreview(s);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(SavevarCurrentLayer());
  EntRecord e = s.templ;
  ent_setprops(StateRec.props, e);
  EntObjectPart part = e.obj;
  part.obj = w->Id();
  e.obj = part;
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) {
    point p0, p1;
    w->points.GetPoint(0, p0);
    w->points.GetPoint(1, p1);
    if (samepnt2(p0, p1, 1e-12)) {
      ent_del(e);
    } else {
      ent_draw_dl(e, 1, false);
      RedrawCutWalls();
    }
  }
  lyr_endgroup(SavevarCurrentLayer());
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  w->points.Clear();
  s.first = point{0, 0, 0};
  s.complete = 0;
  s.step = 1;
}

void FinishFreeWindow(WindowCommandState& s) {
  TKVWindow* w = WindowOf(s);
  if (w && s.complete) {
    point p0 = s.picks[0];
    const point p1 = s.picks[1];
    if (w->Rec.centred) p0 = point{2 * p0.x - p1.x, 2 * p0.y - p1.y, p0.z};
    if (BuildWindowGeometry(*w, p0, p1, SavevarZBase(), false, s.picks[2])) {
      StoreWindow(s);
      return;
    }
    wrterri(kMsgWindowCannotBuild, true);
  }
  ResetPoints(s);
}

void OnKey(WindowCommandState& s, int32_t key) {
  static constexpr OpeningSwitches kWindowSwitches{501, 502, -1400, -1401, &WindowZAtSill, &SetWindowZAtSill, true};
  if (OpeningSwitchKey(key, kWindowSwitches)) return;
  switch (key) {
    case kKeyShiftF3:
      ShowWindowStyleDialog();
      break;
    case kKeyExitCode:
      if (s.step == 1)
        s.subState = 0;
      else
        ResetPoints(s);
      return;
    default:
      break;
  }
}

void RefuseWidth(WindowCommandState& s) {
  ResetPoints(s);
  s.showStyle = 0;
  wrterri(kMsgWindowBadWidth, true);
}

void OnPoint(WindowCommandState& s, point p) {
  TKVWindow* w = WindowOf(s);
  if (!w) {
    s.subState = 0;
    return;
  }
  const bool search = SvOpeningWallLayerSearch();
  if ((!search && !lyr_writable(SavevarCurrentLayer(), ActiveAddrSpace())) ||
      (search && !lyr_writable(SvOpeningWallLayer(), ActiveAddrSpace()))) {
    s.showStyle = 0;
    wrterri(kMsgLayerLocked, true);
    return;
  }
  SyncWindowFromSettings(s);
  const bool fixedZero = w->HasFixedWidth() && w->FixedWidth() <= 1e-12;
  if (s.step == 1) {
    if (fixedZero && w->Rec.centred) {
      RefuseWidth(s);
      return;
    }
    s.first = p;
    w->AddPoint(p);
    w->points.GetPoint(0, s.picks[0]);
    if (!w->JoinsWalls()) {
      s.step = 2;
      return;
    }
    TKVWalls* host = nullptr;
    if (!w->FindHostWall(host)) {
      // No wall under the pick: the window waits for a pick on one.
      s.showStyle = 0;
      wrterri(kMsgNoWall, true);
      w->points.Clear();
      return;
    }
    if (w->Rec.centred && w->HasFixedWidth()) {
      w->AddPoint(p);
      StoreWindow(s);
      return;
    }
    s.step = 2;
    return;
  }
  if (s.step == 2) {
    if (samepnt2(p, s.first, 1e-12) || fixedZero) {
      RefuseWidth(s);
      return;
    }
    w->AddPoint(p);
    w->points.GetPoint(1, s.picks[1]);
    if (w->JoinsWalls()) {
      StoreWindow(s);
      return;
    }
    s.step = 3;
    return;
  }
  s.complete = 1;
  w->AddPoint(p);
  w->points.GetPoint(2, s.picks[2]);
  FinishFreeWindow(s);
}

}  // namespace

void ShowWindowStyleError() { wrterr(msg_get(kMsgWindowStyleIs) + SavevarWindowStyle(), true); }

void SyncWindowFromSettings(WindowCommandState& s) {
  TKVWindow* w = WindowOf(s);
  if (!w) return;
  w->Rec.wallHosted = 1;
  w->Rec.cutWalls = SvCutWallWithOpening() ? 1 : 0;
  w->Rec.centred = SvPickOpeningByEdges() ? 0 : 1;
  w->CentreMarker() = SvOpeningCentrePoint() ? 1 : 0;
  w->Rec.sillRef = WindowZAtSill() ? 1 : 0;
  if (w->GetStyleName() != SavevarWindowStyle()) w->SetStyleName(SavevarWindowStyle());
  const WindowStyleRecord style = w->GetStyleRecord();
  w->PlanOpening() = static_cast<uint8_t>(style.percentOpen2D & 0xff);
  w->ModelOpening() = static_cast<uint8_t>(style.percentOpen3D & 0xff);
}

int32_t WindowCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WindowCommandState));
    return kResultDone;
  }
  WindowCommandState& s = *static_cast<WindowCommandState*>(*record);
  if (action == kActionCancel) {
    FreeWindow(s);
    s.subState = 0;
    return kResultDone;
  }
  if (action == kActionEnter) {
    std::memset(&s, 0, sizeof s);
    s.subState = 1;
    s.step = 1;
    auto made = TKVWindow::NewObject(nullptr, kEntWindow);
    s.window = made.release()->Id();
    EntInitDefault(s.templ, kEntWindow, s.window);
    s.showStyle = 1;
    return Ask(s);
  }
  const PointRequest& req = s.request;
  if (req.kind == 0)
    OnPoint(s, point{req.point[0], req.point[1], req.point[2]});
  else
    OnKey(s, req.key);
  return Ask(s);
}

void menuSmartWindow(int32_t* next) {
  if (next) *next = kMenuSmartWindow;
}

void RegisterWindowStates() {
  RegisterStateProc(kMenuSmartWindow, &WindowCommand);
  KRVN_REGISTER_EXPORT("menuSmartWindow", &menuSmartWindow, "void menuSmartWindow(int32_t* next)");
}

}  // namespace krvn
