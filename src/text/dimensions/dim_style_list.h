// The dimension style list (menu 317): named sets of dimension settings kept
// as 40-line entries in one text file of the support folder, with keys to
// load, save (asking before an entry is replaced) and delete entries. The
// INI style files are the newer way; the list stays for older setups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int32_t kDimStyleListMax = 17;     // entries the file may hold
inline constexpr int32_t kDimStyleListShown = 16;   // names offered on keys
inline constexpr int32_t kDimStyleEntryLines = 40;

// The list file (the support folder and its message-given name).
std::string DimStyleListPath();
// The first 16 names in file order (8 characters, blank-padded); 0 or the
// file error.
int DimStyleListNames(std::vector<std::string>& names);
// Reads the entry of that name (case-insensitive) into the settings; false
// when there is none. A bad value stops the reading; the values before it
// stay.
bool DimStyleListLoad(const std::string& name);
bool DimStyleListHas(const std::string& name);
// Writes the current settings as the entry of that name (upper-cased),
// replacing one of the same name; message 1861 and false when the file
// already holds 17 entries; a file error is reported and gives false.
bool DimStyleListSave(const std::string& name, const std::string& description);
// Removes the entry of that name; a file error is reported.
bool DimStyleListDelete(const std::string& name);

int32_t DimStyleListMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterDimensionStyleListState();

}  // namespace krvn
