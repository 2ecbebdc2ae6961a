// Text In: the lines of a text file, of the clipboard's text or of the plot
// stamp placed as text entities, tab-separated cells lined up as columns;
// every pick places the whole text again. Menu 599 is the command, menu
// 252 asks for the file first.
#pragma once

#include <cstdint>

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

int32_t TextInState(int32_t menu, uint8_t action, void** record, void** args);
int32_t TextInFileState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterTextInStates();

}  // namespace krvn
