#include "lumbrix/view/tile_renderer.h"

#include <GL/gl.h>

#include <new>

namespace lumbrix {
namespace {

// A count over a tile size not set yet (or set without inner pixels) is 0:
// no tile is drawn rather than a division by zero.
int tilesOver(int extent, int inner) { return inner > 0 && extent > 0 ? (extent + inner - 1) / inner : 0; }

void countTiles(TileRenderer* tr) {
  tr->columns = tilesOver(tr->imageWidth, tr->tileWidthNB);
  tr->rows = tilesOver(tr->imageHeight, tr->tileHeightNB);
}

}  // namespace

TileRenderer* createTileRenderer() { return new (std::nothrow) TileRenderer; }

void deleteTileRenderer(TileRenderer* tr) { delete tr; }

void setTileSize(TileRenderer* tr, int width, int height, int border) {
  if (!tr) return;
  tr->tileWidth = width;
  tr->tileHeight = height;
  tr->tileBorder = border;
  tr->tileWidthNB = width - 2 * border;
  tr->tileHeightNB = height - 2 * border;
  tr->currentTile = 0;
  countTiles(tr);
}

void setImageSize(TileRenderer* tr, int width, int height) {
  if (!tr) return;
  tr->imageWidth = width;
  tr->imageHeight = height;
  tr->currentTile = 0;
  countTiles(tr);
}

void setTileBuffer(TileRenderer* tr, uint32_t format, uint32_t type, void* buffer) {
  if (!tr) return;
  tr->tileFormat = format;
  tr->tileType = type;
  tr->tileBuffer = buffer;
}

void setImageBuffer(TileRenderer* tr, uint32_t format, uint32_t type, void* buffer) {
  if (!tr) return;
  tr->imageFormat = format;
  tr->imageType = type;
  tr->imageBuffer = buffer;
}

namespace {
void setVolume(TileRenderer* tr, double l, double r, double b, double t, double n, double f, bool perspective) {
  if (!tr) return;
  tr->perspective = perspective;
  tr->left = l, tr->right = r, tr->bottom = b, tr->top = t, tr->nearPlane = n, tr->farPlane = f;
}
}  // namespace

void setTileOrtho(TileRenderer* tr, double l, double r, double b, double t, double n, double f) {
  setVolume(tr, l, r, b, t, n, f, false);
}

void setTilePerspective(TileRenderer* tr, double l, double r, double b, double t, double n, double f) {
  setVolume(tr, l, r, b, t, n, f, true);
}

int tileParameter(const TileRenderer* tr, int code) {
  if (!tr) return 0;
  switch (code) {
    case kTileWidth:
      return tr->tileWidth;
    case kTileHeight:
      return tr->tileHeight;
    case kTileBorder:
      return tr->tileBorder;
    case kImageWidth:
      return tr->imageWidth;
    case kImageHeight:
      return tr->imageHeight;
    case kRows:
      return tr->rows;
    case kColumns:
      return tr->columns;
    case kCurrentRow:
      return tr->currentTile < 0 ? -1 : tr->currentRow;
    case kCurrentColumn:
      return tr->currentTile < 0 ? -1 : tr->currentColumn;
    case kCurrentTileWidth:
      return tr->currentTileWidth;
    case kCurrentTileHeight:
      return tr->currentTileHeight;
    case kRowOrder:
      return tr->rowOrder;
  }
  return 0;
}

void beginTile(TileRenderer* tr) {
  if (!tr) return;
  if (tr->currentTile <= 0) {
    countTiles(tr);
    tr->currentTile = 0;
    glGetIntegerv(GL_VIEWPORT, tr->viewportSave);
  }
  // Nothing to draw (no tile size, or an empty image): the viewport stays.
  if (tr->columns <= 0 || tr->rows <= 0) return;
  const int tile = tr->currentTile;
  tr->currentRow = tr->rowOrder == kTopToBottom ? tr->rows - tile / tr->columns - 1 : tile / tr->columns;
  tr->currentColumn = tile % tr->columns;
  const int border = tr->tileBorder;
  const int width = tr->currentColumn < tr->columns - 1
                        ? tr->tileWidth
                        : tr->imageWidth - (tr->columns - 1) * tr->tileWidthNB + 2 * border;
  const int height = tr->currentRow < tr->rows - 1 ? tr->tileHeight
                                                   : tr->imageHeight - (tr->rows - 1) * tr->tileHeightNB + 2 * border;
  tr->currentTileWidth = width;
  tr->currentTileHeight = height;
  glViewport(0, 0, width, height);

  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double w = tr->right - tr->left, h = tr->top - tr->bottom;
  tr->tileLeft = tr->left + w * (tr->currentColumn * tr->tileWidthNB - border) / tr->imageWidth;
  tr->tileRight = tr->tileLeft + w * width / tr->imageWidth;
  tr->tileBottom = tr->bottom + h * (tr->currentRow * tr->tileHeightNB - border) / tr->imageHeight;
  tr->tileTop = tr->tileBottom + h * height / tr->imageHeight;
  tr->tileNear = tr->nearPlane;
  tr->tileFar = tr->farPlane;
  if (tr->perspective)
    glFrustum(tr->tileLeft, tr->tileRight, tr->tileBottom, tr->tileTop, tr->tileNear, tr->tileFar);
  else
    glOrtho(tr->tileLeft, tr->tileRight, tr->tileBottom, tr->tileTop, tr->tileNear, tr->tileFar);
  glMatrixMode(static_cast<GLenum>(matrixMode));
}

int endTile(TileRenderer* tr) {
  if (!tr) return 0;
  const bool drawable = tr->columns > 0 && tr->rows > 0;
  if (drawable) {
    glFlush();
    GLint rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    const int border = tr->tileBorder;
    if (tr->tileBuffer) {
      glPixelStorei(GL_PACK_ROW_LENGTH, 0);
      glPixelStorei(GL_PACK_SKIP_ROWS, 0);
      glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
      glReadPixels(border, border, tr->tileWidthNB, tr->tileHeightNB, tr->tileFormat, tr->tileType, tr->tileBuffer);
    }
    if (tr->imageBuffer) {
      glPixelStorei(GL_PACK_ROW_LENGTH, tr->imageWidth);
      glPixelStorei(GL_PACK_SKIP_ROWS, tr->currentRow * tr->tileHeightNB);
      glPixelStorei(GL_PACK_SKIP_PIXELS, tr->currentColumn * tr->tileWidthNB);
      glReadPixels(border, border, tr->currentTileWidth - 2 * border, tr->currentTileHeight - 2 * border,
                   tr->imageFormat, tr->imageType, tr->imageBuffer);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
  }
  ++tr->currentTile;
  if (drawable && tr->currentTile < tr->rows * tr->columns) return 1;
  glViewport(tr->viewportSave[0], tr->viewportSave[1], tr->viewportSave[2], tr->viewportSave[3]);
  tr->currentTile = -1;
  return 0;
}

}  // namespace lumbrix
