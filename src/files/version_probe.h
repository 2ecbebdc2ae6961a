// The version probe of drawing, symbol and layer files: the five-character
// version text after a signature prefix of n characters, at offset 32 + n or
// 64 + n. Numbers of 1100 and more are the paged formats; smaller ones the
// older formats, converted by files/old_drawing_convert.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

inline constexpr int32_t kDrawingSignatureOffset = 31;

// True with the version number when a version text is found; never changes
// the file.
bool ProbeDrawingVersion(const std::string& fileName, int32_t& version, int32_t n);
// A paged drawing (or layer set file) signed by a newer program: the
// signature's length byte and prefix as this program writes them and a
// version text above 15.00 (NewerVersionText). Never changes the file.
bool ProbeNewerDrawing(const std::string& fileName, int32_t& version);
// Converts an older drawing into a paged drawing beside it (the drawing
// extension); true when that file was written. The reference folder is
// where a missing file and the referenced drawings are looked for.
bool ConvertOldDrawing(const std::string& fileName, const std::string& referenceFolder, bool overwrite,
                       bool followReferences, bool overwriteReferences);
bool ConvertOldDrawing(const std::string& fileName, bool overwrite, bool followReferences, bool overwriteReferences);


}  // namespace krvn
