// A picture placed in the host drawing: a four-cornered 3D polygon filled
// with the picture's file, made through the host's exported API.
#pragma once

#include <string>

namespace lumbrix {

// The bytes handed to the host's bitmap-fill initialiser: two colours of
// -1, then 0x10000 and 1 (bitmap fill on), then the file name as a
// length-prefixed short string (cut at 255).
inline constexpr size_t kBitmapFillBlockSize = 270;
void buildBitmapFillBlock(const std::string& fileName, unsigned char (&block)[kBitmapFillBlockSize]);

// Corners (x, y, z), (x + width, y, z), (x + width, y + height, z),
// (x, y + height, z), every edge visible, the attribute "KV_FILE" holding
// the file name and the picture fill. Answers the host's answer to the fill.
bool insertPictureEntity(const std::string& fileName, float x, float y, float width, float height, float z);

}  // namespace lumbrix
