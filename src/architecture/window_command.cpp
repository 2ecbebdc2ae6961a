#include "architecture/window_command.h"

#include "architecture/door_command.h"
#include "architecture/opening_settings.h"
#include "architecture/window.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/export_registry.h"
#include "database/upcalls.h"
#include "styles/arch/style_objects.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionWindow = 1317;
constexpr int32_t kPromptEnd = 503;
constexpr int32_t kWindowCommandPromptCentre = 504;
constexpr int32_t kWindowCommandPromptOtherEnd = 505;
constexpr int32_t kWindowCommandPromptSide = 506;
constexpr int32_t kWindowCommandKeyShiftF3 = kKeyShiftF1 + 2;

TKVWindow* WindowOf(const OpeningCommandState& s) { return dynamic_cast<TKVWindow*>(OpeningOf(s)); }

bool CheckWindow(TKVArchOpening& o, point p1, point p2, point p3) {
  auto* w = dynamic_cast<TKVWindow*>(&o);
  return w && BuildWindowGeometry(*w, p1, p2, SavevarZBase(), false, p3);
}

const OpeningCommandKind kWindowKind{kEntWindow, kMsgWindowCannotBuild, &SyncWindowFromSettings, &CheckWindow};

// The window's three points are in: checked, then stored, or the message.
void FinishFreeWindow(OpeningCommandState& s) { OpeningFinishFree(s, kWindowKind); }

void WindowCommandLabels() {
  Lblsinit();
  lblsetti(1, 1310, SvPickOpeningByEdges());
  lblsetti(2, 1311, SvOpeningCentrePoint());
  lblsetti(3, 1312, SvCutWallWithOpening());
  lblsetti(4, 1313, WindowZAtSill());
  if (SvCutWallWithOpening()) {
    lblsetti(5, 1128, SvOpeningWallLayerSearch());
    if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  }
  Lblseti(13, 1314);
  Lblseti(14, 1394);
  lblson1();
}

int32_t AskWindowCommand(OpeningCommandState& s) {
  wrtlvli(kCaptionWindow);
  SyncWindowFromSettings(s);
  int32_t next = kResultDone;
  if (OpeningServeSubState(s, next)) return next;
  WindowCommandLabels();
  if (s.showStyle) {
    ShowWindowStyleError();
    s.showStyle = 0;
  }
  Cursor().rubber_line = 0;
  TKVWindow* w = WindowOf(s);
  int32_t prompt;
  if (s.step == 1) {
    s.complete = 0;
    if (w) w->points.Clear();
    OpeningEndPreview(s);
    prompt = SvPickOpeningByEdges() ? kPromptEnd : kWindowCommandPromptCentre;
  } else if (s.step == 2) {
    prompt = kWindowCommandPromptOtherEnd;
    if (w && w->JoinsWalls()) OpeningStartPreview(s);
  } else {
    prompt = kWindowCommandPromptSide;
    OpeningStartPreview(s);
  }
  wrtmsgi(prompt, true);
  callGetpoint(0, &s.request, 0, &next);
  return next;
}

void OnKeyWindowCommand(OpeningCommandState& s, int32_t key) {
  static constexpr OpeningSwitches kWindowSwitches{501, 502, -1400, -1401, &WindowZAtSill, &SetWindowZAtSill, true};
  if (OpeningSubStateKey(s, key)) return;
  if (OpeningSwitchKey(key, kWindowSwitches)) return;
  if (key == kWindowCommandKeyShiftF3) Dialogs().StyleManager(kStyleWindow);
  if (key == kKeyExitCode) OpeningExitKey(s);
}

void RefuseWidth(OpeningCommandState& s) {
  OpeningRestart(s);
  s.showStyle = 0;
  wrterri(kMsgWindowBadWidth, true);
}

void OnPointWindowCommand(OpeningCommandState& s, point p) {
  TKVWindow* w = WindowOf(s);
  if (!w) {
    s.subState = kOpeningEnd;
    return;
  }
  SyncWindowFromSettings(s);
  if (!OpeningLayersReady(s)) return;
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
      wrterri(kMsgOpeningNoWall, true);
      w->points.Clear();
      return;
    }
    if (w->Rec.centred && w->HasFixedWidth()) {
      w->AddPoint(p);
      OpeningStore(s);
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
      OpeningStore(s);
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

void SyncWindowFromSettings(OpeningCommandState& s) {
  TKVWindow* w = WindowOf(s);
  if (!w) return;
  w->WallHosted() = 1;
  w->CutWalls() = SvCutWallWithOpening() ? 1 : 0;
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
    MState().local_size = static_cast<int32_t>(sizeof(OpeningCommandState));
    return kResultDone;
  }
  OpeningCommandState& s = *static_cast<OpeningCommandState*>(*record);
  if (action == kActionCancel) {
    OpeningFree(s);
    s.subState = kOpeningEnd;
    return kResultDone;
  }
  if (action == kActionEnter) {
    OpeningEnter(s, kWindowKind);
    return AskWindowCommand(s);
  }
  if (!OpeningSubStateReturn(s)) {
    const PointRequest& req = s.request;
    if (req.kind == 0)
      OnPointWindowCommand(s, point{req.point[0], req.point[1], req.point[2]});
    else
      OnKeyWindowCommand(s, req.key);
  }
  return AskWindowCommand(s);
}

void menuSmartWindow(int32_t* next) {
  if (next) *next = kMenuSmartWindow;
}

void RegisterWindowStates() {
  RegisterStateProc(kMenuSmartWindow, &WindowCommand);
}

}  // namespace krvn
