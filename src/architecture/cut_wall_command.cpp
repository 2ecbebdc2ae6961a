#include "architecture/cut_wall_command.h"

#include <cstring>

#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_command.h"
#include "architecture/opening_settings.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "database/undo_buffer.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionCutWall = 212;
constexpr int32_t kPromptWallLayer = 1233;

enum : int32_t {
  kEnd = 0,
  kFirst = 1,
  kSecond = 2,
  kCut = 3,
  kWallLayer = 4,
  kQuestion = 5,
  kCleanup = 6,
};

void Labels() {
  Lblsinit();
  lblsetti(5, 1128, SvOpeningWallLayerSearch());
  if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  Lblseti(18, 505);
  lblsetti(19, 71, SavevarDoorSwingPickMode());
  lblson1();
}

void Restore(CutWallState& s) {
  SetSvCutWallWithOpening(s.savedCutMode != 0);
  SetSavevarPickMarker(s.savedPickMarkers != 0);
  Cursor().rubber_line = 0;
  s.subState = kEnd;
}

void OnKey(CutWallState& s, int32_t key) {
  if (key == kKeyExitCode) {
    s.subState = s.subState == kFirst ? kEnd : kFirst;
    return;
  }
  if (s.subState != kFirst) return;
  switch (CutKeySlot(key)) {
    case 5:
      if (WallLayerSearchKey()) s.subState = kWallLayer;
      break;
    case 6: FlipAllLayersSearch(); break;
    case 18: s.subState = kCleanup; break;
    case 19: FlipOpeningPickMarkers(); break;
    default: break;
  }
}

int32_t AskPoint(CutWallState& s) {
  int32_t next = kResultDone;
  callGetpoint(kOpeningPickKeepsView, &s.input, 0, &next);
  return next;
}

int32_t Serve(CutWallState& s) {
  Cursor().rubber_line = 0;
  wrtlvli(kCaptionCutWall);
  switch (s.subState) {
    case kFirst:
      Labels();
      wrtmsgi(507, true);
      return AskPoint(s);
    case kSecond:
      lblsinit1();
      wrtmsgi(508, true);
      Cursor().ref_point = s.points[0];
      Cursor().rubber_line = 1;
      return AskPoint(s);
    case kCut: {
      SetSvCutWallWithOpening(true);
      s.done = 0;
      s.busy = 0;
      int32_t next = kResultDone;
      menuWallCut(&s.points[0], &s.points[1], &s.points[2], &s.points[3], &s.points[4], &s.busy, 1, &s.done, 0, 0, 0,
                  0, &s.cut, &next);
      return next;
    }
    case kWallLayer: return AskWallLayer(s.search, s.layerResult);
    case kQuestion: return AskWallLayerOn(s.search);
    case kCleanup: return EnterWallCleanup(s.search);
    default:
      Restore(s);
      return kResultDone;
  }
}

void OnReturn(CutWallState& s) {
  switch (s.subState) {
    case kFirst:
    case kSecond:
      if (s.input.kind != 0) {
        OnKey(s, s.input.key);
        return;
      }
      if (RefusedOutsidePlan()) return;
      if (s.subState == kFirst) {
        s.points[0] = point{s.input.point[0], s.input.point[1], s.input.point[2]};
        s.subState = WallLayerReady() ? kSecond : kQuestion;
      } else {
        s.points[1] = point{s.input.point[0], s.input.point[1], s.input.point[2]};
        s.points[2] = s.points[1];
        s.subState = kCut;
      }
      return;
    case kCut:
      if (!s.done) {
        wrterri(kMsgCutNoWall, true);
      } else if (TKVUndoBuf* buf = GetCurrentUndoBuf()) {
        UndoSetStopPoint(buf);
      }
      s.subState = kFirst;
      return;
    case kWallLayer:
      if (!WallLayerTaken(s.search)) return;  // asked again
      s.subState = kFirst;
      return;
    case kQuestion:
      WallLayerAnswered(s.search);
      s.subState = kSecond;
      return;
    case kCleanup: s.subState = kFirst; return;
    default: return;
  }
}

}  // namespace

int32_t AskWallLayer(WallSearchSteps& w, int32_t& result) {
  int32_t next = kResultDone;
  callGetLyr(kPromptWallLayer, &w.layerPosition, &result, &w.layer, &next);
  return next;
}

bool WallLayerTaken(const WallSearchSteps& w) {
  if (WallLayerChosen(w.layer)) return true;
  SetSvOpeningWallLayer(SavevarCurrentLayer());
  return false;
}

int32_t AskWallLayerOn(WallSearchSteps& w) {
  AskWallLayerQuestion();
  int32_t next = kResultDone;
  callAnswer(0, &w.answer, &next);
  return next;
}

void WallLayerAnswered(const WallSearchSteps& w) { ApplyWallLayerAnswer(w.answer.answer != 0); }

int32_t EnterWallCleanup(WallSearchSteps& w) {
  int32_t next = kResultDone;
  callMenu584(1, 0, w.cleanup, &next);
  return next;
}

void FlipAllLayersSearch() {
  if (SvOpeningWallLayerSearch()) return;
  SetSvOpeningSearchAllLayers(!SvOpeningSearchAllLayers());
  wrtmsgi(SvOpeningSearchAllLayers() ? 4127 : 4128, true);
}

void FlipOpeningPickMarkers() {
  SetSavevarDoorSwingPickMode(!SavevarDoorSwingPickMode());
  wrtmsgi(SavevarDoorSwingPickMode() ? 200 : 201, true);
  SetSavevarPickMarker(SavevarDoorSwingPickMode());
}

int32_t CutKeySlot(int32_t key) {
  if (key >= kKeyF1 && key < kKeyF1 + 10) return key - kKeyF1 + 1;
  if (key >= kKeyShiftF1 && key < kKeyShiftF1 + 10) return key - kKeyShiftF1 + 11;
  return 0;
}

int32_t CutWallCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CutWallState));
    return kResultDone;
  }
  CutWallState& s = *static_cast<CutWallState*>(*record);
  if (action == kActionCancel) {
    Restore(s);
    return kResultDone;
  }
  if (action == kActionEnter) {
    StartInPlan();
    std::memset(&s, 0, sizeof s);
    s.savedCutMode = SvCutWallWithOpening() ? 1 : 0;
    s.savedPickMarkers = SavevarPickMarker() ? 1 : 0;
    SetSavevarPickMarker(SavevarDoorSwingPickMode());
    SetSvCutWallWithOpening(true);
    s.subState = kFirst;
    return Serve(s);
  }
  OnReturn(s);
  return Serve(s);
}

void RegisterCutWallStates() { RegisterStateProc(kMenuCutWall, &CutWallCommand); }

}  // namespace krvn
