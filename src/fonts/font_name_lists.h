// The names of the fonts a user can choose, gathered once at start-up: the
// CHR and SHX files of the fonts folder and the installed TrueType
// families. The font choosers list them and the style dialog asks them
// whether a font is known; nothing rebuilds them while the program runs
// (a family installed meanwhile is not seen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krvn {

struct TFontNameLists {
  std::vector<std::string> chr;       // file names without extension, folder order
  std::vector<std::string> shx;       // likewise
  std::vector<std::string> trueType;  // capitalised words, sorted ignoring case
  bool built = false;
};

// The lists; built on first use when start-up has not built them.
const TFontNameLists& FontNameLists();
// The list of loadable fonts of a kind: 1 the TrueType families, any other
// kind the SHX fonts.
const std::vector<std::string>& LoadableFontNames(uint8_t kind);

// Builds the three lists and settles the default TrueType family: INI
// General/FONTNAME_TTF when it names an installed family, else "Arial"
// when installed, else the first family; in those two cases the choice is
// written back in capitals.
void BuildFontNameLists();
// A font the SHX export has just written.
void AddShxFontName(std::string_view name);
// Forgets the lists (the test reset).
void ClearFontNameLists();

// Lower case, then a capital after the start, a blank or a backslash.
std::string capwords(std::string_view text);
// The list holds capwords(name), compared without regard to case.
bool FontKnown(const std::vector<std::string>& list, std::string_view name);

}  // namespace krvn
