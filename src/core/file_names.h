// The names of the files (and folders) matching a mask such as
// "C:\Patterns\*.pat", as the pattern, font, style and layer lists gather
// them: without duplicates (compared without regard to case), appended or
// inserted in case-insensitive order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krvn {

// True when name matches the wildcard pattern ("*" any run, "?" one
// character), compared without regard to case.
bool FileMaskMatches(std::string_view pattern, std::string_view name);

// Lists the entries of the mask's folder whose names match the mask's last
// part. Each name loses its extension unless keepExtension; a name already
// in the list is skipped. Sorted: each name is inserted after the last
// entry that does not compare greater, else appended.
void FindFileNames(std::vector<std::string>& list, std::string_view mask, bool sorted, bool keepExtension,
                   bool clearFirst);

}  // namespace krvn
