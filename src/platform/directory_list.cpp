#include "platform/directory_list.h"

#include <dirent.h>

#include <cerrno>

namespace krvn::platform {

int ListFolder(const std::string& nativeFolder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (!dir) return errno;
  while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  return 0;
}

}  // namespace krvn::platform
