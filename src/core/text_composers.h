// Composing texts out of distances, angles, areas, volumes, points and
// palette names in the drawing's units. Each appends to a short string of
// the given width and cuts what does not fit (the short-string rule).
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMsgPointTemplate2D = 1101;
inline constexpr int32_t kMsgPointTemplate3D = 1292;

// The distance as cvdisst writes it (its magnitude).
void strcat_dis(std::string& dest, int max, double distance);
// At least three decimal places, in paper size when the drawing asks for it.
void strcat_dis3(std::string& dest, int max, double distance);
// With isSigned a negative distance gets a leading "-".
void strcat_sdis(std::string& dest, int max, bool isSigned, double distance);
// The angle in the drawing's angle type, with its unit sign.
void strcat_ang(std::string& dest, int max, bool relative, double angle);
void strcat_area(std::string& dest, int max, double area);
void strcat_volume(std::string& dest, int max, double volume);
// "(x, y)" or "(x, y, z)"; with useTemplate the coordinates are written over
// the characters of message 1101 (2D) or 1292 (3D) at positions 4, 21 or 23
// and 41 (counted from 1), never past the template's end. A negative
// coordinate gets a "-" in front of its distance text.
void strcat_pnt(std::string& dest, int max, point p, bool is3D, bool useTemplate);
// dest := the stored name of palette entry n (cut to the name field's width).
void PaletteColorName(std::string& dest, int32_t n);

}  // namespace krvn
