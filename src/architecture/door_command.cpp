#include "architecture/door_command.h"

#include <string>

#include "architecture/door.h"
#include "architecture/arch_emit_props_menu.h"
#include "architecture/door_swing.h"
#include "architecture/opening_settings.h"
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

constexpr int32_t kCaptionDoor = 1316;
constexpr int32_t kMsgStyleIs = 1191;
constexpr int32_t kPromptCentre = 5031;
constexpr int32_t kPromptHingeEnd = 5029;
constexpr int32_t kPromptOtherEnd = 5030;
constexpr int32_t kMsgCutsWall = 5032;
constexpr int32_t kPromptSide = 921;
constexpr int32_t kMsgHingeSet = 5025;
constexpr int32_t kKeyShiftF3 = kKeyShiftF1 + 2;

TKVDoor* DoorOf(const OpeningCommandState& s) { return dynamic_cast<TKVDoor*>(OpeningOf(s)); }

bool CheckDoor(TKVArchOpening& o, point p1, point p2, point p3) {
  auto* d = dynamic_cast<TKVDoor*>(&o);
  return d && BuildDoorGeometry(*d, p1, p2, SavevarZBase(), false, p3);
}

const OpeningCommandKind kDoorKind{kEntDoor, kMsgDoorCannotBuild, &SyncDoorFromSettings, &CheckDoor};

// The door's three points are in: checked, then stored, or the message.
void FinishFreeDoor(OpeningCommandState& s) { OpeningFinishFree(s, kDoorKind); }

bool HingeAtFirst() { return SvPickOpeningByEdges() ? SvHingeAtFirstPickEdges() : SvHingeAtFirstPickCentre(); }

void Labels() {
  Lblsinit();
  lblsetti(1, 1305, SvPickOpeningByEdges());
  lblsetti(2, 1306, SvOpeningCentrePoint());
  lblsetti(3, 1307, SvCutWallWithOpening());
  lblsetti(4, 1308, OpeningZAtSill());
  if (SvCutWallWithOpening()) {
    lblsetti(5, 1128, SvOpeningWallLayerSearch());
    if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  }
  const bool hinge = HingeAtFirst();
  lblsetti(8, 1398, hinge);
  lblsetti(9, 1399, !hinge);
  Lblseti(13, 1309);
  Lblseti(14, 1393);
  lblson1();
}

int32_t Ask(OpeningCommandState& s) {
  int32_t next = kResultDone;
  if (OpeningServeSubState(s, next)) return next;
  SyncDoorFromSettings(s);
  Labels();
  wrtlvli(kCaptionDoor);
  if (s.showStyle) {
    ShowDoorStyleError();
    s.showStyle = 0;
  }
  TKVDoor* d = DoorOf(s);
  std::string prompt;
  if (s.step == 1) {
    if (d) d->points.Clear();
    OpeningEndPreview(s);
    const int32_t n = !SvPickOpeningByEdges() ? kPromptCentre : SvHingeAtFirstPickEdges() ? kPromptHingeEnd
                                                                                        : kPromptOtherEnd;
    prompt = msg_get(n) + ".";
  } else if (s.step == 2) {
    prompt = msg_get(HingeAtFirst() ? kPromptOtherEnd : kPromptHingeEnd);
    if (d && d->CutWalls()) {
      prompt += msg_get(kMsgCutsWall);
      OpeningStartPreview(s);
    } else {
      prompt += ".";
    }
    s.dragging = 1;
  } else {
    prompt = msg_get(kPromptSide);
    OpeningStartPreview(s);
  }
  wrtmsg(prompt, true);
  callGetpoint(0, &s.request, 0, &next);
  return next;
}

void OnKey(OpeningCommandState& s, int32_t key) {
  static constexpr OpeningSwitches kDoorSwitches{492, 493, -1326, -1327, &OpeningZAtSill, &SetOpeningZAtSill, false};
  if (OpeningSubStateKey(s, key)) return;
  if (OpeningSwitchKey(key, kDoorSwitches)) return;
  switch (key) {
    case kKeyF1 + 7:
    case kKeyF1 + 8: {
      const bool set = key == kKeyF1 + 7;
      if (SvPickOpeningByEdges())
        SetSvHingeAtFirstPickEdges(set);
      else
        SetSvHingeAtFirstPickCentre(set);
      wrtmsgi(kMsgHingeSet, true);
      break;
    }
    case kKeyShiftF3: Dialogs().StyleManager(kStyleDoor); break;
    case kKeyExitCode: OpeningExitKey(s); break;
    default: break;
  }
}

void OnPoint(OpeningCommandState& s, point p) {
  TKVDoor* d = DoorOf(s);
  if (!d) {
    s.subState = kOpeningEnd;
    return;
  }
  if (!OpeningLayersReady(s)) return;
  if (s.step == 1) {
    s.first = p;
    d->AddPoint(p);
    d->points.GetPoint(0, s.picks[0]);
    TKVWalls* host = nullptr;
    if (d->JoinsWalls() && !d->FindHostWall(host)) {
      // No wall under the pick: the door waits for a pick on one.
      wrterri(kMsgDoorNoWall, true);
      d->points.Clear();
      return;
    }
    s.step = 2;
    return;
  }
  if (s.step == 2) {
    if (samepnt2(p, s.first, 1e-12) || (d->HasFixedWidth() && d->FixedWidth() <= 1e-12)) {
      OpeningRestart(s);
      wrterri(kMsgDoorSamePoint, true);
      return;
    }
    d->AddPoint(p);
    d->points.GetPoint(1, s.picks[1]);
    if (d->CutWalls()) {
      OpeningStore(s);
      return;
    }
    s.step = 3;
    return;
  }
  d->AddPoint(p);
  d->points.GetPoint(2, s.picks[2]);
  s.complete = 1;
  FinishFreeDoor(s);
}

}  // namespace

void ShowDoorStyleError() { wrterr(msg_get(kMsgStyleIs) + SavevarDoorStyle(), true); }

void SyncDoorFromSettings(OpeningCommandState& s) {
  TKVDoor* d = DoorOf(s);
  if (!d) return;
  d->WallHosted() = 1;
  d->CutWalls() = SvCutWallWithOpening() ? 1 : 0;
  d->Rec.centred = SvPickOpeningByEdges() ? 0 : 1;
  d->CentreMarker() = SvOpeningCentrePoint() ? 1 : 0;
  d->Rec.sillRef = OpeningZAtSill() ? 1 : 0;
  if (d->GetStyleName() != SavevarDoorStyle()) d->SetStyleName(SavevarDoorStyle());
  const DoorStyleRecord style = d->GetStyleRecord();
  d->PlanOpening() = static_cast<uint8_t>(style.percentOpen2D & 0xff);
  d->ModelOpening() = static_cast<uint8_t>(style.percentOpen3D & 0xff);
  d->HingeAtEnd() = HingeAtFirst() ? 1 : 0;
}

int32_t DoorCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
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
    OpeningEnter(s, kDoorKind);
    return Ask(s);
  }
  if (!OpeningSubStateReturn(s)) {
    const PointRequest& req = s.request;
    if (req.kind == 0)
      OnPoint(s, point{req.point[0], req.point[1], req.point[2]});
    else
      OnKey(s, req.key);
  }
  return Ask(s);
}

void menuDoor(int32_t* next) {
  if (next) *next = kMenuDoor;
}

void RegisterDoorStates() {
  RegisterStateProc(kMenuDoor, &DoorCommand);
  RegisterDoorSwingStates();
  RegisterEntPropsMenu();
}

bool OpeningSwitchKey(int32_t key, const OpeningSwitches& sw) {
  bool on;
  switch (key) {
    case kKeyF1:
      on = SvPickOpeningByEdges();
      msgtoggle(on, sw.edgesOn, sw.edgesOff);
      SetSvPickOpeningByEdges(on);
      return true;
    case kKeyF1 + 1:
      on = SvOpeningCentrePoint();
      msgtoggle(on, 807, 808);
      SetSvOpeningCentrePoint(on);
      return true;
    case kKeyF1 + 2:
      on = SvCutWallWithOpening();
      msgtoggle(on, 488, 489);
      SetSvCutWallWithOpening(on);
      return true;
    case kKeyF1 + 3:
      on = sw.sill();
      msgtoggle(on, sw.sillOn, sw.sillOff);
      sw.setSill(on);
      return true;
    case kKeyF1 + 5:
      if (!sw.allLayersNeedsCut || (SvCutWallWithOpening() && !SvOpeningWallLayerSearch())) {
        on = SvOpeningSearchAllLayers();
        msgtoggle(on, 4127, 4128);
        SetSvOpeningSearchAllLayers(on);
      }
      return true;
    default: return false;
  }
}

}  // namespace krvn
