// The hidden-line settings menu (1092), entered from the hide command's key
// step: how output lines are merged and joined, whether hidden parts are
// drawn too and in which colour, line type and spacing, the tessellation
// switches the processing reads, and the facets of curved entities.
#include <algorithm>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "core/message_lines.h"
#include "draw2d/hide_command.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

namespace {

enum : int32_t {
  kHidesetDone = 0,
  kHidesetKeys = 1,
  kHidesetColour = 2,
  kHidesetLineType = 3,
  kHidesetSpacing = 4,
  kHidesetFacets = 5,
};

constexpr int32_t kHidesetPickMode = 5;
// The number the line-type list puts in the entry when its exit key ends it.
constexpr int32_t kExitKeyNumber = 20;

int32_t HidesetListKeys() { return 15 + (Read_Ini_Bool("General", "No Scroll Keys", false) ? 2 : 0); }

void ToggleOptionBit(int32_t bit, int32_t msgOn, int32_t msgOff) {
  const int32_t opts = SvHideOptions() ^ bit;
  SetSvHideOptions(opts);
  ShowErrorMsgNo((opts & bit) != 0 ? msgOn : msgOff);
}

template <typename Get, typename Set>
void ToggleByte(Get get, Set set, int32_t msgOn, int32_t msgOff) {
  uint8_t flag = get() ? 1 : 0;
  ToggleFlagMsg(flag, msgOn, msgOff);
  set(flag);
}

// Hidden parts drawn in their own style and the alternative tessellation
// cannot both be on: the processing would draw faces that are not there.
void AltTessOff() {
  SetCullBackFaces(false);
  ShowErrorMsgNo(kMsgHideAltTessOff);
}

void ShowHiddenOff() {
  SetSvHideShowHidden(false);
  ShowErrorMsgNo(kMsgHideShowHiddenOff);
}

int32_t hideset_show(HideCmdState& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kHidesetKeys:
      wrtlvli(-1);
      if (SvHideShowHidden() && CullBackFaces()) AltTessOff();
      hideset_labels();
      ShowMsgNo(7);
      callGetpoint(kHidesetPickMode, &s.request.pick, 0, &next);
      return next;
    case kHidesetColour:
      wrtlvli(-1);
      ShowMsgNo(70);
      s.value = SvHiddenColour();
      callGetclr_r(-70, &s.value, &next, &s.request.colour);
      return next;
    case kHidesetLineType:
      Lblsinit();
      Lblseti(20, kExitLabel);
      lblson(false);
      s.lineTypeEntry = SvHiddenLineType();
      wrtlvli(-1);
      ShowMsgNo(71);
      s.request.lineType.answerKind = kChooserKey;
      callMenu595(&s.lineTypeEntry, &s.lineTypeStart, -71, HidesetListKeys(), &s.request.lineType, &next);
      return next;
    case kHidesetSpacing:
      wrtlvli(-1);
      ShowMsgNo(322);
      s.real = SvHiddenSpacing();
      callGetDis_r(-322, &s.real, 0, &next, &s.request.distance);
      return next;
    case kHidesetFacets:
      wrtlvli(-1);
      ShowMsgNo(11);
      s.value = SvFacets();
      callGetint_r(-11, &s.value, 4, 0, &next, &s.request.integer);
      return next;
    default: s.state = kHidesetDone; return kResultDone;
  }
}

}  // namespace

void hideset_labels() {
  const int32_t opts = SvHideOptions();
  Lblsinit();
  lblsetti(1, -305, (opts & kHideJoinSeams) != 0);
  lblsetti(2, -306, (opts & kHideMergeLines) != 0);
  lblsetti(3, -318, (opts & kHideIgnoreColour) != 0);
  lblsetti(4, -10, SvHideShowHidden());
  lblsetti(5, -285, CullBackFaces());
  Lblseti(6, -11);
  Lblseti(7, -12);
  Lblseti(8, -161);
  lblsetti(10, -17, SvSwitch427() != 0);
  lblsetti(11, -56, SvSwitch429() != 0);
  lblsetti(13, -286, SilhouetteEdges != 0);
  Lblseti(18, -9);
  Lblseti(20, kExitLabel);
  lblson(false);
}

void hideset_keys(HideCmdState& s, int32_t key) {
  switch (key) {
    case 315: ToggleOptionBit(kHideJoinSeams, 795, 800); return;
    case 316: ToggleOptionBit(kHideMergeLines, 796, 797); return;
    case 317: ToggleOptionBit(kHideIgnoreColour, 826, 825); return;
    case 318:
      ToggleByte(SvHideShowHidden, [](uint8_t on) { SetSvHideShowHidden(on != 0); }, 34, 35);
      if (CullBackFaces()) AltTessOff();
      return;
    case 319:
      ToggleByte(CullBackFaces, [](uint8_t on) { SetCullBackFaces(on != 0); }, 762, 763);
      if (SvHideShowHidden()) ShowHiddenOff();
      return;
    case 320:
    case 322:
      s.returnState = s.state;
      s.state = key == 320 ? kHidesetColour : kHidesetSpacing;
      return;
    case 321:
      s.returnState = s.state;
      s.state = kHidesetLineType;
      s.lineTypeStart = 0;
      return;
    case 324: ToggleByte(SvSwitch427, SetSvSwitch427, 30, 31); return;
    case 340: ToggleByte(SvSwitch429, SetSvSwitch429, 44, 45); return;
    case 342: ToggleFlagMsg(SilhouetteEdges, 767, 766); return;
    case 347:
      s.returnState = s.state;
      s.state = kHidesetFacets;
      return;
    case 349: s.state = kHidesetDone; return;
    default: return;
  }
}

int32_t hideset_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(HideCmdState));
    if (SvHideOptions() < 0 || SvHideOptions() > kHideOptsMax) SetSvHideOptions(0);
    return kResultDone;
  }
  auto& s = *static_cast<HideCmdState*>(*record);
  if (action == kActionEnter) {
    s.state = kHidesetKeys;
    s.undoToken = 0;
    return hideset_show(s);
  }
  if (action == kActionCancel) {
    s.state = kHidesetDone;
    return hideset_show(s);
  }
  switch (s.state) {
    case kHidesetKeys: {
      const PointRequest pick = s.request.pick;
      if (pick.kind != 0) hideset_keys(s, pick.key);
      break;
    }
    case kHidesetColour:
      SetSvHiddenColour(s.value);
      s.state = kHidesetKeys;
      break;
    case kHidesetLineType: {
      const uint8_t kind = s.request.lineType.answerKind;
      if (kind == kChooserTaken) {
        SetSvHiddenLineType(s.lineTypeEntry);
        s.state = kHidesetKeys;
      } else if (kind == kChooserKey && s.lineTypeEntry == kExitKeyNumber) {
        s.state = kHidesetKeys;
      }
      break;
    }
    case kHidesetSpacing:
      SetSvHiddenSpacing(s.real);
      s.state = kHidesetKeys;
      break;
    case kHidesetFacets:
      SetSvFacets(std::max(SvSegMin(), std::min(s.value, kHideFacetsMax)));
      s.state = kHidesetKeys;
      break;
    default: s.state = kHidesetKeys; break;
  }
  return hideset_show(s);
}

}  // namespace krvn
