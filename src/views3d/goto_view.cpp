#include "views3d/goto_view.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/db_errors.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "database/view_relink.h"
#include "display/entity_pick.h"
#include "commands/selection.h"
#include "layers_symbols/symbol_view_states.h"
#include "platform/dialogs.h"
#include "views3d/saved_views.h"
#include "views3d/view_steps.h"

namespace krvn {

static_assert(kSelFenceRoom == kFenceRoom);

namespace {

constexpr int32_t kGotoNameMax = 80;
constexpr int32_t kGotoPickMode = 5;

std::string GotoTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Every view of the chain in order, kind and all; a link back to a view
// already met, or one that cannot be read, ends the walk with error 820.
std::vector<ViewRecord> GotoAllViews() {
  std::vector<ViewRecord> out;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (lgl_addr a = SvFirstView(); !isnil(a);) {
    if (!seen.insert({a.page, a.offset}).second) raise_dberr(kDbErrViewFetch);
    ViewRecord v;
    view_fetch(v, a);
    out.push_back(v);
    a = v.next;
  }
  return out;
}

std::vector<lgl_addr> GotoShownViews() {
  std::vector<lgl_addr> out;
  for (const ViewRecord& v : GotoAllViews())
    if (v.isSheet == 0) out.push_back(lgl_addr{v.addr});
  return out;
}

int32_t GotoIndexOf(const std::vector<lgl_addr>& list, lgl_addr a) {
  for (size_t i = 0; i < list.size(); ++i)
    if (eq_lgl_addr(list[i], a)) return static_cast<int32_t>(i);
  return -1;
}

// The page start as an index into the shown views: an address no longer
// among them starts at the first.
int32_t GotoPageIndex(const std::vector<lgl_addr>& list, lgl_addr first) { return std::max(0, GotoIndexOf(list, first)); }

std::string GotoShortText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void GotoSetShortText(uint8_t* s, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

// ---- linked detail views ----

// Detail views carry the CRC-16 text of the name of the view they detail.
void GotoForEachDetailOf(const std::string& name, const std::function<void(ViewRecord&, AtrRecord&)>& fn) {
  const std::string key = crc16str(name);
  for (ViewRecord v : GotoAllViews()) {
    if (v.isSheet == 0) continue;
    AtrRecord a;
    if (atr_viewfind(v, key, a)) fn(v, a);
  }
}

void GotoRemoveViewAtr(ViewRecord& v, const char* name) {
  AtrRecord a;
  for (int guard = 0; guard < 64 && atr_viewfind(v, name, a); ++guard) view_delatr(a, v);
}

void GotoPutViewString(ViewRecord& v, const std::string& name, const std::string& value) {
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, name);
  SetAtrString(a, value);
  atr_link2view(a, v, ActiveAddrSpace());
}

// ---- the state ----

int32_t GotoKeyRequest(GotoViewRecord& r) {
  int32_t next = kResultDone;
  callGetchar(&r.key, &next);
  return next;
}

void GotoLabelsFor(GotoViewRecord& r, bool withExit) {
  Lblsinit();
  ViewPageLabels(r.page, r.pageFirst, r.hasNext, withExit, true, r.hasPrev);
}

int32_t GotoShowMain(GotoViewRecord& r) {
  r.state = kGotoMain;
  wrtlvli(kLabelGotoViewLevel);
  GotoLabelsFor(r, false);
  Lblseti(13, kLabelGotoLinkedViews);
  lblsetti(14, kLabelGotoApplyLayers, SavevarViewByNumberSwitchesLayers());
  Lblseti(15, kLabelGotoAddView);
  Lblseti(16, kLabelGotoUpdateView);
  Lblseti(17, kLabelGotoDeleteView);
  Lblseti(18, kLabelGotoReorderView);
  Lblseti(19, kLabelGotoRenameView);
  Lblseti(20, kLabelGotoExit);
  lblson1();
  wrtmsgi(kMsgGotoViewPrompt, true);
  int32_t next = kResultDone;
  callGetpoint(kGotoPickMode, &r.request.pick, 0, &next);
  return next;
}

int32_t GotoShowKeyState(GotoViewRecord& r, int32_t state) {
  r.state = state;
  static constexpr int32_t kPrompts[] = {0, 0, kMsgGotoUpdatePrompt, kMsgGotoRenamePrompt, kMsgGotoDeletePrompt, 0, 0,
                                         kMsgGotoReorderFirstPrompt, kMsgGotoReorderTargetPrompt, kMsgGotoLinkPrompt};
  wrtlvli(state == kGotoLink ? kLabelGotoLinkedViews : kLabelGotoViewLevel);
  GotoLabelsFor(r, true);
  lblson1();
  wrtmsgi(kPrompts[state], true);
  return GotoKeyRequest(r);
}

int32_t GotoShowNameEntry(GotoViewRecord& r, int32_t state) {
  r.state = state;
  wrtlvli(kLabelGotoViewLevel);
  GotoLabelsFor(r, false);
  lblson1();
  wrtmsgi(state == kGotoAdd ? kMsgGotoAddNamePrompt : state == kGotoAddAgain ? kMsgGotoAddAgainPrompt : kMsgGotoRenameNamePrompt,
          true);
  int32_t next = kResultDone;
  callDGetstr_fill(r.name, kGotoNameMax, &r.request.field, &next);
  return next;
}

int32_t GotoShow(GotoViewRecord& r) {
  switch (r.state) {
    case kGotoAdd:
    case kGotoAddAgain:
    case kGotoRenameName: return GotoShowNameEntry(r, r.state);
    case kGotoUpdate:
    case kGotoRename:
    case kGotoDelete:
    case kGotoReorderFirst:
    case kGotoReorderTarget:
    case kGotoLink: return GotoShowKeyState(r, r.state);
    default: return GotoShowMain(r);
  }
}

void GotoSuggestName(GotoViewRecord& r) {
  GotoSetShortText(r.name, 133, msg_get(kMsgGotoNewViewName) + std::to_string(ViewCount() + 1));
}

// A key that turns the page; true when it was one.
bool GotoTurnPage(GotoViewRecord& r, int32_t key) {
  const int32_t k = FnKeyConv(key);
  if (key == kKeyPageUp || (k == 11 && r.hasPrev)) {
    ViewPagePrev(r.pageFirst);
    return true;
  }
  if (key == kKeyPageDown || (k == 12 && r.hasNext)) {
    ViewPageNext(r.pageFirst);
    return true;
  }
  return false;
}

int32_t GotoGlobalKey_(GotoViewRecord& r, int32_t key) {
  r.returnState = r.state;
  r.state = kGotoGlobalKey;
  r.request.forward.value = key;
  int32_t next = kResultDone;
  callGlobalesc(key, &r.request.forward, &next);
  return next;
}

lgl_addr GotoViewOnKey(const GotoViewRecord& r, int32_t key) {
  const int32_t k = FnKeyConv(key);
  return k >= 1 && k <= kViewKeys ? r.page[k - 1] : NilAddr();
}

int32_t GotoOnMainKey(GotoViewRecord& r, int32_t key) {
  if (GotoTurnPage(r, key)) return GotoShowMain(r);
  const lgl_addr view = GotoViewOnKey(r, key);
  if (!isnil(view)) {
    ViewGoto(view);
    return GotoShowMain(r);
  }
  switch (FnKeyConv(key)) {
    case 13: return GotoShowKeyState(r, kGotoLink);
    case 14:
      SetSavevarViewByNumberSwitchesLayers(!SavevarViewByNumberSwitchesLayers());
      wrterri(SavevarViewByNumberSwitchesLayers() ? kMsgGotoApplyLayersOn : kMsgGotoApplyLayersOff, true);
      return GotoShowMain(r);
    case 15:
      GotoSuggestName(r);
      return GotoShowNameEntry(r, kGotoAdd);
    case 16: return GotoShowKeyState(r, kGotoUpdate);
    case 17: return GotoShowKeyState(r, kGotoDelete);
    case 18: return GotoShowKeyState(r, kGotoReorderFirst);
    case 19: return GotoShowKeyState(r, kGotoRename);
    case 20: r.state = kGotoDone; return kResultDone;
    default: break;
  }
  if (isFnKey(key)) return GotoShowMain(r);
  return GotoGlobalKey_(r, key);
}

int32_t GotoOnViewKey(GotoViewRecord& r) {
  const int32_t key = r.key;
  if (GotoTurnPage(r, key)) return GotoShow(r);
  const int32_t k = FnKeyConv(key);
  if (k == 20 || key == kKeyExitCode) {
    if (r.state == kGotoReorderTarget) return GotoShowKeyState(r, kGotoReorderFirst);
    return GotoShowMain(r);
  }
  const lgl_addr view = GotoViewOnKey(r, key);
  if (isnil(view)) return isFnKey(key) ? GotoShow(r) : GotoGlobalKey_(r, key);
  switch (r.state) {
    case kGotoUpdate:
      ViewStoreCurrent(view);
      return GotoShowMain(r);
    case kGotoRename:
      if (!view_get(r.edit, view)) return GotoShow(r);
      GotoSetShortText(r.name, 133, GotoTrim(ViewName(r.edit)));
      return GotoShowNameEntry(r, kGotoRenameName);
    case kGotoDelete: ViewDelete(r, k); return GotoShowKeyState(r, kGotoDelete);
    case kGotoReorderFirst:
      r.moveFrom = view;
      return GotoShowKeyState(r, kGotoReorderTarget);
    case kGotoReorderTarget:
      r.moveTo = view;
      ViewMove(r.moveTo, r.moveFrom, r.pageFirst);
      return GotoShowKeyState(r, kGotoReorderFirst);
    case kGotoLink: {
      if (!view_get(r.edit, view)) return GotoShow(r);
      r.state = kGotoLinkSelection;
      wrtlvli(kLabelGotoLinkedViews);
      wrterr(msg_get(kMsgGotoLinkSelection) + GotoTrim(ViewName(r.edit)), true);
      mode_init(r.mode);
      int32_t next = kResultDone;
      callSelEntsMsg(kMsgGotoLinkSelect, &r.mode, r.fence, &r.request.select, &next);
      return next;
    }
    default: return GotoShow(r);
  }
}

int32_t GotoOnNameEntered(GotoViewRecord& r) {
  const FieldRequest answer = r.request.field;
  const bool entered = answer.answerKind == 0;
  const std::string name = GotoTrim(GotoShortText(r.name));
  if (r.state == kGotoRenameName) {
    if (entered) ViewRename(r.edit.addr, name);
    return GotoShowKeyState(r, kGotoRename);
  }
  if (!entered) return GotoShowMain(r);
  lgl_addr existing;
  if (!view_findtrim(name, existing) && ViewAddCurrent(name, r.pageFirst)) return GotoShowMain(r);
  GotoSuggestName(r);
  return GotoShowNameEntry(r, kGotoAddAgain);
}

void GotoLinkSelection(GotoViewRecord& r) {
  if (r.request.select.result != 0) return;
  const std::string name = GotoTrim(ViewName(r.edit));
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, r.mode);
    if (lyr_islocked(e.layer)) EntityLinkView(e, name, true, false);
  }
}

}  // namespace

// ---- views ---------------------------------------------------------------------------------------

bool IsSavedView(lgl_addr addr) {
  if (isnil(addr)) return false;
  for (lgl_addr a : GotoShownViews())
    if (eq_lgl_addr(a, addr)) return true;
  return false;
}

int32_t ViewCount() { return static_cast<int32_t>(GotoShownViews().size()); }

std::string ViewNameOf(lgl_addr addr) {
  ViewRecord v;
  return view_get(v, addr) ? GotoTrim(ViewName(v)) : std::string();
}

bool ViewGoto(lgl_addr view) {
  ViewRecord v;
  if (!view_get(v, view)) return false;
  wrterr(msg_get(kMsgViewShownBefore) + GotoTrim(ViewName(v)) + msg_get(kMsgViewShownAfter), false);
  view_display(v, SavevarViewByNumberSwitchesLayers(), true);
  // The view's window into the drawing window, drawn there.
  RedrawScaleTableView();
  LastShownView = v.addr;
  SetCurrentSavedView(v.addr);
  wrtview();
  return true;
}

bool ViewStoreCurrent(lgl_addr view) {
  ViewRecord old;
  if (!view_get(old, view)) return false;
  ViewRecord v;
  view_fromcurr(v);
  // What the view is, as against how it looks, stays.
  v.addr = lgl_addr{old.addr};
  v.addrSpace = old.addrSpace;
  v.next = lgl_addr{old.next};
  v.prev = lgl_addr{old.prev};
  v.lyrFirst = lgl_addr{old.lyrFirst};
  v.lyrLast = lgl_addr{old.lyrLast};
  v.curLayer = lgl_addr{old.curLayer};
  v.atrFirst = lgl_addr{old.atrFirst};
  v.atrLast = lgl_addr{old.atrLast};
  v.isSheet = old.isSheet;
  v.sheetFlag = old.sheetFlag;
  std::memcpy(v.name, old.name, sizeof v.name);
  std::memcpy(v.shortName, old.shortName, sizeof v.shortName);
  v.keepFlag = SavevarViewByNumberSwitchesLayers() ? 1 : 0;
  v.zoomExtents = SavevarNewViewZoomExtents() ? 1 : 0;
  view_storelayers(v);
  if (!view_update(v, true)) return false;
  wrterr(msg_get(kMsgGotoViewUpdatedBefore) + GotoTrim(ViewName(v)) + msg_get(kMsgGotoViewUpdatedAfter), true);
  ViewPutScaleAttributes(v);
  return true;
}

bool ViewDelete(GotoViewRecord& r, int32_t pageKey) {
  if (pageKey < 1 || pageKey > kViewKeys) return false;
  const lgl_addr addr = r.page[pageKey - 1];
  ViewRecord v;
  if (!view_get(v, addr)) return false;
  const std::vector<lgl_addr> list = GotoShownViews();
  const int32_t at = GotoIndexOf(list, addr);
  if (eq_lgl_addr(addr, r.pageFirst)) {
    if (at + 1 < static_cast<int32_t>(list.size()))
      r.pageFirst = list[at + 1];
    else if (at >= kViewKeys)
      r.pageFirst = list[at - kViewKeys];  // the last page emptied: the one before
    else
      r.pageFirst = at > 0 ? list[at - 1] : NilAddr();
  }
  if (eq_lgl_addr(CurrentSavedView(), addr)) SetCurrentSavedView(NilAddr());
  const std::string name = GotoTrim(ViewName(v));
  if (SavevarSheetViewsFollowLayers()) {
    const std::string key = crc16str(name);
    GotoForEachDetailOf(name, [&](ViewRecord& d, AtrRecord&) {
      GotoRemoveViewAtr(d, key.c_str());
      GotoRemoveViewAtr(d, kViewAtrDetailLinked);
      view_update(d, false);
    });
  }
  lgl_addr first = SvFirstView(), last = SvLastView();
  if (!view_delete(v, first, last, true, true)) return false;
  SetSvFirstView(first);
  SetSvLastView(last);
  const std::vector<lgl_addr> after = GotoShownViews();
  if (GotoIndexOf(after, r.pageFirst) < 0) r.pageFirst = after.empty() ? NilAddr() : after.front();
  wrtview();
  return true;
}

bool ViewMove(lgl_addr target, lgl_addr moved, lgl_addr& pageStart) {
  if (eq_lgl_addr(target, moved)) return false;
  const std::vector<lgl_addr> list = GotoShownViews();
  const int32_t at = GotoIndexOf(list, moved);
  if (at < 0 || GotoIndexOf(list, target) < 0) return false;
  lgl_addr newStart = pageStart;
  if (eq_lgl_addr(pageStart, target))
    newStart = moved;
  else if (eq_lgl_addr(pageStart, moved))
    newStart = at + 1 < static_cast<int32_t>(list.size()) ? list[at + 1] : target;
  lgl_addr first = SvFirstView(), last = SvLastView();
  if (!view_relink(moved, target, first, last)) return false;
  SetSvFirstView(first);
  SetSvLastView(last);
  pageStart = newStart;
  SetCurrentSavedView(moved);
  wrtview();
  return true;
}

bool ViewRename(lgl_addr view, const std::string& entered) {
  ViewRecord v;
  if (!view_get(v, view)) return false;
  std::string error;
  if (!view_checkname(entered, error, 255)) {
    wrterr(error, true);
    return false;
  }
  const std::string name = GotoTrim(entered);
  const std::string old = GotoTrim(ViewName(v));
  Files().XrefViewRename(old, name);
  sym_view_rename(old, name);
  if (SavevarSheetViewsFollowLayers()) {
    const std::string oldKey = crc16str(old), newKey = crc16str(name);
    GotoForEachDetailOf(old, [&](ViewRecord& d, AtrRecord&) {
      AtrRecord a;
      if (atr_viewfind(d, oldKey, a)) {
        const std::string value = AtrString(a);
        GotoRemoveViewAtr(d, oldKey.c_str());
        GotoPutViewString(d, newKey, value);
      }
      if (SameTextIgnoringCase(GotoTrim(ViewName(d)), old)) SetViewName(d, name);
      GotoRemoveViewAtr(d, kViewAtrDetailLinked);
      GotoPutViewString(d, kViewAtrDetailLinked, name);
      view_update(d, false);
    });
  }
  if (!view_get(v, view)) return false;
  SetViewName(v, name);
  view_update(v, true);
  wrtview();
  return true;
}

// ---- linked entities ------------------------------------------------------------------------------

bool EntityLinkView(EntRecord& e, const std::string& name, bool set, bool interactive) {
  AtrRecord a;
  if (interactive && atr_find(e.atrfirst, kEntAtrLinkedView, a)) {
    const std::string question = msg_get(kMsgGotoRelinkQuestion) + AtrString(a) + ".\n" + msg_get(kMsgGotoRelinkQuestionEnd);
    if (platform::ShowMessageDialog(question, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes)
      return false;
  }
  for (int guard = 0; guard < 64 && atr_find(e.atrfirst, kEntAtrLinkedView, a); ++guard) atr_delent(a, e);
  if (set) {
    atr_init(a, kAtrString);
    SetAtrName(a, kEntAtrLinkedView);
    SetAtrString(a, name);
    if (!atr_link2ent(a, e)) return false;
  }
  return ent_update(e);
}

bool EntityOpenLinkedView(point p) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) return true;
  AtrRecord a;
  lgl_addr view;
  if (!atr_find(e.atrfirst, kEntAtrLinkedView, a) || !view_findtrim(GotoTrim(AtrString(a)), view) ||
      !IsSavedView(view))
    return false;
  return ViewGoto(view);
}

bool EntityOpenLinkedViewCmd() { return EntityOpenLinkedView(cursor_point); }

// ---- pages ---------------------------------------------------------------------------------------

void ViewPageLabels(lgl_addr page[kViewKeys], lgl_addr first, uint8_t& hasNext, bool withExit, bool labelsOn,
                    uint8_t& hasPrev) {
  const std::vector<lgl_addr> list = GotoShownViews();
  const int32_t start = GotoPageIndex(list, first);
  const lgl_addr current = CurrentSavedView();
  for (int32_t k = 0; k < kViewKeys; ++k) {
    const size_t i = static_cast<size_t>(start + k);
    page[k] = i < list.size() ? list[i] : NilAddr();
    if (!labelsOn || isnil(page[k])) continue;
    const std::string name = ViewNameOf(page[k]);
    Lblsett(k + 1, name, eq_lgl_addr(page[k], current), name);
  }
  hasPrev = start > 0 ? 1 : 0;
  hasNext = static_cast<size_t>(start + kViewKeys) < list.size() ? 1 : 0;
  if (!labelsOn) return;
  if (hasPrev) Lblseti(11, kLabelGotoPagePrev);
  if (hasNext) Lblseti(12, kLabelGotoPageNext);
  if (withExit) Lblseti(20, kLabelGotoExit);
}

bool ViewPageNext(lgl_addr& first) {
  const std::vector<lgl_addr> list = GotoShownViews();
  const size_t next = static_cast<size_t>(GotoPageIndex(list, first) + kViewKeys);
  if (next >= list.size()) return false;
  first = list[next];
  return true;
}

bool ViewPagePrev(lgl_addr& first) {
  const std::vector<lgl_addr> list = GotoShownViews();
  const int32_t start = GotoPageIndex(list, first);
  if (start == 0) return false;
  first = list[static_cast<size_t>(std::max(0, start - kViewKeys))];
  return true;
}

// ---- the command ---------------------------------------------------------------------------------

int32_t GotoViewCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(GotoViewRecord));
    return kResultDone;
  }
  auto& r = *static_cast<GotoViewRecord*>(*record);
  if (action == kActionCancel) {
    r.state = kGotoDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    const std::vector<lgl_addr> list = GotoShownViews();
    r.pageFirst = list.empty() ? NilAddr() : list.front();
    r.hasPrev = 0;
    r.hasNext = list.size() > static_cast<size_t>(kViewKeys) ? 1 : 0;
    r.savedInput = in_flag_get();
    return GotoShowMain(r);
  }
  switch (r.state) {
    case kGotoMain: {
      const PointRequest pick = r.request.pick;
      if (pick.kind != 0) return GotoOnMainKey(r, pick.key);
      EntityOpenLinkedView(point{pick.point[0], pick.point[1], pick.point[2]});
      return GotoShowMain(r);
    }
    case kGotoAdd:
    case kGotoAddAgain:
    case kGotoRenameName: return GotoOnNameEntered(r);
    case kGotoLinkSelection:
      GotoLinkSelection(r);
      return GotoShowKeyState(r, kGotoLink);
    case kGotoGlobalKey:
      r.state = r.returnState;
      return GotoShow(r);
    default: return GotoOnViewKey(r);
  }
}

void RegisterGotoView() {
  RegisterStateProc(kMenuGotoView, &GotoViewCommand);
  RegisterStateProc(kMenuGotoViewAlt, &GotoViewCommand);
}

}  // namespace krvn
