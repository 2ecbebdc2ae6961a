#include "plotting/layout/layout_mode.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/views.h"
#include "display/view_window.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/layer_sets.h"
#include "plotting/layout/layout_placement.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_view_undo.h"
#include "database/undo_scopes.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plot_settings_file.h"

namespace krvn {

namespace {

constexpr int32_t kSubPlotMenu = 1;
constexpr int32_t kLayoutKeys = 10;
constexpr int32_t kCaptionLayout = 931;
constexpr int32_t kPromptLayout = 2485;
constexpr int32_t kPromptLayoutName = 2483;
constexpr int32_t kLayoutNameWidth = 80;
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
constexpr int32_t kSheetNameWidth = 80;
constexpr int32_t kStyleCurrent = 3;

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

// The layout views of the current sheet on keys 1..10, from the first.
void ListViews(PlotterState& s) {
  for (lgl_addr& a : s.layoutKeys) a = NilAddr();
  ViewRecord v;
  int32_t key = 0, guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && key < kLayoutKeys && guard < kViewWalkGuard; ++guard) {
    if (!view_get(v, at)) break;
    {
      const auto nextCopy = v.next;
      at = nextCopy;
    }
    if (!IsLayoutViewOf(v, Sheet())) continue;
    const std::string name = TrimBlanks(ViewName(v));
    const std::string hint = "\"" + name + "\"" + msg_get(4855) + ScaleEntryName(v.scaleIndex);
    Lblset(key + 1, name, hint);
    {
      const auto addrCopy = v.addr;
      s.layoutKeys[key++] = addrCopy;
    }
  }
}

// A view address from a key or a frame, still a layout view of the sheet.
bool LiveLayoutView(lgl_addr addr) {
  ViewRecord v;
  return !isnil(addr) && view_get(v, addr) && IsLayoutViewOf(v, Sheet());
}

void Request(PlotterState& s, lgl_addr view, int32_t mode, int32_t& next) {
  const uint8_t shown = s.sheetShown;
  menuSub346(shown, shown ? 0 : 1, view, 0, 0, mode, Sheet(), &s.layout, &next);
}

// The view a click inside a frame or a listed key picks; nil for anything
// else, and for a view deleted since it was listed or framed.
lgl_addr PickedView(const PlotterState& s) {
  lgl_addr picked = NilAddr();
  if (s.pick.kind == 0) {
    detailrectype frame;
    if (LayoutFrameAt(point{s.pick.point[0], s.pick.point[1], 0}, frame)) picked = frame.view;
  } else {
    const int32_t n = FnKeyConv(s.pick.key);
    if (n >= 1 && n <= kLayoutKeys) picked = s.layoutKeys[n - 1];
  }
  return LiveLayoutView(picked) ? picked : NilAddr();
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

void EditMenuInput(PlotterState& s) {
  const lgl_addr picked = PickedView(s);
  const int32_t key = s.pick.kind == 0 ? 0 : s.pick.key;
  switch (s.sub) {
    case kSubLayoutEditMenu:
      if (!isnil(picked)) EditView(s, picked);
      else if (key == Fn(13) && SheetViewCount > 0) s.sub = kSubLayoutRename;
      else if (key == Fn(15) && SheetViewCount > 0) s.sub = kSubLayoutDelete;
      else if (key == kKeyExitCode) s.sub = kSubLayoutMenu;
      break;
    case kSubLayoutDelete:
      if (!isnil(picked)) {
        DeleteLayoutView(picked);
        s.sheetShown = 0;
        s.resume = SheetViewCount > 0 ? kSubLayoutDelete : kSubLayoutEditMenu;
        s.sub = kSubLayoutSheet;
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

std::string SheetAtrName(int32_t sheet) {
  std::string name = TrimBlanks(lbl_caption(kLabelSheets)) + std::to_string(sheet + 1);
  if (name.size() > static_cast<size_t>(kAtrNameWidth)) name.resize(kAtrNameWidth);
  return name;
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

// Sheets of the current page on keys 1..10; keys 11 and 12 page.
void ListSheets(PlotterState& s) {
  MarkUsedSheets(s);
  const int32_t first = s.sheetPage * kLayoutKeys;
  for (int32_t k = 0; k < kLayoutKeys && first + k < kSheetCount; ++k) {
    const int32_t sheet = first + k;
    const std::string name = SheetDisplayName(sheet);
    if (sheet == Sheet()) lblsettf(k + 1, name, kStyleCurrent, name);
    else Lblsett(k + 1, name, s.usedSheets[sheet] != 0, name);
  }
  if (s.sheetPage > 0) Lblseti(11, 53);
  if ((s.sheetPage + 1) * kLayoutKeys < kSheetCount) Lblseti(12, 52);
}

// A sheet key of the list, or -1; the page keys turn the page.
int32_t PickedSheet(PlotterState& s) {
  if (s.pick.kind == 0) return -1;
  const int32_t key = s.pick.key;
  const int32_t n = FnKeyConv(key);
  if (n >= 1 && n <= kLayoutKeys) {
    const int32_t sheet = s.sheetPage * kLayoutKeys + n - 1;
    return sheet < kSheetCount ? sheet : -1;
  }
  if ((n == 11 || key == kKeyPageUp) && s.sheetPage > 0) --s.sheetPage;
  else if ((n == 12 || key == kKeyPageDown) && (s.sheetPage + 1) * kLayoutKeys < kSheetCount) ++s.sheetPage;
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
      s.sub = kSubLayoutSheet;
    } else if (key == Fn(15)) {
      s.sub = kSubSheetRename;
    } else if (key == kKeyExitCode) {
      s.sub = kSubLayoutMenu;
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

void MenuInput(PlotterState& s) {
  lgl_addr picked = PickedView(s);
  if (s.pick.kind != 0) {
    const int32_t key = s.pick.key;
    if (key == Fn(16)) {
      s.sub = kSubLayoutEditMenu;
      return;
    } else if (key == Fn(18)) {
      s.sheetPage = Sheet() / kLayoutKeys;
      s.sub = kSubSheetMenu;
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
      s.sub = kSubLayoutSheet;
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

}  // namespace

std::string SheetDisplayName(int32_t sheet) {
  const std::string key = SheetAtrName(sheet);
  AtrRecord a;
  if (atr_find(SavevarHeaderAtrFirst(), key, a) && (a.atrtype == kAtrString || a.atrtype == kAtrLongString)) {
    std::string text = TrimBlanks(AtrString(a));
    if (text.size() > static_cast<size_t>(kSheetNameWidth)) text.resize(kSheetNameWidth);
    if (!text.empty()) return text;
  }
  return key;
}

void SetSheetDisplayName(int32_t sheet, const std::string& name) {
  const std::string key = SheetAtrName(sheet);
  AtrRecord a;
  for (int guard = 0; guard < 256 && atr_find(SavevarHeaderAtrFirst(), key, a); ++guard) atr_delsys(a);
  atr_init(a, kAtrString);
  SetAtrName(a, key);
  SetAtrString(a, name.substr(0, kSheetNameWidth));
  atr_add2sys(a);
}

bool CreateLayoutView(const std::string& name, lgl_addr& addr) {
  ViewRecord v;
  view_getcurr(v);
  // The new view takes the layers that are on now as it is added.
  v.addr = NilAddr();
  v.next = NilAddr();
  v.prev = NilAddr();
  v.lyrFirst = NilAddr();
  v.lyrLast = NilAddr();
  v.atrFirst = NilAddr();
  v.atrLast = NilAddr();
  SetViewName(v, name.substr(0, kLayoutNameWidth));
  v.isSheet = kLayoutViewKind;
  v.sheetFlag = static_cast<uint8_t>(Sheet());
  v.scaleIndex = ScaleTable.currentIndex;
  v.scaleFactor = ScaleTable.currentFactor;
  v.winX = ScaleTable.cornerX;
  v.winY = ScaleTable.cornerY;
  {
    // One record takes the view back with its attributes: theirs would
    // outlive it.
    QuietUndo quiet;
    if (!view_add(v)) return false;
    view_put_real_attr(v, kAtrPlotWidth, draw_rects.width);
    view_put_real_attr(v, kAtrPlotHeight, draw_rects.height);
    view_put_point_attr(v, kAtrPlotInsertion, LayoutPlacement);
    if (PlotPlacement.rotated) {
      view_put_real_attr(v, kAtrPlotAngle, PlotPlacement.angle);
      view_put_point_attr(v, kAtrPlotCentre, PlotPlacement.rotationCentre);
    }
  }
  RecordLayoutViewAdded(v.addr);
  ++SheetViewCount;
  wrterr(msg_get(kMsgLayoutCreated) + name + msg_get(kMsgLayoutCreated2), false);
  {
    const auto addrCopy = v.addr;
    addr = addrCopy;
  }
  return true;
}

void LayoutModeEnter(PlotterState& s) {
  SetSavevarLayoutMode(true);
  s.sheetShown = 0;
  s.resume = kSubLayoutMenu;
  s.sub = kSubLayoutSheet;
}

bool LayoutModeContinue(PlotterState& s) {
  switch (s.sub) {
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
    case kSubSheetRenameName:
      if (s.nameRequest.answerKind == 0) {
        const std::string name = TrimBlanks(NameOf(s.layoutName, kSheetNameWidth));
        if (!name.empty()) SetSheetDisplayName(s.sheetRenamed, name);
      }
      s.sub = kSubSheetMenu;
      return true;
    case kSubLayoutSheet:
      s.sheetShown = 1;
      s.sub = s.resume;
      return true;
    case kSubLayoutNew:
      s.sheetShown = 0;
      s.sub = s.layout.zero ? kSubLayoutName : s.resume;
      return true;
    case kSubLayoutName: {
      if (s.nameRequest.answerKind != 0) {
        s.sub = kSubLayoutSheet;
        return true;
      }
      const std::string name = TrimBlanks(NameOf(s.layoutName, kLayoutNameWidth));
      lgl_addr addr = NilAddr();
      if (!name.empty() && CreateLayoutView(name, addr)) {
        s.layoutView = addr;
        s.sub = kSubLayoutShowNew;
      } else {
        s.sub = kSubLayoutSheet;
      }
      s.resume = kSubLayoutMenu;
      return true;
    }
    case kSubLayoutShowNew:
    case kSubLayoutEdit:
      s.sheetShown = 0;
      s.resume = kSubLayoutMenu;
      s.sub = kSubLayoutSheet;
      return true;
    default: return false;
  }
}

bool LayoutModePrompt(PlotterState& s, int32_t& next) {
  next = kResultDone;
  switch (s.sub) {
    case kSubLayoutSheet:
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
      s.pick.kind = 0;
      callGetpoint(kPickLeaveView, &s.pick, 0, &next);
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
        Lblseti(15, kLabelDelete);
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
      s.pick.kind = 0;
      callGetpoint(kPickLeaveView, &s.pick, 0, &next);
      return true;
    }
    case kSubSheetMenu:
    case kSubSheetRename:
      Lblsinit();
      ListSheets(s);
      if (s.sub == kSubSheetMenu) Lblseti(15, kLabelSheetRename);
      lblson1();
      wrtlvli(kLabelSheets);
      wrtmsgi(s.sub == kSubSheetMenu ? kPromptSheets : kPromptSheetRename, true);
      wrterr(msg_get(kMsgSheetShown) + SheetDisplayName(Sheet()) + msg_get(kMsgSheetShown2), false);
      s.pick.kind = 0;
      callGetpoint(kPickLeaveView, &s.pick, 0, &next);
      return true;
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
      const std::string proposal = msg_get(kMsgNewLayoutName) + std::to_string(SheetViewCount + 1);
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
