#include "display/fill_images.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/upcalls.h"
#include "display/raster_images.h"
#include "display/drawing_surface.h"
#include "display/fill_paint.h"
#include "geometry/polygon_set.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/qt_colour.h"

namespace krvn {

namespace {

constexpr int64_t kMiB = 1048576;
constexpr int64_t kOneCallBytes = 3 * kMiB;  // smaller images go to the screen in one call
constexpr int32_t kDibHeader = 40;

struct CacheEntry {
  std::string window;
  QImage dib;
};

std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

ImageSettings g_settings;
bool g_settingsRead = false;

void ResetImages() {
  Cache().clear();
  g_settingsRead = false;
}

KRVN_GLOBAL_RESET(ResetImages);

// The cache keeps images per drawing: the drawing's file stands for the
// window that shows it.
std::string ActiveWindowKey() {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space ? space->fileName : std::string();
}

std::string FilePart(const std::string& name) {
  const size_t at = name.find_last_of("\\/:");
  return at == std::string::npos ? name : name.substr(at + 1);
}

// The error line with the message and the file's name after it.
void ImageError(int32_t n, const std::string& name) {
  if (MsgSuppressed()) return;
  std::string text = msg_get(n);
  strappend(text, 255, name);
  platform::CurrentMessageSink().setPanelText(platform::Panel::Error, "  " + text, n);
}

// The bits per pixel the file itself declares when a reader widens them
// (a BMP of 16 bits is decoded to 32); 0 when it says nothing.
int32_t DeclaredBits(const std::string& native) {
  QFile f(QString::fromStdString(native));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray head = f.read(30);
  if (head.size() < 30 || head[0] != 'B' || head[1] != 'M') return 0;
  return static_cast<uint8_t>(head[28]) | (static_cast<uint8_t>(head[29]) << 8);
}

bool IsSixteenBit(const QImage& image, int32_t declared) {
  if (declared == 16) return true;
  switch (image.format()) {
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_ARGB4444_Premultiplied:
    case QImage::Format_Grayscale16: return true;
    default: return false;
  }
}

uint32_t CornerColour(const PipeCtx& c) {
  if (c.printing || c.to_clipboard) return 0xffffff;
  return window_background() & 0xffffff;
}

QImage Rotated(const QImage& dib, double angle, uint32_t corner) {
  // Rows run down in the image and up in the drawing: the turn is mirrored.
  QTransform t;
  t.rotate(-angle * 180.0 / std::numbers::pi);
  const QRect to = t.mapRect(QRect(QPoint(0, 0), dib.size()));
  if (to.isEmpty()) return {};
  QImage out(to.size(), QImage::Format_RGB32);
  if (out.isNull()) return {};
  out.fill(platform::ToQColor(corner));
  QPainter p(&out);
  p.setTransform(t * QTransform::fromTranslate(-to.left(), -to.top()));
  p.drawImage(QPoint(0, 0), dib);
  p.end();
  return out;
}

}  // namespace

const ImageSettings& image_settings() {
  if (!g_settingsRead) {
    g_settings.max_chunk = Read_Ini_Integer("Bitmaps", "MaxChunkSize", 52428800);
    g_settings.min_mib = Read_Ini_aFloat("Bitmaps", "MinSize", 0.001);
    g_settings.max_mib = Read_Ini_aFloat("Bitmaps", "MaxSize", 100);
    if (g_settings.max_chunk < 1) g_settings.max_chunk = 52428800;
    g_settingsRead = true;
  }
  return g_settings;
}

bool ImgFileExists(std::string& name) {
  std::string folder;
  bool packed = false;
  const bool haveFolder = Shell().DrawingFolder(folder, packed);
  if (!name.empty() && platform::FileExists(name) && !(haveFolder && packed)) return true;
  if (haveFolder && !name.empty()) {
    const std::string beside = folder + FilePart(name);
    if (platform::FileExists(beside)) {
      name = beside;
      return true;
    }
  }
  return !name.empty() && platform::FileExists(name);
}

bool img_size(const std::string& name, int32_t& width, int32_t& height) {
  return RasterImageSize(name, width, height);
}

bool img_load(const std::string& name, QImage& dib) {
  dib = QImage();
  const std::string native = platform::ToNativePath(name);
  QFile probe(QString::fromStdString(native));
  if (!platform::FileExists(name) || !probe.open(QIODevice::ReadOnly)) {
    ImageError(kMsgImageUnreadable, name);
    return false;
  }
  probe.close();
  QImage image;
  // A truncated or damaged file, or one that is no image, gives nothing at
  // all: a partly decoded picture is never kept.
  if (!LoadRasterImage(name, image, nullptr, nullptr)) {
    ImageError(kMsgImageUnreadable, name);
    return false;
  }
  if (IsSixteenBit(image, DeclaredBits(native))) {
    ImageError(kMsgImage16Bit, name);
    return false;
  }
  dib = image;
  return true;
}

int64_t img_dib_size(const QImage& dib) {
  if (dib.isNull()) return 0;
  return kDibHeader + 4 * static_cast<int64_t>(dib.colorCount()) +
         static_cast<int64_t>(dib.bytesPerLine()) * static_cast<int64_t>(dib.height());
}

bool img_cache_fits(int64_t bytes, double minMiB, double maxMiB) {
  const double lo = std::nearbyint(minMiB * kMiB);
  const double hi = std::nearbyint(maxMiB * kMiB);
  return lo != 0 && lo <= static_cast<double>(bytes) && static_cast<double>(bytes) <= hi;
}

bool img_load_cached(const std::string& name, QImage& dib, bool useCache, double minMiB, double maxMiB) {
  dib = QImage();
  std::string file = name;
  if (!ImgFileExists(file)) return false;
  const std::string key = AnsiUpperCase(file);
  auto& cache = Cache();
  if (useCache) {
    auto it = cache.find(key);
    if (it != cache.end()) {
      dib = it->second.dib;
      return !dib.isNull();
    }
  }
  if (!img_load(file, dib)) return false;
  if (useCache && img_cache_fits(img_dib_size(dib), minMiB, maxMiB)) cache[key] = CacheEntry{ActiveWindowKey(), dib};
  return true;
}

void img_cache_drop(const std::string& name) {
  auto& cache = Cache();
  std::string file = name;
  ImgFileExists(file);
  for (const std::string& key : {AnsiUpperCase(file), AnsiUpperCase(name)}) {
    auto it = cache.find(key);
    if (it != cache.end() && it->second.window == ActiveWindowKey()) cache.erase(it);
  }
}

void img_cache_drop_window() {
  auto& cache = Cache();
  const std::string window = ActiveWindowKey();
  for (auto it = cache.begin(); it != cache.end();) it = it->second.window == window ? cache.erase(it) : std::next(it);
}

void img_cache_clear() { Cache().clear(); }

bool img_cached(const std::string& name) {
  std::string file = name;
  ImgFileExists(file);
  return Cache().count(AnsiUpperCase(file)) != 0;
}

int32_t img_cache_count() { return static_cast<int32_t>(Cache().size()); }

void img_fit_aspect(int32_t dibWidth, int32_t dibHeight, ImgFrame& f) {
  if (dibWidth <= 0 || dibHeight <= 0) return;
  const double w = std::fabs(f.x2 - f.x1);
  const double h = std::fabs(f.y2 - f.y1);
  const double a = static_cast<double>(dibWidth) / dibHeight;
  if (h == 0 || std::fabs(a - w / h) <= 0.001) return;
  // The frame only grows, away from (x1, y1).
  const double sy = f.y2 >= f.y1 ? 1 : -1;
  const double sx = f.x2 >= f.x1 ? 1 : -1;
  if (h < w) {
    const double h2 = w / a;
    if (h <= h2)
      f.y2 = f.y1 + sy * h2;
    else
      f.x2 = f.x1 + sx * h * a;
  } else {
    const double w2 = h * a;
    if (w <= w2)
      f.x2 = f.x1 + sx * w2;
    else
      f.y2 = f.y1 + sy * w / a;
  }
}

bool img_src_rect(int32_t dibWidth, int32_t dibHeight, const ImgFrame& frame, const ImgFrame& box, int32_t& left,
                  int32_t& top, int32_t& width, int32_t& height) {
  const double fw = std::fabs(frame.x2 - frame.x1);
  const double fh = std::fabs(frame.y2 - frame.y1);
  if (!(fw > 0) || !(fh > 0) || dibWidth <= 0 || dibHeight <= 0) return false;
  const double l = std::nearbyint(std::fabs(box.x1 - frame.x1) * dibWidth / fw);
  const double t = std::nearbyint(std::fabs(box.y1 - frame.y1) * dibHeight / fh);
  const double r = std::nearbyint(dibWidth / fw * std::fabs(box.x2 - frame.x1));
  const double b = std::nearbyint(dibHeight / fh * std::fabs(box.y2 - frame.y1));
  if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) return false;
  if (l < 0 || t < 0 || l >= dibWidth || t >= dibHeight) return false;
  left = static_cast<int32_t>(l);
  top = static_cast<int32_t>(t);
  width = static_cast<int32_t>(std::min<double>(r - l, dibWidth - l));
  height = static_cast<int32_t>(std::min<double>(b - t, dibHeight - t));
  return width > 0 && height > 0;
}

std::vector<int32_t> img_bands(int32_t rows, int64_t bytesPerRow, bool printing, int64_t maxChunk) {
  std::vector<int32_t> bands;
  if (rows <= 0 || bytesPerRow <= 0) return bands;
  if (!printing && bytesPerRow * rows < kOneCallBytes) return {rows};
  const int64_t budget = printing ? maxChunk : kMiB;
  const int32_t per = static_cast<int32_t>(std::clamp<int64_t>(budget / bytesPerRow, 1, rows));
  for (int32_t done = 0; done < rows; done += per) bands.push_back(std::min(per, rows - done));
  return bands;
}

bool img_draw_clipped(platform::DrawDevice* device, const std::string& file, bool firstImage, double angle,
                      point axis, PipeCtx& c, const point corners[4], const Tgpc_polygon& set) {
  (void)axis;
  if (!device || set.ContourCount() == 0) return false;
  // 1. The clip region.
  DevPolygons clip;
  for (int32_t i = 0; i < set.ContourCount(); ++i) {
    const Tgpc_vertex_list& cl = set.Contour(i);
    for (int32_t j = 0; j < cl.num_vertices; ++j) {
      if (!std::isfinite(cl.vertex[j].x) || !std::isfinite(cl.vertex[j].y)) return false;
      clip.pts.push_back(fill_dev_point(c, cl.vertex[j].x, cl.vertex[j].y));
    }
    clip.counts.push_back(cl.num_vertices);
  }
  // 2-6. Everything that can refuse the image comes before the first pixel.
  const ImageSettings& s = image_settings();
  QImage dib;
  if (!img_load_cached(file, dib, true, s.min_mib, s.max_mib)) return false;
  if (angle != 0) {
    dib = Rotated(dib, angle, CornerColour(c));
    if (dib.isNull()) return false;
  }
  double x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
  for (int k = 1; k < 4; ++k) {
    x1 = std::min(x1, corners[k].x);
    x2 = std::max(x2, corners[k].x);
    y1 = std::min(y1, corners[k].y);
    y2 = std::max(y2, corners[k].y);
  }
  // Frames run from their top-left corner, as the image's rows do.
  ImgFrame frame{x1, y2, x2, y1};
  if (firstImage) img_fit_aspect(dib.width(), dib.height(), frame);
  Point2D lo{0, 0}, hi{0, 0};
  if (!set.GetExtents(lo, hi, true)) return false;
  const double fl = std::min(frame.x1, frame.x2), fr = std::max(frame.x1, frame.x2);
  const double fb = std::min(frame.y1, frame.y2), ft = std::max(frame.y1, frame.y2);
  const ImgFrame box{std::max(lo.x, fl), std::min(hi.y, ft), std::min(hi.x, fr), std::max(lo.y, fb)};
  if (box.x2 <= box.x1 || box.y1 <= box.y2) return false;
  int32_t sl = 0, st = 0, sw = 0, sh = 0;
  if (!img_src_rect(dib.width(), dib.height(), frame, box, sl, st, sw, sh)) return false;
  const platform::DevPoint a = fill_dev_point(c, box.x1, box.y2);
  const platform::DevPoint b = fill_dev_point(c, box.x2, box.y1);
  const int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const int32_t bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
  const int64_t destW = static_cast<int64_t>(right) - left + 1;
  const int64_t destH = static_cast<int64_t>(top) - bottom + 1;
  if (destW <= 0 || destH <= 0 || destW * destH > (int64_t{1} << 28)) return false;
  const QImage scaled = dib.copy(sl, st, sw, sh).scaled(static_cast<int>(destW), static_cast<int>(destH),
                                                         Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (scaled.isNull()) return false;
  // 7. Painting, in bands of whole source rows from the bottom row up, each
  // on its share of the destination.
  DrawingSurface* surface = c.printing ? nullptr : ActiveSurface();
  const bool onBack = surface && device == &surface->BackDevice();
  if (!c.printing && c.poll_break && brkchk() != 0) return false;
  const int64_t bytesPerRow = (static_cast<int64_t>(sw) * dib.depth() + 31) / 32 * 4;
  const std::vector<int32_t> bands = img_bands(sh, bytesPerRow, c.printing != 0, s.max_chunk);
  int32_t done = 0;
  int32_t from = bottom;
  for (int32_t rows : bands) {
    done += rows;
    const int32_t to = bottom + static_cast<int32_t>(std::floor(static_cast<double>(destH) * done / sh)) - 1;
    fill_paint_image_rows(*device, clip, scaled, left, bottom, from, to);
    from = std::max(from, to + 1);
    if (surface && bands.size() > 1) {
      ++surface->vector_count;
      if (onBack) MyBitBlast();
      if (c.poll_break && brkchk() != 0) break;
    }
  }
  if (surface) ++surface->vector_count;
  if (onBack && bands.size() > 1) MyBitBlast();
  return true;
}

}  // namespace krvn
