// A menu item's caption as the message files write it: the text, and after
// a "|" the key that is also the item's shortcut.
#pragma once

#include <string>

class QAction;

namespace krvn {

// Sets an item's caption from a message's text: the caption, and after a
// "|" a key that also becomes its shortcut (one character: Ctrl with it;
// longer: the shortcut it names, "Ctrl+P" or "F5").
void SetMenuCaption(QAction* item, const std::string& text);

// A shortcut text such as "Ctrl+O" as one key combination; 0 for an empty
// text or one that names no key.
int ShortcutValue(const std::string& text);

// The text without its blanks.
std::string WithoutBlanks(std::string s);

}  // namespace krvn
