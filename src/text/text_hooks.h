// The text subsystem's answers to the store's questions about texts and
// fonts: the font name lists and the conversion of CHR fonts at start-up,
// the metrics of installed TrueType families, and the text of paragraph
// objects.
#pragma once

namespace krvn {

void InstallTextHooks();

}  // namespace krvn
