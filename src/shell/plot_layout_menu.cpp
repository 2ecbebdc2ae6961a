#include "shell/plot_layout_menu.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "commands/dialog_commands.h"
#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/plot_scale.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "dialogs/layer_manager_dialog.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/symbol_view_states.h"
#include "platform/qt_text.h"
#include "plotting/setup/pen_table_scales.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/drawing_mouse.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbars.h"

namespace krvn {

namespace {

// Fed to the command state machine once the layout is current.
constexpr int32_t kKeyLayoutCurrent = 553;
constexpr int kErrorLineWidth = 81;

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Names are shown as they are: a "|" would split them as a caption line
// and an "&" would become an accelerator.
void SetLiteralText(QAction* item, const std::string& text) {
  item->setText(platform::Cp1252ToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

// Every item, last first, each with its whole submenu tree.
void FreeItems(QMenu* menu) {
  const QList<QAction*> items = menu->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QAction* item = *it;
    menu->removeAction(item);
    QMenu* sub = item->menu();
    const bool ownedBySub = sub && sub->menuAction() == item;
    if (sub) {
      FreeItems(sub);
      delete sub;
    }
    if (!ownedBySub) delete item;
  }
}

// A dialog command on the layout: the command starts, then the layout's
// address arrives as its two input values.
MenuHandler LayoutCommand(int32_t command) {
  return [command](QAction*) {
    if (!ActiveDrawingWindow() || !DialogCommandBuilt(command)) return;
    const lgl_addr layout = RightClickAddress();
    const int32_t values[2] = {layout.page, layout.offset};
    menu_cmd_run_args(command, values, 1);
  };
}

void UpdateViewControls() {
  TMainToolbars* toolbars = MainToolbars();
  if (!toolbars || !toolbars->View()) return;
  toolbars->View()->Rebuild();
  toolbars->View()->ClipCubeRefresh();
}

}  // namespace

bool PlotLayoutPenTable(const ViewRecord& layout, std::string& name) {
  AtrRecord a;
  if (!atr_viewfind(layout, kPltPenAtr, a)) return false;
  std::string text;
  atr_2str(a, text, 255);
  text = WithoutTrailingBlanks(text);
  // A blank name names no pen table.
  if (TrimBlanks(text).empty()) return false;
  name = text;
  return true;
}

void PlotLayoutMakeCurrent(lgl_addr layout) {
  ViewRecord v;
  if (isnil(layout) || !view_get(v, layout)) return;
  {
    NestedStep step;
    xref_lyrstate_restore(false, kScopeCurrentLayer, kXrefTempKeyLayout);
    sym_state_restore(false, kScopeCurrentLayer, kXrefTempKeyLayout);
    // A rotated layout shows its model area through the matrix it does not
    // display on the sheet.
    AtrRecord a;
    if (atr_viewfind(v, kPltAngleAtr, a)) {
      if (v.clipOn) {
        const mat4 first = v.viewMat;
        v.clipMat = first;
      } else {
        const mat4 second = v.clipMat;
        v.viewMat = second;
      }
    }
    view_apply(v, true);
    view_setlayers(v, false, false);
    view_setcurr(v, false, false);
    view_setlayers(v, true, false);
    xref_lyrstate_save(kScopeLayersOn, kXrefTempKeyLayout);
    sym_state_save(kScopeLayersOn, kXrefTempKeyLayout);
  }
  // The window shows the layout's view and layers at once, not at the next
  // redraw the user asks for.
  dwg_regen_all();
  MyBitBlast();
  std::string text = msg_get(kMsgPltMadeCurrent) + WithoutTrailingBlanks(ViewName(v));
  strcut(text, kErrorLineWidth);
  wrterr(text, true);

  WheelPanMode(false);
  // A free scale (a damaged layout) leaves the plot scale as it is rather
  // than reporting a scale the layout never had.
  const int32_t scale = v.scaleIndex;
  if (scale >= 1 && scale <= kScaleEntries) scale_setcurr(scale, true);
  DispatchKey(kKeyLayoutCurrent);
  UpdateViewControls();
  if (LayerMgrPersistent && !PickWindow().plot_layout_mode) RefreshLayerMgr(true);
}

void TMenuItemClass::PltMenuPopup() {
  QMenu* menu = owner_ ? owner_->PltMenu() : nullptr;
  if (!menu) return;
  FreeItems(menu);
  // The popup covers the cross-hair: it must not be erased again after it.
  SetSvViewMarkerShown(false);
  std::string name;
  lgl_addr layout = NilAddr();
  if (!Plotting().PlotLayoutAtCursor(name, layout)) return;
  RightClickAddress() = layout;

  QAction* root = menu->menuAction();
  SetLiteralText(AddSubItem(root, "mpltname", nullptr, 0, ""), WithoutTrailingBlanks(name));
  AddSeparator(root);
  QAction* rename = AddSubItem(root, "mpltRename", LayoutCommand(kCmdPltRename), 0, msg_get(kMsgPltRename));
  rename->setEnabled(DialogCommandBuilt(kCmdPltRename));
  QAction* update = AddSubItem(root, "mpltUpdate", LayoutCommand(kCmdPltUpdate), 0, msg_get(kMsgPltUpdate));
  update->setEnabled(DialogCommandBuilt(kCmdPltUpdate));
  AddSubItem(root, "mpltMakeCurr", [](QAction*) { PlotLayoutMakeCurrent(RightClickAddress()); }, 0,
             msg_get(kMsgPltMakeCurrent));
  QAction* rotate = AddSubItem(root, "mpltRotate", LayoutCommand(kCmdPltRotate), 0, msg_get(kMsgPltRotate));
  rotate->setEnabled(DialogCommandBuilt(kCmdPltRotate));

  ViewRecord v;
  if (!view_get(v, layout)) return;
  QAction* pens = AddSubmenu(root, "mpltPenTable", msg_get(kMsgPltPenTable));
  std::string pen;
  QAction* penItem =
      AddSubItem(pens, "mpltPenTableName", [](QAction*) { ShowLayoutViewPenTable(RightClickAddress()); }, 0, "");
  SetLiteralText(penItem, PlotLayoutPenTable(v, pen) ? pen : msg_get(kMsgPltNoPenTable));
}

}  // namespace krvn
