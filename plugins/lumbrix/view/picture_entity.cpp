#include "lumbrix/view/picture_entity.h"

#include <algorithm>
#include <cstring>

#include "display/fill_edits.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/import/host_calls.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int32_t kPolygonKind = 14;
constexpr int32_t kLongStringAttribute = 8;  // up to 255 characters: a path may be long
constexpr const char kFileAttribute[] = "KV_FILE";

void putShortString(uint8_t* at, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  at[0] = static_cast<uint8_t>(n);
  std::memcpy(at + 1, text.data(), n);
}

}  // namespace

void buildBitmapFillBlock(const std::string& fileName, unsigned char (&block)[kBitmapFillBlockSize]) {
  std::memset(block, 0, sizeof block);
  const int32_t ints[3] = {-1, -1, 0x10000};
  const int16_t last = 1;
  std::memcpy(block, ints, sizeof ints);
  std::memcpy(block + 12, &last, sizeof last);
  putShortString(block + 14, 255, fileName);
}

bool insertPictureEntity(const std::string& fileName, float x, float y, float width, float height, float z) {
  const HostApi& api = hostApi();
  if (!api.ent_init || !api.ent_add || !api.atr_init || !api.atr_add2ent || !api.InitBitmapAttribute_C ||
      !api.UpdateFillBmpEntityAttribute)
    return false;
  const double x0 = x, y0 = y, x1 = x0 + width, y1 = y0 + height, zz = z;
  krvn::EntRecord e;
  std::memset(&e, 0, sizeof e);
  api.ent_init(e, kPolygonKind);
  e.poly.nverts = 4;
  const krvn::point corners[4] = {{x0, y0, zz}, {x1, y0, zz}, {x1, y1, zz}, {x0, y1, zz}};
  for (int i = 0; i < 4; ++i) {
    e.poly.verts[i] = corners[i];
    e.poly.edgeflags[i] = 1;
  }
  api.ent_add(e);

  krvn::AtrRecord file;
  std::memset(&file, 0, sizeof file);
  api.atr_init(file, kLongStringAttribute);
  putShortString(file.name, sizeof file.name - 1, kFileAttribute);
  putShortString(file.value.lstrVal, 255, fileName);
  api.atr_add2ent(e, file);

  unsigned char block[kBitmapFillBlockSize];
  buildBitmapFillBlock(fileName, block);
  krvn::AtrRecord fill;
  std::memset(&fill, 0, sizeof fill);
  host::as<void (*)(const uint8_t*, krvn::AtrRecord&)>(api.InitBitmapAttribute_C)(block, fill);
  return api.UpdateFillBmpEntityAttribute(e, true, fill, false, true);
}

bool GraphicsPanel::addPictureToDrawing(const QString& fileName, float x, float y, float width, float height,
                                        float z) {
  return insertPictureEntity(fileName.toLocal8Bit().toStdString(), x, y, width, height, z);
}

}  // namespace lumbrix
