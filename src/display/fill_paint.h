// Painting fills on a device of the platform layer: an area (contours in
// device units, even-odd) in a solid colour, with the lines of one of the
// six hatch brushes on it (8 device units apart, aligned to the device's
// origin, as the program's hatch brushes always were), and an image copied
// into the area row by row. The device's pen and brush are changed; the
// cached pen and brush of the surface's devices are forgotten afterwards so
// that the next entity selects its own again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QtGui/QImage>

#include "platform/draw_device.h"

namespace krvn {

struct PipeCtx;

struct DevPolygons {
  std::vector<platform::DevPoint> pts;
  std::vector<int32_t> counts;
  bool Empty() const { return counts.empty(); }
};

// Where the line n . p = c (p in device units) lies inside the polygons:
// pairs of positions along d (d a quarter turn from n, |d| = |n|), sorted.
std::vector<std::pair<double, double>> fill_spans(const DevPolygons& polys, double nx, double ny, double c);

// The area in fillRgb; with a hatch style 0..5 (horizontal, vertical,
// forward and backward diagonal, cross, diagonal cross) its lines in
// patternRgb on it.
void fill_paint_area(platform::DrawDevice& dev, const DevPolygons& polys, uint32_t fillRgb, int32_t hatch,
                     uint32_t patternRgb);

// Rows from..to (device units) of the image, whose bottom-left pixel lies
// at (left, bottom), copied where they lie inside the polygons.
void fill_paint_image_rows(platform::DrawDevice& dev, const DevPolygons& polys, const QImage& image, int32_t left,
                           int32_t bottom, int32_t from, int32_t to);

// Forgets the pen and brush cached for the device.
void fill_forget_objects(platform::DrawDevice& dev);

// The device fills and images of the context are painted on; null when
// there is none (no active surface, no print job).
platform::DrawDevice* fill_device(const PipeCtx& c);

// A view-coordinate point on the fill device in its units: the printer's
// (first coordinate the device y) while printing, else the window's.
platform::DevPoint fill_dev_point(const PipeCtx& c, double x, double y);

}  // namespace krvn
