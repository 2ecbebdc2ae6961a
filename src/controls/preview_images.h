// The images that preview files in the open dialogs: the "File Dialog"
// settings of the preview column, and the image that stands for a file
// (the file itself when it is an image, else an image of the same name
// beside it). Both the preview open dialog and the object import frame show
// them.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

inline constexpr int32_t kMsgImageExtensions = 3959;
inline constexpr const char* kFileDialogSection = "File Dialog";

std::string PreviewUpper(std::string text);
// The upper-case extension with its dot; empty when the name has none.
std::string PreviewExtensionOf(const std::string& fileName);
// Names that pass the file-name check with paths allowed: none of the
// characters " * < > ? |.
bool PreviewNameUsable(const std::string& fileName);

// "File Dialog"/"Extension" of the main INI, trimmed, with a leading ".";
// ".png" when missing.
std::string PreviewImageExtension();
// "File Dialog"/"Preview Width", default 152.
int32_t PreviewColumnWidth();
// The image that previews fileName: the file itself when its extension is
// one of message 3959's, else the same name with the preview image
// extension, then with ".BMP"; empty when none exists.
std::string PreviewImageFor(const std::string& fileName);

}  // namespace krvn
