// Renders an image larger than the GL surface in tiles: for each tile the
// renderer sets the viewport and the tile's part of the full viewing volume
// as the projection, the caller draws the whole scene, and the renderer
// reads the tile's pixels into their place in the image buffer (and/or into
// a tile buffer). Plain state with free functions; it draws nothing and owns
// none of the buffers. Every function accepts a null renderer and then does
// nothing (queries answer 0).
#pragma once

#include <cstdint>

namespace lumbrix {

struct TileRenderer {
  int imageWidth = 0, imageHeight = 0;
  uint32_t imageFormat = 0, imageType = 0;
  void* imageBuffer = nullptr;
  int tileWidth = 256, tileHeight = 256;
  int tileBorder = 0;
  int tileWidthNB = 0, tileHeightNB = 0;  // the tile without its border
  uint32_t tileFormat = 0, tileType = 0;
  void* tileBuffer = nullptr;
  bool perspective = false;
  double left = 0, right = 0, bottom = 0, top = 0, nearPlane = 0, farPlane = 0;
  double tileLeft = 0, tileRight = 0, tileBottom = 0, tileTop = 0, tileNear = 0, tileFar = 0;
  int rowOrder = 113;  // 113 bottom row first, 112 top row first
  int rows = 0, columns = 0;
  int currentTile = -1;  // -1 while no tiling runs
  int currentTileWidth = 0, currentTileHeight = 0;
  int currentRow = 0, currentColumn = 0;
  int viewportSave[4] = {0, 0, 0, 0};
};

// Query codes of tileParameter.
enum TileParameter : int {
  kTileWidth = 100,
  kTileHeight = 101,
  kTileBorder = 102,
  kImageWidth = 103,
  kImageHeight = 104,
  kRows = 105,
  kColumns = 106,
  kCurrentRow = 107,
  kCurrentColumn = 108,
  kCurrentTileWidth = 109,
  kCurrentTileHeight = 110,
  kRowOrder = 111,
};
inline constexpr int kBottomToTop = 113;
inline constexpr int kTopToBottom = 112;

// Null when memory is short.
TileRenderer* createTileRenderer();
void deleteTileRenderer(TileRenderer* tr);

// setTileSize before setImageSize: the counts divide by the inner tile size.
void setTileSize(TileRenderer* tr, int width, int height, int border);
void setImageSize(TileRenderer* tr, int width, int height);
void setTileBuffer(TileRenderer* tr, uint32_t format, uint32_t type, void* buffer);
void setImageBuffer(TileRenderer* tr, uint32_t format, uint32_t type, void* buffer);
void setTileOrtho(TileRenderer* tr, double left, double right, double bottom, double top, double nearPlane,
                  double farPlane);
void setTilePerspective(TileRenderer* tr, double left, double right, double bottom, double top, double nearPlane,
                        double farPlane);
int tileParameter(const TileRenderer* tr, int code);

// Need a current GL context. endTile answers 1 while tiles remain, 0 after
// the last one (which also restores the viewport saved by the first tile).
void beginTile(TileRenderer* tr);
int endTile(TileRenderer* tr);

}  // namespace lumbrix
