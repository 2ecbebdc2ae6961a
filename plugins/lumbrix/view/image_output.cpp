// Pictures of the view at any pixel size, for screenshots and the picture
// overlay. A picture larger than the view is drawn in tiles into a frame
// buffer object of the view's own: tiles read from the window would hold
// undefined pixels wherever the window is smaller than a tile or covered.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <QMessageBox>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/tile_renderer.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace lumbrix {
namespace {

constexpr int kTileSize = 512;

// The machine's memory: a picture buffer larger than it would be granted
// by the allocator and then fail page by page while the tiles are read.
// The plug-in links none of the program's platform code, so the kernel's
// own count is read (MemTotal, in KiB: the pages the system counts as its
// memory); no limit when it cannot be read.
uint64_t physicalMemory() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  while (info >> key) {
    if (key == "MemTotal:") {
      if (info >> kib && kib > 0) return kib * 1024;
      break;
    }
    info.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return UINT64_MAX;
}

void showMemoryBox() {
  QMessageBox::critical(nullptr, QStringLiteral("Memory allocation error"),
                        QStringLiteral("Memory could not be allocated to generate image. Image with higher "
                                       "resolution cannot be saved."),
                        QMessageBox::Ok);
}

}  // namespace

void GraphicsPanel::generateImage(int w, int h, QImage& image) {
  const int W = width(), H = height();
  if (w == W && h == H) {
    image = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    return;
  }
  if (w > W || h > H) {
    renderTiles(w, h, kTileSize, kTileSize, image);
    return;
  }
  // No side of no pixels: a picture of nothing is empty.
  if (w <= 0 || h <= 0) {
    image = QImage();
    return;
  }
  image = grabFramebuffer()
              .convertToFormat(QImage::Format_RGB32)
              .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool GraphicsPanel::renderTiles(int w, int h, int tileWidth, int tileHeight, QImage& image) {
  image = QImage();
  if (w <= 0 || h <= 0 || tileWidth <= 0 || tileHeight <= 0) return false;
  double l, r, b, t, n, f;
  bool ortho;
  readProjection(l, r, b, t, n, f, ortho);

  // Four bytes a pixel, counted in 64 bits: the sizes the dialogs allow
  // overflow 32.
  const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u;
  QImage buffer;
  if (bytes <= physicalMemory()) buffer = QImage(w, h, QImage::Format_ARGB32);
  TileRenderer* tr = buffer.isNull() ? nullptr : createTileRenderer();
  if (!tr) {
    showMemoryBox();
    return false;
  }
  if (!context()) {
    deleteTileRenderer(tr);
    return false;
  }
  makeCurrent();
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  format.setInternalTextureFormat(GL_RGBA8);
  QOpenGLFramebufferObject fbo(tileWidth, tileHeight, format);
  if (!fbo.isValid() || !fbo.bind()) {
    deleteTileRenderer(tr);
    doneCurrent();
    showMemoryBox();
    return false;
  }

  tiling_ = true;
  tileContext_ = tr;
  setTileSize(tr, tileWidth, tileHeight, 0);
  setImageSize(tr, w, h);
  setImageBuffer(tr, GL_BGRA, GL_UNSIGNED_BYTE, buffer.bits());
  const ViewVolume& v = orthographic_ ? orthoVolume_ : perspVolume_;
  if (orthographic_)
    setTileOrtho(tr, v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane);
  else
    setTilePerspective(tr, v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane);
  // Texts keep their size relative to the picture.
  tileScale_ = static_cast<double>(tileParameter(tr, kImageHeight)) / tileParameter(tr, kTileHeight);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);

  // The frame's texts place themselves in the tile's pixels.
  const std::array<int, 4> windowViewport = viewport_;
  do {
    beginTile(tr);
    viewport_ = {0, 0, tileParameter(tr, kCurrentTileWidth), tileParameter(tr, kCurrentTileHeight)};
    paintGL();
    fbo.bind();
  } while (endTile(tr));
  viewport_ = windowViewport;

  fbo.release();
  deleteTileRenderer(tr);
  tileContext_ = nullptr;
  tiling_ = false;
  tileScale_ = 1.0;
  doneCurrent();
  setProjection(l, r, b, t, n, f, ortho, true, false);
  // GL's rows run bottom to top; the mirroring works in place.
  image = std::move(buffer).mirrored(false, true).convertToFormat(QImage::Format_RGB32);
  return true;
}

}  // namespace lumbrix
