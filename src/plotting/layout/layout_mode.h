// The plotter's layout mode: the layout menu (Shift+F1 of the plot menu)
// lists the layout views of the current sheet on the function keys, a page
// at a time, makes a new layout view (Shift+F3: place it with the layout
// placement, then name it) or one from a saved view (Shift+F7), edits a view
// picked from a key or by a click inside its frame on the sheet, and sets
// the plot options (Shift+F4). Its edit menu (Shift+F6) renames, updates,
// deletes, moves and copies layout views, switches their layers and shows
// their model area; its sheet menu (Shift+F8) chooses, names, moves, copies,
// clears and composes sheets, and Shift+F5 composes the current sheet at a
// chosen scale. Its sub-states belong to the plotter's procedure and use
// the plotter's record.
#pragma once

#include <cstdint>
#include <string>

#include "plotting/layout/layout_view_edits.h"
#include "plotting/plotter/plotter_command.h"

namespace krvn {

inline constexpr int32_t kSubLayoutMenu = 60;
inline constexpr int32_t kSubLayoutNew = 8;
inline constexpr int32_t kSubLayoutName = 61;
inline constexpr int32_t kSubLayoutEdit = 66;
// Shows the sheet (anew), then goes on with the resume sub-state.
inline constexpr int32_t kSubShowSheet = 70;
inline constexpr int32_t kSubLayoutShowNew = 108;
inline constexpr int32_t kSubLayoutEditMenu = 76;
inline constexpr int32_t kSubLayoutDelete = 62;
inline constexpr int32_t kSubLayoutDeleteShown = 65;
inline constexpr int32_t kSubLayoutRename = 92;
inline constexpr int32_t kSubLayoutRenameName = 93;
inline constexpr int32_t kSubSheetMenu = 69;
inline constexpr int32_t kSubSheetRename = 81;
inline constexpr int32_t kSubSheetRenameName = 82;
inline constexpr int32_t kSubPlotOptions = 36;
inline constexpr int32_t kSubTileColumns = 10;
inline constexpr int32_t kSubTileRows = 11;
inline constexpr int32_t kSubMultiPercent = 101;
inline constexpr int32_t kSubSheetClear = 71;
inline constexpr int32_t kSubSheetClearAsk = 72;
inline constexpr int32_t kSubLayoutUpdate = 73;
inline constexpr int32_t kSubLayoutUpdateErase = 74;
inline constexpr int32_t kSubLayoutUpdateDraw = 75;
inline constexpr int32_t kSubLayoutModelArea = 77;
inline constexpr int32_t kSubLayoutModelZoom = 80;
inline constexpr int32_t kSubSavedViews = 78;
inline constexpr int32_t kSubSavedViewBack = 79;
inline constexpr int32_t kSubLayoutLayers = 83;
inline constexpr int32_t kSubLayoutLayerList = 84;
inline constexpr int32_t kSubLayoutLayerShown = 85;
inline constexpr int32_t kSubSheetMoveSource = 90;
inline constexpr int32_t kSubSheetMoveTarget = 91;
inline constexpr int32_t kSubLayoutMoveView = 94;
inline constexpr int32_t kSubLayoutMoveTarget = 95;
inline constexpr int32_t kSubComposeSheet = 102;
inline constexpr int32_t kSubComposeAll = 103;
inline constexpr int32_t kSubSheetScale = 105;
inline constexpr int32_t kSubSheetScaleList = 106;

inline constexpr int32_t kMsgNewLayoutName = 2489;
inline constexpr int32_t kMsgFramesOn = 2486;
inline constexpr int32_t kMsgFramesOff = 2487;

// Shift+F1 of the plot menu.
void LayoutModeEnter(PlotterState& s);
// Shift+F7 of the plot menu: the sheet menu, whose Shift+F10 comes back to
// the plot menu.
void LayoutSheetsEnter(PlotterState& s);
// The sub-states whose keys the plot menu's rules for other keys serve,
// each coming back to itself.
bool LayoutMenuTakesOtherKeys(int32_t sub);
// The two halves for the layout sub-states; false for a sub-state that is
// not one of them.
bool LayoutModeContinue(PlotterState& s);
bool LayoutModePrompt(PlotterState& s, int32_t& next);

}  // namespace krvn
