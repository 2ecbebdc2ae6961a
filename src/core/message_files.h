// The two message files: where they lie (folder-table entry 71) and their
// loading into the lists that the lookups of core/messages.h read.
#pragma once

#include <string>

namespace krvn {

// Full names of the two files in folder-table entry 71, cut to 255 characters.
std::string MainMessageFileName();
std::string SecondMessageFileName();
// Loads both files; 0, or the Windows code of the first file that failed
// (the lists of files not loaded stay empty). failedName names that file.
int msg_load(std::string* failedName = nullptr);
int msg_reload(std::string* failedName = nullptr);

}  // namespace krvn
