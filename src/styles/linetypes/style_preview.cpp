#include "styles/linetypes/style_preview.h"

#include <algorithm>

#include "core/settings.h"

namespace krvn {

namespace {

int32_t g_previewMode = kPreviewOff;

}  // namespace

int32_t preview_mode_set(int32_t mode) {
  const int32_t old = g_previewMode;
  g_previewMode = mode >= kPreviewLineType && mode <= kPreviewClip ? mode : kPreviewOff;
  return old;
}

int32_t preview_mode_get() { return g_previewMode; }

void preview_size_set(int32_t& size) {
  size = std::clamp(size, kPreviewSizeMin, kPreviewSizeMax);
  Write_Ini_Integer("Hatch/Linetype Preview", "Size", size);
}

}  // namespace krvn
