// Named sets of settings kept as entries of lines in one plain text file of
// the support folder (the dimension style list, the saved text settings):
// reading the lines, rewriting the file through a temporary file beside it,
// the text form of the values, and the names offered on the function keys,
// fifteen to a page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/request_functions.h"

namespace krvn {

// The file's lines (CR, LF or CR LF ends); 0 or the file code (2 when the
// file does not exist).
int ReadSettingsListLines(const std::string& path, std::vector<std::string>& lines);
// Writes the lines, CR LF ended, to the temporary file (named by message
// tempMessage, in the file's folder), then replaces the file by it; a file
// error is reported on the error line and gives false.
bool WriteSettingsListLines(const std::string& path, int32_t tempMessage, const std::vector<std::string>& lines);

// Where the entries of the lines stand: each begins at a line beginning
// with one of the markers and runs to the next marker line, the start of the
// next entry (an entry of a damaged or hand-made file may be short, and a
// long one holds lines after its first entryLines that no one reads). Lines
// before the first entry belong to none.
struct SettingsListSpan {
  size_t first;
  size_t count;
};
std::vector<SettingsListSpan> SettingsListSpans(const std::vector<std::string>& lines, std::string_view markers);
// The entries of the lines as the spans find them, each padded with empty
// lines to entryLines at least; a list written back from them keeps every
// line of every entry.
std::vector<std::vector<std::string>> SettingsListEntries(const std::vector<std::string>& lines,
                                                          std::string_view markers, size_t entryLines);
// The name of an entry's marker line as the lists offer, compare and save
// it: after the marker up to the first comma, at most 8 characters, without
// trailing blanks; the case as the file holds it.
std::string SettingsListEntryName(const std::string& markerLine);

// Reals in general format with 15 digits; reading takes a comma for the
// decimal point and surrounding blanks, and refuses anything else.
std::string SettingsListReal(double v);
bool ReadSettingsListReal(std::string text, double& v);
bool ReadSettingsListInt(const std::string& text, int32_t& v);

std::string TrimRightBlanks(std::string s);

// Names of up to 8 characters on the keys: keys 1 to 15 carry the names from
// the offset on, key 16 pages back (label 53) while the first name shown is
// not the first, key 17 forward (label 52) while names remain, key 20 carries
// the exit label.
using SettingsListName = char[9];
void ShowSettingsListNames(const SettingsListName* names, int32_t count, int32_t& offset, int32_t exitLabel);
// The name on key f (1 to 15), trailing blanks removed; false for a key
// without a name.
bool SettingsListNameOnKey(const SettingsListName* names, int32_t count, int32_t offset, int32_t f,
                           std::string& name);
// Keys 16 and 17 page by fifteen where they may; true for either key.
bool PageSettingsListNames(int32_t count, int32_t& offset, int32_t f);
void SetSettingsListName(SettingsListName& to, const std::string& from);

// The steps and actions a list command gives its main keys.
struct SettingsListKeySteps {
  int32_t done;      // after the exit key
  int32_t choose;    // after keys 1, 3 and 4: a name to act on
  int32_t saveName;  // after key 2: the name to save under
  int32_t load;      // the action of key 1
  int32_t remove;    // the action of key 3
  int32_t fourth;    // the action of key 4
};
// The answer to the main keys: the exit key ends the command; keys 1 to 4
// read the names afresh (a failed read leaves everything as it was), show
// them from the first page and go on to the next step with the key's action.
// Points and other keys change nothing.
void ContinueSettingsListKeys(const PointRequest& request, const SettingsListKeySteps& steps,
                              const std::function<bool()>& readNames, int32_t& step, int32_t& action,
                              int32_t& offset);

}  // namespace krvn
