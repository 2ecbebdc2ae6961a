// The folder table: every support and output folder by number.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// Entry n's full folder with trailing backslash, in program path form.
std::string GetPathFolder(int32_t n, bool create);

}  // namespace krvn
