#include "views3d/quick_views.h"

#include <cstring>
#include <utility>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "views3d/convert_views_dialog.h"
#include "views3d/scale_choice.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"
#include "views3d/zoom_window.h"

namespace krvn {

namespace {

constexpr int32_t kQvChangedRedraw = 64;
constexpr int32_t kQvSlotNameMax = 11;

constexpr int32_t kLabelQvLevel = 36;
constexpr int32_t kLabelStore = 126;
constexpr int32_t kLabelQvRename = 127;
constexpr int32_t kLabelToScale = 128;
constexpr int32_t kLabelZoomWindow = 129;
constexpr int32_t kLabelRestoreLayers = 251;
constexpr int32_t kLabelConvert = 1009;
constexpr int32_t kLabelAll = 1011;
constexpr int32_t kLabelNone = 1012;
constexpr int32_t kLabelConvertOrder = 1010;
constexpr int32_t kLabelGo = 125;
constexpr int32_t kLabelQvExit = 233;
constexpr int32_t kMsgViewsPrompt = 287;
constexpr int32_t kMsgStorePrompt = 288;
constexpr int32_t kMsgQvRenamePrompt = 289;
constexpr int32_t kMsgNamePrompt = 290;
constexpr int32_t kMsgConvertPrompt = 3137;
constexpr int32_t kMsgOrderOn = 3143;
constexpr int32_t kMsgOrderOff = 3144;
constexpr int32_t kMsgRestoreOn = 644;
constexpr int32_t kMsgRestoreOff = 645;
constexpr int32_t kMsgConverting = 3138;
constexpr int32_t kMsgConverted = 3139;
constexpr int32_t kMsgConvertedEnd = 3140;
constexpr int32_t kMsgConvertDone = 3141;
constexpr int32_t kMsgConvertCount = 3142;
constexpr int32_t kMsgNotAViewName = 3145;

enum QuickViewsState : int32_t {
  kQvDone = 0,
  kQvMain = 1,
  kQvToScale = 2,
  kQvZoomWindow = 3,
  kQvRecall = 4,
  kQvStore = 5,
  kQvName = 6,
  kQvRename = 7,
  kQvChoose = 8,
  kQvConvert = 9,
};

std::string QvQuoted(const std::string& s) { return "'" + s + "'"; }

// The window from a slot: its scale and corner, or scale entry 10 about the
// origin for an empty slot or a scale beyond the list in use.
void QvWindowFromSlot(const ViewSlot& slot) {
  const int32_t k = slot.scaleIndex;
  if (k > 0 && k <= ScaleEntriesInUse()) {
    ScaleTable.currentIndex = k;
    ScaleTable.currentFactor = ScaleEntryFactor(k);
    ScaleTable.cornerX = slot.x;
    ScaleTable.cornerY = slot.y;
    return;
  }
  const double s = ScaleEntryFactor(kQuickViewEmptyScale);
  ScaleTable.currentIndex = kQuickViewEmptyScale;
  ScaleTable.currentFactor = s;
  if (UsableViewScale(s)) {
    ScaleTable.cornerX = -(view_areawidth() / 2) / s;
    ScaleTable.cornerY = -(view_areaheight() / 2) / s;
  }
  wrterri(kMsgQuickViewEmpty, true);
}

lgl_addr QvFirstLayerOn() {
  int32_t guard = 0;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard < 1000000; a = lyr_next(a), ++guard)
    if (lyr_ison(a)) return a;
  return NilAddr();
}

// The display and the layers' on flags, to be put back after a conversion.
struct QuickViewsEntryDisplay {
  ViewRecord view;
  std::vector<std::pair<lgl_addr, bool>> layers;
  lgl_addr current;

  QuickViewsEntryDisplay() {
    view_init(view);
    view_getcurr(view);
    int32_t guard = 0;
    for (lgl_addr a = lyr_first(); !isnil(a) && guard < 1000000; a = lyr_next(a), ++guard)
      layers.emplace_back(a, lyr_ison(a));
    current = SavevarCurrentLayer();
  }
  void Restore() const {
    for (const auto& [a, on] : layers)
      if (lyr_ison(a) != on) lyr_seton(a, on, false);
    lyr_setcurr(current, false, false);
    view_display(view, false, true);
  }
};

void QvLabelNames(const QuickViewsRecord* r) {
  for (int32_t n = 1; n <= kViewSlotCount; ++n) {
    const std::string name = ViewSlotName(SavevarViewSlot(n)).substr(0, 8);
    Lblsett(n, name, r && r->chosen[n - 1], name);
  }
}

int32_t QvKeyRequest(QuickViewsRecord& r) {
  int32_t next = kResultDone;
  callGetchar(&r.key, &next);
  return next;
}

int32_t QvShowMain(QuickViewsRecord& r) {
  r.state = kQvMain;
  wrtlvli(kLabelQvLevel);
  Lblsinit();
  QvLabelNames(nullptr);
  Lblseti(12, kLabelStore);
  Lblseti(13, kLabelQvRename);
  Lblseti(14, kLabelToScale);
  Lblseti(15, kLabelZoomWindow);
  lblsetti(16, kLabelRestoreLayers, SavevarViewsRestoreLayers());
  Lblseti(18, kLabelConvert);
  Lblseti(20, kLabelQvExit);
  lblson1();
  wrtmsgi(kMsgViewsPrompt, true);
  return QvKeyRequest(r);
}

int32_t QvShowPick(QuickViewsRecord& r, int32_t state, int32_t prompt) {
  r.state = state;
  wrtlvli(kLabelQvLevel);
  Lblsinit();
  QvLabelNames(state == kQvChoose ? &r : nullptr);
  if (state == kQvChoose) {
    Lblseti(12, kLabelAll);
    Lblseti(13, kLabelNone);
    lblsetti(16, kLabelConvertOrder, r.convertInOrder != 0);
    Lblseti(18, kLabelGo);
  }
  Lblseti(20, kLabelQvExit);
  lblson1();
  wrtmsgi(prompt, true);
  return QvKeyRequest(r);
}

int32_t QvAskName(QuickViewsRecord& r) {
  r.state = kQvName;
  wrtlvli(kLabelQvLevel);
  Lblsinit();
  lblson1();
  wrtmsgi(kMsgNamePrompt, true);
  const std::string name = ViewSlotName(SavevarViewSlot(r.slot));
  r.name[0] = static_cast<uint8_t>(std::min<size_t>(name.size(), kQvSlotNameMax));
  std::memcpy(r.name + 1, name.data(), r.name[0]);
  int32_t next = kResultDone;
  callDGetstr_fill(r.name, kQvSlotNameMax, &r.request.field, &next);
  return next;
}

int32_t QvSubMenu(QuickViewsRecord& r, int32_t state, int32_t menu) {
  if (!RegisteredStateProc(menu)) return QvShowMain(r);
  r.state = state;
  MState().next_args = nullptr;
  return menu;
}

int32_t QvOnMainKey(QuickViewsRecord& r) {
  const int32_t k = FnKeyConv(r.key);
  if (k >= 1 && k <= kViewSlotCount) {
    r.state = kQvRecall;
    int32_t next = kResultDone;
    callView(k, &r.request.value, &next);
    return next;
  }
  switch (k) {
    case 12: return QvShowPick(r, kQvStore, kMsgStorePrompt);
    case 13: return QvShowPick(r, kQvRename, kMsgQvRenamePrompt);
    case 14: return QvSubMenu(r, kQvToScale, kMenuToScale);
    case 15: return QvSubMenu(r, kQvZoomWindow, kMenuWindowin);
    case 16:
      SetSavevarViewsRestoreLayers(!SavevarViewsRestoreLayers());
      wrterri(SavevarViewsRestoreLayers() ? kMsgRestoreOn : kMsgRestoreOff, true);
      return QvShowMain(r);
    case 18: return QvShowPick(r, kQvChoose, kMsgConvertPrompt);
    case 20: r.state = kQvDone; return kResultDone;
    default: return QvShowMain(r);
  }
}

int32_t QvOnChooseKey(QuickViewsRecord& r) {
  const int32_t k = FnKeyConv(r.key);
  if (k >= 1 && k <= kViewSlotCount) {
    r.chosen[k - 1] = r.chosen[k - 1] ? 0 : 1;
  } else if (k == 12 || k == 13) {
    std::memset(r.chosen, k == 12 ? 1 : 0, sizeof r.chosen);
  } else if (k == 16) {
    r.convertInOrder = r.convertInOrder ? 0 : 1;
    wrterri(r.convertInOrder ? kMsgOrderOn : kMsgOrderOff, true);
  } else if (k == 18) {
    r.state = kQvConvert;
    Lblsinit();
    lblson1();
    int32_t chosen = 0;
    for (uint8_t c : r.chosen) chosen += c ? 1 : 0;
    if (chosen > 0) RunConvertViewsDialog(r.chosen, chosen, r.convertInOrder != 0);
    return QvShowMain(r);
  } else if (k == 20 || r.key == kKeyExitCode) {
    return QvShowMain(r);
  }
  return QvShowPick(r, kQvChoose, kMsgConvertPrompt);
}

}  // namespace

bool QuickViewSwitchLayers(int32_t view, int32_t position, lgl_addr& reached) {
  if (view < 1 || view > kViewSlotCount || position < 0) return false;
  lgl_addr a = lyr_first();
  for (int32_t i = 0; i < position && !isnil(a); ++i) a = lyr_next(a);
  LyrRecord probe;
  if (isnil(a) || !lyr_get(a, probe)) return false;
  reached = a;
  int32_t guard = 0;
  for (lgl_addr l = lyr_first(); !isnil(l) && guard < 1000000; l = lyr_next(l), ++guard) {
    LyrRecord r;
    if (!lyr_get(l, r)) continue;
    const uint8_t on = LyrViewBit(r, view) ? 1 : 0;
    if (r.on == on) continue;
    r.on = on;
    lyr_put(r);
  }
  return true;
}

void quickview_recall(int32_t view) {
  if (view < 1 || view > kViewSlotCount) return;
  ViewHistoryPush(ScaleTable.currentIndex, ScaleTable.cornerY, ScaleTable.cornerX, ScaleTable.currentFactor);
  if (KVDispList* list = ActiveDispList()) dl_clear(*list);
  const ViewSlot slot = SavevarViewSlot(view);
  QvWindowFromSlot(slot);
  ApplyScaleTableView();
  wrtscl();
  lgl_addr reached;
  if (slot.layerPos != kNoLayerPosition && SavevarViewsRestoreLayers() &&
      QuickViewSwitchLayers(view, slot.layerPos, reached)) {
    lyr_setcurr(lyr_ison(reached) ? reached : QvFirstLayerOn(), true, true);
    dwg_redraw(0, false, true);
    return;
  }
  Shell().SetDrawingChanged(kQvChangedRedraw);
}

bool quickview_store(int32_t view) {
  if (view < 1 || view > kViewSlotCount) return false;
  if (ScaleTable.currentIndex <= 0) {
    wrterri(kMsgQuickViewFreeZoom, true);
    return false;
  }
  ViewSlot slot = SavevarViewSlot(view);
  slot.scaleIndex = ScaleTable.currentIndex;
  slot.x = ScaleTable.cornerX;
  slot.y = ScaleTable.cornerY;
  slot.layerPos = lyr_index(SavevarCurrentLayer());
  SetSavevarViewSlot(view, slot);
  int32_t guard = 0;
  for (lgl_addr l = lyr_first(); !isnil(l) && guard < 1000000; l = lyr_next(l), ++guard) {
    LyrRecord r;
    if (!lyr_get(l, r) || LyrViewBit(r, view) == (r.on != 0)) continue;
    SetLyrViewBit(r, view, r.on != 0);
    lyr_put(r);
  }
  return true;
}

bool quickview_convert(int32_t view, bool /*keepOrder*/) {
  if (view < 1 || view > kViewSlotCount) return false;
  const ViewSlot slot = SavevarViewSlot(view);
  QvWindowFromSlot(slot);
  ApplyScaleTableView();
  lgl_addr reached;
  if (slot.layerPos != kNoLayerPosition && SavevarViewsRestoreLayers() &&
      QuickViewSwitchLayers(view, slot.layerPos, reached))
    lyr_setcurr(reached, false, false);
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  SetViewName(v, ViewSlotName(slot));
  v.keepFlag = SavevarViewsRestoreLayers() ? 1 : 0;
  lgl_addr first = SvFirstView(), last = SvLastView();
  // The views keep the order they are converted in (1 to 10, or 10 to 1).
  if (!view_new(v, first, last, true)) return false;
  SetSvFirstView(first);
  SetSvLastView(last);
  return true;
}

int32_t QuickViewsConvertChosen(const uint8_t chosen[kViewSlotCount], bool inOrder,
                                const std::function<void(const std::string&)>& report,
                                const std::function<void()>& step) {
  const QuickViewsEntryDisplay entry;
  int32_t count = 0;
  for (int32_t i = 0; i < kViewSlotCount; ++i) {
    const int32_t v = inOrder ? i + 1 : kViewSlotCount - i;
    if (!chosen[v - 1]) continue;
    const std::string name = ViewSlotName(SavevarViewSlot(v));
    report(msg_get(kMsgConverting) + QvQuoted(name));
    std::string error;
    if (!view_checkname(name, error, 255)) {
      report(QvQuoted(name) + msg_get(kMsgNotAViewName));
      continue;
    }
    if (quickview_convert(v, inOrder)) {
      ++count;
      report(msg_get(kMsgConverted) + QvQuoted(name) + msg_get(kMsgConvertedEnd));
      step();
    }
  }
  entry.Restore();
  report(msg_get(kMsgConvertDone));
  report(std::to_string(count) + msg_get(kMsgConvertCount));
  return count;
}

int32_t QuickViewsCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(QuickViewsRecord));
    return kResultDone;
  }
  auto& r = *static_cast<QuickViewsRecord*>(*record);
  if (action == kActionCancel) {
    r.state = kQvDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.convertInOrder = 1;
    std::memset(r.chosen, 0, sizeof r.chosen);
    return QvShowMain(r);
  }
  switch (r.state) {
    case kQvMain: return QvOnMainKey(r);
    case kQvStore: {
      const int32_t k = FnKeyConv(r.key);
      if (k >= 1 && k <= kViewSlotCount) {
        if (!quickview_store(k)) return QvShowMain(r);
        r.slot = k;
        return QvAskName(r);
      }
      if (k == 20 || r.key == kKeyExitCode) return QvShowMain(r);
      return QvShowPick(r, kQvStore, kMsgStorePrompt);
    }
    case kQvRename: {
      const int32_t k = FnKeyConv(r.key);
      if (k >= 1 && k <= kViewSlotCount) {
        r.slot = k;
        return QvAskName(r);
      }
      if (k == 20 || r.key == kKeyExitCode) return QvShowMain(r);
      return QvShowPick(r, kQvRename, kMsgQvRenamePrompt);
    }
    case kQvName: {
      const FieldRequest answer = r.request.field;
      if (answer.answerKind == 0) {
        ViewSlot slot = SavevarViewSlot(r.slot);
        SetViewSlotName(slot, std::string(reinterpret_cast<const char*>(r.name + 1), r.name[0]));
        SetSavevarViewSlot(r.slot, slot);
      }
      return QvShowMain(r);
    }
    case kQvChoose: return QvOnChooseKey(r);
    default: return QvShowMain(r);
  }
}

int32_t QuickViewRecallState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action != kActionEnter) return kResultDone;
  ValueRequest a{};
  if (args && *args) std::memcpy(&a, *args, sizeof a);
  quickview_recall(a.value);
  return kResultDone;
}

void RegisterQuickViews() {
  RegisterStateProc(kMenuQuickViews, &QuickViewsCommand);
  RegisterStateProc(kMenuQuickViewRecall, &QuickViewRecallState);
}

}  // namespace krvn
