// Toolbar files as data: the ".KTB" text (INI form, one section per entry)
// read into the list of buttons, drop-down buttons and separators a toolbar
// shows, with one command per button; the older fixed-column ".KEY" form
// converted to ".KTB" text; and the context list "Krvnwin.cst" that names a
// toolbar file for each command context. Nothing here touches a window, so
// the rules are tested on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/toolbar_settings.h"

namespace krvn {

// One section of a toolbar file: its keys and values (trimmed) in file order.
struct KtbSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
  // The value of a key (compared without regard to case); "" when missing.
  std::string Value(std::string_view key) const;
  bool Has(std::string_view key) const;
};

// The read file. damagedLine is the first line (from 1) that is neither a
// section head, a key=value pair, a comment nor blank (0 when none); such
// lines are skipped. A file holding NUL bytes is not a text file: no
// sections, damagedLine 1, notText.
struct KtbFile {
  std::vector<KtbSection> sections;
  int32_t damagedLine = 0;
  bool notText = false;
};
KtbFile KtbParse(std::string_view text);

// The suffix of list item n: "00" to "09", then "10", "11" ...
std::string KtbSuffix(int32_t n);

// One entry read with a suffix. The command is the first of A, C, K, L, B,
// M, T, V, P whose key holds a value; in append mode C is not looked at.
// Not found: letter 'E', empty value.
struct KtbEntry {
  bool found = false;
  char letter = 'E';
  std::string icon;
  std::string hint;
  std::string value;
};
KtbEntry ktb_entry_read(const KtbSection& section, bool append, const std::string& suffix);

enum class KtbItemKind : uint8_t { Button, DropDown, Separator };

struct KtbItem {
  KtbItemKind kind = KtbItemKind::Separator;
  std::string icon;
  std::string hint;
  int32_t command = -1;  // index into KtbLayout::commands
  bool split = false;    // a drop-down whose face runs its own command
  std::vector<KtbItem> list;
};

// What a toolbar shows: the items in order and the commands ("letter=value";
// "E=" for a drop-down without a command of its own), indexed by tag.
struct KtbLayout {
  std::vector<KtbItem> items;
  std::vector<std::string> commands;
};
// Builds the items of the sections. A separator never comes first, never
// doubles and never ends the toolbar or a list. "DropDownCount" is bounded
// by the list items the section holds keys for.
KtbLayout KtbBuild(const std::vector<KtbSection>& sections, bool append, int32_t firstCommand = 0);

// ".KEY" text (one button per line, fixed columns) as ".KTB" text. Lines
// shorter than 184 characters or not starting with A, C, K, L, M, P, T or V
// are skipped; a repeated icon name gets "_0", "_1" ... appended. A line
// whose icon, command or hint holds a control character (a NUL, a line
// break; a tab is a blank) is refused and counted in refusedLines: copied,
// it would make the ".KTB" unreadable as a whole.
std::string KeyToKtb(std::string_view keyText, int32_t* refusedLines = nullptr);

// A command of the list split into its letter and value.
std::pair<char, std::string> KtbCommandSplit(const std::string& command);

// The context list: line N (from 1) names the toolbar file of context N.
// The file is the text after the first "=" of the line, trimmed.
std::string CstFileOfLine(const std::string& line);
// The entry of a line as the configuration dialog shows it: everything
// after the first "|", trimmed (the whole line without one).
std::string CstEntryOfLine(const std::string& line);
// The line written back for index i (from 0): i + 1 with at least three
// digits, "|", the entry.
std::string CstLine(int32_t index, const std::string& entry);

// Sorted entries of the list for the dialog: (entry text, line index),
// by text without regard to case.
std::vector<std::pair<std::string, int32_t>> CstSortedEntries(const std::vector<std::string>& lines);

}  // namespace krvn
