// The fonts folder changed while the program runs: the SHX font list
// becomes the names found in the new folder (FontNameLists().shx).
#pragma once

#include <string>
#include <vector>

namespace krvn {

void SetShxFontNames(const std::vector<std::string>& names);

}  // namespace krvn
