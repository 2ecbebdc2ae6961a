// Saved text settings (menu 256): named sets of the current text settings
// (size, angle, weight, slant, aspect, line spacing, font and the TrueType
// switch) kept as ten-line entries in one text file of the support folder.
// A set remembers the plot scale it was saved at, and loading it at another
// scale changes its size in proportion, so that it plots at the same height.
//
// The text commands have a settings state of their own; this one lives in
// its own namespace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int32_t kMenuTextSettingsList = 256;

namespace text_sets {

inline constexpr int32_t kMaxSets = 60;     // a save is refused at this many
inline constexpr size_t kEntryLines = 10;

// The file (the support folder and its message-given name).
std::string TextSetsPath();

// The settings on the error line; with details they go to the coordinate
// bar and the error line shows the line spacing, the font in capitals and
// whether it is TrueType. With the TrueType switch on the size is shown as
// it plots.
void TextSettingsSummary(int32_t weight, const std::string& fontName, bool trueType, bool details, double spacing,
                         double aspect, double slant, double angle, double size);

int32_t TextSettingsState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterTextSettingsListState();

}  // namespace text_sets
}  // namespace krvn
