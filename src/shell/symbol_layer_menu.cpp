#include "shell/symbol_layer_menu.h"

#include <QtGui/QAction>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/redraw.h"
#include "files/xref_walk.h"
#include "layers_symbols/symbol_layers.h"
#include "layers_symbols/symbol_view_states.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"
#include "shell/symbol_browser_frame.h"

namespace krvn {

namespace {

constexpr const char* kModeItems[] = {"mSymLayerNone", "mSymLayerByDefinition", "mSymLayerByInstance"};

void TickModeItem(int32_t mode) {
  TfTalvex* main = MainWindow();
  if (!main) return;
  for (int32_t i = 0; i < 3; ++i)
    if (QAction* item = main->FindMenuItem(kModeItems[i], false)) {
      item->setCheckable(true);
      item->setChecked(i == mode);
    }
}

// Draws (1) or erases (0) every symbol instance on the layers that are on,
// as the current mode shows it; a break ends the walk early.
void DrawInstances(int32_t mode) {
  TKVAddrSpace* space = ActiveAddrSpace();
  bool stopped = false;
  for (const LyrRecord& l : Layers(space)) {
    if (stopped) break;
    const lgl_addr layer = l.addr;
    if (!lyr_ontestcur(layer)) continue;
    ForEachEntity(space, l, [&](EntRecord& e) {
      if (e.kind != kEntSymbol) return true;
      ent_draw_dl(e, mode, true);
      if (brkchk()) stopped = true;
      return !stopped;
    });
  }
  Display().CopyBackBuffer();
}

// Every saved view forgets the symbol-layer states it kept.
void ForgetViewStates() {
  std::vector<std::string> names;
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_get(v, a); a = v.next)
    names.push_back(ViewName(v));
  for (const std::string& name : names) sym_view_forget(name, false);
}

bool SymbolBrowserShown() {
  TFrameSymBrowse* browser = SymBrowser();
  if (!browser) return false;
  const QWidget* dock = browser->parentWidget();
  return dock ? dock->isVisible() : browser->isVisible();
}

}  // namespace

void SyncSymLayerMenu() { TickModeItem(SvSymbolLayerMode()); }

void SetSymbolLayerMode(int32_t m) {
  if (!ActiveAddrSpace() || m < 0 || m > 2) return;
  const int32_t old = SvSymbolLayerMode();
  if (m == old) return;
  TickModeItem(-1);
  bool keep = false;
  if (old == 2 && m != 2)
    keep = platform::ShowMessageDialog(msg_get(kMsgLeaveInstanceLayers), platform::kMtConfirmation,
                                       platform::kMbYesNo) == platform::kMrYes;
  {
    // The instances drawn off and on again belong to the step, so that Undo
    // shows them as the step leaves them.
    NestedStep step;
    DrawInstances(0);
    if (m == 2) {
      SetSvSymbolLayerMode(2);
      ShowBusyCursor(true);
      wrterri(kMsgGivingSymbolLayers, true);
      SymLayerStampAll();
    } else if (old == 2 && !keep) {
      ShowBusyCursor(true);
      wrterri(kMsgResettingSymbolLayers, true);
      SymLayerStripAll(false);
      ForgetViewStates();
    }
    SetSvSymbolLayerMode(static_cast<uint8_t>(m));
    TickModeItem(m);
    DrawInstances(1);
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  if (SymbolBrowserShown()) {
    SymBrowser()->LoadSettings(true);
    SymBrowser()->RefreshListing();
  }
  clrerr();
  ShowBusyCursor(false);
}

MenuHandler SymbolLayerCommandHandler(TfTalvex* /*owner*/, const std::string& name) {
  for (const char* item : kModeItems)
    if (name == item) return [](QAction* sender) { SetSymbolLayerMode(MenuTag(sender)); };
  return nullptr;
}

}  // namespace krvn
