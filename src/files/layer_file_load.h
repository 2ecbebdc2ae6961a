// Loading a layer file into a layer of the active drawing: the layer's
// settings, attributes and entities, and the symbols they use. Paged layer
// files (version 11.00 and later) are read here; older formats need the
// maker's loader library, which has no Linux form, and are refused with
// code -98.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"

namespace krvn {

// Result codes.
inline constexpr int32_t kLayerFileOk = 0;
inline constexpr int32_t kLayerFileMissing = 2;
inline constexpr int32_t kLayerFileCopyFailed = -4;
inline constexpr int32_t kLayerFileNoVersion = -5;
// The file's entity chain is damaged (a record that cannot be read, a link
// back that disagrees, a loop, an end before the file's last entity):
// nothing is loaded.
inline constexpr int32_t kLayerFileDamaged = -6;
inline constexpr int32_t kLayerFileOlderFailed = -98;

// Page 0 of a layer file.
inline constexpr int32_t kLfColour = 144;
inline constexpr int32_t kLfSint = 148;
inline constexpr int32_t kLfSword = 152;
inline constexpr int32_t kLfLock = 156;
inline constexpr int32_t kLfFlags = 160;
inline constexpr int32_t kLfSettingA = 168;
inline constexpr int32_t kLfExtMin = 264;
inline constexpr int32_t kLfExtMax = 288;
inline constexpr int32_t kLfSreal = 312;
inline constexpr int32_t kLfSpnt = 320;
inline constexpr int32_t kLfEntFirst = 344;
inline constexpr int32_t kLfEntLast = 352;
inline constexpr int32_t kLfSymFirst = 360;
inline constexpr int32_t kLfSymLast = 368;
inline constexpr int32_t kLfGroupCounter = 376;
inline constexpr int32_t kLfAtrFirst = 384;
inline constexpr int32_t kLfAtrLast = 392;
inline constexpr int32_t kLfMaterial = 432;

// Loads the file into the layer at target. With replace the layer's
// entities are deleted first. The layer's lock does not stop the load; it
// ends with the lock word the file holds. The code says what happened.
void LoadLayerFile(const std::string& fileName, lgl_addr target, bool replace, int32_t& code, bool redraw);

}  // namespace krvn
