// The program's colours at the Qt boundary. A colour value is 0x00BBGGRR
// (red in the low byte), while Qt's integer colours are 0xAARRGGBB: every
// window that paints a program colour converts it here, never with
// QColor::fromRgb, which would swap red and blue.
#pragma once

#include <cstdint>

#include <QtGui/QColor>

namespace krvn::platform {

inline QColor ToQColor(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace krvn::platform
