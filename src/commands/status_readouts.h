// The status readouts: the texts of the view and plot scale, the active
// selection set, the toggles, the line type, the layer, the current view and
// the Z base and height, written to whichever displays exist. Commands call
// them after changing a setting; wrtall refreshes every one.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

struct LyrRecord;

void wrtscl();
void wrtplotscl();
void wrtss();
void wrtstat();
void wrtltype();
void wrtlyr();
void wrtlyrrec(const LyrRecord& layer);
void wrtview();
void wrtcoords();
// Fields 5 and 6 alone, the error line left as it is: what a running
// length shown in field 5 gives back when its chain ends.
void wrtzreadout();
void TypesToolbarRefresh(int32_t entry);
void wrtall();
// Every readout emptied once no drawing remains: the function keys and the
// menu title, the message and error lines, the status toolbar, the classic
// interface's readouts, all six coordinate fields and the types toolbar.
void display_clear_all();

// The drawing's remembered current saved view (nil for none), whose name
// wrtview shows.
lgl_addr CurrentSavedView();
void SetCurrentSavedView(lgl_addr view);

// The drawing window's XOR cursor at a drawing point: drawing it twice
// takes it off again.
void cursor_toggle(point at);
// Whether the cross-hair is on the window image now.
bool CursorShown();
// The clean drawing was copied over the window image, taking a shown
// cross-hair with it: it is drawn again at the point.
void cursor_restored(point at);
// The snap marker at the point and, with hover hints on, the hint: the
// text of message snapKind (none for 0). Nothing while a distance is typed.
void ShowSnapHint(point at, int32_t snapKind);
// The outline of four points and, with hover hints on, the hint (at most 80
// characters).
void ShowSnapOutline(const point corners[4], const char* hint);
void DrawCrossMark(double x, double y);

// The function-key menu of the commands that choose between two text-scale
// modes: two toggle keys (the keys of messages 1776 and 1777) for the flag,
// and, while the flag is set, a key for the second flag and two option keys.
void TxtScaleLabels(bool optionsShown, bool secondShown, bool flag, bool secondFlag);
// A function key (1 to 20) of that menu: 0 when it was handled or means
// nothing, 1 for the exit key while the flag is clear, else the menu number
// of the chosen option (3006 to 3009).
int32_t TxtScaleKey(int32_t key, int32_t msgOn, int32_t msgOff, bool& secondFlag, bool& flag, bool secondShown,
                    bool alternative, bool optionsShown);

void RegisterStatusExports();

}  // namespace krvn
