// The View menu's handlers that do more than feed a key: the 2D and 3D
// toggles of the symbol editor, view dependency, nested clips, knock-out
// compatibility, the elevation and hidden-line dialog commands, the viewer
// materials by colour or by layer and the hyperlink highlights; the ticks
// the View menu and the drawing-mode menus show when they open; and the
// Window menu's arrangement of the child windows.
#pragma once

#include <cstdint>
#include <string>

#include "shell/menu_items.h"

class QMdiArea;

namespace krvn {

class TfTalvex;

// The handler of a View item by its component name; empty for items this
// unit does not serve.
MenuHandler ViewMenuCommandHandler(TfTalvex* owner, const std::string& name);

// The two program-wide flags of layers shown only in 2D or only in 3D
// views; the View items keep at least one of them on.
bool ShowLayers2D();
bool ShowLayers3D();
// Flips one of them as its item does: regenerates the drawing and tells the
// current command; switching the last one off switches the other on again.
void ToggleShowLayers(bool threeD);
// Both flags on again (a new program session, a test).
void ResetShowLayers();

// Highlights every entity on the layers that are on whose attribute chain
// holds an attribute of exactly that name; the number highlighted.
int32_t ShowHyperlinkedEntities(const std::string& attributeName);

// The ticks and enabling the View menu shows when it opens, beyond the
// display switches: symbol browser, toolbar lock, viewer materials, view
// dependency, nested clips, grid snap, ortho and the knock-out items.
void RefreshViewMenuItems();
// The View items that follow the window that became active: Show 2D and
// Show 3D only in a symbol editor's window, view dependency only outside
// one; their ticks and the nested-clips tick. The window takes the 2D and
// 3D flags.
void SyncViewMenuWithDrawing();
// The ticks of the drawing-mode menus beyond line/wall and the arc
// switches: wall line counts, ortho, input mode, grid snap, the inherit
// settings, and the self-reference item that needs a saved drawing.
void TickDrawingModeItems();

// TfTalvex.SyncProjectionMenu: ticks the projection item of the current
// view mode and brings the projection and context-view toolbars in step.
void SyncProjectionMenu();

// The Window menu's arrangement by tag: 1 tile in rows, 2 tile in columns,
// 3 cascade, 4 next, 5 previous. The active drawing window is deactivated
// first (its context saved, its mouse kept).
void ArrangeChildWindows(QMdiArea* mdi, int tag);

}  // namespace krvn
