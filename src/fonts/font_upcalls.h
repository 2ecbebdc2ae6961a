// What the font cache asks of the program above it: the font name lists
// and the conversion of CHR fonts run before the default font is loaded,
// the metrics of an installed TrueType family, and the folder of the open
// drawing (a packed drawing keeps its fonts beside it).
//
// The font cache lies below the drawing store, which reads and writes the
// fonts of texts through it. Each function's default does nothing and
// answers as the program does with no text subsystem and no drawing window.
// Installers do not own what they install; nullptr puts the do-nothing one
// back, and each returns the one it replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvn {

class FontCacheHooks {
 public:
  virtual ~FontCacheHooks() = default;

  virtual void BuildFontNameLists() {}
  virtual void ConvertChrFonts() {}
  // The enumerated height and width of an installed TrueType family; false
  // when the family is not installed.
  virtual bool TrueTypeMetrics(std::string_view /*family*/, int32_t& /*height*/, int32_t& /*width*/) {
    return false;
  }
  // The open drawing's folder and whether it was packed; false without one.
  virtual bool DrawingFolder(std::string& /*folder*/, bool& /*packed*/) { return false; }
};
FontCacheHooks& FontCacheUp();
FontCacheHooks* SetFontCacheHooks(FontCacheHooks* hooks);

}  // namespace krvn
