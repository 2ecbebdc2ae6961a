// The version probe of drawing, symbol and layer files: the five-character
// version text after a signature prefix of n characters, at offset 32 + n or
// 64 + n. Numbers of 1100 and more are the paged formats; smaller ones the
// older formats, which this system cannot convert.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

inline constexpr int32_t kDrawingSignatureOffset = 31;

// True with the version number when a version text is found; never changes
// the file.
bool ProbeDrawingVersion(const std::string& fileName, int32_t& version, int32_t n);
// An older drawing cannot be converted here: shows message 7300 and is false.
bool ConvertOldDrawing(const std::string& fileName, const std::string& referenceFolder, bool overwrite,
                       bool followReferences, bool overwriteReferences);
bool ConvertOldDrawing(const std::string& fileName, bool overwrite, bool followReferences, bool overwriteReferences);

inline constexpr int32_t kMsgOlderDrawingRefused = 7300;

}  // namespace krvn
