// Keyboard macros: a text that stands for a series of key presses, played
// into the key queue ahead of the command loop. Command aliases, the key
// files of user toolbars and the letter-macro file all store this notation.
//
// After the first "^", tokens are read left to right: F1..F9/F0 and S1..S9/S0
// the function keys and shifted function keys, E Escape, T Tab, ";" key 3,
// ":" keys 3 and 349, "!" the show-while-playing switch, digits ended by "#"
// the command code 8000 + N, text ended by "$" typed and confirmed with
// Enter, other text typed as it is; character 0xAA starts a macro comment,
// 0xA9 inserts the sequence of the named command alias. A line break ends
// the sequence.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// Alias insertions one playback follows before it stops as it does on a
// full queue: an alias that inserts itself would otherwise loop.
inline constexpr int kMaxAliasInsertions = 16;
// The file of letter macros, in the support folder.
inline constexpr int32_t kMsgLetterMacroFile = 849;

// Plays a sequence into the key queue. A sequence without "^" leaves the
// queue untouched; otherwise the queue is cleared, key 1 is queued, the
// tokens follow, and key 2 closes it.
void KeyMacroPlay(const std::string& sequence);

// Plays the letter macro of a letter (its character code) from the
// letter-macro file; nothing when the file, the letter or its macro is
// missing.
void LetterMacroPlay(int32_t letter);

// The macro asked that the screen keep updating while its keys are read
// ("!"); cleared at the start of every playback.
bool MacroShowWhilePlaying();

// The text of the question a truncated macro asks.
inline constexpr const char* kMacroTruncatedText =
    "Buffer limit reaced its max. Macro has been truncated\rDo you wish to run incomplete macro?";

}  // namespace krvn
