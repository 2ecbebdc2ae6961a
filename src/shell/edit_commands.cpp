#include "shell/edit_commands.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

#include "commands/dialog_commands.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/undo_buffer.h"
#include "controls/colour_palette_dialog.h"
#include "dialogs/colour_table_dialog.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/file_commands.h"
#include "commands/key_input.h"
#include "core/message_files.h"
#include "shell/main_window.h"
#include "shell/symbol_layer_menu.h"
#include "shell/view_menu_commands.h"
#include "views3d/global_keys.h"

namespace krvn {

namespace {

// Where the key sequence of a menu item's key code leads: the menu the root
// enters (a negative number: the menu dialog command -n enters, which picks
// the 2D or 3D form as the view asks) and the menu entered inside it (0:
// none, or one the first menu chooses itself). A key whose code the key
// handler acts on without a menu has menu 0.
struct KeyTarget {
  int32_t key;
  int32_t menu;
  int32_t inner;
};

constexpr KeyTarget kKeyTargets[] = {
    // Edit: the editing commands of the root's first page.
    {545, -1, 0},
    {546, -2, 0},
    {547, -3, 0},
    {582, -4, 0},
    {583, -5, 0},
    {584, -6, 0},
    {548, -9, 0},
    {612, 562, 0},
    // Partial erase and the clean-ups go through the clean-up menu.
    {613, 540, 581},
    {585, 540, 0},
    {586, 540, 0},
    {587, 540, 0},
    {588, 540, 0},
    {589, 540, 0},
    {590, 540, 0},
    {591, 540, 0},
    {592, 540, 0},
    // Create: walls, doors and windows through the goodies menu; the 2D
    // curves through the Curves menu and its keys.
    {7001, 390, 0},
    {7002, 390, 0},
    {7003, 390, 0},
    {7005, 390, 0},
    {7006, 390, 0},
    {7010, 360, 361},
    {7011, 360, 364},
    {7012, 360, 365},
    {7013, 360, 367},
    {7014, 360, 375},
    {7015, 360, 376},
    {7016, 360, 377},
    {7017, 360, 363},
    {7018, 360, 369},
    {7019, 360, 370},
    {7020, 360, 371},
    {7021, 360, 372},
    {533, 351, 0},
    // Insert.
    {572, 425, 0},
    {593, 252, 0},
    {6507, 5016, 0},
    {6509, 5016, 0},
    {6510, 5016, 0},
    {6522, 5016, 0},
    {11039, -3039, 0},
    {11041, -3041, 0},
    // File: the text-file export.
    {7104, 258, 0},
    // View: the zoom window and the zoom to the recalculated extents.
    {530, 512, 0},
    {6500, 511, 0},
    {6508, 5017, 0},
    // Tools: the snap point and coordinate menus; the grids, geometry and
    // measure menus of the root's second page; link and selection sets of
    // its first.
    {535, 555, 0},
    {568, 552, 0},
    {549, 507, 0},
    {594, 560, 0},
    {595, 560, 0},
    {596, 560, 0},
    {597, 560, 0},
    {598, 200, 0},
    {599, 200, 0},
    {600, 200, 0},
    {601, 200, 0},
    {602, 200, 0},
    {603, 200, 0},
    {604, 200, 0},
    {605, 200, 0},
    {606, 200, 0},
    {607, 200, 0},
    {608, 200, 0},
    {609, 200, 0},
    {610, 565, 0},
    {611, 561, 0},
};

// The View menu's display items: the key code each feeds, in the order of
// their tags, then the knock-out border item.
struct DisplayToggle {
  const char* name;
  int32_t key;
};
constexpr DisplayToggle kDisplayToggles[] = {
    {"mSnap_Grid", 531},         {"mWalls", 528},
    {"mOrthomode", 515},         {"mTextDisplay", 2100},
    {"mHatchDisplay", 2101},     {"mLineWeightDisplay", 2102},
    {"mLinetypeDisplay", 2103},  {"mDimensionTextDisplay", 2104},
    {"mSolidFillDisplay", 2105}, {"mBitmapDisplay", 2106},
    {"mKnockOutDisplay", 2108},  {"mShowKnockOutBorders", 2109},
};

const KeyTarget* FindKeyTarget(int32_t key) {
  for (const KeyTarget& t : kKeyTargets)
    if (t.key == key) return &t;
  return nullptr;
}

bool MenuHasState(int32_t menu) { return menu == 0 || RegisteredStateProc(menu) != nullptr; }

// The items of a menu and of its submenus.
void ForEachItem(QAction* menu, const std::function<void(QAction*)>& visit) {
  std::vector<QAction*> stack{menu};
  while (!stack.empty()) {
    QAction* a = stack.back();
    stack.pop_back();
    if (a != menu) visit(a);
    if (QMenu* m = a->menu())
      for (QAction* child : m->actions()) stack.push_back(child);
  }
}

void SetTick(TfTalvex* main, const char* name, bool on) {
  if (QAction* item = main->FindMenuItem(name, false)) {
    item->setCheckable(true);
    item->setChecked(on);
  }
}

// The ticks of the drawing-mode refresh, for a drawing window only.
constexpr size_t kSvArcsClockwise = 916;
constexpr size_t kSvCloseArc = 75;

// The ticks of the View menu's display items: each shows its setting.
void TickDisplaySwitches() {
  TfTalvex* main = MainWindow();
  if (!main || !ActiveDrawingWindow()) return;
  SetTick(main, "mWalls", SavevarWallsOn() == 1);
  SetTick(main, "mTextDisplay", SavevarTextShown());
  SetTick(main, "mHatchDisplay", SavevarHatchShown());
  SetTick(main, "mLineWeightDisplay", SavevarLineWeightsShown());
  SetTick(main, "mLinetypeDisplay", SavevarLineTypesShown());
  SetTick(main, "mDimensionTextDisplay", SavevarDimensionsShown());
  SetTick(main, "mSolidFillDisplay", SavevarFillsShown());
  SetTick(main, "mBitmapDisplay", SavevarImageFillsShown());
  SetTick(main, "mKnockOutDisplay", SavevarOnTopShown());
}

void TickDrawingModes() {
  TfTalvex* main = MainWindow();
  if (!main || !ActiveDrawingWindow()) return;
  const int32_t mode = SavevarWallsOn();  // 0 lines, 1 walls
  SetTick(main, "mLine", mode == 0);
  SetTick(main, "mWall", mode == 1);
  SetTick(main, "mClockwise", Sv.Get<uint8_t>(kSvArcsClockwise) != 0);
  SetTick(main, "mCloseArc", Sv.Get<uint8_t>(kSvCloseArc) != 0);
}

QWidget* UndoHistoryWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("fUndoHistory")) return w;
  return nullptr;
}

void UndoOrRedo(bool redo) {
  if (!ActiveDrawingWindow()) return;
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return;
  if (redo)
    buf->RedoStep();
  else
    buf->UndoStep();
  buf->UpdateMenus();
  // The screen shows the drawing as the step left it.
  SetDrawingChanged(0x40, false);
  BlastAll();
}

// The Create menu's inclined surfaces and slabs: one handler each family,
// the tag choosing the shape.
constexpr const char* kSurfaceItems[] = {"msurface4EdgeParallelgm", "msurface4edgetrapez",
                                         "msurface4EdgeGenIncline", "msurface3edgebotincline",
                                         "msurface3edgetopincline", "msurface4edgedVertIncline",
                                         "msurface3edgepoly"};
constexpr const char* kSolidItems[] = {"mSolid4EdgedParallelogram", "msolid4EdgedTrapezoid",
                                       "msolid4EdgedGeneralIncline", "msolid3EdgedBottomIncline",
                                       "msolid3EdgedTopIncline", "msolid4EdgedVerticalIncline",
                                       "msolid3EdgedPolygon"};
constexpr int32_t kKeyInclinedSurface = 7073;
constexpr int32_t kKeyInclinedSlab = 7085;

}  // namespace

int32_t ShapeFamilyKey(const std::string& name) {
  for (const char* n : kSurfaceItems)
    if (name == n) return kKeyInclinedSurface;
  for (const char* n : kSolidItems)
    if (name == n) return kKeyInclinedSlab;
  return 0;
}

int32_t DisplayToggleKey(const std::string& name) {
  for (const DisplayToggle& t : kDisplayToggles)
    if (name == t.name) return t.key;
  return 0;
}

MenuHandler EditCommandHandler(TfTalvex* /*owner*/, const std::string& name) {
  if (const int32_t key = DisplayToggleKey(name))
    return [key](QAction*) {
      DispatchKey(key);
      // The keys that show these switches show their new state.
      lbl_refresh_toggles();
    };
  if (name == "mEditCut") return [](QAction*) { GetKVClipBoard().MenuCut(); };
  if (name == "mEditCopy") return [](QAction*) { GetKVClipBoard().MenuCopy(); };
  if (name == "mEditPaste" || name == "crcPasteMenuItemName") return [](QAction*) { GetKVClipBoard().Paste(); };
  if (name == "mEditPasteSpecial" || name == "crcPasteSpecialMenuItemName")
    return [](QAction*) { GetKVClipBoard().PasteSpecial(); };
  if (name == "mEditPasteAsMenu" || name == "crcPasteAsSymbolMenuItemName")
    return [](QAction*) { GetKVClipBoard().PasteAsSymbol(); };
  if (name == "mEditSelect" || name == "crcSelectMenuItemName") return [](QAction*) { GetKVClipBoard().MenuSelect(); };
  if (name == "mEditUndo") return [](QAction*) { UndoOrRedo(false); };
  if (name == "mEditRedo") return [](QAction*) { UndoOrRedo(true); };
  if (name == "mEditShowUndoHistory")
    return [](QAction*) {
      if (QWidget* w = UndoHistoryWindow()) {
        w->show();
        w->raise();
      }
    };
  if (name == "mReloadMessages") return [](QAction*) { msg_reload(); };
  if (name == "mPalette")
    return [](QAction*) {
      int32_t colour = 1;
      PickPaletteColor(kEditPalette, colour);
    };
  if (name == "mTbl") return [](QAction*) { ShowColourTableDialog(); };
  if (const int32_t key = ShapeFamilyKey(name))
    return [key](QAction* item) {
      SetShapeFamilyNumber(MenuTag(item));
      DispatchKey(key);
    };
  return nullptr;
}

void ShowUndoMenuItems(const UndoItemsState& state) {
  TfTalvex* main = MainWindow();
  if (!main) return;
  if (QAction* undo = main->FindMenuItem("mEditUndo", false)) {
    undo->setText(platform::Cp1252ToQString(state.undoCaption));
    undo->setEnabled(state.undoEnabled);
  }
  if (QAction* redo = main->FindMenuItem("mEditRedo", false)) {
    redo->setText(platform::Cp1252ToQString(state.redoCaption));
    redo->setEnabled(state.redoEnabled);
  }
}

bool MenuKeyBuilt(int32_t key) {
  if (!GlobalKeyBuilt(key)) return false;
  const KeyTarget* t = FindKeyTarget(key);
  if (!t) return true;  // the key handler acts on it without a menu
  const bool first = t->menu < 0 ? DialogCommandBuilt(-t->menu) : MenuHasState(t->menu);
  return first && MenuHasState(t->inner);
}

void RefreshMenuItems(QAction* menu) {
  if (!menu) return;
  // The Undo and Redo items show the active drawing's buffer as it is now.
  if (menu->objectName() == QLatin1String("mEdit") && ActiveDrawingWindow())
    if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->UpdateMenus();
  if (menu->objectName() == QLatin1String("mEdit") && ActiveDrawingWindow()) GetKVClipBoard().UpdateMenus();
  ForEachItem(menu, [](QAction* item) {
    const QVariant via = item->property("viaKey");
    if (via.isValid()) item->setEnabled(MenuKeyBuilt(via.toInt()));
    const QVariant kind = item->property("itemKind");
    if (!kind.isValid()) return;
    const int tag = MenuTag(item);
    if (kind.toString() == QLatin1String("key"))
      item->setEnabled(MenuKeyBuilt(tag));
    else if (kind.toString() == QLatin1String("command"))
      item->setEnabled(DialogCommandBuilt(tag));
  });
  if (menu->objectName() == QLatin1String("mInsert")) SyncSymLayerMenu();
  if (menu->objectName() == QLatin1String("mFile")) {
    UpdateLaunchLayoutItem();
    for (const char* name : {"mPrint", "mPrintSetup"})
      if (QAction* item = MainWindow() ? MainWindow()->FindMenuItem(name, false) : nullptr)
        item->setEnabled(PrintItemEnabled(name));
  }
  TickDrawingModes();
  TickDrawingModeItems();
}

void RefreshViewMenu(QAction* menu) {
  RefreshMenuItems(menu);
  TickDisplaySwitches();
  RefreshViewMenuItems();
}

}  // namespace krvn
