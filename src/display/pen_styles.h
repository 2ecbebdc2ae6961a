// Pens of the drawing code: the per-window table of pen styles (the
// built-in ones of the line-type tables, then the user's), and the pen and
// brush currently selected on each of the three devices of the active
// window, so that a pen is made again only when it changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "style_tables/linetypes/pen_style_table.h"

namespace krvn {

// The style the display list highlights with.
extern int32_t highlight_pen_style;

// A window's table of pen styles: slot 0 the plain solid pen (null), slots
// 1 to 26 the built-in styles 2 to 27, user styles appended after them.
class TWinLineList {
 public:
  TWinLineList() { Clear(); }
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Null for slot 0 and for slots beyond the table.
  const PenStyle* Item(int32_t slot) const;
  int32_t Add(const PenStyle* style);

 private:
  std::vector<const PenStyle*> items_;
};

// The pen and brush selected on one device.
struct TDwgObjects {
  int32_t old_pen;      // the device keeps its own pens: no handle to put back
  int32_t rop;          // -1 once released
  uint32_t pen_colour;
  int32_t pen_width;
  uint8_t pen_made;
  uint8_t brush_made;
  uint32_t brush_colour;
  int32_t old_brush;
  const PenStyle* pen_rec;
  int32_t pattern_len;
};

// For the window image, the back buffer and the preview.
extern TDwgObjects dwg_objs_window;
extern TDwgObjects dwg_objs_back;
extern TDwgObjects dwg_objs_preview;

// The largest pen width and pattern length the device gets; wider or
// longer values, negatives and non-finite values are clamped first.
inline constexpr int32_t kMaxPenWidth = 32767;
int32_t clamp_pen_width(double w);
int32_t clamp_pattern_len(double len);

// The dashes of a style scaled to a pattern length, each rounded with the
// error carried into the next. Empty for a solid style.
std::vector<int32_t> pen_dashes_scale(const PenStyle& style, int32_t patternLen);

// A width in pixels in the device's logical units ("Logical Pen Width").
int32_t pen_logical_width(const platform::DrawDevice& device, int32_t w);

void dwg_pen_select(TDwgObjects& o, platform::DrawDevice& device, uint32_t colour, int32_t width,
                    int32_t patternLen, const PenStyle* rec);
bool dwg_pen_changed(const TDwgObjects& o, uint32_t colour, int32_t width, int32_t patternLen,
                     const PenStyle* rec);
void dwg_brush_select(TDwgObjects& o, platform::DrawDevice& device, uint32_t colour);
void dwg_objs_flush(TDwgObjects& o);
// Sets the window device's raster operation when it differs.
void window_rop_set(platform::RasterOp rop);

}  // namespace krvn
