// Raster images of image fills: finding the file (also beside the drawing),
// loading it into an image through the Qt image readers, the program-wide
// cache of loaded images kept per drawing, and painting an image into a
// polygon set on a device, in bands of rows for large images so that the
// screen is refreshed and the break key polled between them.
//
// Every check that can refuse an image (missing, unreadable, not an image,
// 16 bits per pixel, an empty source rectangle) is made before the first
// pixel is painted, and a refused image never enters the cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "core/point.h"
#include "display/pipeline.h"
#include "platform/draw_device.h"

namespace krvn {

class Tgpc_polygon;

inline constexpr int32_t kMsgImageUnreadable = 4506;
inline constexpr int32_t kMsgImage16Bit = 4361;

// INI Bitmaps, read once at start-up (or after the global reset).
struct ImageSettings {
  int64_t max_chunk = 52428800;  // "MaxChunkSize": bytes of rows sent to a printer at once
  double min_mib = 0.001;        // "MinSize": smallest image cached, MiB
  double max_mib = 100;          // "MaxSize": largest image cached, MiB
};
const ImageSettings& image_settings();

// True when the file exists; otherwise tries the active drawing's folder
// with the file's own name and, when it is there, gives that path.
bool ImgFileExists(std::string& name);
bool img_size(const std::string& name, int32_t& width, int32_t& height);
// A new image of the file; false (with message 4506 or 4361 on the error
// line) when the file cannot be read, is no image or has 16 bits per pixel.
bool img_load(const std::string& name, QImage& dib);
// Through the cache when useCache: an image whose size lies within min and
// max MiB (min not 0) is kept for the active drawing. Images are shared
// copy-on-write, so the caller always holds its own copy.
bool img_load_cached(const std::string& name, QImage& dib, bool useCache, double minMiB, double maxMiB);
// The size an image counts with for the cache: header, colour table, rows.
int64_t img_dib_size(const QImage& dib);
bool img_cache_fits(int64_t bytes, double minMiB, double maxMiB);
void img_cache_drop(const std::string& name);
void img_cache_drop_window();
void img_cache_clear();
bool img_cached(const std::string& name);
int32_t img_cache_count();

// A frame given by two corners.
struct ImgFrame {
  double x1;
  double y1;
  double x2;
  double y2;
};
// Grows the frame to the image's aspect ratio, anchored at (x1, y1).
void img_fit_aspect(int32_t dibWidth, int32_t dibHeight, ImgFrame& frame);
// The pixels of the image that the box of the frame shows (y1 the top edge
// of both); false for an empty frame or rectangle.
bool img_src_rect(int32_t dibWidth, int32_t dibHeight, const ImgFrame& frame, const ImgFrame& box, int32_t& left,
                  int32_t& top, int32_t& width, int32_t& height);
// Rows per band, from the first row up: the whole image in one band on
// screen below 3 MiB, else bands of 1 MiB of rows on screen or of the
// chunk size on a printer.
std::vector<int32_t> img_bands(int32_t rows, int64_t bytesPerRow, bool printing, int64_t maxChunk);

// Paints the image file into the polygon set (view coordinates): the frame
// is the box of the four corners (grown to the image's aspect ratio for
// the first image kind), turned by the angle. False when nothing was
// painted.
bool img_draw_clipped(platform::DrawDevice* device, const std::string& file, bool firstImage, double angle,
                      point axis, PipeCtx& c, const point corners[4], const Tgpc_polygon& set);

}  // namespace krvn
