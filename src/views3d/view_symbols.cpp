#include "views3d/view_symbols.h"

#include <cstring>
#include <utility>
#include <vector>

#include "commands/symbol_browser_model.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_create.h"
#include "database/symbol_table.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/hidden_line/hide_settings.h"

namespace krvn {

namespace {

constexpr int32_t kViewSymbolBrowseType = 2;
constexpr int32_t kViewSymbolTiles = 6;

std::string SymTrimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return s.substr(b, e - b);
}

// The hidden-line settings a view symbol is made with, and back.
class HideSettingsForViewSymbol {
 public:
  HideSettingsForViewSymbol()
      : clip_(SvHideClipToView()), tiles_(SvHideTiles()), x_(SvHideTilesX()), y_(SvHideTilesY()) {
    SetSvHideClipToView(true);
    SetSvHideTiles(true);
    SetSvHideTilesX(kViewSymbolTiles);
    SetSvHideTilesY(kViewSymbolTiles);
  }
  ~HideSettingsForViewSymbol() {
    SetSvHideClipToView(clip_);
    SetSvHideTiles(tiles_);
    SetSvHideTilesX(x_);
    SetSvHideTilesY(y_);
  }

 private:
  bool clip_, tiles_;
  int32_t x_, y_;
};

// The display and the layers' on flags, to be put back afterwards.
struct ViewSymbolSavedDisplay {
  ViewRecord view;
  std::vector<std::pair<lgl_addr, bool>> layers;
  lgl_addr current;

  ViewSymbolSavedDisplay() {
    view_init(view);
    view_fromcurr(view);
    for (lgl_addr a = lyr_first(); !isnil(a) && layers.size() < 1000000; a = lyr_next(a))
      layers.emplace_back(a, lyr_ison(a));
    current = SavevarCurrentLayer();
  }
  void Restore() const {
    for (const auto& [a, on] : layers)
      if (lyr_ison(a) != on) lyr_seton(a, on, false);
    lyr_setcurr(current, false, false);
    view_apply(view, false);
  }
};

BrowserGeometry ViewSymbolBrowserNow() {
  // The browser window's docking is the shell's; headless it is not shown.
  return BrowserGeometry{};
}

bool ViewSymbolStoredBrowser(const SymRec& sym, BrowserGeometry& g) {
  AtrRecord a;
  if (!atr_find(sym.atrfirst, kSymAtrBrowser, a)) return false;
  const std::vector<uint8_t> data = AtrStructData(a);
  g = DecodeBrowserGeometry(data.data(), static_cast<int32_t>(data.size()));
  return true;
}

// Written without undo records of their own: the symbol's undo records keep
// whole definitions, and undoing them brings back the attributes a
// definition had.
void ViewSymbolPutAttributes(SymRec& sym, const BrowserGeometry& g, const std::string& name) {
  QuietUndo quiet;
  const std::array<uint8_t, kBrowserAtrSize> bytes = EncodeBrowserGeometry(g);
  AtrRecord a;
  lgl_addr first = sym.atrfirst, last = sym.atrlast;
  atr_putstruct(first, last, kSymAtrBrowser, a, sym.addr, kAtrOwnerSymbol, kBrowserAtrSize, bytes.data());
  sym.atrfirst = first;
  sym.atrlast = last;
  AtrRecord n;
  if (atr_find(sym.atrfirst, kSymAtrViewName, n)) {
    SetAtrString(n, name);
    atr_update(n);
  } else {
    atr_init(n, kAtrString);
    SetAtrName(n, kSymAtrViewName);
    SetAtrString(n, name);
    atr_link2sym(n, sym);
  }
  sym_update(sym);
}

void ViewSymbolRefreshBrowser(bool existed) {
  SymbolBrowserModel* model = SymbolBrowserModel::Current();
  if (model && !(existed && model->BrowseType() == kViewSymbolBrowseType))
    model->SetBrowseType(kViewSymbolBrowseType);
  LayerSymbolWindows().SymbolBrowserRefresh();
}

}  // namespace

std::array<uint8_t, kBrowserAtrSize> EncodeBrowserGeometry(const BrowserGeometry& g) {
  std::array<uint8_t, kBrowserAtrSize> out{};
  out[0] = g.docked;
  out[1] = g.notFloating;
  std::memcpy(out.data() + 2, &g.width, sizeof g.width);
  return out;
}

BrowserGeometry DecodeBrowserGeometry(const uint8_t* bytes, int32_t length) {
  BrowserGeometry g;
  if (!bytes || length < 6) return g;
  g.docked = bytes[0];
  g.notFloating = bytes[1];
  std::memcpy(&g.width, bytes + 2, sizeof g.width);
  return g;
}

int32_t ViewSymbolMark(ViewSymbolMarkKind mark, const std::string& name, lgl_addr symbol) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, kEntSymbol);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntSymbol || !SameTextIgnoringCase(SymTrimmed(e.sym.symname.str()), name)) continue;
    ++count;
    if (mark == ViewSymbolMarkKind::Link) {
      e.sym.symaddr = symbol;
      ent_update(e);
      ent_redraw(e);
    }
  }
  return count;
}

bool ShowSavedView(lgl_addr viewAddr, bool keepBrowserGeometry) {
  ViewRecord view;
  if (!view_get(view, viewAddr)) return false;
  NestedStep step;
  HideSettingsForViewSymbol settings;
  const std::string name = SymTrimmed(ViewName(view));
  std::string messageLine;
  getmsgline(messageLine);
  wrtmsg(msg_get(kMsgViewSymbolBefore) + name + msg_get(kMsgViewSymbolAfter), true);
  ViewSymbolMark(ViewSymbolMarkKind::Highlight, name, NilAddr());

  const ViewSymbolSavedDisplay saved;
  view_apply(view, false);
  view_setlayers(view, false, false);

  SymRec old;
  const bool existed = FindSymbolByName(ActiveAddrSpace(), name, old);
  BrowserGeometry geometry = ViewSymbolBrowserNow();
  BrowserGeometry stored;
  // The stored geometry is kept as it was; the window is not widened for
  // a docked browser, which has no place in the drawing's own window here.
  if (keepBrowserGeometry && existed && ViewSymbolStoredBrowser(old, stored)) geometry = stored;

  LyrRecord scratch;
  bool made = false;
  if (lyr_initin(scratch)) {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkLayersOn);
    uint8_t result = 0, newLayer = 1;
    lgl_addr out = scratch.addr;
    hide_run(result, newLayer, 0, 0, 1, 0, out, m, 0);
    lyr_get(scratch.addr, scratch);
    // Nothing visible, or an interrupted or failed pass: the symbol as it
    // was stays, and so do its instances' links.
    if (!SvHideAbort() && scratch.entcount > 0) {
      SymRec sym;
      ModeRecord from;
      mode_init(from);
      mode_1lyr(from, scratch.addr);
      // The old definition's content goes; its two attributes are written
      // again below.
      SymCreateOptions options;
      if (symCreateFromMode(sym, from, point{0, 0, 0}, options, name)) {
        ViewSymbolPutAttributes(sym, geometry, name);
        made = true;
        saved.Restore();
        ViewSymbolMark(ViewSymbolMarkKind::Link, name, sym.addr);
      }
    }
    lyr_erase(scratch);
  }
  if (!made) {
    saved.Restore();
    if (existed) ViewSymbolMark(ViewSymbolMarkKind::Link, name, old.addr);
  }
  dwg_redraw(0, false, true);
  if (made) ViewSymbolRefreshBrowser(existed);
  wrtmsg(messageLine, true);
  return made;
}

}  // namespace krvn
