#include "architecture/door_command.h"

#include <cmath>
#include <cstring>

#include "architecture/door.h"
#include "architecture/wall_edges.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "dialogs/door_style_dialog.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "database/export_registry.h"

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

struct Preview {
  ObjectId door = 0;
  EntRecord templ{};
};

Preview& ThePreview() {
  static Preview p;
  return p;
}

TKVDoor* DoorOf(const DoorCommandState& s) { return dynamic_cast<TKVDoor*>(ObjectFromId(s.door)); }

void EndPreview(DoorCommandState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
  SetOpeningPreview(0, nullptr);
}

// Every way out of the command lets the template door go.
void FreeDoor(DoorCommandState& s) {
  EndPreview(s);
  if (TKVEntityObj* d = ObjectFromId(s.door)) objent_free(d);
  s.door = 0;
}

void ResetPoints(DoorCommandState& s) {
  if (TKVDoor* d = DoorOf(s)) d->points.Clear();
  s.first = point{0, 0, 0};
  EndPreview(s);
  s.step = 1;
}

void DrawPreview(const point& pt, uint8_t draw) {
  const Preview& p = ThePreview();
  auto* d = dynamic_cast<TKVArchOpening*>(ObjectFromId(p.door));
  if (!d || !draw) return;
  const int32_t n = d->points.Count();
  d->AddPoint(pt);
  d->ClearEntities(false, false);
  EntRecord e = p.templ;
  ent_draw_dl(e, 1, false);
  while (d->points.Count() > n) d->points.Delete(d->points.Count() - 1);
  d->ClearEntities(false, false);
}

void Labels(DoorCommandState& s) {
  Lblsinit();
  lblsetti(1, 1305, SvPickOpeningByEdges());
  lblsetti(2, 1306, SvOpeningCentrePoint());
  lblsetti(3, 1307, SvCutWallWithOpening());
  lblsetti(4, 1308, OpeningZAtSill());
  if (SvCutWallWithOpening()) {
    lblsetti(5, 1128, SvOpeningWallLayerSearch());
    if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  }
  const bool hinge = SvPickOpeningByEdges() ? SvHingeAtFirstPickEdges() : SvHingeAtFirstPickCentre();
  lblsetti(8, 1398, hinge);
  lblsetti(9, 1399, !hinge);
  lblsetti(13, 1309, false);
  lblson1();
  (void)s;
}

int32_t Ask(DoorCommandState& s) {
  if (s.subState != 1) {
    FreeDoor(s);
    s.subState = 0;
    return kResultDone;
  }
  SyncDoorFromSettings(s);
  Labels(s);
  wrtlvli(kCaptionDoor);
  if (s.showStyle) {
    ShowDoorStyleError();
    s.showStyle = 0;
  }
  TKVDoor* d = DoorOf(s);
  std::string prompt;
  if (s.step == 1) {
    if (d) d->points.Clear();
    EndPreview(s);
    const int32_t n = !SvPickOpeningByEdges() ? kPromptCentre
                      : SvHingeAtFirstPickEdges() ? kPromptHingeEnd
                                                  : kPromptOtherEnd;
    prompt = msg_get(n) + ".";
  } else if (s.step == 2) {
    const bool hinge = SvPickOpeningByEdges() ? SvHingeAtFirstPickEdges() : SvHingeAtFirstPickCentre();
    prompt = msg_get(hinge ? kPromptOtherEnd : kPromptHingeEnd);
    if (d && d->Rec.cutWalls) {
      prompt += msg_get(kMsgCutsWall);
      SetOpeningPreview(s.door, &s.templ);
      drag_mode = kDragOpening;
    } else {
      prompt += ".";
    }
    s.dragging = 1;
  } else {
    prompt = msg_get(kPromptSide);
    SetOpeningPreview(s.door, &s.templ);
    drag_mode = kDragOpening;
    s.dragging = 1;
  }
  wrtmsg(prompt, true);
  int32_t next = kResultDone;
  callGetpoint(0, &s.request, 0, &next);
  return next;
}

}  // namespace

// The walls the new opening cut show the opening at once.
void RedrawCutWalls() {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (TKVArch* o : ArchObjectsOf(space)) {
    if (!o->IsWall() || !o->EdgesChanged) continue;
    EntRecord w;
    if (!ReadEntityRecord(w, o->entAddr, space, false)) continue;
    ent_draw_dl(w, 0, false);
    o->ClearEntities(false, false);
    o->GenerateEntities();
    o->EdgesChanged = 0;
    ent_draw_dl(w, 1, false);
  }
}

namespace {

// The template's copy stored in the drawing, as one undo step; the template
// starts over with no points.
bool StoreDoor(DoorCommandState& s) {
  TKVDoor* d = DoorOf(s);
  if (!d) return false;
  EndPreview(s);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(SavevarCurrentLayer());
  EntRecord e = s.templ;
  ent_setprops(StateRec.props, e);
  EntObjectPart part = e.obj;
  part.obj = d->Id();
  e.obj = part;
  const bool stored = ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  if (stored) {
    point p0, p1;
    d->points.GetPoint(0, p0);
    d->points.GetPoint(1, p1);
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
  d->points.Clear();
  s.step = 1;
  return stored;
}

void OnKey(DoorCommandState& s, int32_t key) {
  static constexpr OpeningSwitches kDoorSwitches{492, 493, -1326, -1327, &OpeningZAtSill, &SetOpeningZAtSill, false};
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
    case kKeyShiftF3:
      ShowDoorStyleDialog();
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

void OnPoint(DoorCommandState& s, point p) {
  TKVDoor* d = DoorOf(s);
  if (!d) {
    s.subState = 0;
    return;
  }
  const lgl_addr wallLayer = SvOpeningWallLayer();
  const bool search = SvOpeningWallLayerSearch();
  if ((!search && !lyr_writable(SavevarCurrentLayer(), ActiveAddrSpace())) ||
      (search && !lyr_writable(wallLayer, ActiveAddrSpace()))) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  if (s.step == 1) {
    s.first = p;
    d->AddPoint(p);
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
      ResetPoints(s);
      wrterri(kMsgDoorSamePoint, true);
      return;
    }
    d->AddPoint(p);
    if (d->Rec.cutWalls) {
      StoreDoor(s);
      return;
    }
    s.step = 3;
    return;
  }
  d->AddPoint(p);
  point p0, p1, p2;
  d->points.GetPoint(0, p0);
  d->points.GetPoint(1, p1);
  d->points.GetPoint(2, p2);
  if (d->Rec.centred) p0 = point{2 * p0.x - p1.x, 2 * p0.y - p1.y, p0.z};
  if (BuildDoorGeometry(*d, p0, p1, SavevarZBase(), false, p2)) {
    StoreDoor(s);
  } else {
    wrterri(kMsgDoorCannotBuild, true);
    ResetPoints(s);
  }
}

}  // namespace

void SetOpeningPreview(ObjectId door, const EntRecord* templ) {
  Preview& p = ThePreview();
  p.door = door;
  if (templ) p.templ = *templ;
}

void ShowDoorStyleError() { wrterr(msg_get(kMsgStyleIs) + SavevarDoorStyle(), true); }

void SyncDoorFromSettings(DoorCommandState& s) {
  TKVDoor* d = DoorOf(s);
  if (!d) return;
  d->Rec.wallHosted = 1;
  d->Rec.cutWalls = SvCutWallWithOpening() ? 1 : 0;
  d->Rec.centred = SvPickOpeningByEdges() ? 0 : 1;
  d->CentreMarker() = SvOpeningCentrePoint() ? 1 : 0;
  d->Rec.sillRef = OpeningZAtSill() ? 1 : 0;
  if (d->GetStyleName() != SavevarDoorStyle()) d->SetStyleName(SavevarDoorStyle());
  const DoorStyleRecord style = d->GetStyleRecord();
  d->PlanOpening() = static_cast<uint8_t>(style.percentOpen2D & 0xff);
  d->ModelOpening() = static_cast<uint8_t>(style.percentOpen3D & 0xff);
  d->HingeAtEnd() = (SvPickOpeningByEdges() ? SvHingeAtFirstPickEdges() : SvHingeAtFirstPickCentre()) ? 1 : 0;
}

int32_t DoorCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DoorCommandState));
    return kResultDone;
  }
  DoorCommandState& s = *static_cast<DoorCommandState*>(*record);
  if (action == kActionCancel) {
    FreeDoor(s);
    s.subState = 0;
    return kResultDone;
  }
  if (action == kActionEnter) {
    std::memset(&s, 0, sizeof s);
    s.subState = 1;
    s.step = 1;
    auto made = TKVDoor::NewObject(nullptr, kEntDoor);
    s.door = made.release()->Id();
    EntInitDefault(s.templ, kEntDoor, s.door);
    s.showStyle = 1;
    return Ask(s);
  }
  const PointRequest& req = s.request;
  if (req.kind == 0) {
    OnPoint(s, point{req.point[0], req.point[1], req.point[2]});
  } else {
    OnKey(s, req.key);
  }
  return Ask(s);
}

void menuDoor(int32_t* next) {
  if (next) *next = kMenuDoor;
}

void RegisterDoorStates() {
  RegisterStateProc(kMenuDoor, &DoorCommand);
  set_drag_routine(kDragOpening, &DrawPreview);
  KRVN_REGISTER_EXPORT("menuDoor", &menuDoor, "void menuDoor(int32_t* next)");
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
    case kKeyF1 + 4:
      if (SvCutWallWithOpening()) {
        SetSvOpeningWallLayerSearch(!SvOpeningWallLayerSearch());
        if (SvOpeningWallLayerSearch()) {
          if (isnil(SvOpeningWallLayer())) SetSvOpeningWallLayer(SavevarCurrentLayer());
        } else {
          wrtmsgi(SvOpeningSearchAllLayers() ? 4127 : 4128, true);
        }
      }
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
