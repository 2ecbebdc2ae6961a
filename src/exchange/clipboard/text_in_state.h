// Text In: the lines of a text file, of the clipboard's text or of the plot
// stamp placed as text entities, tab-separated cells lined up as columns;
// every pick places the whole text again. Menu 599 is the command, menu
// 252 asks for the file first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuTextInFile = 252;
inline constexpr int32_t kMenuTextIn = 599;

// Sources of the text.
inline constexpr uint8_t kTextInFile = 0;
inline constexpr uint8_t kTextInClipboard = 1;
inline constexpr uint8_t kTextInStamp = 3;

// The longest line a text takes, and the wrap lengths that wrap.
inline constexpr int32_t kTextInMaxLine = 255;
inline constexpr int32_t kTextInDefaultWrap = 60;

// The lines of a Text In file: a line ends at CR, LF or CR LF, and one
// longer than the longest a text takes is cut there; false when the file
// cannot be read.
bool ReadTextInFile(const std::string& name, std::vector<std::string>& lines);
// The lines placed once as text entities in the current settings, wrapped
// at wrap characters, tab-separated cells lined up in columns (alignment as
// the columnar text takes it), the first row starting at the point; inside
// one nested undo group. False when a text could not be stored.
bool PlaceTextInLines(std::vector<std::string> lines, int32_t wrap, int32_t alignment, point at);

int32_t TextInState(int32_t menu, uint8_t action, void** record, void** args);
int32_t TextInFileState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterTextInStates();

}  // namespace krvn
