// Dimension style files: the whole set of dimension settings as an INI
// file in the dimension styles folder, written and read key by key so
// that sections and keys this program does not know survive a rewrite.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

inline constexpr const char* kDimStyleVersion = "3.0";
inline constexpr int32_t kMsgDimStyleSaveTitle = 4054;
inline constexpr int32_t kMsgDimStyleLoadTitle = 4055;
inline constexpr int32_t kMsgDimStyleExtension = 4075;

// Writes the current settings, creating the file when it does not exist.
// False, with a message, when the name is unusable or the file cannot be
// written.
bool DimStyleWrite(const std::string& fileName);
// Loads the settings from the file when it exists and gives dimexo1 and
// dimexo2 as loaded; a missing file changes nothing.
void DimStyleRead(const std::string& fileName, double& exo1, double& exo2);

// The file choice of DimStyleLoad and DimStyleSave: true with a program
// path when the user confirmed. Replaceable (tests); the default is a
// file dialog.
using DimStyleChooser = bool (*)(bool save, std::string& path);
void SetDimStyleChooser(DimStyleChooser chooser);

// True when a file was chosen and read.
bool DimStyleLoad(double& exo1, double& exo2);
void DimStyleSave();

}  // namespace krvn
