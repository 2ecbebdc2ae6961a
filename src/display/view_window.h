// The mapping from view coordinates (drawing units in the plane of the
// view) to device units of the active drawing window: the view window, the
// pixel window it maps to, the transform between them, the window's drawing
// rectangles and the visible box of the drawing (ScreenBox).
//
// Device rectangles keep the four int32 of a client rectangle: left, top,
// right, bottom. Device units count y upwards from the bottom-left pixel,
// so `top` is the lower y of the two; (0, 0, width, height) is a whole
// window.
//
// All of it is global and belongs to the active drawing window, which sets
// it when it becomes active, is resized or changes its view.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

struct DevRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct ViewWindowRec {
  point min;
  point max;
};

struct PixelWindowRec {
  double x1;
  double y1;
  double x2;
  double y2;
};

// A point maps to device units as (x * scale_x + offset_x, y * scale_y + offset_y).
struct ViewTransform {
  double offset_x;
  double offset_y;
  double scale_x;
  double scale_y;
};

// The visible box of the drawing, filled by view_setup.
struct ScreenBoxRec {
  double top;
  double bottom;
  double right;
  double left;
  double split_right;  // x of the last pixel column of the left pane
  double pixel;        // one pixel in drawing units
  double stroke_px;
  point centre;
};

// The drawing rectangles: 1 the drawing area (the client rectangle as last
// laid out), 2 that less the strip of a split window, 3 the strip, 0 and 4
// to 7 the client rectangle. The active one's edges and size are kept
// beside them.
struct DrawRects {
  DevRect rect[8];
  int32_t active;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t width;
  int32_t height;           // (bottom - top) / aspect, truncated
  DevRect full_window;      // set by view_full_window
};

extern ViewWindowRec view_window;
extern PixelWindowRec pixel_window;
extern ViewTransform view_xform;
extern DrawRects draw_rects;
extern ScreenBoxRec ScreenBox;

// The screen's vertical aspect factor S (INI General "Aspect Ratio",
// default 1): vertical pixel distances are multiplied by it. A value that is
// not a finite positive number counts as 1.
double screen_aspect();
void set_screen_aspect(double s);

void view_window_set(double xmin, double ymin, double xmax, double ymax);
void view_pixwin_set(double left, double top, double right, double bottom);
void view_pixwin_set2(double left, double top, double right, double bottom, double divisor);
// Recomputes the transform from the two windows and hands it to the
// display list.
void view_xform_update();

// side 0 left, 1 top, 2 right, 3 bottom. One pixel between the strip and
// the rest belongs to neither.
void rect_split(DevRect& r, DevRect& strip, int32_t width, int32_t side);
void view_clip_select(int32_t n);
// A one-to-one mapping of rectangle 1: view coordinates become device
// units; without keep the previous mapping is put back afterwards.
void view_full_window(bool keep);

void view_pix_to_dwg(double& x, double& y, double px, double py);
void view_dwg_to_dev(double& px, double& py, double x, double y);

// Rounding to device integers, halves to the even neighbour, after
// clamping: the screen's 16-bit range and the printer's 32-bit one. NaN
// gives 0; callers that must drop such values test first.
int32_t round_dev16(double v);
int32_t round_dev32(double v);

// view_setup: recomputes ScreenBox from rectangle 1 and installs it as the
// view window.
void view_setup();

}  // namespace krvn
