// The symbol browser's recent and favourite folders: two lists kept in the
// main INI file's SymbolBrowser section under numbered keys, each with its
// own maximum and sort switch. The browser's submenus and the folder-list
// manager dialog read and write them through this unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int32_t kMsgMaxOutOfRange = 6584;
inline constexpr int32_t kMsgMaxNotWhole = 6585;
inline constexpr int32_t kFolderListMaxLimit = 100;

// Where one list lives in the INI file.
struct FolderListKeys {
  const char* section;
  const char* maxKey;
  const char* prefix;
  const char* sortKey;
  int32_t captionMsg;
};
const FolderListKeys& RecentFolderKeys();
const FolderListKeys& FavoriteFolderKeys();

struct FolderList {
  explicit FolderList(const FolderListKeys& k) : keys(k) {}
  const FolderListKeys& keys;
  std::vector<std::string> entries;
  int32_t max = 4;

  // The maximum (default 4, bounded to 1..100) and the non-empty keys 1 to
  // the maximum, in order.
  void Load();
  bool Sorted() const;
  // The folder goes to the head, any other copy of it (ignoring case)
  // goes; the list keeps max entries (empty ones fill it); then written.
  void Add(const std::string& folder);
  // The non-empty entries as keys 1, 2, ... without gaps; with the sort
  // switch set, sorted and the old keys up to the maximum deleted first.
  void Write();
  // The first min(count, max) entries as a submenu shows them.
  std::vector<std::string> Shown() const;
};

// The stored lists appended to list, with their maximum.
void LoadRecentFolders(std::vector<std::string>& list, int32_t& max);
void LoadFavoriteFolders(std::vector<std::string>& list, int32_t& max);

// A maximum typed by the user: 0 and the value, or the message that
// refuses it (not a whole number, outside 1..100).
int32_t ParseFolderListMax(const std::string& text, int32_t& value);

// The manager dialog's Apply: the sort switch, the maximum, then the entry
// keys deleted for as long as they run without a gap and the items written
// as keys 1, 2, ...
void ApplyFolderList(const FolderListKeys& keys, const std::vector<std::string>& items, int32_t max, bool sorted);

}  // namespace krvn
