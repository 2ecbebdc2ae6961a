// The plot-layout popup of the drawing window, shown while the drawing shows
// its plot layouts: rebuilt at every popup for the layout under the cursor,
// it names the layout and offers rename, update, make current, rotate and
// the layout's pen table. The layout's address becomes the right-click
// address, so macro libraries find it as they find a right-clicked entity.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "database/views.h"

namespace krvn {

// Captions.
inline constexpr int32_t kMsgPltRename = 4911;
inline constexpr int32_t kMsgPltUpdate = 4912;
inline constexpr int32_t kMsgPltMakeCurrent = 4913;
inline constexpr int32_t kMsgPltRotate = 4914;
inline constexpr int32_t kMsgPltNoPenTable = 4922;
inline constexpr int32_t kMsgPltPenTable = 4923;
// Error line after make current: this text, then the layout's name.
inline constexpr int32_t kMsgPltMadeCurrent = 2610;

// The dialog commands of the items, run on the layout's address.
inline constexpr int32_t kCmdPltRename = 183;
inline constexpr int32_t kCmdPltUpdate = 184;
inline constexpr int32_t kCmdPltRotate = 185;

// Attributes of a layout view the popup reads.
inline constexpr const char* kPltPenAtr = "KV-PLOT_PEN";
inline constexpr const char* kPltAngleAtr = "KV-PLOT_ANG";

// The layout's pen-table name ("KV-PLOT_PEN"); false when it has none.
bool PlotLayoutPenTable(const ViewRecord& layout, std::string& name);

// Makes the layout at the address the current view of the drawing, as the
// popup's make-current item does: its references' and symbols' layer
// states are kept under the temporary layout key, its layers come on, its
// plot scale becomes the drawing's. One undo step for what it changes in
// the drawing; nothing happens when the layout cannot be read.
void PlotLayoutMakeCurrent(lgl_addr layout);

}  // namespace krvn
