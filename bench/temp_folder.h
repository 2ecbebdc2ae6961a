// The folder of the system's temporary folder that a benchmark keeps its
// drawings in: made at its first use and removed with everything in it when
// the program ends, for what one run leaves there can reach a gigabyte.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace krvn::bench {

// Program path, with its separator.
inline std::string TempFolder(const char* prefix = "krvnbench") {
  static std::string native;
  static const std::string folder = [prefix] {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(t.data())) std::abort();
    native = t;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(native, ignored);
    });
    return platform::FromNativePath(t) + "\\";
  }();
  return folder;
}

}  // namespace krvn::bench
