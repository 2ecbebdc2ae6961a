// Text cells: a grid of small text fields that macros draw over the active
// drawing window, for tables and menus of their own. A cell's place follows
// the pipeline's output rectangle, so the grid scales with the window; the
// cells are drawn on the window image and vanish with the next copy of the
// clean drawing.
#pragma once

#include <cstdint>
#include <string>

#include "display/view_window.h"

namespace krvn {

inline constexpr int32_t kTextCellWidth = 83;
inline constexpr int32_t kTextCellHeight = 14;

// The pipeline's current output rectangle (pixels: left, top, right,
// bottom) and output kind; kind 3 selects the finer cell grid. The screen's
// output is the active drawing window's client rectangle with kind 0.
DevRect PipeOutputRect();
int32_t PipeOutputKind();
void SetPipeOutputKind(int32_t kind);

// The top-left pixel (x right, y down from the window's top) of the cell.
void textcell_origin(int32_t column, int32_t row, int32_t& x, int32_t& y);

// The trimmed text at the cell's corner on a solid background: the colour
// (a palette colour) on the window's background, or inverse.
void textcell_draw(int32_t column, int32_t row, const std::string& text, bool inverse, int32_t colour);
// A focus rectangle one pixel outside the cell; the cell becomes the current
// one.
void textcell_mark(int32_t column, int32_t row);
// The cell's one-pixel frame in the window's background colour.
void textcell_unmark(int32_t column, int32_t row);
void textcell_current(int32_t& column, int32_t& row);

}  // namespace krvn
