// The running O2C texture base folder follows a folder the user stored
// (the configuration dialog's Paths page); read with O2cTextureBasePath.
#pragma once

#include <string>

namespace krvn {

void SetO2cTextureBasePath(const std::string& folder);

}  // namespace krvn
