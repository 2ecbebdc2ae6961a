// The drawing window's transparency command, which the drawing window's
// context menu offers, and the integer input box it asks through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace krvn {

inline constexpr int32_t kMsgTransparencyCaption = 7082;
inline constexpr int32_t kMsgTransparencyPrompt = 7083;

// Asks for a whole number in minimum..maximum, showing the standard input
// box with the default text until the answer is one: true and the value.
// An answer equal to the default text, a cancelled box included, is false.
bool InputBoxInteger(const std::string& caption, const std::string& prompt, int32_t minimum, int32_t& value,
                     const std::string& defaultText, int32_t maximum);

// Asks for the window's opacity in percent (10 to 100) from the drawing's
// alpha value (100 while blending is off); an accepted value sets the alpha and its flag, and a changed
// percentage shows on the current drawing window at once.
void AlphaBlendCmd();

}  // namespace krvn
