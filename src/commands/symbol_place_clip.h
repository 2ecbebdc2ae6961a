// The clipboard's content as a new named symbol of the drawing, for the
// placement command. A clip of the program's clipboard is loaded from the
// newest clip file under the name the user typed. A clip with a store of its
// own (the clip symbol's name + ".clipbook") is copied into a symbol file
// that the program names itself, beside the store, and loaded from there;
// that file, and only that file, is deleted afterwards. A file the user has
// under the typed name is never written or deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMsgClipSymbolName = 5511;
inline constexpr int32_t kMsgClipSymbolNameTaken = 5512;

enum class ClipSymbolResult { Made, NameTaken, Failed };

// Whether the clip can be made into a symbol: its store is there, or the
// clipboard holds something to paste and the newest clip file is there.
bool ClipboardSymbolPending(const SymRec& clip);
// The name proposed for the new symbol: the date and time as
// "ddmmyyhhmmsszzz".
std::string ClipSymbolDefaultName();
// Makes the symbol of the typed name from the clip; NameTaken (nothing
// made) when the drawing holds a symbol of that name.
ClipSymbolResult SymbolFromClipboard(const SymRec& clip, const std::string& typedName, SymRec& out);

// ---- clip mode: a clip of the program's clipboard ---------------------------------

// Names a page of the clip list holds.
inline constexpr int32_t kClipListPage = 15;

// The stored clips' names (without folder and extension), newest first.
std::vector<std::string> ClipListNames();
// Labels keys 1 to 15 with the names of the page, 16 and 17 with the page
// keys, 19 with the delete key; more: names remain after the page.
void ClipListLabels(int32_t page, bool& more);
// What a key or a typed name of the clip list does.
enum class ClipListAction { Stay, Load, DeleteAll, Back };
ClipListAction ClipListKey(int32_t key, const std::string& typed, int32_t& page, std::string& name);
// Loads the clip of the name into the record; false when it cannot.
bool LoadClipInto(SymRec& sym, const std::string& name);
// Deletes every stored clip file.
void DeleteStoredClips();
// Closes a loaded clip's store and clears its record.
void ReleaseClip(SymRec& sym);
// The system clipboard holds something Paste can use.
bool ClipboardPasteable();
// The point the clipboard's last copy was taken from.
point ClipBasePoint();
// "Paste Keeps Groups" of the INI applied to the drawing's setting.
void ApplyPasteKeepsGroups();

}  // namespace krvn
