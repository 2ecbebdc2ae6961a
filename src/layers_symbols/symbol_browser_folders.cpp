#include "layers_symbols/symbol_browser_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/settings.h"
#include "core/short_strings.h"
#include "layers_symbols/symbol_browser_listing.h"

namespace krvn {

namespace {

constexpr FolderListKeys kRecent{"SymbolBrowser", "Max Recent", "DIR", "Sort Recent", 6578};
constexpr FolderListKeys kFavorite{"SymbolBrowser", "Max Favorites", "FAVORITE", "Sort Favorites", 6577};

std::string Key(const FolderListKeys& k, int32_t i) { return k.prefix + std::to_string(i); }

}  // namespace

const FolderListKeys& RecentFolderKeys() { return kRecent; }
const FolderListKeys& FavoriteFolderKeys() { return kFavorite; }

void FolderList::Load() {
  entries.clear();
  max = std::clamp(Read_Ini_Integer(keys.section, keys.maxKey, 4), 1, kFolderListMaxLimit);
  for (int32_t i = 1; i <= max; ++i) {
    const std::string v = Read_Ini_String(keys.section, Key(keys, i));
    if (!v.empty()) entries.push_back(v);
  }
}

void LoadRecentFolders(std::vector<std::string>& list, int32_t& max) {
  FolderList l(kRecent);
  l.Load();
  list.insert(list.end(), l.entries.begin(), l.entries.end());
  max = l.max;
}

void LoadFavoriteFolders(std::vector<std::string>& list, int32_t& max) {
  FolderList l(kFavorite);
  l.Load();
  list.insert(list.end(), l.entries.begin(), l.entries.end());
  max = l.max;
}

bool FolderList::Sorted() const { return Read_Ini_Bool(keys.section, keys.sortKey, false); }

void FolderList::Add(const std::string& folder) {
  entries.insert(entries.begin(), folder);
  for (size_t i = entries.size(); i-- > 1;)
    if (SameTextIgnoringCase(entries[i], folder)) entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
  entries.resize(static_cast<size_t>(max));
  Write();
}

void FolderList::Write() {
  if (Sorted()) {
    entries.erase(std::remove(entries.begin(), entries.end(), std::string()), entries.end());
    SortIgnoringCase(entries);
    for (int32_t i = 1; i <= max; ++i) Ini_DeleteKey(keys.section, Key(keys, i));
  }
  int32_t n = 0;
  for (const std::string& e : entries)
    if (!e.empty()) Write_Ini_String(keys.section, Key(keys, ++n), e);
}

std::vector<std::string> FolderList::Shown() const {
  std::vector<std::string> out(entries.begin(), entries.begin() + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(entries.size()), max));
  if (Sorted()) SortIgnoringCase(out);
  return out;
}

int32_t ParseFolderListMax(const std::string& text, int32_t& value) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return kMsgMaxNotWhole;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return kMsgMaxNotWhole;
  for (size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return kMsgMaxNotWhole;
  if (t.size() > 12) return kMsgMaxOutOfRange;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno != 0 || v < 1 || v > kFolderListMaxLimit) return kMsgMaxOutOfRange;
  value = static_cast<int32_t>(v);
  return 0;
}

void ApplyFolderList(const FolderListKeys& keys, const std::vector<std::string>& items, int32_t max, bool sorted) {
  Write_Ini_Bool(keys.section, keys.sortKey, sorted);
  Write_Ini_Integer(keys.section, keys.maxKey, max);
  for (int32_t i = 1; i <= 100000 && Ini_KeyExists(keys.section, Key(keys, i)); ++i)
    Ini_DeleteKey(keys.section, Key(keys, i));
  int32_t n = 0;
  for (const std::string& e : items) Write_Ini_String(keys.section, Key(keys, ++n), e);
}

}  // namespace krvn
