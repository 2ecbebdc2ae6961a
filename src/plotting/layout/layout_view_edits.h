// The stored changes the layout mode makes to layout views and sheets: a
// new layout view of the display, a view updated from the plotter's entry,
// a layer switched in a view's list, views moved or copied between sheets,
// and a sheet's display name in the drawing's header attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/views.h"

namespace krvn {

// The widths of a layout view's and a sheet's typed name.
inline constexpr int32_t kLayoutNameWidth = 80;
inline constexpr int32_t kSheetNameWidth = 80;
// The report of a new layout view: name between the two.
inline constexpr int32_t kMsgLayoutCreated = 2490;
inline constexpr int32_t kMsgLayoutCreated2 = 2491;

// The display name of a sheet: the text of the drawing's header attribute
// named by label 941's text and the sheet number + 1, else that name.
std::string SheetDisplayName(int32_t sheet);
// Replaces the sheet's header attribute by one holding the name.
void SetSheetDisplayName(int32_t sheet, const std::string& name);
// The name of the header attribute that holds a sheet's display name.
std::string SheetAtrName(int32_t sheet);

// A new layout view of the current display with that name on the current
// sheet; false when the view cannot be stored.
bool CreateLayoutView(const std::string& name, lgl_addr& addr);

// The layout views of every sheet of the active drawing.
int32_t CountLayoutViews();

// The layout views of a sheet, in the drawing's order.
std::vector<lgl_addr> ListedViewsOfSheet(int32_t sheet);

// The view takes the layers of the plotter's entry view and the display's
// clip cube.
void UpdateLayoutView(const ViewRecord& entryView, lgl_addr addr);
// Switches a layer in a view's list.
void ToggleViewLayer(lgl_addr viewAddr, lgl_addr layer);
// Moves or copies a layout view to the target sheet.
void MoveOrCopyView(lgl_addr addr, int32_t target, bool move);
// Every layout view of a sheet to another; the count of views.
int32_t MoveOrCopySheet(int32_t from, int32_t to, bool move);

}  // namespace krvn
