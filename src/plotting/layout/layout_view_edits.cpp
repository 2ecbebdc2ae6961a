#include "plotting/layout/layout_view_edits.h"

#include <cstddef>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "display/view_window.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/layer_sets.h"
#include "layers_symbols/layer_views.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_view_undo.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plot_settings_file.h"

namespace krvn {

namespace {

constexpr int32_t kLabelSheetNames = 941;
constexpr int32_t kSheetViewWalkGuard = 100'000;

}  // namespace

std::string SheetAtrName(int32_t sheet) {
  std::string name = TrimBlanks(lbl_caption(kLabelSheetNames)) + std::to_string(sheet + 1);
  if (name.size() > static_cast<size_t>(kAtrNameWidth)) name.resize(kAtrNameWidth);
  return name;
}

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
  v.sheetFlag = static_cast<uint8_t>(SavevarLayoutSheet());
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

int32_t CountLayoutViews() {
  int32_t count = 0;
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kSheetViewWalkGuard && view_get(v, at); ++guard) {
    const lgl_addr next = v.next;
    if (v.isSheet == kLayoutViewKind) ++count;
    at = next;
  }
  return count;
}

std::vector<lgl_addr> ListedViewsOfSheet(int32_t sheet) {
  std::vector<lgl_addr> out;
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kSheetViewWalkGuard && view_get(v, at); ++guard) {
    const lgl_addr next = v.next;
    if (IsLayoutViewOf(v, sheet)) out.push_back(at);
    at = next;
  }
  return out;
}

// The references' states of the entry go under the view's name.
void UpdateLayoutView(const ViewRecord& entryView, lgl_addr addr) {
  ViewRecord v;
  if (!view_get(v, addr)) return;
  const std::vector<ViewLayerState> before = ViewLayerStates();
  ViewRecord cur;
  view_getcurr(cur);
  view_copylayers(entryView, v);
  const point lo = cur.clipMin, hi = cur.clipMax;
  v.clipOn = cur.clipOn;
  v.clipMin = lo;
  v.clipMax = hi;
  v.dispFlag = cur.dispFlag;
  view_update(v, true);
  RecordViewLayerChange(before);
  const std::string name = TrimBlanks(ViewName(v));
  xref_lyrstate_to_view(name, kXrefKeyModelSpace);
  wrterr(msg_get(kMsgViewStoredBefore) + name + msg_get(kMsgViewStoredAfter), false);
}

// A layer switched in the view's list: absent becomes present, present is
// removed; the current layer removed hands over to another listed one.
void ToggleViewLayer(lgl_addr viewAddr, lgl_addr layer) {
  ViewRecord v;
  if (!view_get(v, viewAddr) || isnil(layer)) return;
  const std::vector<ViewLayerState> before = ViewLayerStates();
  TKVAddrSpace* space = AddrSpaceFromId(v.addrSpace);
  lgl_addr first = v.lyrFirst, last = v.lyrLast;
  const lgl_addr current = v.curLayer;
  if (view_haslayer(v, layer)) {
    list_removein(space, first, last, layer);
    v.lyrFirst = first;
    v.lyrLast = last;
    if (eq_lgl_addr(current, layer)) {
      lgl_addr other = NilAddr();
      for (const ViewLayerState& st : before)
        if (eq_lgl_addr(st.view, viewAddr))
          for (const lgl_addr l : st.layers)
            if (isnil(other) && !eq_lgl_addr(l, layer)) other = l;
      v.curLayer = other;
    }
  } else {
    if (!list_addin(space, first, last, true, layer)) return;
    v.lyrFirst = first;
    v.lyrLast = last;
  }
  view_update(v, true);
  RecordViewLayerChange(before);
}

// Moves or copies a layout view to the target sheet.
void MoveOrCopyView(lgl_addr addr, int32_t target, bool move) {
  ViewRecord v;
  if (!view_get(v, addr)) return;
  if (move) {
    const uint8_t from = v.sheetFlag;
    v.sheetFlag = static_cast<uint8_t>(target);
    if (view_update(v, true)) RecordLayoutViewSheet(addr, from, static_cast<uint8_t>(target));
    RegisterLayoutFrame(false, point{}, point{}, 0, std::string(), addr);
    return;
  }
  ViewRecord copy = v;
  copy.addr = NilAddr();
  copy.next = NilAddr();
  copy.prev = NilAddr();
  copy.lyrFirst = NilAddr();
  copy.lyrLast = NilAddr();
  copy.atrFirst = NilAddr();
  copy.atrLast = NilAddr();
  copy.sheetFlag = static_cast<uint8_t>(target);
  {
    QuietUndo quiet;
    lgl_addr first = SvFirstView(), last = SvLastView();
    const bool ok = view_new(copy, first, last, false);
    SetSvFirstView(first);
    SetSvLastView(last);
    if (!ok) return;
    view_copyatrs(copy, v, false, false);
    view_copylayers(v, copy);
    view_update(copy, false);
  }
  const lgl_addr made = copy.addr;
  RecordLayoutViewAdded(made);
  ++SheetViewCount;
  xref_lyrstate_to_view(TrimBlanks(ViewName(copy)), kXrefKeyModelSpace);
}

// Every layout view of a sheet to another; the count of views.
int32_t MoveOrCopySheet(int32_t from, int32_t to, bool move) {
  int32_t count = 0;
  for (const lgl_addr a : ListedViewsOfSheet(from)) {
    MoveOrCopyView(a, to, move);
    ++count;
  }
  return count;
}

}  // namespace krvn
