// The parts of a program path (backslashes, Windows-1252) and the drawing
// extension, which dialogs below the file subsystem name files by.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

std::string FolderOf(const std::string& name);      // with trailing backslash; "" without one
std::string FileNameOf(const std::string& name);    // without folder
std::string FileTitleOf(const std::string& name);   // without folder and extension
std::string ChangeFileExt(const std::string& name, const std::string& ext);  // ext with its point
// The drawing extension (message 4068) with its point, optionally upper case.
std::string DwgExtension(bool withPoint, bool upper);

inline constexpr int32_t kMsgDrawingExtension = 4068;

}  // namespace krvn
