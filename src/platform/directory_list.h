// The names in a folder, as the file system holds them.
#pragma once

#include <string>
#include <vector>

namespace krvn::platform {

// Every name in the native folder, "." and ".." among them, in the file
// system's own order (none promised); 0 or the errno of opening the folder.
int ListFolder(const std::string& nativeFolder, std::vector<std::string>& names);

}  // namespace krvn::platform
