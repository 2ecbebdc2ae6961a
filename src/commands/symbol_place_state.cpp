#include "commands/symbol_place_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_place.h"
#include "commands/symbol_place_clip.h"
#include "commands/symbol_template_menu.h"
#include "core/drawing_state.h"
#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "commands/template_settings.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "database/upcalls.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "database/undo_buffer.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kSymbolPlaceStateDragDrawMode = -1;
constexpr double kZeroScale = 1e-12;
constexpr int32_t kKeyPageUp = 329;
constexpr int32_t kKeyPageDown = 337;
constexpr int32_t kKeyWheelPageDown = 7106;
constexpr int32_t kKeyWheelPageUp = 7107;
// The question above the scale list's keys, as the scale choice asks it.
constexpr int32_t kMsgSymbolScaleChoice = 295;

enum PlaceStep : int32_t {
  kSymbolPlaceStateStepEnd = 0,
  kSymbolPlaceStateStepPick = 1,
  kSymbolPlaceStateStepEscape = 2,
  kStepAngle = 3,
  kStepScaleX = 5,
  kStepScaleY = 6,
  kStepScaleZ = 7,
  kStepFixedAngle = 8,
  kStepUniform = 9,
  kStepLineType = 10,
  kStepHeight = 11,
  kStepDragLimit = 13,
  kStepScaleList = 14,
  kStepClipList = 12,
  kStepClipboard = 15,
};

constexpr int32_t kLevelClip = 996;
constexpr int32_t kPromptClip = 3011;
constexpr int32_t kLevelClipList = -517;

constexpr int32_t FnSymbolPlaceState(int32_t n) { return n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11; }

// The symbol being dragged: one drag runs at a time.
struct SymbolDrag {
  SymRec sym;
  point ref;
  point origin;
  uint8_t rotating;
};
SymbolDrag g_drag_sym{};

bool IsFunctionKey(int32_t key) {
  return (key >= kKeyF1 && key < kKeyF1 + 10) || (key >= kKeyShiftF1 && key < kKeyShiftF1 + 10);
}

point Picked(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }

// The symbol placed: the one made from the clipboard's content once there
// is one, else the request's.
SymRec* Placed(SymPlaceStateRec& s, const SymPlaceRequest& req) {
  if (req.zero2 != 0 && !isnil(s.newSymbol.addr)) return &s.newSymbol;
  return PlaceRequestSymbol(req);
}

void SetShortSymbolPlaceState(uint8_t* dst, const std::string& v) {
  const size_t n = std::min<size_t>(v.size(), 255);
  dst[0] = static_cast<uint8_t>(n);
  std::memcpy(dst + 1, v.data(), n);
}
std::string ShortSymbolPlaceState(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void ToggleSymbolPlaceState(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

// The symbol's point that goes onto the picked point.
point ReferencePoint(const SymPlaceStateRec& s, const SymRec& sym, bool clipMode) {
  if (clipMode && SvPasteAtOrigin()) return point{0, 0, 0};
  if (!clipMode && !SavevarSymInsertAtCentre()) return s.savedRef;
  const point lo = point{sym.extmin.x, sym.extmin.y, sym.extmin.z};
  const point hi = point{sym.extmax.x, sym.extmax.y, sym.extmax.z};
  return point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0};
}

void RestoreExtents(const SymPlaceStateRec& s, SymRec* sym) {
  if (!sym) return;
  sym->extmin = s.savedExtMin;
  sym->extmax = s.savedExtMax;
}

void LabelsClipMode() {
  Lblsinit();
  Lblseti(1, -96);
  Lblseti(2, -97);
  Lblseti(3, -98);
  Lblseti(4, 340);
  lblsetti(5, 642, SavevarSymRotate());
  lblsetti(6, 1005, !SvPasteAtOrigin());
  Lblseti(7, 1354);
  lblsetti(8, 999, SavevarPasteOwnLayers());
  lblsetti(9, -66, !SavevarPasteOwnLayers());
  lblsetti(15, 1426, SavevarPasteKeepsGroups());
  if (SavevarPasteOwnLayers()) lblsetti(18, 1390, SavevarPasteLayersOn());
  Lblseti(19, -517);
  Lblseti(20, 233);
  lblson(false);
}

void LabelsSymbolPlaceState() {
  const bool scale = SymScaleFlag();
  const bool explode = SavevarSymExplode();
  const bool layerMode2 = SvSymbolLayerMode() == 2;
  Lblsinit();
  if (!scale) {
    Lblseti(1, -96);
    Lblseti(2, -97);
    Lblseti(3, -98);
  }
  Lblseti(4, scale ? 943 : 340);
  lblsetti(5, 642, SavevarSymRotate());
  lblsetti(6, 1005, SavevarSymInsertAtCentre());
  lblsetti(7, 571, explode);
  if (explode) {
    lblsetti(8, 1275, (SavevarSymExplodeLayers() & 1) != 0);
    lblsetti(9, 1277, (SavevarSymExplodeLayers() & 4) != 0);
    lblsetti(10, -518, SavevarKeepLayerMaterial());
  } else if (layerMode2) {
    lblsetti(8, 1587, SavevarSymGtvLink());
    lblsetti(10, 1583, SavevarSymLayerMgrAfter());
  }
  Lblseti(11, 661);
  if (!SavevarSym3DPoint()) Lblseti(12, 375);
  lblsetti(13, 1381, SavevarSymMirrorText());
  lblsetti(14, 1299, SavevarSym3DPoint());
  lblsetti(15, 1298, scale);
  if (!SymMirrorFlag() || explode) lblsetti(16, 1415, SymMirrorKeys());
  Lblseti(17, 594);
  if (explode) {
    lblsetti(18, 1425, SavevarExplodeGroupEnds());
  } else if (scale) {
    lblsetti(18, 1499, SavevarSymScaleLinked());
  }
  if (!explode) lblsetti(19, 1462, SymMirrorFlag());
  Lblseti(20, 233);
  // Shown at once: the column must not keep the caller's keys under the
  // placement's caption.
  lblson(false);
}

int32_t AskRealSymbolPlaceState(SymPlaceStateRec& s, int32_t prompt, double current) {
  int32_t next = kResultDone;
  s.value = current;
  callGetReal_r(prompt, 20, &s.value, 0, &next, &s.request.real);
  return next;
}

// Leaving a clip placement: the clip's rotation switch is kept for the
// next paste and the placement's own settings come back.
void LeaveClipMode(SymPlaceStateRec& s, SymRec* sym) {
  SetSavevarPasteRotate(SavevarSymRotate());
  SetSavevarSymRotate(s.savedRotate != 0);
  SetSymScaleFlag(s.savedScaleFlag != 0);
  if (sym) ReleaseClip(*sym);
}

int32_t ShowSymbolPlaceState(SymPlaceStateRec& s, SymPlaceRequest& req) {
  SymRec* sym = Placed(s, req);
  int32_t next = kResultDone;
  switch (s.step) {
    case kSymbolPlaceStateStepPick: {
      setcallflag(0);
      if (req.zero1) LabelsClipMode();
      else LabelsSymbolPlaceState();
      wrtlvli(req.zero1 ? kLevelClip : kLevelPlaceSymbol);
      wrtmsgi(req.zero1 ? kPromptClip : kPromptPlaceSymbol, true);
      req.pt = ReferencePoint(s, *sym, req.zero1 != 0);
      dragSymbol(*sym, req.pt, point{0, 0, 0}, req.zero1, 0);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    }
    case kStepAngle:
      Lblsinit();
      dragSymbol(*sym, req.pt, s.firstPoint, req.zero1, 1);
      wrtmsgi(kPromptPlaceAngle, true);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    case kSymbolPlaceStateStepEscape:
      callGlobalesc(s.savedKey, &s.request.escape, &next);
      return next;
    case kStepScaleX: return AskRealSymbolPlaceState(s, 415, SavevarSymScaleX());
    case kStepScaleY: return AskRealSymbolPlaceState(s, 416, SavevarSymScaleY());
    case kStepScaleZ: return AskRealSymbolPlaceState(s, 1260, SavevarSymScaleZ());
    case kStepFixedAngle:
      s.value = SavevarSymFixedAngle();
      callGetang_r(414, &s.value, 0, &next, &s.request.angle);
      return next;
    case kStepUniform:
      Lblsinit();
      wrtlvli(340);
      return AskRealSymbolPlaceState(s, 1633, SavevarSymScaleX());
    case kStepLineType:
      wrtlvli(661);
      return AskRealSymbolPlaceState(s, 1538, SavevarSymLineTypeScale());
    case kStepHeight: SetNextMenu(kMenuSymbolHeight, &next); return next;
    case kStepScaleList:
      wrterri(kMsgSymbolScaleChoice, false);
      s.scaleChanged = 0;
      menuSub331(&s.scaleChanged, &s.request, &next);
      return next;
    case kStepDragLimit:
      s.dragLimit = SavevarSymDragLimit();
      callGetint_r(1255, &s.dragLimit, 10, 0, &next, &s.request.count);
      return next;
    case kStepClipList: {
      bool more = false;
      ClipListLabels(s.clipPage, more);
      s.clipListMore = more ? 1 : 0;
      wrtlvli(kLevelClipList);
      s.clipName[0] = 0;
      callDGetstr255(s.clipName, 255, &s.request.text, &next);
      return next;
    }
    case kStepClipboard:
      wrtmsgi(kMsgClipSymbolName, true);
      std::memcpy(s.enteredName, s.defaultName, sizeof s.enteredName);
      callDGetstr255(s.enteredName, 255, &s.request.text, &next);
      return next;
    default:
      RestoreExtents(s, sym);
      setcallflag(s.savedCallFlag);
      drag_mode = 0;
      if (req.zero1) LeaveClipMode(s, sym);
      return kResultDone;
  }
}

// The per-template symbol scale applies to symbols picked from a template
// (not from the browser, nor a clip) when the INI asks for it.
bool PerTemplateScale(const SymPlaceRequest& req) {
  return req.reserved2[0] == 0 && req.reserved2[1] != 0 && req.zero1 == 0 && SymbolScaleByTemplate();
}

void SetResult(SymPlaceRequest& req, int32_t key) { std::memcpy(req.reserved, &key, sizeof key); }

// A function key at the placement point.
void PickKey(SymPlaceStateRec& s, SymPlaceRequest& req, int32_t key) {
  const bool scale = SymScaleFlag();
  const bool explode = SavevarSymExplode();
  const bool layerMode2 = SvSymbolLayerMode() == 2;
  switch (key) {
    case FnSymbolPlaceState(1): if (!scale) s.step = kStepScaleX; break;
    case FnSymbolPlaceState(2): if (!scale) s.step = kStepScaleY; break;
    case FnSymbolPlaceState(3): if (!scale) s.step = kStepScaleZ; break;
    case FnSymbolPlaceState(4): s.step = scale ? kStepScaleList : kStepUniform; break;
    case FnSymbolPlaceState(5):
      SetSavevarSymRotate(!SavevarSymRotate());
      if (SavevarSymRotate()) wrterri(kMsgRotateByPoint, false);
      else s.step = kStepFixedAngle;
      break;
    case FnSymbolPlaceState(6): ToggleSymbolPlaceState(SavevarSymInsertAtCentre, SetSavevarSymInsertAtCentre, 5287, 5288); break;
    case FnSymbolPlaceState(7):
      ToggleSymbolPlaceState(SavevarSymExplode, SetSavevarSymExplode, 94, 95);
      if (SavevarSymExplode()) SetSavevarSym3DPoint(false);
      break;
    case FnSymbolPlaceState(8):
      if (explode) {
        SetSavevarSymExplodeLayers(1);
        wrterri(4276, false);
      } else if (layerMode2) {
        ToggleSymbolPlaceState(SavevarSymGtvLink, SetSavevarSymGtvLink, 6535, 6536);
      }
      break;
    case FnSymbolPlaceState(9):
      if (explode) {
        SetSavevarSymExplodeLayers(4);
        wrterri(4277, false);
      } else {
        bool v = s.clipAfter != 0;
        msgtoggle(v, 6492, 6493);
        s.clipAfter = v ? 1 : 0;
      }
      break;
    case FnSymbolPlaceState(10):
      if (explode) ToggleSymbolPlaceState(SavevarKeepLayerMaterial, SetSavevarKeepLayerMaterial, -1640, -1641);
      else if (layerMode2) ToggleSymbolPlaceState(SavevarSymLayerMgrAfter, SetSavevarSymLayerMgrAfter, 6521, 6522);
      break;
    case FnSymbolPlaceState(11): s.step = kStepLineType; break;
    case FnSymbolPlaceState(12):
      if (!SavevarSym3DPoint()) s.step = kStepHeight;
      break;
    case FnSymbolPlaceState(13):
      ToggleSymbolPlaceState(SavevarSymMirrorText, SetSavevarSymMirrorText, 5008, 5009);
      SetSymMirrorFlag(false);
      break;
    case FnSymbolPlaceState(14):
      SetSavevarSym3DPoint(!SavevarSym3DPoint());
      if (SavevarSym3DPoint()) SetSavevarSymExplode(false);
      break;
    case FnSymbolPlaceState(15):
      ToggleSymbolPlaceState(SymScaleFlag, SetSymScaleFlag, 4888, 4889);
      if (PerTemplateScale(req)) TemplateSymScaleIni(true);
      break;
    case FnSymbolPlaceState(16):
      if (!SymMirrorFlag() || explode) ToggleSymbolPlaceState(SymMirrorKeys, SetSymMirrorKeys, 5054, 5055);
      break;
    case FnSymbolPlaceState(17): s.step = kStepDragLimit; break;
    case FnSymbolPlaceState(18):
      if (explode) ToggleSymbolPlaceState(SavevarExplodeGroupEnds, SetSavevarExplodeGroupEnds, 5128, 5129);
      else if (scale) ToggleSymbolPlaceState(SavevarSymScaleLinked, SetSavevarSymScaleLinked, 5547, 5548);
      break;
    case FnSymbolPlaceState(19):
      if (!explode) {
        ToggleSymbolPlaceState(SymMirrorFlag, SetSymMirrorFlag, 5280, 5281);
        SetSavevarSymMirrorText(false);
      }
      break;
    case kKeyExitCode:
      SetResult(req, kKeyExitCode);
      s.step = kSymbolPlaceStateStepEnd;
      break;
    default: break;
  }
}

// PgUp and PgDn, or the wheel in page-key mode, step the plot scale while
// symbols are scaled by it; true when the key was one of them. The first
// and the last scale of the list stay where they are.
bool PlotScaleKey(int32_t key) {
  if (!SymScaleFlag()) return false;
  int32_t step = 0;
  if (key == kKeyPageUp || key == kKeyWheelPageUp) step = 1;
  else if (key == kKeyPageDown || key == kKeyWheelPageDown) step = -1;
  else return false;
  const int32_t count = std::clamp(SavevarScaleCount(), 0, kScaleEntries);
  const int32_t index = SavevarPlotScaleIndex() + step;
  if (index < 1 || index > count) return true;
  scale_setcurr(index, true);
  pipe_redraw_all(false);
  ShowPlaceStatus();
  return true;
}

void OtherKey(SymPlaceStateRec& s, int32_t key) {
  s.savedKey = key;
  s.returnStep = s.step;
  s.step = kSymbolPlaceStateStepEscape;
}

// A scale value: taken when it is not zero.
bool NonZero(double v) {
  if (std::isfinite(v) && std::fabs(v) > kZeroScale) return true;
  wrterri(kMsgZeroScale, false);
  return false;
}

// A function key at the placement point while a clip is placed.
void ClipModeKey(SymPlaceStateRec& s, SymPlaceRequest& req, int32_t key) {
  switch (key) {
    case FnSymbolPlaceState(1): s.step = kStepScaleX; break;
    case FnSymbolPlaceState(2): s.step = kStepScaleY; break;
    case FnSymbolPlaceState(3): s.step = kStepScaleZ; break;
    case FnSymbolPlaceState(4): s.step = kStepUniform; break;
    case FnSymbolPlaceState(6): ToggleSymbolPlaceState(SvPasteAtOrigin, SetSvPasteAtOrigin, 3135, 3134); break;
    case FnSymbolPlaceState(7): {
      // In place: every entity goes back to where it was copied from.
      const point base = ClipBasePoint();
      req.pt = point{-base.x, -base.y, -base.z};
      PlaceSymbolAt(s, req, point{0, 0, 0}, true, SavevarSymRotate() ? 0.0 : SavevarSymFixedAngle());
      break;
    }
    case FnSymbolPlaceState(8):
      SetSavevarPasteOwnLayers(true);
      wrterri(3022, false);
      break;
    case FnSymbolPlaceState(9):
      SetSavevarPasteOwnLayers(false);
      wrterri(3023, false);
      break;
    case FnSymbolPlaceState(15): ToggleSymbolPlaceState(SavevarPasteKeepsGroups, SetSavevarPasteKeepsGroups, 5130, 5131); break;
    case FnSymbolPlaceState(18):
      if (SavevarPasteOwnLayers()) ToggleSymbolPlaceState(SavevarPasteLayersOn, SetSavevarPasteLayersOn, 5013, 5014);
      break;
    case FnSymbolPlaceState(19):
      s.clipPage = 0;
      s.step = kStepClipList;
      break;
    default: PickKey(s, req, key); break;
  }
}

// The clip list's answer: a clip picked or typed is loaded and placed.
void ClipListAnswer(SymPlaceStateRec& s, SymPlaceRequest& req) {
  const FieldRequest& f = s.request.text;
  std::string name;
  const int32_t key = f.answerKind != 0 ? f.key : 0;
  SymRec* sym = PlaceRequestSymbol(req);
  switch (ClipListKey(key, ShortSymbolPlaceState(s.clipName), s.clipPage, name)) {
    case ClipListAction::Stay: return;
    case ClipListAction::DeleteAll:
      DeleteStoredClips();
      s.step = kSymbolPlaceStateStepEnd;
      return;
    case ClipListAction::Back:
      s.step = (sym && !SymName(*sym).empty() && ClipboardPasteable()) ? kSymbolPlaceStateStepPick : kSymbolPlaceStateStepEnd;
      return;
    case ClipListAction::Load:
      if (!sym || !LoadClipInto(*sym, name)) {
        s.step = kSymbolPlaceStateStepEnd;
        return;
      }
      s.savedExtMin = point{sym->extmin.x, sym->extmin.y, sym->extmin.z};
      s.savedExtMax = point{sym->extmax.x, sym->extmax.y, sym->extmax.z};
      s.step = kSymbolPlaceStateStepPick;
      return;
  }
}

// The name typed for the clipboard's symbol: made, asked again when the
// drawing has it, the command ended when it cannot be made.
void ClipboardName(SymPlaceStateRec& s, SymPlaceRequest& req) {
  const FieldRequest& f = s.request.text;
  if (f.answerKind != 0) {
    s.step = kSymbolPlaceStateStepEnd;
    return;
  }
  switch (SymbolFromClipboard(*PlaceRequestSymbol(req), ShortSymbolPlaceState(s.enteredName), s.newSymbol)) {
    case ClipSymbolResult::NameTaken: wrterri(kMsgClipSymbolNameTaken, false); return;
    case ClipSymbolResult::Failed: s.step = kSymbolPlaceStateStepEnd; return;
    case ClipSymbolResult::Made: break;
  }
  s.savedExtMin = point{s.newSymbol.extmin};
  s.savedExtMax = point{s.newSymbol.extmax};
  s.savedCallFlag = MState().call_flag;
  s.savedRotate = SavevarSymRotate() ? 1 : 0;
  s.savedRef = point{req.pt.x, req.pt.y, req.pt.z};
  s.step = kSymbolPlaceStateStepPick;
}

void ContinueSymbolPlaceState(SymPlaceStateRec& s, SymPlaceRequest& req) {
  SymRec* sym = Placed(s, req);
  switch (s.step) {
    case kSymbolPlaceStateStepPick: {
      setcallflag(s.savedCallFlag);
      const PointRequest& p = s.request.pick;
      if (p.kind == 0) {
        RestoreExtents(s, sym);
        const point at = Picked(p);
        if (SavevarSymRotate()) {
          s.firstPoint = at;
          s.step = kStepAngle;
        } else {
          PlaceSymbolAt(s, req, at, false, SavevarSymFixedAngle());
        }
      } else if (IsFunctionKey(p.key)) {
        if (req.zero1) ClipModeKey(s, req, p.key);
        else PickKey(s, req, p.key);
      } else if (!PlotScaleKey(p.key)) {
        OtherKey(s, p.key);
      }
      break;
    }
    case kStepAngle: {
      const PointRequest& p = s.request.pick;
      if (p.kind == 0) {
        PlaceSymbolAt(s, req, s.firstPoint, false, angle(s.firstPoint, Picked(p)));
      } else if (IsFunctionKey(p.key)) {
        SetResult(req, p.key);
        s.step = kSymbolPlaceStateStepEnd;
      } else {
        OtherKey(s, p.key);
      }
      break;
    }
    case kSymbolPlaceStateStepEscape: s.step = s.returnStep; break;
    case kStepScaleX:
      if (NonZero(s.value)) SetSavevarSymScaleX(s.value);
      s.step = kSymbolPlaceStateStepPick;
      ShowPlaceStatus();
      break;
    case kStepScaleY:
      if (NonZero(s.value)) SetSavevarSymScaleY(s.value);
      s.step = kSymbolPlaceStateStepPick;
      ShowPlaceStatus();
      break;
    case kStepScaleZ:
      if (NonZero(s.value)) SetSavevarSymScaleZ(s.value);
      s.step = kSymbolPlaceStateStepPick;
      ShowPlaceStatus();
      break;
    case kStepFixedAngle:
      if (std::isfinite(s.value)) SetSavevarSymFixedAngle(s.value);
      wrterri(kMsgFixedAngleSet, false);
      s.step = kSymbolPlaceStateStepPick;
      ShowPlaceStatus();
      break;
    case kStepUniform:
      if (NonZero(s.value)) {
        SetSavevarSymScaleX(s.value);
        SetSavevarSymScaleY(s.value);
        SetSavevarSymScaleZ(s.value);
        SetSavevarSymLineTypeScale(s.value);
      }
      s.step = kSymbolPlaceStateStepPick;
      ShowPlaceStatus();
      break;
    case kStepLineType:
      if (std::isfinite(s.value)) SetSavevarSymLineTypeScale(s.value);
      s.step = kSymbolPlaceStateStepPick;
      break;
    case kStepDragLimit:
      SetSavevarSymDragLimit(s.dragLimit);
      s.step = kSymbolPlaceStateStepPick;
      break;
    case kStepHeight: s.step = kSymbolPlaceStateStepPick; break;
    case kStepScaleList:
      ShowPlaceStatus();
      s.step = kSymbolPlaceStateStepPick;
      break;
    case kStepClipboard: ClipboardName(s, req); break;
    case kStepClipList: ClipListAnswer(s, req); break;
    default: s.step = kSymbolPlaceStateStepEnd; break;
  }
}

void EnterSymbolPlaceState(SymPlaceStateRec& s, SymPlaceRequest& req) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  SymRec* sym = PlaceRequestSymbol(req);
  s.newInstance = NilAddr();
  s.newSymbol.addr = NilAddr();
  if (!sym) return;
  if (req.zero2 != 0 && ClipboardSymbolPending(*sym)) {
    req.zero1 = 0;
    SetShortSymbolPlaceState(s.defaultName, ClipSymbolDefaultName());
    s.attrDialog = 0;
    s.step = kStepClipboard;
    return;
  }
  s.savedExtMin = point{sym->extmin.x, sym->extmin.y, sym->extmin.z};
  s.savedExtMax = point{sym->extmax.x, sym->extmax.y, sym->extmax.z};
  s.step = kSymbolPlaceStateStepPick;
  if (SavevarSymExplodeLayers() == 0) SetSavevarSymExplodeLayers(1);
  s.savedCallFlag = MState().call_flag;
  s.savedRotate = SavevarSymRotate() ? 1 : 0;
  s.savedRef = point{req.pt.x, req.pt.y, req.pt.z};
  ShowPlaceStatus();
  if (PerTemplateScale(req)) {
    TemplateSymScaleIni(false);
    TemplateSymScaleIni(true);
  }
  s.clipAfter = 0;
  if (req.zero1 != 0) {
    // A clip: its own rotation switch, never the symbol scale.
    SetSavevarSymRotate(SavevarPasteRotate());
    s.savedScaleFlag = SymScaleFlag() ? 1 : 0;
    SetSymScaleFlag(false);
    ApplyPasteKeepsGroups();
    if (SymName(*sym).empty()) {
      s.clipPage = 0;
      s.step = kStepClipList;
    }
  }
}

void DrawSymbolAt(const point& cursor) {
  const SymbolDrag& d = g_drag_sym;
  if (!std::isfinite(cursor.x) || !std::isfinite(cursor.y) || !std::isfinite(cursor.z)) return;
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.space = d.sym.space;
  inst.sym.symaddr = d.sym.addr;
  inst.sym.symname.set(SymName(d.sym));
  mat4 M;
  if (d.rotating) {
    SymInstanceMatrix(M, d.ref, d.origin, angle(d.origin, cursor), false, true);
  } else {
    SymInstanceMatrix(M, d.ref, cursor, SavevarSymRotate() ? 0.0 : SavevarSymFixedAngle(), false, true);
  }
  inst.matrix = M;
  PipeCtx& c = Drag().drag_ctx;
  const EntProps props = StateRec.props;
  inst.color = props.color;
  draw_ent(c, inst, kSymbolPlaceStateDragDrawMode, false, view_matrix, &pipe_line, &pipe_poly_cb);
}

}  // namespace

SymRec* PlaceRequestSymbol(const SymPlaceRequest& r) { return static_cast<SymRec*>(r.p); }

int32_t PlaceRequestResult(const SymPlaceRequest& r) {
  int32_t key = 0;
  std::memcpy(&key, r.reserved, sizeof key);
  return key;
}

void dragSymbol(const SymRec& sym, point ref, point origin, uint8_t /*clipMode*/, uint8_t rotating) {
  g_drag_sym.sym = sym;
  g_drag_sym.ref = ref;
  g_drag_sym.origin = origin;
  g_drag_sym.rotating = rotating;
  pipe_ctx_drag(Drag().drag_ctx);
  drag_mode_set(kDragSymPlace, 0);
}

void drag_sym_place(const point& cursor, uint8_t /*draw*/) { DrawSymbolAt(cursor); }

void PlaceSymbolAt(SymPlaceStateRec& s, const SymPlaceRequest& req, point at, bool atOrigin, double angle) {
  SymRec* sym = Placed(s, req);
  if (!sym) return;
  // Each placement is one step of its own.
  UndoSetStopPoint(GetCurrentUndoBuf());
  const uint8_t layers = req.zero1 ? (SavevarPasteOwnLayers() ? 4 : 0) : SavevarSymExplodeLayers();
  lgl_addr added = NilAddr();
  if (AddSymbolInstance(*sym, SavevarSymExplode(), req.zero1 != 0, layers, req.pt, at, angle, added,
                        SavevarKeepLayerMaterial(), atOrigin, SavevarPasteLayersOn())) {
    EntRecord instance;
    if (ent_get(instance, added, false)) Attributes().SymbolPlaced(instance, *sym, s.attrDialog);
    // The instance count changed: the caller's record follows the drawing.
    SymRec fresh;
    if (FindSymbolByName(AddrSpaceFromId(sym->space), SymName(*sym), fresh)) {
      fresh.extmin = point{sym->extmin.x, sym->extmin.y, sym->extmin.z};
      fresh.extmax = point{sym->extmax.x, sym->extmax.y, sym->extmax.z};
      *sym = fresh;
    }
  }
  s.newInstance = NilAddr();
  s.step = kSymbolPlaceStateStepPick;
}

int32_t SymPlaceState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymPlaceStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<SymPlaceStateRec*>(*record);
  auto& req = *static_cast<SymPlaceRequest*>(*args);
  switch (action) {
    case kActionEnter: EnterSymbolPlaceState(s, req); break;
    case kActionCancel:
      s.step = kSymbolPlaceStateStepEnd;
      return ShowSymbolPlaceState(s, req);
    default: ContinueSymbolPlaceState(s, req); break;
  }
  return ShowSymbolPlaceState(s, req);
}

void ShowPlaceStatus() { SymbolStatusLine(SavevarSymRotate()); }

void TemplateSymScaleIni(bool write) {
  const std::string tpl = TemplateFileName;
  if (tpl.empty() || !platform::FileExists(tpl)) return;
  const size_t slash = tpl.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : tpl.substr(0, slash + 1);
  const std::string section = slash == std::string::npos ? tpl : tpl.substr(slash + 1);
  try {
    TKVIniFile ini(folder + kTemplateIniName);
    if (write) ini.WriteBool(section, kTemplateIniScaleKey, SymScaleFlag());
    else SetSymScaleFlag(ini.ReadBool(section, kTemplateIniScaleKey, SymScaleFlag()));
  } catch (const EIniFileError&) {
    // A folder that cannot take the file keeps the scale as it is.
  }
}

void RegisterSymbolPlaceStates() {
  RegisterStateProc(kMenuSymPlace, &SymPlaceState);
  set_drag_routine(kDragSymPlace, &drag_sym_place);
}

}  // namespace krvn
