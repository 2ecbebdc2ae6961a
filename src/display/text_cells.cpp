#include "display/text_cells.h"

#include <cmath>
#include <vector>

#include "core/global_state.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "display/drawing_surface.h"
#include "display/pen_styles.h"
#include "platform/draw_device.h"

namespace krvn {

namespace {

struct TextCellState {
  int32_t column = 0;
  int32_t row = 0;
  int32_t outputKind = 0;
};
TextCellState g_cells;
KRVN_GLOBAL_RESET([] { g_cells = TextCellState{}; });

// Half to even, as device coordinates are rounded.
int32_t RoundPixels(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Window pixels (y down) to the device's units (y up).
platform::DevPoint Device(const DrawingSurface& s, int32_t x, int32_t y) { return {x, s.Height() - 1 - y}; }

// A rectangle outline in window pixels, inclusive corners.
void Frame(DrawingSurface& s, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb, bool dotted) {
  platform::DrawDevice& d = s.WindowDevice();
  const platform::RasterOp rop = d.Rop();
  d.SetRop(dotted ? platform::RasterOp::Xor : platform::RasterOp::Copy);
  d.SetPen(rgb, 1, platform::PenCap::Square, dotted ? std::vector<int32_t>{1, 1} : std::vector<int32_t>{});
  const platform::DevPoint corners[] = {Device(s, right, top), Device(s, right, bottom), Device(s, left, bottom),
                                        Device(s, left, top)};
  d.MoveTo(Device(s, left, top));
  d.PolylineTo(corners, 4);
  d.SetRop(rop);
  // The pipeline's cached pen is no longer the device's.
  dwg_objs_flush(dwg_objs_window);
}

void Show(DrawingSurface& s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (SurfaceOwner* owner = s.Owner()) owner->Repaint(DevRect{left, top, right + 1, bottom + 1});
}

}  // namespace

DevRect PipeOutputRect() {
  const DrawingSurface* s = ActiveSurface();
  return s ? s->client : DevRect{0, 0, 0, 0};
}

int32_t PipeOutputKind() { return g_cells.outputKind; }
void SetPipeOutputKind(int32_t kind) { g_cells.outputKind = kind; }

void textcell_origin(int32_t column, int32_t row, int32_t& x, int32_t& y) {
  const DevRect r = PipeOutputRect();
  const bool fine = PipeOutputKind() == 3;
  const double w = std::abs(static_cast<double>(r.right) - r.left) / (fine ? 150.0 : 75.0);
  const double h = std::abs(static_cast<double>(r.bottom) - r.top) / (fine ? 50.0 : 25.0);
  x = RoundPixels(w * (static_cast<double>(column) + 5.0));
  y = RoundPixels(h * row + 15.0);
}

void textcell_draw(int32_t column, int32_t row, const std::string& text, bool inverse, int32_t colour) {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  int32_t x = 0, y = 0;
  textcell_origin(column, row, x, y);
  const uint32_t ink = ClrDisplayRGB(colour);
  const uint32_t back = s->Background();
  const std::string trimmed = TrimBlanks(text);
  s->WindowDevice().TextOpaque(Device(*s, x, y), trimmed, inverse ? back : ink, inverse ? ink : back);
  Show(*s, x, y, x + kTextCellWidth, y + kTextCellHeight);
}

void textcell_mark(int32_t column, int32_t row) {
  g_cells.column = column;
  g_cells.row = row;
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  int32_t x = 0, y = 0;
  textcell_origin(column, row, x, y);
  Frame(*s, x - 1, y - 1, x + kTextCellWidth, y + kTextCellHeight, 0xffffff, true);
  Show(*s, x - 1, y - 1, x + kTextCellWidth, y + kTextCellHeight);
}

void textcell_unmark(int32_t column, int32_t row) {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  int32_t x = 0, y = 0;
  textcell_origin(column, row, x, y);
  Frame(*s, x - 1, y - 1, x + kTextCellWidth, y + kTextCellHeight, s->Background(), false);
  Show(*s, x - 1, y - 1, x + kTextCellWidth, y + kTextCellHeight);
}

void textcell_current(int32_t& column, int32_t& row) {
  column = g_cells.column;
  row = g_cells.row;
}

}  // namespace krvn
