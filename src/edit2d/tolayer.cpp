#include "edit2d/tolayer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/layer_request.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "edit2d/move.h"
#include "geometry/matrix.h"
#include "layers_symbols/layer_select.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionLayer = 168;
constexpr int32_t kCaptionName = 132;
constexpr int32_t kCaptionLineType = 31;
constexpr int32_t kTolayerCaptionSpacing = 98;
constexpr int32_t kPromptName = 305;
constexpr int32_t kTolayerPromptLineType = 224;
constexpr int32_t kPromptSpacing = 227;
constexpr int32_t kMsgLayerWord = 4857;
constexpr int32_t kMsgColourOn = 5506;
constexpr int32_t kMsgColourOff = 5507;
constexpr int32_t kMsgLtypeOnByLayer = 5872;
constexpr int32_t kMsgLtypeOn = 5868;
constexpr int32_t kMsgLtypeOff = 5869;
constexpr int32_t kMsgSpacingOnByLayer = 5873;
constexpr int32_t kMsgSpacingOn = 5870;
constexpr int32_t kMsgSpacingOff = 5871;
// Layers that may take entities: unlocked ones.
constexpr int32_t kLayerFilterUnlocked = 22;
constexpr int32_t kNameInputMax = 88;
constexpr int32_t kLineTypeNone = -1;

enum : int32_t {
  kTolayerStepDone = 0,
  kTolayerStepLayer = 1,
  kTolayerStepSelect = 2,
  kStepFrom = 3,
  kStepTo = 4,
  kStepName = 5,
  kStepLineType = 6,
  kStepSpacing = 7,
  kTolayerStepExclude = 8,
};

// What tells the two commands apart.
struct Flavour {
  bool copying;
  int32_t layerPrompt;
  int32_t layerRefused;
  int32_t selectHead;
  int32_t fromPrompt;
  int32_t toPrompt;
  void (*readout)(point);
};
constexpr Flavour kMove{false, 353, 4694, 356, 350, 351, move_show_vector};
constexpr Flavour kCopy{true, 352, 4477, 355, 344, 345, copy_offset_msg};

void ToggleSetting(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

void ApplyRememberKey(const char* key, void (*set)(bool)) {
  if (Read_Ini_String("General", key).size() >= 2) set(Read_Ini_Bool("General", key, true));
}

// In a parallel view the displacement was given in the view's plane.
point InDrawing(point v) {
  if (!IsParallelViewMode(SvViewMode())) return v;
  point r;
  pnt_xform(v, r, view_matrix);
  return r;
}

void ShowLabelsTolayer() {
  Lblsinit();
  Lblseti(8, 623);
  lblson1();
}

std::string ShortTextTolayer(const uint8_t* s, size_t width) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], width));
}

void SetShortTextTolayer(uint8_t* s, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

// The target's line type and spacing, as the options ask for them.
void TakeTargetLook(EntRecord& e, lgl_addr target) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (SavevarToLayerColour()) {
    LyrRecord l;
    if (lyr_get(target, l)) e.color = l.color;
  }
  if (SavevarToLayerLtypeOn())
    e.ltype = SavevarLineTypeByLayer() ? lyr_hasltype(space, target) : SavevarToLayerLtype();
  if (SavevarToLayerSpacingOn())
    e.spacing = SavevarLineSpacingByLayer() ? lyr_ltspacing(space, target) : SvToLayerSpacing();
}

// ---- display -----------------------------------------------------------------------------------

int32_t ToLayerShow(ToLayerState& r, const Flavour& f) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kTolayerStepLayer:
      wrtlvli(kCaptionLayer);
      callGetLyrFlag(f.layerPrompt, &r.menuPosition, &r.menuResult, kLayerFilterUnlocked, f.layerRefused, 1,
                     &r.request.layer, &next);
      return next;
    case kTolayerStepSelect: {
      wrtlvli(kCaptionLayer);
      std::string text;
      strcpyi(text, kShortMax, f.selectHead);
      strcati(text, kShortMax, kMsgLayerWord);
      LyrRecord l;
      if (lyr_get(r.target, l)) strappend(text, kShortMax, GetFullLayerName(l));
      Lblsinit();
      lblsetti(7, 1591, r.excluding != 0);
      Lblseti(8, 623);
      Lblseti(9, 167);
      Lblseti(10, 221);
      lblsetti(12, 1491, SavevarToLayerColour());
      lblsetti(13, SavevarLineTypeByLayer() ? 1553 : 1551, SavevarToLayerLtypeOn());
      lblsetti(14, SavevarLineSpacingByLayer() ? 1554 : 1552, SavevarToLayerSpacingOn());
      callSelEnts(text, &r.mode, r.fence, &r.request.edit.selText, &next);
      return next;
    }
    case kStepFrom:
    case kStepTo:
      ShowLabelsTolayer();
      wrtmsgi(r.step == kStepFrom ? f.fromPrompt : f.toPrompt, true);
      if (r.step == kStepTo) {
        Cursor().ref_point = r.from;
        drag_mode = -51;
      }
      callGetpoint(0, &r.request.edit.pick, 4, &next);
      return next;
    case kStepName: {
      const std::string name = LayerDefaultName(numlayer() + 1);
      SetShortTextTolayer(r.name, 255, name);
      SetShortTextTolayer(r.nameInput, kNameInputMax, name);
      lblsinit1();
      wrtlvli(kCaptionName);
      wrtmsgi(kPromptName, true);
      callDgetstr132(r.nameInput, kNameInputMax, &r.request.field, &next);
      return next;
    }
    case kStepLineType:
      wrtlvli(kCaptionLineType);
      Lblsinit();
      Lblseti(20, 233);
      wrtmsgi(kTolayerPromptLineType, true);
      // The chooser writes the type it took; an unchanged mark means none.
      r.lineType = kLineTypeNone;
      callMenu595(&r.lineType, &r.lineTypePage, 0, 10, &r.request, &next);
      return next;
    case kStepSpacing:
      wrtlvli(kTolayerCaptionSpacing);
      r.spacingEntry = SvToLayerSpacing();
      callGetDis_r(kPromptSpacing, &r.spacingEntry, 1, &next, &r.request.edit.dis);
      return next;
    case kTolayerStepExclude: return ShowExclude(r.mode, r.fence, &r.request.edit.sel);
    default:
      drag_mode = 0;
      EndEditing(kSetScratch14);
      r.step = kTolayerStepDone;
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

void TakeTarget(ToLayerState& r, const Flavour& f, lgl_addr target) {
  r.target = target;
  r.first = 0;
  r.step = kTolayerStepSelect;
  f.readout(r.disp);
}

void OnLayer(ToLayerState& r, const Flavour& f) {
  const LayerRequest& q = r.request.layer;
  if (q.result == kLayerChosen && !isnil(q.layer)) {
    TakeTarget(r, f, q.layer);
  } else if (q.result == kLayerKeyEnded) {
    if (q.key == kKeyShiftF1 + 5) r.step = kStepName;
    else if (q.key == kKeyExitCode) r.step = r.first ? kTolayerStepDone : kTolayerStepSelect;
  }
}

void OnNameTolayer(ToLayerState& r, const Flavour& f) {
  const FieldRequest& q = r.request.field;
  if (q.answerKind == 2 && q.key == kKeyExitCode) {
    // Leaving the name: back to the selection, or out without a target.
    r.step = r.first ? kTolayerStepDone : kTolayerStepSelect;
    return;
  }
  const std::string typed = ShortTextTolayer(r.nameInput, kNameInputMax);
  lgl_addr found = NilAddr();
  switch (LayerNameCheckAddr(typed, found)) {
    case kLayerNameEmpty: wrterri(kMsgLayerNameEmpty, true); return;
    case kLayerNameBadChar: wrterri(kMsgLayerNameBadChar, true); return;
    case kLayerNameInUse:
      // The current target's own name takes that layer again.
      if (!r.first && eq_lgl_addr(found, r.target)) TakeTarget(r, f, r.target);
      else wrterri(kMsgLayerNameInUse, true);
      return;
    default: break;
  }
  SetShortTextTolayer(r.name, 255, typed);
  LyrRecord l;
  if (lyr_new(l) != 0) return;
  lyr_setdefaults(l);
  l.on = 1;
  l.ordinal = numlayer() - 1;
  lyr_put(l);
  SetFullLayerNameAt(l.addr, true, typed, false);
  TakeTarget(r, f, l.addr);
}

void OnSelectKeyTolayer(ToLayerState& r, const Flavour& f, int32_t key) {
  switch (key) {
    case kKeyF1 + 6: ToggleExclude(r.excluding, r.step, r.returnStep, kTolayerStepExclude); break;
    case kKeyF1 + 7: {
      const point v = InDrawing(LastOffset());
      if (OffsetFinite(v)) r.disp = v;
      f.readout(r.disp);
      break;
    }
    case kKeyF1 + 8: r.step = kStepFrom; break;
    case kKeyF1 + 9: r.step = kTolayerStepLayer; break;
    case kKeyShiftF1 + 1:
      ToggleSetting(SavevarToLayerColour, SetSavevarToLayerColour, kMsgColourOn, kMsgColourOff);
      break;
    case kKeyShiftF1 + 2:
      ToggleSetting(SavevarToLayerLtypeOn, SetSavevarToLayerLtypeOn,
                    SavevarLineTypeByLayer() ? kMsgLtypeOnByLayer : kMsgLtypeOn, kMsgLtypeOff);
      if (SavevarToLayerLtypeOn() && !SavevarLineTypeByLayer()) r.step = kStepLineType;
      break;
    case kKeyShiftF1 + 3:
      ToggleSetting(SavevarToLayerSpacingOn, SetSavevarToLayerSpacingOn,
                    SavevarLineSpacingByLayer() ? kMsgSpacingOnByLayer : kMsgSpacingOn, kMsgSpacingOff);
      if (SavevarToLayerSpacingOn() && !SavevarLineSpacingByLayer()) r.step = kStepSpacing;
      break;
    case kKeyExitCode:
      ClearHighlights();
      r.step = kTolayerStepDone;
      break;
    default: break;
  }
}

void ContinueTolayer(ToLayerState& r, const Flavour& f) {
  switch (r.step) {
    case kTolayerStepLayer: OnLayer(r, f); break;
    case kTolayerStepSelect: {
      const SelEntsRec& sel = r.request.edit.selText;
      if (sel.result == 0) {
        if (f.copying) copytolayer_selection(r.mode, r.target, r.disp, r.excluding != 0);
        else movetolayer_selection(r.mode, r.target, r.disp, r.excluding != 0);
      } else if (sel.result == 2) {
        OnSelectKeyTolayer(r, f, sel.key);
      }
      break;
    }
    case kStepFrom: {
      const PointRequest& p = r.request.edit.pick;
      if (p.kind == 0) {
        r.from = PickedPoint(p);
        r.step = kStepTo;
      } else if (p.key == kKeyF1 + 7) {
        const point v = InDrawing(LastOffset());
        if (OffsetFinite(v)) r.disp = v;
        r.step = kTolayerStepSelect;
      } else if (p.key == kKeyExitCode) {
        r.step = kTolayerStepSelect;
      }
      break;
    }
    case kStepTo: {
      const PointRequest& p = r.request.edit.pick;
      drag_mode = 0;
      if (p.kind != 0) {
        if (p.key == kKeyExitCode) r.step = kStepFrom;
        break;
      }
      const point to = PickedPoint(p);
      const point v{to.x - r.from.x, to.y - r.from.y, to.z - r.from.z};
      if (!OffsetFinite(v)) break;
      SetLastOffset(v);
      r.disp = InDrawing(v);
      f.readout(r.disp);
      r.step = kTolayerStepSelect;
      break;
    }
    case kStepName: OnNameTolayer(r, f); break;
    case kStepLineType:
      if (r.lineType != kLineTypeNone) {
        SetSavevarToLayerLtype(r.lineType);
        if (!SavevarToLayerSpacingOn()) {
          SetSavevarToLayerSpacingOn(true);
          r.step = kStepSpacing;
          break;
        }
      }
      // No type taken (the exit key, or no chooser): back to the selection.
      r.step = kTolayerStepSelect;
      break;
    case kStepSpacing:
      if (std::isfinite(r.spacingEntry)) SetSvToLayerSpacing(std::fabs(r.spacingEntry));
      r.step = kTolayerStepSelect;
      break;
    case kTolayerStepExclude: ContinueExclude(r.request.edit.sel, r.mode, r.step, r.returnStep); break;
    default: r.step = kTolayerStepDone; break;
  }
}

int32_t ToLayerProc(const Flavour& f, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ToLayerState));
    return kResultDone;
  }
  ToLayerState& r = OwnRecord<ToLayerState>(record);
  if (action == kActionCancel) {
    drag_mode = 0;
    EndEditing(kSetScratch14);
    r.step = kTolayerStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.step = kTolayerStepLayer;
    r.menuPosition = 0;
    r.menuResult = 0;
    point d{0, 0, 0};
    if (args && *args) std::memcpy(&d, *args, sizeof d);
    r.disp = OffsetFinite(d) ? d : point{0, 0, 0};
    r.first = 1;
    r.excluding = 0;
    ApplyToLayerIni();
    if (numlayer() == 1) r.step = kStepName;
    return ToLayerShow(r, f);
  }
  ContinueTolayer(r, f);
  return ToLayerShow(r, f);
}

// The selection, on unlocked layers and without the excluded ones, into
// set 15; false when the set could not take every entity.
bool CollectInto15(ModeRecord& mode, bool excluding, int32_t& count) {
  ssClear(kSetScratch15);
  mode_lyrlocked(mode, false);
  bool allIn = true;
  count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (excluding && ssMember(kSetHilite, e)) continue;
    ++count;
    if (!ssAdd(kSetScratch15, e)) allIn = false;
  }
  return allIn;
}

}  // namespace

void ApplyToLayerIni() {
  if (!Read_Ini_Bool("General", "LayerColorRemembersStatus", true)) SetSavevarToLayerColour(false);
  ApplyRememberKey("Remember ToLayer Color", SetSavevarToLayerColour);
  ApplyRememberKey("Remember ToLayer Linetype", SetSavevarToLayerLtypeOn);
  ApplyRememberKey("Remember ToLayer Line Spacing", SetSavevarToLayerSpacingOn);
}

int32_t movetolayer_selection(ModeRecord& mode, lgl_addr target, point disp, bool excluding) {
  EditPass pass(false, {kSetScratch15});
  int32_t count = 0;
  bool allIn = CollectInto15(mode, excluding, count);
  const bool targetOn = lyr_ontestcur(target);
  if (count > 0) allIn = allIn && lyr_inspace(ActiveAddrSpace(), target);
  const bool single = ssLength(kSetScratch15) < 2;
  int32_t moved = 0;
  int32_t groups = 0;
  if (allIn) {
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (brkchk() != 0) return false;
      const EntRecord source = e;
      if (lyr_ontestcur(e.layer)) ent_draw_dl(e, 0, true);
      const bool groupEnd = ent_isgrpend(AddrSpaceFromId(e.space), e.addr);
      ent_movein(e, disp, true);
      TakeTargetLook(e, target);
      // The entity leaves its old layer's chain for the end of the target's,
      // so no chain names an entity of another layer.
      if (!ent_update(e) || !ent_movelyr(e, target)) return true;
      ++moved;
      if (!ent_get(e, e.addr, false)) return true;
      ent_copygroupno(source, e, groups);
      ent_setgrpendin(AddrSpaceFromId(e.space), e.addr, single || groupEnd);
      if (targetOn) ent_draw_dl(e, 1, true);
      return true;
    });
  }
  ssClear(kSetScratch15);
  wrtcountmsg(moved);
  EndRun();
  return moved;
}

int32_t copytolayer_selection(ModeRecord& mode, lgl_addr target, point disp, bool excluding) {
  EditPass pass(false, {kSetScratch15});
  int32_t count = 0;
  bool allIn = CollectInto15(mode, excluding, count);
  const bool targetOn = lyr_ontestcur(target);
  if (count > 0) allIn = allIn && lyr_inspace(ActiveAddrSpace(), target);
  int32_t made = 0;
  int32_t groups = 0;
  if (allIn) {
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (brkchk() != 0) return false;
      EntRecord c;
      if (!ent_copy(e, c, false, true)) return false;  // the remaining copies stop
      ent_movein(c, disp, true);
      TakeTargetLook(c, target);
      if (!ent_update(c) || !ent_movelyr(c, target)) return true;
      if (!ent_get(c, c.addr, false)) return true;
      ent_copygroupno(e, c, groups);
      if (targetOn) ent_draw_dl(c, 1, true);
      ++made;
      return true;
    });
  }
  ssClear(kSetScratch15);
  wrtcountmsg(made);
  EndRun();
  return made;
}

int32_t movetolayer_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  return ToLayerProc(kMove, action, record, args);
}

int32_t copytolayer_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  return ToLayerProc(kCopy, action, record, args);
}

void RegisterToLayerStates() {
  RegisterStateProc(kMenuMoveToLayer, &movetolayer_state);
  RegisterStateProc(kMenuCopyToLayer, &copytolayer_state);
}

}  // namespace krvn
