// View symbols: a saved view's hidden-line picture kept as a symbol named
// after the view, for the symbol browser. The symbol carries the view's name
// and the browser's geometry when it was made; instances of it on the
// drawing follow each new picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/lgl_addr.h"

namespace krvn {

inline constexpr const char* kSymAtrBrowser = "GTV-BROWSER";
inline constexpr const char* kSymAtrViewName = "GTV-NAME";
inline constexpr int32_t kBrowserAtrSize = 12;
inline constexpr int32_t kMsgViewSymbolBefore = -1828;
inline constexpr int32_t kMsgViewSymbolAfter = -1829;

// The browser's state kept with a view symbol: the first six of the twelve
// stored bytes.
struct BrowserGeometry {
  uint8_t docked = 0;
  uint8_t notFloating = 0;
  int32_t width = 0;  // pixels, plus 20 as stored
};
std::array<uint8_t, kBrowserAtrSize> EncodeBrowserGeometry(const BrowserGeometry& g);
BrowserGeometry DecodeBrowserGeometry(const uint8_t* bytes, int32_t length);

enum class ViewSymbolMarkKind { Highlight, Link };

// The symbol instances on the layers that are on whose symbol is named
// like the view: highlighted, or pointed at the symbol and redrawn. Returns
// how many there were.
int32_t ViewSymbolMark(ViewSymbolMarkKind mark, const std::string& name, lgl_addr symbol);

// Builds (or rebuilds) the view symbol of the saved view. False when the
// view cannot be read, the picture was interrupted or held nothing; the
// symbol as it was then stays.
bool ShowSavedView(lgl_addr view, bool keepBrowserGeometry);

}  // namespace krvn
