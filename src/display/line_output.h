// The last stage between the drawing code and the devices of the active
// drawing window: the colour and raster operation of a drawing mode, and
// the output of single 2D segments in view coordinates, which the display
// list either records or which are drawn at once on the back buffer (and
// from there copied to the window every "Max Vectors" vectors), the window
// image or the preview.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/point.h"
#include "platform/draw_device.h"

namespace krvn {

class KVDispList;

// The current rubber-band drag mode; 0 while nothing is dragged. Beyond
// +-1000 previews draw in copy mode instead of XOR.
extern int32_t drag_mode;

// Makes the device output clip single points; set only while the point
// callback runs.
extern bool point_output;

// Mode 1 draws in the screen colour of palette colour c, mode 0 in the
// background colour, any other mode in the screen colour XOR the
// background with the XOR operation (copy while |drag_mode| > 1000).
platform::RasterOp mode_colour(int32_t mode, int32_t c, uint32_t& rgb);

// Offers the segment to the display list, else draws it. Always true.
bool ent_pipe_line(int32_t colour, int32_t width, int32_t mode, double x1, double y1, double x2, double y2);
// The display list that ent_pipe_line would hand a segment to and stop
// there, so that a run of segments can go to it directly (dl_add_line);
// null when a segment would go further (a preview, a mirrored window, no
// record open, another list port).
KVDispList* ent_pipe_line_list();
// Draws the segment with the drawing's line width, never recording it.
void pipe_line_w(int32_t colour, int32_t mode, double x1, double y1, double x2, double y2);
void drawline(double x1, double y1, double x2, double y2, int32_t colour, int32_t mode);
void drawline2(double x1, double y1, double x2, double y2, int32_t colour, int32_t width, int32_t mode);
// Paints the active drawing area with the background colour.
void draw_clip_rect();

// The device output of one segment in view coordinates (the path of both
// ent_pipe_line and pipe_line_w once the list has not taken it).
void dev_line_out(double x1, double y1, double x2, double y2, int32_t colour, int32_t mode, int32_t width);

// Segments in drawing coordinates that a waiting command keeps shown in
// XOR on the window image (the outline a dimension text is dragged
// against). A copy from the back buffer wipes the window image, so each
// copy draws them again (window_overlay_redraw); setting a new overlay
// takes the old one off first, and clearing takes it off.
void window_overlay_set(const std::vector<std::array<point, 2>>& segments, int32_t colour);
void window_overlay_clear();
bool window_overlay_shown();
// Called right after a copy has wiped the window image.
void window_overlay_redraw();

// Set when a macro has drawn into the window; draw_clip_rect clears it.
extern bool macro_drew;

}  // namespace krvn
