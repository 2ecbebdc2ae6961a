// The cross-hair each drawing window shows goes onto its window image with
// XOR and comes off by the same strokes; what a window has drawn is kept per
// window until the window goes.
#pragma once

namespace krvn {

class DrawingSurface;

// The window's surface goes: nothing of its cross-hair is kept, so that a
// new window's surface made at the same place starts with none.
void cursor_forget(const DrawingSurface* surface);

}  // namespace krvn
