#include "plotting/layout/layout_mode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/extents.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "layers_symbols/layer_views.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "views3d/view_steps.h"
#include "database/views.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/layer_sets.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_view_edits.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_view_undo.h"
#include "database/undo_scopes.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout/sheet_compose.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plot_settings_file.h"

namespace krvn {

namespace {

constexpr int32_t kSubPlotMenu = 1;
constexpr int32_t kLayoutKeys = 10;
constexpr int32_t kCaptionLayout = 931;
constexpr int32_t kPromptLayout = 2485;
constexpr int32_t kPromptLayoutName = 2483;
constexpr int32_t kPickLeaveView = 5;
constexpr int32_t kViewWalkGuard = 100'000;
constexpr int32_t kLabelEditMenu = 985;
constexpr int32_t kLabelRename = 1172;
constexpr int32_t kLabelDelete = 933;
constexpr int32_t kPromptDelete = 2484;
constexpr int32_t kPromptRename = 4237;
constexpr int32_t kCaptionRenameName = 1332;
constexpr int32_t kPromptRenameName = 4238;
constexpr int32_t kLabelSheets = 941;
constexpr int32_t kLabelSheetRename = 1332;
constexpr int32_t kPromptSheets = 2540;
constexpr int32_t kMsgSheetShown = 2541;
constexpr int32_t kMsgSheetShown2 = 678;
constexpr int32_t kPromptSheetRename = 2613;
constexpr int32_t kCaptionSheetName = 132;
constexpr int32_t kPromptSheetName = 305;
constexpr int32_t kSheetCount = 256;
constexpr int32_t kStyleCurrent = 3;
constexpr int32_t kLayerKeys = 15;
constexpr int32_t kLabelLinkOption = 1468;
constexpr int32_t kLabelSavedViews = 36;
constexpr int32_t kPromptSavedViews = 2612;
constexpr int32_t kLayerInputWidth = 255;
constexpr int32_t kMsgViewsMoved = 4229;
constexpr int32_t kMsgMovedFrom = 4230;
constexpr int32_t kMsgCopiedFrom = 4231;
constexpr int32_t kMsgSheetTo = 4232;
constexpr int32_t kMsgViewChosen = 4235;
constexpr int32_t kMsgViewMoved = 4236;
constexpr int32_t kMsgSameSheet = 4239;
constexpr int32_t kMsgModelArea = 2610;
constexpr int32_t kMsgLinkOn = 5314;
constexpr int32_t kMsgLinkOff = 5315;
constexpr int32_t kPromptComposeSheet = 4868;
constexpr int32_t kPromptComposeAll = 4990;
constexpr int32_t kPromptSheetScale = 4988;
constexpr int32_t kMsgSheetScale = 4989;
constexpr int32_t kLabelScaleList = 1361;
// The list of plot scales is titled as such; the hatch commands' label
// for their own scale would call it a hatch scale.
constexpr int32_t kCaptionScaleList = 145;
constexpr int32_t kMsgCurrentScale = 171;

constexpr int32_t kMsgLinkedFrom = 5515;
constexpr const char* kAtrDetailLinked = "DetailLinked";

constexpr int32_t Fn(int32_t n) { return n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11; }

int32_t Sheet() { return SavevarLayoutSheet(); }

// The typed name: a length byte, then the characters.
std::string NameOf(const uint8_t* text, int32_t width) {
  const int32_t n = std::min<int32_t>(text[0], width);
  return std::string(reinterpret_cast<const char*>(text + 1), static_cast<size_t>(n));
}

void SetName(uint8_t* text, int32_t width, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(width));
  text[0] = static_cast<uint8_t>(n);
  std::memcpy(text + 1, s.data(), n);
}

// Keys 11 and 12 list views too when the INI says the keys do not page.
int32_t ExtraKeys() { return Read_Ini_Bool("General", "No Scroll Keys", false) ? 2 : 0; }
int32_t ListKeys() { return kLayoutKeys + ExtraKeys(); }

// The views a list shows: the layout views of the current sheet, or the
// ordinary saved views.
enum class ViewList { Layout, Saved };

bool Listed(const ViewRecord& v, ViewList which) {
  return which == ViewList::Layout ? IsLayoutViewOf(v, Sheet()) : v.isSheet == 0;
}

std::vector<lgl_addr> ListedViews(ViewList which) {
  std::vector<lgl_addr> out;
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kViewWalkGuard && view_get(v, at); ++guard) {
    const lgl_addr next = v.next;
    if (Listed(v, which)) out.push_back(at);
    at = next;
  }
  return out;
}

// Where the page starts in the list; a page start that is not listed
// (another sheet's view, a deleted one) starts at the first.
size_t PageIndex(const PlotterState& s, const std::vector<lgl_addr>& all) {
  for (size_t i = 0; i < all.size(); ++i)
    if (eq_lgl_addr(all[i], s.pageStart)) return i;
  return 0;
}

lgl_addr* KeyTable(PlotterState& s, ViewList which) {
  return which == ViewList::Layout ? s.layoutKeys : s.savedKeys;
}

std::string LinkedName(const ViewRecord& v) {
  AtrRecord a;
  if (!atr_viewfind(v, kAtrDetailLinked, a) || (a.atrtype != kAtrString && a.atrtype != kAtrLongString)) return {};
  return TrimBlanks(AtrString(a));
}

// A page of the list on keys 1 .. 10 + E; without the extra keys, 11 and 12
// offer the earlier and the later page.
void ListViews(PlotterState& s, ViewList which = ViewList::Layout) {
  lgl_addr* keys = KeyTable(s, which);
  for (int32_t k = 0; k < 12; ++k) keys[k] = NilAddr();
  const std::vector<lgl_addr> all = ListedViews(which);
  const size_t at = PageIndex(s, all);
  if (!all.empty()) s.pageStart = all[at];
  const size_t n = std::min(all.size() - std::min(at, all.size()), static_cast<size_t>(ListKeys()));
  ViewRecord v;
  for (size_t k = 0; k < n; ++k) {
    if (!view_get(v, all[at + k])) continue;
    const std::string name = TrimBlanks(ViewName(v));
    const int32_t key = static_cast<int32_t>(k) + 1;
    keys[k] = all[at + k];
    if (which == ViewList::Saved) {
      Lblset(key, name, name);
      continue;
    }
    std::string hint = "\"" + name + "\"" + msg_get(4855) + TrimBlanks(ScaleEntryName(v.scaleIndex));
    const std::string linked = LinkedName(v);
    if (linked.empty()) {
      Lblset(key, name, hint);
    } else {
      hint += msg_get(kMsgLinkedFrom) + "\"" + linked + "\"";
      lblsettf(key, name, kStyleCurrent, hint);
    }
  }
  s.pageEarlier = at > 0 ? 1 : 0;
  s.pageLater = at + n < all.size() ? 1 : 0;
  if (ExtraKeys() == 0) {
    if (s.pageEarlier) Lblseti(11, 53);
    if (s.pageLater) Lblseti(12, 52);
  }
}

// Keys 11/12 (without the extra keys), PgUp and PgDn turn the page; true
// for a page key.
bool PageViews(PlotterState& s, ViewList which) {
  if (s.pick.kind == 0) return false;
  const int32_t key = s.pick.key;
  const int32_t n = FnKeyConv(key);
  const bool back = key == kKeyPageUp || (ExtraKeys() == 0 && n == 11);
  const bool forth = key == kKeyPageDown || (ExtraKeys() == 0 && n == 12);
  if (!back && !forth) return false;
  const std::vector<lgl_addr> all = ListedViews(which);
  if (all.empty()) return true;
  const size_t at = PageIndex(s, all), step = static_cast<size_t>(ListKeys());
  if (back) s.pageStart = all[at > step ? at - step : 0];
  else if (at + step < all.size()) s.pageStart = all[at + step];
  return true;
}

// A view address from a key or a frame, still a view of the list.
bool LiveView(lgl_addr addr, ViewList which) {
  ViewRecord v;
  return !isnil(addr) && view_get(v, addr) && Listed(v, which);
}

// A key or a click for a list on the keys: PgUp and PgDn come back as
// keys rather than moving the view. While the sheet is shown, the drawing
// window hints at the layout view under the resting cursor.
void PickFromList(PlotterState& s, int32_t& next) {
  s.pick.kind = 0;
  callGetpoint(kPickLeaveView, &s.pick, 0, &next);
  s.pick.callFlag = 0;
  LayoutHoverMode() = s.sheetShown != 0;
}

// The placement's work on one view of the shown sheet leaves the window
// on that view's mapping: the sheet's is put back after it.
void KeepSheetWindow(PlotterState& s) {
  s.sheetWindow = PlotterViewWindow{ScaleTable.currentIndex, ScaleTable.cornerX, ScaleTable.cornerY,
                                    ScaleTable.currentFactor};
}

void RestoreSheetWindow(const PlotterState& s) {
  ScaleTable.currentIndex = s.sheetWindow.scaleIndex;
  ScaleTable.cornerX = s.sheetWindow.cornerX;
  ScaleTable.cornerY = s.sheetWindow.cornerY;
  ScaleTable.currentFactor = s.sheetWindow.factor;
  ApplyScaleTableView();
}

void Request(PlotterState& s, lgl_addr view, int32_t mode, int32_t& next) {
  const uint8_t shown = s.sheetShown;
  s.sheetOnCanvas = 1;
  menuSub346(shown, shown ? 0 : 1, view, 0, 0, mode, Sheet(), &s.layout, &next);
}

// The view a click inside a frame or a listed key picks; nil for anything
// else, and for a view deleted since it was listed or framed.
lgl_addr PickedView(PlotterState& s, ViewList which = ViewList::Layout) {
  lgl_addr picked = NilAddr();
  if (s.pick.kind == 0) {
    detailrectype frame;
    // The frames are where the sheet put them only while it is shown.
    if (which == ViewList::Layout && s.sheetShown &&
        LayoutFrameAt(point{s.pick.point[0], s.pick.point[1], 0}, frame))
      picked = frame.view;
  } else {
    const int32_t n = FnKeyConv(s.pick.key);
    if (n >= 1 && n <= ListKeys()) picked = KeyTable(s, which)[n - 1];
  }
  return LiveView(picked, which) ? picked : NilAddr();
}

void EditView(PlotterState& s, lgl_addr view) {
  s.layoutView = view;
  s.sub = kSubLayoutEdit;
}

void DeleteLayoutView(lgl_addr addr) {
  ViewRecord v;
  if (!view_get(v, addr)) return;
  RecordLayoutViewRemoval(addr);
  QuietUndo quiet;
  RegisterLayoutFrame(false, point{}, point{}, 0, std::string(), addr);
  if (!view_del(v)) return;
  if (--SheetViewCount <= 0) SheetViewCount = 0;
}

// The page start leaves a view about to be deleted: to its next view,
// else its previous one, else none.
void PageStartLeaves(PlotterState& s, lgl_addr view) {
  if (!eq_lgl_addr(s.pageStart, view)) return;
  const std::vector<lgl_addr> all = ListedViews(ViewList::Layout);
  s.pageStart = NilAddr();
  for (size_t i = 0; i < all.size(); ++i)
    if (eq_lgl_addr(all[i], view)) {
      if (i + 1 < all.size()) s.pageStart = all[i + 1];
      else if (i > 0) s.pageStart = all[i - 1];
    }
}

// Deletes the view and stays in the delete menu while views are left.
void DeleteListedView(PlotterState& s, lgl_addr view) {
  PageStartLeaves(s, view);
  DeleteLayoutView(view);
  s.sub = SheetViewCount > 0 ? kSubLayoutDelete : kSubLayoutEditMenu;
}

void EditMenuInput(PlotterState& s) {
  if (PageViews(s, ViewList::Layout)) return;
  const lgl_addr picked = PickedView(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  const bool any = SheetViewCount > 0;
  switch (s.sub) {
    case kSubLayoutEditMenu:
      if (!isnil(picked)) EditView(s, picked);
      else if (key == Fn(13) && any) s.sub = kSubLayoutRename;
      else if (key == Fn(14) && any) s.sub = kSubLayoutUpdate;
      else if (key == Fn(15) && any) s.sub = kSubLayoutDelete;
      else if (key == Fn(16) && any) s.sub = kSubLayoutModelArea;
      else if (key == Fn(17) && any) s.sub = kSubLayoutLayers;
      else if ((key == Fn(18) || key == Fn(19)) && any) {
        s.moveViews = key == Fn(18) ? 1 : 0;
        s.sub = kSubLayoutMoveView;
      } else if (key == kKeyExitCode) {
        s.sub = kSubLayoutMenu;
      }
      break;
    case kSubLayoutDelete:
      if (!isnil(picked) && s.sheetShown) {
        // The sheet stays: the placement takes the view off it, then it goes.
        s.layoutView = picked;
        s.sub = kSubLayoutDeleteShown;
      } else if (!isnil(picked)) {
        DeleteListedView(s, picked);
      } else if (key == kKeyExitCode) {
        s.sub = kSubLayoutEditMenu;
      }
      break;
    case kSubLayoutRename:
      if (!isnil(picked)) {
        s.layoutView = picked;
        s.sub = kSubLayoutRenameName;
      } else if (key == kKeyExitCode) {
        s.sub = kSubLayoutEditMenu;
      }
      break;
    default: break;
  }
}

void RenameLayoutView(PlotterState& s) {
  ViewRecord v;
  if (s.nameRequest.answerKind != 0 || !view_get(v, s.layoutView)) return;
  const std::string name = TrimBlanks(NameOf(s.layoutName, kLayoutNameWidth));
  const std::string old = TrimBlanks(ViewName(v));
  if (name.empty() || name == old) return;
  xref_view_rename(old, name);
  SetViewName(v, name);
  view_update(v, true);
  RenameLayoutFrame(v.addr, name);
}

void MarkUsedSheets(PlotterState& s) {
  std::memset(s.usedSheets, 0, sizeof s.usedSheets);
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kViewWalkGuard && view_get(v, at); ++guard) {
    {
      const auto nextCopy = v.next;
      at = nextCopy;
    }
    if (v.isSheet == kLayoutViewKind) s.usedSheets[v.sheetFlag] = 1;
  }
}

// Sheets of the current page on keys 1 .. 10 + E; without the extra keys,
// 11 and 12 page.
void ListSheets(PlotterState& s) {
  MarkUsedSheets(s);
  const int32_t keys = ListKeys();
  const int32_t first = s.sheetPage * keys;
  for (int32_t k = 0; k < keys && first + k < kSheetCount; ++k) {
    const int32_t sheet = first + k;
    const std::string name = SheetDisplayName(sheet);
    if (sheet == Sheet()) lblsettf(k + 1, name, kStyleCurrent, name);
    else Lblsett(k + 1, name, s.usedSheets[sheet] != 0, name);
  }
  if (ExtraKeys() == 0) {
    if (s.sheetPage > 0) Lblseti(11, 53);
    if ((s.sheetPage + 1) * keys < kSheetCount) Lblseti(12, 52);
  }
}

// A sheet key of the list, or -1; the page keys turn the page.
int32_t PickedSheet(PlotterState& s) {
  if (s.pick.kind == 0) return -1;
  const int32_t key = s.pick.key;
  const int32_t n = FnKeyConv(key);
  const int32_t keys = ListKeys();
  if (n >= 1 && n <= keys) {
    const int32_t sheet = s.sheetPage * keys + n - 1;
    return sheet < kSheetCount ? sheet : -1;
  }
  const bool back = key == kKeyPageUp || (ExtraKeys() == 0 && n == 11);
  const bool forth = key == kKeyPageDown || (ExtraKeys() == 0 && n == 12);
  if (back && s.sheetPage > 0) --s.sheetPage;
  else if (forth && (s.sheetPage + 1) * keys < kSheetCount) ++s.sheetPage;
  return -1;
}

void SheetMenuInput(PlotterState& s) {
  const int32_t sheet = PickedSheet(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  if (s.sub == kSubSheetMenu) {
    if (sheet >= 0) {
      if (sheet == Sheet()) return;
      SetSavevarLayoutSheet(sheet);
      s.sheetShown = 0;
      s.resume = kSubSheetMenu;
      s.sub = kSubShowSheet;
    } else if (key == Fn(13)) {
      s.sub = kSubComposeSheet;
    } else if (key == Fn(14)) {
      s.sub = kSubComposeAll;
    } else if (key == Fn(15)) {
      s.sub = kSubSheetRename;
    } else if (key == Fn(16) || key == Fn(17)) {
      s.moveViews = key == Fn(16) ? 1 : 0;
      s.sub = kSubSheetMoveSource;
    } else if (key == Fn(18)) {
      s.sub = kSubSheetClear;
    } else if (key == kKeyExitCode) {
      if (s.layoutCaller == kSubPlotMenu) {
        s.sheetShown = 0;
        s.sub = kSubPlotMenu;
      } else {
        s.sub = kSubLayoutMenu;
      }
    }
  } else if (s.sub == kSubSheetRename) {
    if (sheet >= 0) {
      s.sheetRenamed = sheet;
      s.sub = kSubSheetRenameName;
    } else if (key == kKeyExitCode) {
      s.sub = kSubSheetMenu;
    }
  }
}

// Erasing a view from the shown sheet paints over whatever of the other
// views and of the paper's outline it covered: the sheet is drawn anew
// before the sub-state goes on.
void RedrawSheetThen(PlotterState& s, int32_t sub) {
  s.sheetShown = 0;
  s.resume = sub;
  s.sub = kSubShowSheet;
}

// The sub-state, after showing the sheet when it is not shown.
void ShowSheetThen(PlotterState& s, int32_t sub) {
  if (s.sheetShown) {
    s.sub = sub;
  } else {
    s.resume = sub;
    s.sub = kSubShowSheet;
  }
}

void ComposeCurrentSheet(double ratio) {
  ShowBusyCursor(true);
  const bool done = ComposeSheet(Sheet(), ratio);
  ShowBusyCursor(false);
  if (done) wrterr("1" + msg_get(kMsgComposeDone), false);
}

void ComposeInput(PlotterState& s) {
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  switch (s.sub) {
    case kSubComposeSheet: {
      const int32_t sheet = PickedSheet(s);
      if (sheet >= 0) {
        if (!s.usedSheets[sheet]) return;
        if (sheet != Sheet()) {
          SetSavevarLayoutSheet(sheet);
          s.sheetShown = 0;
        }
        s.layoutCaller = kSubComposeSheet;
        ShowSheetThen(s, kSubSheetScale);
      } else if (key == kKeyExitCode) {
        s.layoutCaller = kSubPlotMenu;
        s.sub = kSubSheetMenu;
      }
      break;
    }
    case kSubComposeAll:
      if (key == kKeyF1) ComposeUsedSheets(SheetScaleChoice::Smallest);
      else if (key == kKeyF1 + 1) ComposeUsedSheets(SheetScaleChoice::Largest);
      else if (key == kKeyF1 + 2) ComposeUsedSheets(SheetScaleChoice::MostUsed);
      else if (key == kKeyExitCode) s.sub = kSubSheetMenu;
      break;
    case kSubSheetScale: {
      const lgl_addr picked = PickedView(s);
      ViewRecord v;
      if (!isnil(picked) && view_get(v, picked)) {
        ComposeCurrentSheet(SheetScaleRatio(v.scaleIndex));
        s.sub = s.layoutCaller;
      } else if (key == Fn(15)) {
        s.sub = kSubSheetScaleList;
      } else if (key == kKeyExitCode) {
        s.sub = s.layoutCaller;
      }
      break;
    }
    case kSubSheetScaleList: {
      const int32_t n = s.pick.kind == 0 ? 0 : FnKeyConv(key);
      if (n >= 1 && n <= std::clamp(SavevarScaleCount(), 1, kScaleEntries)) {
        ComposeCurrentSheet(SheetScaleRatio(n));
        s.sub = s.layoutCaller;
      } else if (key == kKeyExitCode) {
        s.sub = s.layoutCaller;
      }
      break;
    }
    default: break;
  }
}

// ---- the edit menu's operations -------------------------------------------------

// The coordinate bar's report of a move or copy between two sheets.
std::string SheetOperationText(int32_t count, bool move, int32_t from, int32_t to) {
  return std::to_string(count) + msg_get(kMsgViewsMoved) + msg_get(move ? kMsgMovedFrom : kMsgCopiedFrom) + "\"" +
         SheetDisplayName(from) + "\"" + msg_get(kMsgSheetTo) + "\"" + SheetDisplayName(to) + "\".";
}

void SameSheetRefused() {
  platform::ShowMessageDialog(msg_get(kMsgSameSheet), 1, 4);
}

// The layer of that full name (case and outer blanks ignored).
lgl_addr LayerNamed(const std::string& name) {
  LyrRecord l;
  if (FindLayerByFullName(ActiveAddrSpace(), lyr_first(), TrimBlanks(name), l)) return l.addr;
  return NilAddr();
}

std::vector<lgl_addr> AllLayers() {
  std::vector<lgl_addr> out;
  for (lgl_addr a = lyr_first(); !isnil(a) && out.size() < static_cast<size_t>(LayerLimit); a = lyr_next(a))
    out.push_back(a);
  return out;
}

// A page of layers on keys 1 .. 15 + E: in the view's list style 1, its
// current layer style 3, any other style 2; labels 16 and 17 page.
void ListLayers(PlotterState& s) {
  for (lgl_addr& a : s.layerKeys) a = NilAddr();
  ViewRecord v;
  if (!view_get(v, s.layoutView)) return;
  const std::vector<lgl_addr> all = AllLayers();
  const int32_t keys = kLayerKeys + ExtraKeys();
  s.layerPage = std::clamp(s.layerPage, 0, std::max<int32_t>(0, static_cast<int32_t>(all.size()) - 1));
  const lgl_addr current = v.curLayer;
  int32_t k = 0;
  for (size_t i = static_cast<size_t>(s.layerPage); i < all.size() && k < keys; ++i, ++k) {
    LyrRecord l;
    if (!lyr_get(all[i], l)) continue;
    const std::string name = TrimBlanks(LyrFullName(l));
    const int32_t style = eq_lgl_addr(all[i], current) ? 3 : view_haslayer(v, all[i]) ? 1 : 2;
    lblsettf(k + 1, name, style, name);
    s.layerKeys[k] = all[i];
  }
  s.layerEarlier = s.layerPage > 0 ? 1 : 0;
  s.layerLater = static_cast<size_t>(s.layerPage + keys) < all.size() ? 1 : 0;
  if (s.layerEarlier) Lblseti(16, 53);
  if (s.layerLater) Lblseti(17, 52);
}

void LayerListInput(PlotterState& s) {
  const int32_t keys = kLayerKeys + ExtraKeys();
  lgl_addr picked = NilAddr();
  if (s.layerRequest.answerKind == 0) {
    picked = LayerNamed(NameOf(s.layerName, kLayerInputWidth));
  } else {
    const int32_t key = s.layerRequest.key;
    const int32_t n = FnKeyConv(key);
    if (key == kKeyExitCode) {
      s.sub = kSubLayoutLayers;
      return;
    }
    if (n == 16 || key == kKeyPageUp) {
      if (s.layerEarlier) s.layerPage = std::max(0, s.layerPage - keys);
      return;
    }
    if (n == 17 || key == kKeyPageDown) {
      if (s.layerLater) s.layerPage += keys;
      return;
    }
    if (n >= 1 && n <= keys) picked = s.layerKeys[n - 1];
  }
  LyrRecord l;
  if (isnil(picked) || !lyr_get(picked, l)) return;
  if (s.sheetShown) {
    // The placement switches it and draws or erases the layer in the frame.
    s.layerPicked = picked;
    s.sub = kSubLayoutLayerShown;
    return;
  }
  ToggleViewLayer(s.layoutView, picked);
}

// The views' layer lists before the placement switches a layer, for the
// undo record of the switch.
std::vector<ViewLayerState>& LayersBeforeSwitch() {
  static std::vector<ViewLayerState> before;
  return before;
}

// ---- the plot options -------------------------------------------------------------

void PlotOptionsInput(PlotterState& s) {
  if (s.pick.kind == 0) return;
  const int32_t key = s.pick.key;
  const bool tiles = SavevarSheetTileColumns() > 1 || SavevarSheetTileRows() > 1;
  if (key == Fn(1)) {
    s.optionValue = SavevarSheetTileColumns();
    s.sub = kSubTileColumns;
  } else if (key == Fn(2)) {
    SetSavevarLayoutAutoExtents(!SavevarLayoutAutoExtents());
    wrterri(SavevarLayoutAutoExtents() ? 3926 : 3927, true);
  } else if (key == Fn(3)) {
    SetSavevarLayoutOutlineOnly(!SavevarLayoutOutlineOnly());
    wrterri(SavevarLayoutOutlineOnly() ? 1218 : 1219, true);
    s.changed = 1;
  } else if (key == Fn(4)) {
    SetSavevarLayoutSnapToTiles(!SavevarLayoutSnapToTiles());
    wrterri(SavevarLayoutSnapToTiles() ? 3915 : 3916, true);
  } else if ((key == Fn(6) || key == Fn(7)) && tiles) {
    SetSavevarLayoutTileMarks(key == Fn(6) ? 0 : 1);
    wrterri(key == Fn(6) ? 3919 : 3918, true);
    s.changed = 1;
  } else if (key == Fn(11) || key == Fn(12)) {
    Write_Ini_Bool("MSP", "ClipCube Extents", key == Fn(11));
    wrterri(key == Fn(11) ? 3921 : 3922, true);
  } else if (key == Fn(14)) {
    s.optionValue = Read_Ini_Integer("Printer", "Multi-Layout Percentage", 100);
    s.sub = kSubMultiPercent;
  } else if (key == kKeyExitCode) {
    if (s.changed && s.sheetShown) {
      s.changed = 0;
      s.sheetShown = 0;
      s.resume = kSubLayoutMenu;
      s.sub = kSubShowSheet;
    } else {
      s.sub = kSubLayoutMenu;
    }
  }
}

void PlotOptionsLabels() {
  Lblsinit();
  Lblseti(1, 472);
  lblsetti(2, 1111, SavevarLayoutAutoExtents());
  lblsetti(3, 444, SavevarLayoutOutlineOnly());
  lblsetti(4, 1105, SavevarLayoutSnapToTiles());
  if (SavevarSheetTileColumns() > 1 || SavevarSheetTileRows() > 1) {
    lblsetti(6, 1108, SavevarLayoutTileMarks() == 0);
    lblsetti(7, 1107, SavevarLayoutTileMarks() == 1);
  }
  lblsetti(11, 1109, Read_Ini_Bool("MSP", "ClipCube Extents", false));
  lblsetti(12, 1110, !Read_Ini_Bool("MSP", "ClipCube Extents", false));
  Lblseti(14, 1228);
  lblson1();
  wrtlvli(531);
  wrtmsgi(690, true);
}

// ---- the menus' inputs ---------------------------------------------------------------

void UpdateInput(PlotterState& s) {
  const lgl_addr picked = PickedView(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  if (!isnil(picked) && s.sheetShown) {
    // The placement takes the view off the sheet, and puts it back updated.
    s.layoutView = picked;
    s.sub = kSubLayoutUpdateErase;
  } else if (!isnil(picked)) {
    UpdateLayoutView(s.entryView, picked);
    s.sub = SheetViewCount > 0 ? kSubLayoutUpdate : kSubLayoutEditMenu;
  } else if (key == kKeyExitCode) {
    s.sub = kSubLayoutEditMenu;
  }
}

// The view's model area: its display and layers, its scale current; the
// zoom to its clip cube (or the drawing's extents) follows and ends the
// command.
void ShowModelArea(PlotterState& s, lgl_addr addr) {
  ViewRecord v;
  if (!view_get(v, addr)) return;
  double angle = 0;
  point centre{};
  if (view_plotrot_get(v, angle, centre)) {
    // The copy shows the model unturned: the matrix the view displays
    // gives way to its other one.
    const mat4 plain = v.viewMat, clipped = v.clipMat;
    if (v.clipOn) v.clipMat = plain;
    else v.viewMat = clipped;
  }
  view_apply(v, false);
  view_setlayers(v, false, false);
  PlotPreviewShown() = false;
  s.sheetShown = 0;
  // The plotter ends on the model area, which the zoom draws: the window of
  // the plotter's start does not come back.
  s.sheetOnCanvas = 0;
  wrterr(msg_get(kMsgModelArea) + TrimBlanks(ViewName(v)), false);
  ScaleTable.currentIndex = (v.scaleIndex >= 1 && v.scaleIndex <= kScaleEntries ? +v.scaleIndex : ScaleTable.currentIndex);
  s.layoutView = addr;
  s.sub = kSubLayoutModelZoom;
}

void ZoomToModelArea(PlotterState& s) {
  ViewRecord v;
  point mn{}, mx{}, c{};
  if (view_get(v, s.layoutView) && v.clipOn) {
    {
      const auto clipMinCopy = v.clipMin;
      mn = clipMinCopy;
    }
    {
      const auto clipMaxCopy = v.clipMax;
      mx = clipMaxCopy;
    }
  } else {
    dwg_extents(mn, mx, c, false);
  }
  const double w = std::fabs(mx.x - mn.x), h = std::fabs(mx.y - mn.y);
  if (w > 0 && h > 0 && draw_rects.width > 0 && draw_rects.height > 0) {
    const double zoom = std::min(draw_rects.width / w, draw_rects.height / h);
    ScaleTable.currentFactor = zoom;
    ScaleTable.cornerX = (mn.x + mx.x) / 2 - draw_rects.width / zoom / 2;
    ScaleTable.cornerY = (mn.y + mx.y) / 2 - draw_rects.height / zoom / 2;
  }
  RedrawScaleTableView();
}

void EditOperationInput(PlotterState& s) {
  const lgl_addr picked = PickedView(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  if (key == kKeyExitCode) {
    s.sub = kSubLayoutEditMenu;
    return;
  }
  if (isnil(picked)) return;
  s.layoutView = picked;
  if (s.sub == kSubLayoutModelArea) {
    ShowModelArea(s, picked);
  } else if (s.sub == kSubLayoutLayers) {
    s.layerPage = 0;
    s.sub = kSubLayoutLayerList;
  } else if (s.sub == kSubLayoutMoveView) {
    ViewRecord v;
    if (view_get(v, picked)) wrtmsg(msg_get(kMsgViewChosen) + "\"" + TrimBlanks(ViewName(v)) + "\".", true);
    s.sheetPage = Sheet() / ListKeys();
    s.sub = kSubLayoutMoveTarget;
  }
}

void MoveTargetInput(PlotterState& s) {
  const int32_t sheet = PickedSheet(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  if (sheet < 0) {
    if (key == kKeyExitCode) s.sub = kSubLayoutMoveView;
    return;
  }
  if (sheet == Sheet()) {
    SameSheetRefused();
    return;
  }
  ViewRecord v;
  if (!view_get(v, s.layoutView)) {
    s.sub = kSubLayoutMoveView;
    return;
  }
  const bool move = s.moveViews != 0;
  const std::string name = TrimBlanks(ViewName(v));
  MoveOrCopyView(s.layoutView, sheet, move);
  wrtcoordbar(msg_get(kMsgViewMoved) + "\"" + name + "\" " + SheetOperationText(1, move, Sheet(), sheet));
  if (move && s.sheetShown) {
    s.sheetShown = 0;
    s.resume = kSubLayoutMoveView;
    s.sub = kSubShowSheet;
  } else {
    s.sub = move ? kSubLayoutMoveView : kSubLayoutMoveTarget;
  }
}

void SheetMoveInput(PlotterState& s) {
  const int32_t sheet = PickedSheet(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  const bool move = s.moveViews != 0;
  if (s.sub == kSubSheetMoveSource) {
    if (sheet >= 0) {
      s.sheetSource = sheet;
      s.sub = kSubSheetMoveTarget;
    } else if (key == kKeyExitCode) {
      s.sub = kSubSheetMenu;
    }
    return;
  }
  if (sheet < 0) {
    if (key == kKeyExitCode) s.sub = kSubSheetMoveSource;
    return;
  }
  if (sheet == s.sheetSource) {
    SameSheetRefused();
    return;
  }
  const int32_t count = MoveOrCopySheet(s.sheetSource, sheet, move);
  wrtcoordbar(SheetOperationText(count, move, s.sheetSource, sheet));
  const bool refresh = s.sheetShown && (sheet == Sheet() || (move && count > 0 && s.sheetSource == Sheet()));
  if (refresh) {
    s.sheetShown = 0;
    s.resume = move ? kSubSheetMoveSource : kSubSheetMoveTarget;
    s.sub = kSubShowSheet;
  } else {
    s.sub = move ? kSubSheetMoveSource : kSubSheetMoveTarget;
  }
}

void SheetClearInput(PlotterState& s) {
  if (s.sub == kSubSheetClear) {
    const int32_t sheet = PickedSheet(s);
    const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
    if (sheet >= 0) {
      s.sheetCleared = sheet;
      s.sub = kSubSheetClearAsk;
    } else if (key == kKeyExitCode) {
      s.sub = kSubSheetMenu;
    }
    return;
  }
  s.sub = kSubSheetClear;
  if (s.answer.answer != 1) return;
  const int32_t sheet = s.sheetCleared;
  for (const lgl_addr a : ListedViewsOfSheet(sheet)) {
    if (eq_lgl_addr(a, s.pageStart)) s.pageStart = NilAddr();
    DeleteLayoutView(a);
  }
  if (sheet == Sheet()) {
    s.sheetShown = 0;
    s.resume = kSubSheetClear;
    s.sub = kSubShowSheet;
  }
}

void SavedViewsInput(PlotterState& s) {
  if (PageViews(s, ViewList::Saved)) return;
  const lgl_addr picked = PickedView(s, ViewList::Saved);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  if (!isnil(picked)) {
    view_init(s.notedView);
    view_getcurr(s.notedView);
    view_storelayers(s.notedView);
    ViewRecord v;
    if (!view_get(v, picked)) return;
    view_apply(v, false);
    view_setlayers(v, false, false);
    s.fromSaved = picked;
    s.resume = kSubSavedViewBack;
    s.sub = kSubLayoutNew;
  } else if (key == Fn(18)) {
    SetSavevarLayoutLinkOption(!SavevarLayoutLinkOption());
    wrterri(SavevarLayoutLinkOption() ? kMsgLinkOn : kMsgLinkOff, true);
  } else if (key == kKeyExitCode) {
    s.sub = kSubLayoutMenu;
  }
}

// The layout view made from a saved view keeps the link to it by name.
void LinkToSavedView(lgl_addr layoutView, lgl_addr saved) {
  ViewRecord v, from;
  if (!view_get(v, layoutView) || !view_get(from, saved)) return;
  const std::string name = TrimBlanks(ViewName(from));
  QuietUndo quiet;
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, crc16str(name));
  SetAtrString(a, name.substr(0, kAtrStringWidth));
  atr_link2view(a, v, AddrSpaceFromId(v.addrSpace));
  view_update(v, false);
  for (int32_t guard = 0; guard < 256 && atr_viewfind(v, kAtrDetailLinked, a); ++guard) {
    view_delatr(a, v);
    view_update(v, false);
  }
  atr_init(a, kAtrLongString);
  SetAtrName(a, kAtrDetailLinked);
  SetAtrString(a, name);
  atr_link2view(a, v, AddrSpaceFromId(v.addrSpace));
  view_update(v, true);
}

void MenuInput(PlotterState& s) {
  if (PageViews(s, ViewList::Layout)) return;
  lgl_addr picked = PickedView(s);
  if (s.pick.kind != 0) {
    const int32_t key = s.pick.key;
    if (key == Fn(14)) {
      s.changed = 0;
      s.sub = kSubPlotOptions;
      return;
    } else if (key == Fn(17)) {
      s.pageStart = NilAddr();
      s.sub = kSubSavedViews;
      return;
    } else if (key == Fn(16)) {
      s.sub = kSubLayoutEditMenu;
      return;
    } else if (key == Fn(15)) {
      s.layoutCaller = kSubLayoutMenu;
      ShowSheetThen(s, kSubSheetScale);
      return;
    } else if (key == Fn(18)) {
      s.sheetPage = Sheet() / ListKeys();
      s.layoutCaller = kSubLayoutMenu;
      ShowSheetThen(s, kSubSheetMenu);
      return;
    } else if (key == Fn(13)) {
      s.resume = kSubLayoutMenu;
      s.sub = kSubLayoutNew;
      return;
    } else if (key == Fn(19)) {
      SetSavevarLayoutFrames(!SavevarLayoutFrames());
      wrtmsgi(SavevarLayoutFrames() ? kMsgFramesOn : kMsgFramesOff, true);
      s.sheetShown = 0;
      s.resume = kSubLayoutMenu;
      s.sub = kSubShowSheet;
      return;
    } else if (key == kKeyExitCode) {
      // The plot menu's F1 now plots the sheet's layout views.
      s.sheetShown = 0;
      s.sub = kSubPlotMenu;
      return;
    }
  }
  // A view deleted since it was listed or framed: nothing happens.
  if (!isnil(picked)) EditView(s, picked);
}

// The session's count of layout views follows the views made and deleted
// here, but not the drawing opened or made active since: the drawing shown
// is counted afresh.
void CountTheDrawingsViews() { SheetViewCount = CountLayoutViews(); }

}  // namespace

void LayoutModeEnter(PlotterState& s) {
  CountTheDrawingsViews();
  SetSavevarLayoutMode(true);
  s.sheetShown = 0;
  s.resume = kSubLayoutMenu;
  s.sub = kSubShowSheet;
}

void LayoutSheetsEnter(PlotterState& s) {
  CountTheDrawingsViews();
  s.layoutCaller = kSubPlotMenu;
  s.sheetPage = Sheet() / ListKeys();
  ShowSheetThen(s, kSubSheetMenu);
}

bool LayoutMenuTakesOtherKeys(int32_t sub) {
  switch (sub) {
    case kSubPlotOptions:
    case kSubLayoutMenu:
    case kSubSheetMenu:
    case kSubSheetClear:
    case kSubLayoutEditMenu:
    case kSubSheetRename:
    case kSubSheetMoveSource:
    case kSubSheetMoveTarget:
    case kSubLayoutRename:
    case kSubLayoutMoveView:
    case kSubLayoutMoveTarget:
    case kSubComposeSheet:
    case kSubSheetScale: return true;
    default: return false;
  }
}

bool LayoutModeContinue(PlotterState& s) {
  switch (s.sub) {
    case kSubLayoutDeleteShown:
      RestoreSheetWindow(s);
      DeleteListedView(s, s.layoutView);
      RedrawSheetThen(s, s.sub);
      return true;
    case kSubLayoutUpdateErase:
      UpdateLayoutView(s.entryView, s.layoutView);
      RestoreSheetWindow(s);
      s.sub = kSubLayoutUpdateDraw;
      return true;
    case kSubLayoutUpdateDraw:
      RestoreSheetWindow(s);
      RedrawSheetThen(s, SheetViewCount > 0 ? kSubLayoutUpdate : kSubLayoutEditMenu);
      return true;
    case kSubLayoutLayerShown:
      RestoreSheetWindow(s);
      RecordViewLayerChange(LayersBeforeSwitch());
      LayersBeforeSwitch().clear();
      RedrawSheetThen(s, kSubLayoutLayerList);
      return true;
    case kSubLayoutMenu: MenuInput(s); return true;
    case kSubLayoutEditMenu:
    case kSubLayoutDelete:
    case kSubLayoutRename: EditMenuInput(s); return true;
    case kSubLayoutRenameName:
      RenameLayoutView(s);
      s.sub = kSubLayoutRename;
      return true;
    case kSubSheetMenu:
    case kSubSheetRename: SheetMenuInput(s); return true;
    case kSubComposeSheet:
    case kSubComposeAll:
    case kSubSheetScale:
    case kSubSheetScaleList: ComposeInput(s); return true;
    case kSubSheetRenameName:
      if (s.nameRequest.answerKind == 0) {
        const std::string name = TrimBlanks(NameOf(s.layoutName, kSheetNameWidth));
        if (!name.empty()) SetSheetDisplayName(s.sheetRenamed, name);
      }
      s.sub = kSubSheetMenu;
      return true;
    case kSubShowSheet:
      s.sheetShown = 1;
      s.sub = s.resume;
      return true;
    case kSubLayoutNew:
      s.sheetShown = 0;
      s.sub = s.layout.zero ? kSubLayoutName : s.resume;
      return true;
    case kSubLayoutName: {
      const bool fromSaved = s.resume == kSubSavedViewBack;
      if (s.nameRequest.answerKind != 0) {
        s.sub = fromSaved ? kSubSavedViewBack : kSubShowSheet;
        return true;
      }
      const std::string name = TrimBlanks(NameOf(s.layoutName, kLayoutNameWidth));
      lgl_addr addr = NilAddr();
      if (!name.empty() && CreateLayoutView(name, addr)) {
        if (fromSaved && SavevarLayoutLinkOption()) LinkToSavedView(addr, s.fromSaved);
        if (isnil(s.pageStart)) s.pageStart = addr;
        s.layoutView = addr;
        s.sub = kSubLayoutShowNew;
      } else {
        s.sub = fromSaved ? kSubSavedViewBack : kSubShowSheet;
      }
      if (!fromSaved) s.resume = kSubLayoutMenu;
      return true;
    }
    case kSubLayoutShowNew:
      s.sheetShown = 0;
      if (s.resume == kSubSavedViewBack) {
        s.sub = kSubSavedViewBack;
        return true;
      }
      s.resume = kSubLayoutMenu;
      s.sub = kSubShowSheet;
      return true;
    case kSubLayoutEdit:
      s.sheetShown = 0;
      s.resume = kSubLayoutMenu;
      s.sub = kSubShowSheet;
      return true;
    case kSubSavedViewBack:
      layout_restore_view(s.notedView);
      s.fromSaved = NilAddr();
      s.sub = kSubSavedViews;
      return true;
    case kSubLayoutUpdate: UpdateInput(s); return true;
    case kSubLayoutModelArea:
    case kSubLayoutLayers:
    case kSubLayoutMoveView:
      if (!PageViews(s, ViewList::Layout)) EditOperationInput(s);
      return true;
    case kSubLayoutModelZoom:
      ZoomToModelArea(s);
      s.sub = 0;
      return true;
    case kSubLayoutLayerList: LayerListInput(s); return true;
    case kSubLayoutMoveTarget: MoveTargetInput(s); return true;
    case kSubSheetMoveSource:
    case kSubSheetMoveTarget: SheetMoveInput(s); return true;
    case kSubSheetClear:
    case kSubSheetClearAsk: SheetClearInput(s); return true;
    case kSubSavedViews: SavedViewsInput(s); return true;
    case kSubPlotOptions: PlotOptionsInput(s); return true;
    case kSubTileColumns:
      if (s.optionValue >= 1) SetSavevarSheetTileColumns(s.optionValue);
      s.changed = 1;
      s.optionValue = SavevarSheetTileRows();
      s.sub = kSubTileRows;
      return true;
    case kSubTileRows:
      if (s.optionValue >= 1) SetSavevarSheetTileRows(s.optionValue);
      s.changed = 1;
      s.sub = kSubPlotOptions;
      return true;
    case kSubMultiPercent:
      if (s.optionValue >= 1 && s.optionValue != Read_Ini_Integer("Printer", "Multi-Layout Percentage", 100)) {
        Write_Ini_Integer("Printer", "Multi-Layout Percentage", s.optionValue);
        s.multiLayoutPercent = s.optionValue;
        if (s.sheetShown) {
          s.sheetShown = 0;
          s.resume = kSubPlotOptions;
          s.sub = kSubShowSheet;
          return true;
        }
      }
      s.sub = kSubPlotOptions;
      return true;
    default: return false;
  }
}

bool LayoutModePrompt(PlotterState& s, int32_t& next) {
  next = kResultDone;
  switch (s.sub) {
    case kSubLayoutDeleteShown:
    case kSubLayoutUpdateErase:
      KeepSheetWindow(s);
      Request(s, s.layoutView, kLayoutPlaceNew, next);
      return true;
    case kSubLayoutUpdateDraw:
      KeepSheetWindow(s);
      Request(s, s.layoutView, kLayoutDrawView, next);
      return true;
    case kSubLayoutLayerShown:
      KeepSheetWindow(s);
      LayersBeforeSwitch() = ViewLayerStates();
      Request(s, s.layoutView, kLayoutShowSheet, next);
      s.layout.nil = s.layerPicked;
      return true;
    case kSubShowSheet:
      Request(s, NilAddr(), kLayoutShowSheet, next);
      return true;
    case kSubLayoutMenu:
      Lblsinit();
      ListViews(s);
      Lblseti(13, 153);
      Lblseti(14, 531);
      Lblseti(15, 1365);
      Lblseti(16, 985);
      Lblseti(17, 36);
      Lblseti(18, 941);
      lblsetti(19, 935, SavevarLayoutFrames());
      lblson1();
      wrtlvli(kCaptionLayout);
      wrtmsgi(kPromptLayout, true);
      PickFromList(s, next);
      return true;
    case kSubLayoutNew:
      Request(s, NilAddr(), kLayoutPlaceNew, next);
      return true;
    case kSubLayoutEditMenu:
    case kSubLayoutDelete:
    case kSubLayoutRename: {
      Lblsinit();
      ListViews(s);
      int32_t caption = kLabelEditMenu, prompt = kPromptLayout;
      if (s.sub == kSubLayoutEditMenu && SheetViewCount > 0) {
        Lblseti(13, kLabelRename);
        Lblseti(14, 983);
        Lblseti(15, kLabelDelete);
        Lblseti(16, 984);
        Lblseti(17, 986);
        Lblseti(18, 1173);
        Lblseti(19, 1174);
      } else if (s.sub == kSubLayoutDelete) {
        caption = kCaptionLayout;
        prompt = kPromptDelete;
      } else if (s.sub == kSubLayoutRename) {
        caption = kLabelRename;
        prompt = kPromptRename;
      }
      lblson1();
      wrtlvli(caption);
      wrtmsgi(prompt, true);
      PickFromList(s, next);
      return true;
    }
    case kSubSheetMenu:
    case kSubSheetRename:
      Lblsinit();
      ListSheets(s);
      if (s.sub == kSubSheetMenu) {
        Lblseti(13, 1291);
        Lblseti(14, 1292);
        Lblseti(15, kLabelSheetRename);
        Lblseti(16, 1171);
        Lblseti(17, 1170);
        Lblseti(18, 374);
      }
      lblson1();
      wrtlvli(kLabelSheets);
      wrtmsgi(s.sub == kSubSheetMenu ? kPromptSheets : kPromptSheetRename, true);
      wrterr(msg_get(kMsgSheetShown) + SheetDisplayName(Sheet()) + msg_get(kMsgSheetShown2), false);
      PickFromList(s, next);
      return true;
    case kSubSavedViews:
      Lblsinit();
      ListViews(s, ViewList::Saved);
      lblsetti(18, kLabelLinkOption, SavevarLayoutLinkOption());
      lblson1();
      wrtlvli(kLabelSavedViews);
      wrtmsgi(kPromptSavedViews, true);
      PickFromList(s, next);
      return true;
    case kSubLayoutUpdate:
    case kSubLayoutModelArea:
    case kSubLayoutLayers:
    case kSubLayoutMoveView: {
      Lblsinit();
      ListViews(s);
      lblson1();
      int32_t caption = 983, prompt = 2609;
      if (s.sub == kSubLayoutModelArea) {
        caption = 984;
        prompt = 2611;
      } else if (s.sub == kSubLayoutLayers) {
        caption = 986;
        prompt = 2615;
      } else if (s.sub == kSubLayoutMoveView) {
        caption = s.moveViews ? 1173 : 1174;
        prompt = s.moveViews ? 4233 : 4234;
      }
      wrtlvli(caption);
      wrtmsgi(prompt, true);
      PickFromList(s, next);
      return true;
    }
    case kSubLayoutModelZoom:
      next = kResultAgain;
      return true;
    case kSubLayoutLayerList:
      Lblsinit();
      ListLayers(s);
      lblson1();
      wrtmsgi(2616, true);
      SetName(s.layerName, kLayerInputWidth, std::string());
      callDGetstr255(s.layerName, kLayerInputWidth, &s.layerRequest, &next);
      return true;
    case kSubLayoutMoveTarget:
    case kSubSheetMoveSource:
    case kSubSheetMoveTarget:
    case kSubSheetClear: {
      Lblsinit();
      ListSheets(s);
      lblson1();
      int32_t prompt = 2542;
      if (s.sub == kSubLayoutMoveTarget) prompt = s.moveViews ? 4233 : 4234;
      else if (s.sub == kSubSheetMoveSource) prompt = s.moveViews ? 4227 : 4225;
      else if (s.sub == kSubSheetMoveTarget) prompt = s.moveViews ? 4228 : 4226;
      int32_t caption = kLabelSheets;
      if (s.sub == kSubSheetMoveSource || s.sub == kSubSheetMoveTarget) caption = s.moveViews ? 1171 : 1170;
      wrtlvli(caption);
      wrtmsgi(prompt, true);
      PickFromList(s, next);
      return true;
    }
    case kSubSheetClearAsk:
      wrtmsg(msg_get(2543) + SheetDisplayName(s.sheetCleared) + msg_get(2614), true);
      s.answer.kind = 0;
      s.answer.answer = 0;
      callAnswerA(&s.answer, &next);
      return true;
    case kSubPlotOptions:
      PlotOptionsLabels();
      PickFromList(s, next);
      return true;
    case kSubTileColumns:
    case kSubTileRows:
      lblsinit1();
      wrtlvli(472);
      callGetint(s.sub == kSubTileColumns ? 1108 : 1109, &s.optionValue, 3, 1, &s.number, &next);
      return true;
    case kSubMultiPercent:
      lblsinit1();
      wrtlvli(1228);
      callGetint(671, &s.optionValue, 3, 1, &s.number, &next);
      return true;
    case kSubSavedViewBack:
      next = kResultAgain;
      return true;
    case kSubComposeSheet:
      Lblsinit();
      ListSheets(s);
      lblson1();
      wrtlvli(kLabelSheets);
      wrtmsgi(kPromptComposeSheet, true);
      PickFromList(s, next);
      return true;
    case kSubComposeAll:
      Lblsinit();
      Lblseti(1, 1362);
      Lblseti(2, 1363);
      Lblseti(3, 1364);
      lblson1();
      wrtlvli(kLabelSheets);
      wrtmsgi(kPromptComposeAll, true);
      PickFromList(s, next);
      return true;
    case kSubSheetScale:
      Lblsinit();
      ListViews(s);
      Lblseti(15, kLabelScaleList);
      lblson1();
      wrtmsgi(kPromptSheetScale, true);
      wrterri(kMsgSheetScale, false);
      PickFromList(s, next);
      return true;
    case kSubSheetScaleList: {
      Lblsinit();
      const int32_t count = std::clamp(SavevarScaleCount(), 1, kScaleEntries);
      for (int32_t n = 1; n <= count; ++n) {
        const std::string name = TrimBlanks(ScaleEntryName(n));
        Lblset(n, name, name);
      }
      lblson1();
      wrtlvli(kCaptionScaleList);
      wrterr(msg_get(kMsgCurrentScale) + TrimBlanks(ScaleEntryName(SavevarPlotScaleIndex())), false);
      PickFromList(s, next);
      return true;
    }
    case kSubSheetRenameName:
      lblsinit1();
      wrtlvli(kCaptionSheetName);
      wrtmsgi(kPromptSheetName, true);
      SetName(s.layoutName, kSheetNameWidth, SheetDisplayName(s.sheetRenamed));
      callDgetstr132(s.layoutName, kSheetNameWidth, &s.nameRequest, &next);
      return true;
    case kSubLayoutRenameName: {
      lblsinit1();
      wrtlvli(kCaptionRenameName);
      wrtmsgi(kPromptRenameName, true);
      ViewRecord v;
      SetName(s.layoutName, kLayoutNameWidth, view_get(v, s.layoutView) ? TrimBlanks(ViewName(v)) : std::string());
      callDgetstr132(s.layoutName, kLayoutNameWidth, &s.nameRequest, &next);
      return true;
    }
    case kSubLayoutName: {
      lblsinit1();
      wrtlvli(kCaptionLayout);
      wrtmsgi(kPromptLayoutName, true);
      std::string proposal = msg_get(kMsgNewLayoutName) + std::to_string(SheetViewCount + 1);
      ViewRecord from;
      if (s.resume == kSubSavedViewBack && SavevarLayoutLinkOption() && view_get(from, s.fromSaved))
        proposal = TrimBlanks(ViewName(from));
      SetName(s.layoutName, kLayoutNameWidth, proposal);
      callDgetstr132(s.layoutName, kLayoutNameWidth, &s.nameRequest, &next);
      return true;
    }
    case kSubLayoutEdit:
      Request(s, s.layoutView, kLayoutShowSheet, next);
      return true;
    case kSubLayoutShowNew:
      Request(s, s.layoutView, kLayoutDrawView, next);
      return true;
    default: return false;
  }
}

}  // namespace krvn
