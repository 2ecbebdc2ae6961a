// The text commands of the dialog command dispatcher: a text object placed
// anew (3004), a dimension's text placed anew (3014), and the text of a
// rich-text (5010) or plain text file (5012) placed as a text object, at a
// point picked first (5015).
#pragma once

namespace krvn {

void RegisterTextDialogCommands();

}  // namespace krvn
