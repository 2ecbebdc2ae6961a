// Small drawings of symbol definitions in the cells of a grid, for the
// template window and the symbol browser. They are drawn on a drawing
// surface of their own, made the active one only while a PreviewTarget
// lives, so the drawing window's images, view and display list are never
// touched by a preview.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtGui/QImage>

#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "database/symbol_table.h"

namespace krvn {

class PreviewTarget {
 public:
  PreviewTarget(int32_t width, int32_t height, uint32_t background);
  ~PreviewTarget();
  PreviewTarget(const PreviewTarget&) = delete;
  PreviewTarget& operator=(const PreviewTarget&) = delete;

  const QImage& Image() { return surface_->BackBuffer(); }
  // Cell i of the grid of TemplateWindowState's columns and rows, in
  // pixels, numbered from the top-left along the rows.
  DevRect CellRect(int32_t cell) const;

 private:
  // The outermost target reuses one surface of its size from pass to
  // pass: making two images of the panel's size anew for every pass cost
  // more than drawing the cells.
  std::unique_ptr<DrawingSurface> owned_;
  DrawingSurface* surface_;
  DrawingSurface* previousSurface_;
  PreviewTarget* previousTarget_;
  ViewWindowRec viewWindow_;
  PixelWindowRec pixelWindow_;
  ViewTransform viewXform_;
  DrawRects drawRects_;
  ScreenBoxRec screenBox_;
};

// Cell i of the grid of TemplateWindowState's columns and rows laid over a
// device rectangle, numbered from the top-left along the rows.
DevRect GridCellRect(const DevRect& area, int32_t cell);
// The extents a preview shows in a cell of that width and height: widened
// to the cell's shape about their middle, with room round them; false for
// extents with no size at all or not finite.
bool FitPreviewExtents(point& lo, point& hi, double width, double height);

// While one lives (and no preview target is set up), previews draw into the
// template strip of the active drawing window, rectangle 3 of its view.
class TemplateStripDrawing {
 public:
  TemplateStripDrawing();
  ~TemplateStripDrawing();
  TemplateStripDrawing(const TemplateStripDrawing&) = delete;
  TemplateStripDrawing& operator=(const TemplateStripDrawing&) = delete;

 private:
  bool previous_;
};

// Cells of symbols the active drawing holds carry a tick (INI
// SymbolBrowser "Loaded Indicators").
extern bool LoadedIndicators;

// Draws the definition into its cell of the current preview target (mode 1
// draws, 0 erases) and labels the cell. −1 for a cell outside the grid, 100
// when the user interrupted the drawing, else 0 (also when there is no
// target or the definition has no extent to fit).
int32_t DrawSymbolPreview(const SymRec& def, int32_t cell, int32_t mode, bool regenerate, bool isometric,
                          const std::string& name, bool showNested);

// The record of a symbol named in a cell: the active drawing's definition
// of that name, else the symbol file's (fromFile set; the caller closes the
// symbol-file space when closeAfterUse is set). The symbol-file extension
// is stripped first. False when neither exists.
bool OpenSymbolRecord(std::string name, bool& fromFile, bool& closeAfterUse, SymRec& r);
// Draws the named symbol into the cell unless stop is already set; an
// interruption sets stop.
void DrawSymbolCell(const std::string& name, int32_t cell, bool& stop, bool isometric, bool showNested);

// The label of a cell drawn from a definition: its first string
// attribute's value when that is not blank, else its name.
void SetCellTextFromSymbol(int32_t cell, const SymRec& def);

}  // namespace krvn
