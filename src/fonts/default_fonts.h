// The program-wide default font names of the text settings: the default
// vector font (an SHX file of the fonts folder) and the default TrueType
// family. The font cache fills the vector font at start-up; the font name
// lists fill the TrueType family.
#pragma once

#include <string>

namespace krvn {

struct TDefaultFonts {
  std::string vectorFont;    // up to 80 characters
  std::string trueTypeFont;  // up to 80 characters
};

extern TDefaultFonts DefaultFonts;

}  // namespace krvn
