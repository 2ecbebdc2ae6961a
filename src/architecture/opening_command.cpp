#include "architecture/opening_command.h"

#include <cstring>
#include <string>

#include "architecture/opening.h"
#include "architecture/opening_settings.h"
#include "architecture/wall_edges.h"
#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/drag_shapes.h"
#include "commands/input_delivery.h"
#include "commands/layer_request.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_registry.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kMsgWallLayerIs = 1349;
constexpr int32_t kMsgWallLayerOff1 = 1647;
constexpr int32_t kMsgWallLayerOff2 = 1648;
constexpr int32_t kMsgWallLayerQuestion = 1649;
constexpr int32_t kMsgSearchOff = 1234;
constexpr int32_t kMsgLayerIsOn = 298;
constexpr int32_t kMsgChosenLayerOff = 1252;
constexpr int32_t kPromptWallLayer = 1233;
constexpr int32_t kKeyShiftF4 = kKeyShiftF1 + 3;

// The remembered wall layer, or the current layer (remembered then) when it
// cannot be read.
bool ReadWallLayer(LyrRecord& r) {
  if (lyr_get(SvOpeningWallLayer(), r)) return true;
  SetSvOpeningWallLayer(SavevarCurrentLayer());
  return lyr_get(SavevarCurrentLayer(), r);
}

}  // namespace

// ---- the wall layer ------------------------------------------------------------------------

bool WallLayerSearchKey() {
  SetSvOpeningWallLayerSearch(!SvOpeningWallLayerSearch());
  if (!SvOpeningWallLayerSearch()) {
    wrtmsgi(SvOpeningSearchAllLayers() ? 4127 : 4128, true);
    return false;
  }
  LyrRecord r{};
  if (!ReadWallLayer(r) || !r.on) lyr_get(SavevarCurrentLayer(), r);
  wrterr(msg_get(kMsgWallLayerIs) + GetFullLayerName(r), true);
  return true;
}

// ---- the switches of the line-wall door swing and window lines ------------------------------

void SetSwitchAndReport(bool on, void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  set(on);
  wrtmsgi(on ? msgOn : msgOff, true);
}

void ReportDepthFromWall(bool fromWall, double depth) {
  if (fromWall) {
    wrtmsgi(2600, true);
    return;
  }
  std::string text = msg_get(2601);
  strcat_dis(text, 255, depth);
  wrtmsg(text, true);
}

void StartInPlan() {
  if (SvViewMode() != 0) view_mode_set(0);
}

bool RefusedOutsidePlan() {
  if (SvViewMode() == 0) return false;
  wrterri(kMsgOpeningsInPlan, true);
  return true;
}

bool WallLayerReady() {
  if (!SvOpeningWallLayerSearch()) return true;
  LyrRecord r{};
  if (!lyr_get(SvOpeningWallLayer(), r)) {
    wrterri(kMsgOpeningLayerGone, true);
    SetSvOpeningWallLayerSearch(false);
    return true;
  }
  return r.on != 0;
}

void AskWallLayerQuestion() {
  LyrRecord r{};
  const std::string name = lyr_get(SvOpeningWallLayer(), r) ? GetFullLayerName(r) : std::string();
  wrterr(msg_get(kMsgWallLayerOff1) + name + msg_get(kMsgWallLayerOff2), true);
  wrtmsgi(kMsgWallLayerQuestion, true);
}

void ApplyWallLayerAnswer(bool yes) {
  if (!yes) {
    SetSvOpeningWallLayerSearch(false);
    wrtmsgi(kMsgSearchOff, true);
    return;
  }
  LyrRecord r{};
  if (!lyr_get(SvOpeningWallLayer(), r)) return;
  r.on = 1;
  lyr_put(r);
  wrtmsg(GetFullLayerName(r) + msg_get(kMsgLayerIsOn), true);
  dwg_redraw_smart();
}

bool WallLayerChosen(const LayerRequest& req) {
  if (req.result != kLayerChosen) return true;
  LyrRecord r{};
  if (!lyr_get(req.layer, r)) {
    SetSvOpeningWallLayer(SavevarCurrentLayer());
    return true;
  }
  if (!r.on) {
    wrterri(kMsgChosenLayerOff, true);
    return false;
  }
  SetSvOpeningWallLayer(req.layer);
  return true;
}

// ---- placing a door or window ----------------------------------------------------------------

TKVArchOpening* OpeningOf(const OpeningCommandState& s) {
  return dynamic_cast<TKVArchOpening*>(ObjectFromId(s.object));
}

void OpeningEnter(OpeningCommandState& s, const OpeningCommandKind& k) {
  std::memset(&s, 0, sizeof s);
  s.subState = kOpeningPlacing;
  s.step = 1;
  const TKVEntClassRegObj* row = EntClassForKind(EntClassRegistry(), k.entKind);
  std::unique_ptr<TKVEntityObj> made =
      row && row->entClass ? EntClassCreate(*row, nullptr) : TKVEntityObj::NewObject(nullptr, k.entKind);
  s.object = made.release()->Id();
  EntInitDefault(s.templ, k.entKind, s.object);
  s.showStyle = 1;
  s.replaceKind = k.entKind;
}

void OpeningEndPreview(OpeningCommandState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
}

void OpeningFree(OpeningCommandState& s) {
  OpeningEndPreview(s);
  if (TKVEntityObj* o = ObjectFromId(s.object)) objent_free(o);
  s.object = 0;
}

void OpeningRestart(OpeningCommandState& s) {
  if (TKVArchOpening* o = OpeningOf(s)) o->points.Clear();
  s.first = point{0, 0, 0};
  s.complete = 0;
  OpeningEndPreview(s);
  s.step = 1;
}

void OpeningStartPreview(OpeningCommandState& s) {
  drag_ent_start(s.templ, 1, kDragEntNext, 0, 0, 0);
  s.dragging = 1;
}

bool OpeningStore(OpeningCommandState& s) {
  TKVArchOpening* o = OpeningOf(s);
  if (!o) return false;
  OpeningEndPreview(s);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(SavevarCurrentLayer());
  EntRecord e = s.templ;
  ent_setprops(StateRec.props, e);
  EntObjectPart part = e.obj;
  part.obj = o->Id();
  e.obj = part;
  const bool stored = ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  if (stored) {
    point p0, p1;
    o->points.GetPoint(0, p0);
    o->points.GetPoint(1, p1);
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
  o->points.Clear();
  s.first = point{0, 0, 0};
  s.complete = 0;
  s.step = 1;
  return stored;
}

void OpeningFinishFree(OpeningCommandState& s, const OpeningCommandKind& k) {
  TKVArchOpening* o = OpeningOf(s);
  if (o && s.complete) {
    point p0 = s.picks[0];
    const point p1 = s.picks[1];
    if (o->Rec.centred) p0 = point{2 * p0.x - p1.x, 2 * p0.y - p1.y, p0.z};
    if (k.check(*o, p0, p1, s.picks[2])) {
      OpeningStore(s);
      return;
    }
    wrterri(k.cannotBuild, true);
  }
  OpeningRestart(s);
}

bool OpeningLayersReady(OpeningCommandState& s) {
  const bool search = SvOpeningWallLayerSearch();
  if ((!search && !lyr_writable(SavevarCurrentLayer(), ActiveAddrSpace())) ||
      (search && !lyr_writable(SvOpeningWallLayer(), ActiveAddrSpace()))) {
    s.showStyle = 0;
    wrterri(kMsgLayerLocked, true);
    return false;
  }
  TKVArchOpening* o = OpeningOf(s);
  if (s.step == 1 && o && o->JoinsWalls() && !WallLayerReady()) {
    s.showStyle = 0;
    s.subState = kOpeningQuestion;
    return false;
  }
  return true;
}

void OpeningExitKey(OpeningCommandState& s) {
  if (s.step == 1)
    s.subState = kOpeningEnd;
  else
    OpeningRestart(s);
}

bool OpeningSubStateKey(OpeningCommandState& s, int32_t key) {
  if (key == kKeyF1 + 4) {
    if (SvCutWallWithOpening() && WallLayerSearchKey()) s.subState = kOpeningLayerChoice;
    return true;
  }
  if (key == kKeyShiftF4) {
    s.subState = kOpeningStyleReplace;
    return true;
  }
  return false;
}

bool OpeningServeSubState(OpeningCommandState& s, int32_t& next) {
  next = kResultDone;
  switch (s.subState) {
    case kOpeningPlacing: return false;
    case kOpeningLayerChoice:
      OpeningEndPreview(s);
      callGetLyr(kPromptWallLayer, &s.layerPosition, &s.layerResult, &s.layer, &next);
      return true;
    case kOpeningQuestion:
      OpeningEndPreview(s);
      AskWallLayerQuestion();
      callAnswer(0, &s.answer, &next);
      return true;
    case kOpeningStyleReplace:
      OpeningEndPreview(s);
      next = kMenuStyleReplaceState;
      SetArgs(&s.replaceKind);
      return true;
    default:
      OpeningFree(s);
      s.subState = kOpeningEnd;
      return true;
  }
}

bool OpeningSubStateReturn(OpeningCommandState& s) {
  switch (s.subState) {
    case kOpeningLayerChoice:
      if (!WallLayerChosen(s.layer)) return true;  // asked again
      break;
    case kOpeningQuestion: ApplyWallLayerAnswer(s.answer.answer != 0); break;
    case kOpeningStyleReplace: break;
    default: return false;
  }
  s.subState = kOpeningPlacing;
  OpeningRestart(s);
  return true;
}

// The walls the opening cut show the opening at once.
void RedrawCutWalls() {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (TKVArch* o : ArchObjectsOf(space)) {
    if (!o->IsWall() || !o->EdgesChanged) continue;
    EntRecord w;
    if (!ReadEntityRecord(w, o->entAddr, space, false)) continue;
    o->EdgesChanged = 0;
    ent_draw_dl(w, 0, false);
    o->ClearEntities(false, false);
    o->GenerateEntities();
    ent_draw_dl(w, 1, false);
  }
}

}  // namespace krvn
