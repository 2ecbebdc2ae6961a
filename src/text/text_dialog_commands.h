// The text commands of the dialog command dispatcher: a text object placed
// anew (3004), a dimension's text placed anew (3014), and the text of a
// rich-text (5010) or plain text file (5012) placed as a text object, at a
// point picked first (5015).
#pragma once

#include <string>

namespace krvn {

void RegisterTextDialogCommands();

// The files those commands read: the lines of a text file, each non-empty
// one followed by the paragraph mark "\P", and the whole of a rich-text
// file as the content it holds; false when the file cannot be read.
bool ReadPlainText(const std::string& file, std::string& text);
bool ReadRichText(const std::string& file, std::string& text);

}  // namespace krvn
