#include "core/text_composers.h"

#include <algorithm>

#include "core/angles.h"
#include "core/distances.h"
#include "core/measures_text.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

// The distance formatter writes magnitudes; a coordinate keeps its sign.
std::string CoordinateText(double v) {
  std::string t;
  if (v < 0.0) t = "-";
  t += cvdisst(v);
  strcut(t, kShortMax);
  return t;
}

// Writes text over s from the 1-based position on, within s's length.
void Overwrite(std::string& s, size_t position, const std::string& text) {
  if (position == 0 || position > s.size()) return;
  const size_t at = position - 1;
  s.replace(at, std::min(text.size(), s.size() - at), text.substr(0, s.size() - at));
}

}  // namespace

void strcat_dis(std::string& dest, int max, double distance) {
  std::string t;
  cvdisst(distance, t, kShortMax);
  strappend(dest, max, t);
}

void strcat_dis3(std::string& dest, int max, double distance) {
  std::string t;
  cvdisst_min3(t, distance);
  strappend(dest, max, t);
}

void strcat_sdis(std::string& dest, int max, bool isSigned, double distance) {
  if (isSigned && distance < 0.0) strcatch(dest, max, '-');
  strcat_dis(dest, max, distance);
}

void strcat_ang(std::string& dest, int max, bool relative, double angle) {
  std::string t;
  cvangstx(t, kShortMax, relative, true, angle);
  strappend(dest, max, t);
}

void strcat_area(std::string& dest, int max, double area) {
  std::string t;
  AreaToStr(t, 81, area);
  strappend(dest, max, t);
}

void strcat_volume(std::string& dest, int max, double volume) {
  std::string t;
  VolumeToStr(t, 81, volume);
  strappend(dest, max, t);
}

void strcat_pnt(std::string& dest, int max, point p, bool is3D, bool useTemplate) {
  const std::string x = CoordinateText(p.x), y = CoordinateText(p.y);
  std::string t;
  if (!useTemplate) {
    t = "(" + x + ", " + y;
    if (is3D) t += ", " + CoordinateText(p.z);
    t += ")";
  } else {
    t = msg_get(is3D ? kMsgPointTemplate3D : kMsgPointTemplate2D);
    Overwrite(t, 4, x);
    Overwrite(t, is3D ? 23 : 21, y);
    if (is3D) Overwrite(t, 41, CoordinateText(p.z));
  }
  strappend(dest, max, t);
}

void PaletteColorName(std::string& dest, int32_t n) {
  dest = n >= 0 && n < kPaletteEntries ? PaletteEntryName(Palette[static_cast<size_t>(n)]) : std::string();
  strcut(dest, kPaletteNameMax);
}

}  // namespace krvn
