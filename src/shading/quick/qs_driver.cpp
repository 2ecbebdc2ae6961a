// The rasteriser keeps its depth buffer in chunks of 32,768 bytes (only the
// first 4,096 entries of each are addressed) and caches the chunk in use,
// so that a frame never needs one block of the whole window's size. The
// chunk table holds as many chunks as the frame needs, whatever its size.
#include "shading/quick/qs_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/global_state.h"
#include "core/palette.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "shading/quick/qs_settings.h"

namespace krvn {

namespace {

struct EdgeSlot {
  int32_t lowerY;
  int32_t upperY;
  int32_t x;
  double slope;
};
struct ActiveSlot {
  int32_t upperY;
  double x;
  double slope;
};
constexpr int32_t kEmptyLowerY = 9999;

struct Driver {
  bool firstFrame = false;
  int32_t baseBottom = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<int32_t*> chunks;
  int32_t chunkCount = -1;  // N: the highest chunk number; -1 without a frame
  int32_t* current = nullptr;
  int32_t currentNo = 0;
  // The polygon being drawn.
  double a = 0, b = 0, d = 0;
  uint8_t style0 = 0;
  bool shadeIndex = false;
  uint32_t shadeRgb = 0, edgeRgb = 0;
  bool firstSpan = true;
  EdgeSlot edges[kQsPacketVerts];
  ActiveSlot active[kQsPacketVerts + 1];
  // The run being built: a run is drawn in the colour of its first pixel
  // when it is one pixel long, else in that of its second.
  uint32_t run[2] = {0, 0};
  // The images the polygon's runs go into pixel by pixel (window image,
  // back buffer), and the device box they touched; none when a target
  // cannot be written so, and the runs then go through the devices.
  struct Pixels {
    uint32_t* bits = nullptr;
    qsizetype perLine = 0;
    int32_t width = 0, height = 0;
  } direct[2];
  int32_t directCount = 0;
  int32_t box[4] = {0, 0, -1, -1};
};
Driver g_drv;

// 0x00BBGGRR as an RGB32 image pixel.
uint32_t ImagePixel(uint32_t rgb) {
  return 0xff000000u | ((rgb & 0xffu) << 16) | (rgb & 0xff00u) | ((rgb >> 16) & 0xffu);
}

bool DirectPixels(QImage& image, Driver::Pixels& p) {
  if (image.format() != QImage::Format_RGB32 || !image.isDetached() || image.isNull()) return false;
  p.width = image.width();
  p.height = image.height();
  p.perLine = image.bytesPerLine() / 4;
  p.bits = reinterpret_cast<uint32_t*>(image.bits());
  return p.bits != nullptr;
}

// The runs of one polygon are many and short: written into the images'
// pixels they cost a fraction of a device call each. Both images are the
// surface's own, of its size; the window image is complete once flushed,
// and the back buffer's pixels may be written between its painter's calls.
void BeginDirect() {
  g_drv.directCount = 0;
  g_drv.box[0] = g_drv.box[1] = INT32_MAX;
  g_drv.box[2] = g_drv.box[3] = INT32_MIN;
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  Driver::Pixels w, b;
  if (!DirectPixels(const_cast<QImage&>(s->WindowImage()), w)) return;
  if (s->has_back_buffer && !DirectPixels(s->BackPixels(), b)) return;
  g_drv.direct[0] = w;
  g_drv.direct[1] = b;
  g_drv.directCount = s->has_back_buffer ? 2 : 1;
}

// What the devices would have been told of the pixels written.
void EndDirect() {
  DrawingSurface* s = ActiveSurface();
  if (!s || g_drv.directCount == 0 || g_drv.box[0] > g_drv.box[2]) return;
  s->MarkPreview(g_drv.box[0], g_drv.box[1], g_drv.box[2], g_drv.box[3]);
  if (g_drv.directCount > 1) s->Touch(g_drv.box[0], g_drv.box[1], g_drv.box[2], g_drv.box[3]);
  g_drv.directCount = 0;
}

void PutRow(const Driver::Pixels& p, int32_t y, int32_t x0, int32_t x1, uint32_t pixel) {
  if (y < 0 || y >= p.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, p.width - 1);
  if (x0 > x1) return;
  uint32_t* row = p.bits + static_cast<qsizetype>(p.height - 1 - y) * p.perLine;
  std::fill(row + x0, row + x1 + 1, pixel);
}

void FreeChunks() {
  for (int32_t*& c : g_drv.chunks) {
    std::free(c);
    c = nullptr;
  }
  g_drv.chunks.clear();
  g_drv.chunkCount = -1;
  g_drv.current = nullptr;
  g_drv.currentNo = 0;
}

void ResetDriver() {
  FreeChunks();
  g_drv.firstFrame = false;
  g_drv.baseBottom = 0;
  g_drv.left = g_drv.top = g_drv.right = g_drv.bottom = 0;
}
const GlobalResetRegistration kResetDriver(&ResetDriver);

int64_t FrameWidth() { return static_cast<int64_t>(g_drv.right) - g_drv.left; }

// The depth entry of a pixel, or null when it lies outside the frame's rows
// or beyond the chunks allocated (a polygon sent past the producer's clip).
int32_t* Entry(int32_t x, int32_t y) {
  if (g_drv.chunkCount < 0 || y < g_drv.top || y >= g_drv.bottom) return nullptr;
  const int64_t index = (static_cast<int64_t>(y) - g_drv.top) * FrameWidth() + (static_cast<int64_t>(x) - g_drv.left);
  if (index < 0) return nullptr;
  const int64_t chunk = index / static_cast<int64_t>(kQsChunkEntries);
  if (chunk > g_drv.chunkCount) return nullptr;
  if (chunk != g_drv.currentNo || !g_drv.current) {
    g_drv.currentNo = static_cast<int32_t>(chunk);
    g_drv.current = g_drv.chunks[static_cast<size_t>(chunk)];
  }
  return g_drv.current + index % static_cast<int64_t>(kQsChunkEntries);
}

int32_t BeginFrame(const int32_t* r) {
  FreeChunks();
  g_drv.left = r[0];
  g_drv.top = r[1];
  g_drv.right = r[2];
  g_drv.bottom = r[3];
  if (g_drv.firstFrame) {
    g_drv.baseBottom = g_drv.bottom;
    g_drv.firstFrame = false;
  }
  const int64_t w = FrameWidth();
  const int64_t h = static_cast<int64_t>(g_drv.bottom) - g_drv.top;
  if (w < 0 || h < 0) return -1;
  // Twice the entries the frame holds, plus one chunk: the sizing the depth
  // buffer has always had, in 64 bits so that no frame size wraps it.
  const int64_t n = ((w * 8 * h) >> 14) + 1;
  if (n > (int64_t{1} << 24)) return -1;
  g_drv.chunks.assign(static_cast<size_t>(n + 1), nullptr);
  for (int64_t k = 0; k <= n; ++k) {
    // Only the addressed half is cleared: the other is never read, and its
    // pages are never touched.
    auto* c = static_cast<int32_t*>(std::malloc(kQsChunkBytes));
    if (c) std::memset(c, 0, kQsChunkEntries * sizeof(int32_t));
    if (!c) {
      g_drv.chunkCount = static_cast<int32_t>(k) - 1;
      FreeChunks();
      return -1;
    }
    g_drv.chunks[static_cast<size_t>(k)] = c;
  }
  g_drv.chunkCount = static_cast<int32_t>(n);
  g_drv.current = g_drv.chunks[0];
  g_drv.currentNo = 0;
  return 0;
}

int32_t Depth(double x, double y) {
  const double z = -g_drv.a * x - g_drv.b * y - g_drv.d;
  return static_cast<int32_t>(std::clamp(z, 0.0, static_cast<double>(kQsDepthMax)));
}

void DrawRun(int32_t x0, int32_t x1, int32_t y) {
  DrawingSurface* s = ActiveSurface();
  if (!s || x1 < x0) return;
  const int32_t e = QsEdgeMode();
  const auto& run = g_drv.run;
  const uint32_t colour = e == 3 ? run[0] : run[x1 > x0 ? 1 : 0];
  const uint32_t back = s->Background();
  if (g_drv.directCount > 0) {
    const uint32_t c = ImagePixel(colour), b = ImagePixel(back);
    for (int32_t k = 0; k < g_drv.directCount; ++k) {
      const Driver::Pixels& p = g_drv.direct[k];
      if (e == 3) {
        PutRow(p, y, x0, x0, c);
        if (x1 > x0) {
          PutRow(p, y, x0 + 1, x1 - 1, b);
          PutRow(p, y, x1, x1, c);
        }
        continue;
      }
      // A solid line from x0 - 1 up to (not including) x1 + 1.
      PutRow(p, y, x1 == x0 ? x0 : x0 - 1, x1, c);
      if (e == 0) {
        PutRow(p, y, x0, x0, b);
        PutRow(p, y, x1, x1, b);
      }
    }
    g_drv.box[0] = std::min(g_drv.box[0], x0 - 1);
    g_drv.box[2] = std::max(g_drv.box[2], x1);
    g_drv.box[1] = std::min(g_drv.box[1], y);
    g_drv.box[3] = std::max(g_drv.box[3], y);
    return;
  }
  platform::DrawDevice* targets[2] = {&s->WindowDevice(), s->has_back_buffer ? &s->BackDevice() : nullptr};
  for (platform::DrawDevice* dev : targets) {
    if (!dev) continue;
    dev->SetRop(platform::RasterOp::Copy);
    if (e == 3) {
      dev->SetPixel({x0, y}, colour);
      if (x1 > x0) {
        if (x1 > x0 + 1) dev->FillRect(x0 + 1, y, x1 - 1, y, back);
        dev->SetPixel({x1, y}, colour);
      }
      continue;
    }
    if (x1 == x0) {
      dev->SetPixel({x0, y}, colour);
    } else {
      // A solid line from x0 - 1 up to (not including) x1 + 1.
      dev->FillRect(x0 - 1, y, x1, y, colour);
    }
    if (e == 0) {
      dev->SetPixel({x0, y}, back);
      dev->SetPixel({x1, y}, back);
    }
  }
}

void Span(int32_t xs, int32_t xe, int32_t y) {
  if (xe < g_drv.left || xs > g_drv.right) return;
  if (xs < g_drv.left) xs = g_drv.left;
  if (xe > g_drv.right) xe = g_drv.right;
  const bool set = (g_drv.style0 & kQsStyleMark) != 0;
  if (set || (g_drv.style0 & kQsStyleUnmark) != 0) {
    for (int32_t x = xs; x <= xe && x < g_drv.right; ++x) {
      int32_t* p = Entry(x, y);
      if (!p) continue;
      *p = set ? (*p | kQsProtectBit) : (*p & kQsDepthMax);
    }
    return;
  }
  const bool outline = (g_drv.style0 & kQsStyleOutline) != 0;
  const double zs = Depth(xs, y), ze = Depth(xe, y);
  const double step = xe == xs ? 0.0 : (ze - zs) / (xe - xs);
  double z = zs;
  int32_t runStart = -1;
  auto& run = g_drv.run;
  // The entries of the span's pixels follow one another through the
  // chunks: found once, then stepped.
  const bool rowIn = g_drv.chunkCount >= 0 && y >= g_drv.top && y < g_drv.bottom;
  const int64_t first = (static_cast<int64_t>(y) - g_drv.top) * FrameWidth() + (static_cast<int64_t>(xs) - g_drv.left);
  const int64_t entries = kQsChunkEntries;
  int64_t chunk = first / entries;
  int64_t offset = first % entries;
  const int64_t lastChunk = g_drv.chunkCount;
  int32_t* const* chunks = g_drv.chunks.data();
  int32_t* inChunk = rowIn && first >= 0 && chunk <= lastChunk ? chunks[chunk] : nullptr;
  for (int32_t x = xs; x <= xe; ++x, z += step) {
    const auto dz = static_cast<int32_t>(z);
    int32_t* p = inChunk ? inChunk + offset : nullptr;
    if (++offset == entries) {
      offset = 0;
      ++chunk;
      inChunk = rowIn && chunk <= lastChunk ? chunks[chunk] : nullptr;
    }
    if (p && dz >= *p) {
      *p = dz;
      const uint32_t colour = outline && (x == xs || x == xe || g_drv.firstSpan) ? g_drv.edgeRgb : g_drv.shadeRgb;
      if (runStart < 0) {
        runStart = x;
        run[0] = colour;
      } else if (x == runStart + 1) {
        run[1] = colour;
      }
    } else if (runStart >= 0) {
      DrawRun(runStart, x - 1, y);
      runStart = -1;
    }
  }
  if (runStart >= 0) DrawRun(runStart, xe, y);
}

void Polygon(const QsPolygonPacket& pk) {
  const int32_t n = std::clamp(pk.n, 0, kQsPacketVerts);
  double vx[kQsPacketVerts], vy[kQsPacketVerts], vz[kQsPacketVerts];
  for (int32_t k = 0; k < n; ++k) {
    const QsPacketVertex v = pk.verts[k];
    vx[k] = v.x;
    vy[k] = v.y;
    vz[k] = v.z;
  }
  // The plane of the triple of largest cross product.
  double best = 1.0, A = 0, B = 0, C = 0;
  int32_t bi = -1;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      for (int32_t k = j + 1; k < n; ++k) {
        const double ux = vx[j] - vx[i], uy = vy[j] - vy[i], uz = vz[j] - vz[i];
        const double wx = vx[k] - vx[i], wy = vy[k] - vy[i], wz = vz[k] - vz[i];
        const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        const double len = cx * cx + cy * cy + cz * cz;
        if (len > best) {
          best = len;
          A = cx;
          B = cy;
          C = cz;
          bi = i;
        }
      }
  if (bi < 0 || std::fabs(C) < 1e-8) return;
  const double D = -(A * vx[bi] + B * vy[bi] + C * vz[bi]);
  g_drv.a = A / C;
  g_drv.b = B / C;
  g_drv.d = D / C;
  g_drv.style0 = pk.style[0];
  g_drv.shadeIndex = (pk.style[3] & kQsStyleShadeIndex) != 0;
  g_drv.shadeRgb = QsColourRGB(pk.style[1], g_drv.shadeIndex);
  g_drv.edgeRgb = QsColourRGB(pk.style[2], false);
  g_drv.firstSpan = true;

  // The edge table, ordered by lower y, then x.
  int32_t count = 0;
  const int32_t base = g_drv.baseBottom;
  auto addEdge = [&](int32_t p, int32_t q) {
    if (vy[p] == vy[q]) return;
    const int32_t lo = vy[p] < vy[q] ? p : q;
    const int32_t hi = lo == p ? q : p;
    EdgeSlot s{static_cast<int32_t>(vy[lo]), static_cast<int32_t>(vy[hi]), static_cast<int32_t>(vx[lo]),
               (vx[hi] - vx[lo]) / (vy[hi] - vy[lo])};
    if (s.lowerY > base) return;
    int32_t at = count;
    while (at > 0 && (g_drv.edges[at - 1].lowerY > s.lowerY ||
                      (g_drv.edges[at - 1].lowerY == s.lowerY && g_drv.edges[at - 1].x > s.x))) {
      g_drv.edges[at] = g_drv.edges[at - 1];
      --at;
    }
    g_drv.edges[at] = s;
    ++count;
  };
  for (int32_t k = 1; k < n; ++k) addEdge(k - 1, k);
  if (n > 1) addEdge(n - 1, 0);
  if (count == 0) return;

  BeginDirect();
  int32_t nextEdge = 0, active = 0;
  ActiveSlot* list = g_drv.active;
  for (int32_t y = g_drv.edges[0].lowerY; y < base; ++y) {
    while (nextEdge < count && g_drv.edges[nextEdge].lowerY == y) {
      const EdgeSlot& e = g_drv.edges[nextEdge++];
      int32_t at = active;
      while (at > 0 && list[at - 1].x > e.x) {
        list[at] = list[at - 1];
        --at;
      }
      list[at] = ActiveSlot{e.upperY, static_cast<double>(e.x), e.slope};
      ++active;
    }
    if (active == 0 && nextEdge >= count) break;
    for (int32_t k = 0; k + 1 < active; k += 2) {
      const auto xs = static_cast<int32_t>(std::nearbyint(list[k].x));
      const auto xe = static_cast<int32_t>(list[k + 1].x);
      if (y >= 0 && xs <= xe) {
        Span(xs, xe, y);
        g_drv.firstSpan = false;
      }
    }
    int32_t kept = 0;
    for (int32_t k = 0; k < active; ++k)
      if (list[k].upperY > y + 1) list[kept++] = list[k];
    active = kept;
    for (int32_t k = 0; k < active; ++k) list[k].x += list[k].slope;
    for (int32_t i = 1; i < active; ++i)
      for (int32_t j = i; j > 0 && list[j].x < list[j - 1].x; --j) std::swap(list[j], list[j - 1]);
  }
  EndDirect();
}

}  // namespace

uint32_t QsColourRGB(int32_t number, bool shadeIndex) {
  if (number == 0) {
    const DrawingSurface* s = ActiveSurface();
    return s ? s->Background() : window_background();
  }
  if (!shadeIndex || number < 16) return ClrDisplayRGB(number);
  // Colour c's fifteen shades, darkest first: a quarter of its display
  // colour up to all of it.
  const int32_t c = std::min((number - 16) / 15 + 1, 16);
  const int32_t k = (number - 16) % 15;
  const uint32_t rgb = ClrDisplayRGB(c);
  const double f = 0.25 + 0.75 * k / 14.0;
  auto part = [&](int shift) {
    return static_cast<uint32_t>(std::lround(((rgb >> shift) & 0xff) * f)) << shift;
  };
  return part(0) | part(8) | part(16);
}

int32_t QsDriverCall(int32_t command, int32_t& result, int32_t size, const void* data) {
  result = 0;
  switch (command) {
    case kQsCmdOpen:
      g_drv.firstFrame = true;
      break;
    case kQsCmdPolygon:
      if (data && size >= static_cast<int32_t>(sizeof(QsPolygonPacket)) && g_drv.chunkCount >= 0) {
        QsPolygonPacket pk;
        std::memcpy(&pk, data, sizeof pk);
        Polygon(pk);
      }
      break;
    case kQsCmdBeginFrame:
      if (!data || size < 16) {
        result = -1;
        break;
      }
      {
        int32_t r[4];
        std::memcpy(r, data, sizeof r);
        result = BeginFrame(r);
      }
      break;
    case kQsCmdClose:
      if (g_drv.chunkCount >= 0) {
        DrawingSurface* s = ActiveSurface();
        if (s && s->Owner()) s->Owner()->Repaint(DevRect{g_drv.left, g_drv.top, g_drv.right + 1, g_drv.bottom});
      }
      FreeChunks();
      break;
    default:
      break;
  }
  return result == 0 ? 0 : 1;
}

bool QsDriverOpen() {
  int32_t result = 0;
  QsDriverCall(kQsCmdOpen, result, 0, nullptr);
  SetQsCanSmooth((result & 1) == 0);
  SetQsCanSmoothB((result & 2) == 0);
  return true;
}

bool QsDriverBeginFrame() {
  const int32_t r[4] = {draw_rects.left, draw_rects.top, draw_rects.right, draw_rects.bottom};
  int32_t result = 0;
  return QsDriverCall(kQsCmdBeginFrame, result, sizeof r, r) == 0;
}

bool QsDriverClose() {
  int32_t result = 0;
  return QsDriverCall(kQsCmdClose, result, 0, nullptr) == 0;
}

bool QsDriverPackOff() {
  int32_t result = 0, value = 0;
  return QsDriverCall(kQsCmdPackOff, result, sizeof value, &value) == 0;
}

bool QsDriverSync() {
  int32_t result = 0, value = 0;
  return QsDriverCall(kQsCmdSync, result, sizeof value, &value) == 0;
}

QsStyle QsStyleBytes(const int32_t f[10], int32_t shadeColour, int32_t edgeColour) {
  QsStyle s{};
  int32_t b0 = 0;
  for (int32_t k = 0; k < 8; ++k) b0 += (f[k] != 0 ? 1 : 0) << k;
  s.bytes[0] = static_cast<uint8_t>(b0);
  s.bytes[1] = static_cast<uint8_t>(shadeColour);
  s.bytes[2] = static_cast<uint8_t>(edgeColour);
  s.bytes[3] = static_cast<uint8_t>((f[8] != 0 ? 16 : 0) + (f[9] != 0 ? 32 : 0));
  return s;
}

int32_t QsSendPolygon(QsPixelPolygon& poly, const uint8_t* edgeVisible, const QsStyle& style,
                      const int32_t* perVertex) {
  const int32_t n = std::clamp(poly.n, 0, kQsMaxSendVerts);
  QsEdgeBitsRecord bits{};
  bits.n = n;
  for (int32_t i = 1; i <= n; ++i)
    if (edgeVisible && edgeVisible[i - 1]) bits.bits[(i - 1) / 8] |= static_cast<uint8_t>(1u << (i % 8));
  int32_t result = 0;
  int32_t r = QsDriverCall(kQsCmdEdgeBits, result, sizeof bits, &bits);
  if (r != 0) return r;
  QsPolygonPacket pk{};
  pk.n = n;
  std::memcpy(pk.style, style.bytes, 4);
  auto cut = [](double v) {
    if (!(v <= 32767.0)) return std::isnan(v) ? 0 : 32767;
    if (v < -32766.0) return -32766;
    return static_cast<int32_t>(v);
  };
  for (int32_t k = 0; k < n; ++k) {
    if (!(poly.z[k] > 0)) poly.z[k] = 0;
    pk.verts[k] = QsPacketVertex{cut(poly.x[k]), cut(poly.y[k]), cut(poly.z[k]), perVertex ? perVertex[k] : 0};
  }
  return QsDriverCall(kQsCmdPolygon, result, sizeof pk, &pk);
}

int32_t QsDepthEntry(int32_t x, int32_t y) {
  const int32_t* p = Entry(x, y);
  return p ? *p : 0;
}

int32_t QsChunkCount() { return g_drv.chunkCount + 1; }
int32_t QsBaseBottom() { return g_drv.baseBottom; }

}  // namespace krvn
