// The preview of line types and hatch patterns: while a command offers them
// on its function keys a small tool window shows the style a key names, and
// the managers paint their own panels with the same routine.
#pragma once

#include <cstdint>

namespace krvn {

inline constexpr int32_t kPreviewOff = 0;
inline constexpr int32_t kPreviewLineType = 2;
inline constexpr int32_t kPreviewHatch = 3;
inline constexpr int32_t kPreviewClip = 4;
inline constexpr int32_t kPreviewSizeMin = 128;
inline constexpr int32_t kPreviewSizeMax = 512;

// Modes 2 to 4 show the preview, any other mode hides it and is kept as 0;
// the mode stored before.
int32_t preview_mode_set(int32_t mode);
int32_t preview_mode_get();
// Clamps the size to 128..512 and keeps it in the INI file.
void preview_size_set(int32_t& size);

}  // namespace krvn
