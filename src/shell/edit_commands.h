// The Edit menu's handlers (Undo, Redo, the undo history), the View menu's
// display switches, and the enabling of the menus' items: an item that enters a
// command is enabled only while the program has that command, asked of the
// dispatch table each time its menu opens, so that items light up as their
// commands are registered.
#pragma once

#include <cstdint>
#include <string>

#include "shell/menu_items.h"

class QAction;

namespace krvn {

class TfTalvex;
struct UndoItemsState;

// The handler of an Edit, View, Create or Insert item by its component name;
// empty for items whose target the program does not have.
MenuHandler EditCommandHandler(TfTalvex* owner, const std::string& name);

// The key code of an inclined surface or slab item, 0 for other names.
int32_t ShapeFamilyKey(const std::string& name);

// The Undo and Redo items show the current undo buffer's state.
void ShowUndoMenuItems(const UndoItemsState& state);

// The command a key code of a menu item starts is in the program: the key
// handler acts on the code and every menu its key sequence enters has a
// state.
bool MenuKeyBuilt(int32_t key);

// The key code a View > Display item feeds to the command state machine;
// 0 for other names.
int32_t DisplayToggleKey(const std::string& name);

// Enables every key-code and dialog-command item below a menu by whether
// its command is in the program; ticks the drawing-mode items. The
// menu-refresh handler of the top-level menus without one of their own.
void RefreshMenuItems(QAction* menu);
// The View menu's refresh: its items enabled as above, the display items
// ticked from the drawing's settings.
void RefreshViewMenu(QAction* menu);

}  // namespace krvn
