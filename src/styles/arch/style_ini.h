// The key conventions that the wall, door and window style files share
// (entity properties, the two forms of booleans, symbol and material
// references), and the record of what reading style files loaded into a
// drawing so that the style dialogs can unload what no chosen style uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "database/address_space.h"

namespace krvn {

// What reading style files loaded into one drawing. Each entry carries a
// used mark; ReleaseUnmarked unloads the unmarked ones again.
class TExternalLoadedFiles {
 public:
  explicit TExternalLoadedFiles(TKVAddrSpace* space) : space_(space) {}

  void Clear();
  // The number of the line type of that name in the drawing, its file loaded
  // into a free slot when missing (type 1 when that fails).
  int32_t LineTypeByName(const std::string& name);
  // The window line style of that name, 1 when the drawing has none.
  int32_t WinLineTypeByName(const std::string& name) const;
  // The material named by the file stem of name; 0 when the drawing has none.
  int32_t MaterialByName(const std::string& name);
  void MarkUsed(bool clearAfter, const std::vector<EntProps>& props);
  void ReleaseUnmarked(bool all, bool clearAfter);

  struct Entry {
    std::string name;
    bool used = false;
  };
  const std::vector<Entry>& LineTypes() const { return lineTypes_; }

 private:
  TKVAddrSpace* space_;
  std::vector<Entry> lineTypes_;
  std::vector<Entry> winLineTypes_;  // looked up only, never added to
  std::vector<Entry> materials_;
};

// ---- the style-file keys ------------------------------------------------------------------------

// Each reads the key with the variable's present value as the default.
void ReadIntegerVar(const TKVIniFile& ini, std::string_view section, std::string_view key, int32_t& value);
void ReadBoolVar(const TKVIniFile& ini, std::string_view section, std::string_view key, uint8_t& value);
void ReadFloatVar(const TKVIniFile& ini, std::string_view section, std::string_view key, double& value);

// Word booleans: "TRUE" in any case is true, empty or "DEFAULT" gives def,
// any other text false.
bool IniReadBoolDef(const TKVIniFile& ini, std::string_view section, std::string_view key, bool def);
void ReadBoolWordVar(const TKVIniFile& ini, std::string_view section, std::string_view key, uint8_t& flag);
void WriteBoolWord(TKVIniFile& ini, std::string_view section, std::string_view key, bool flag);

// The seven entity-properties keys, each the section name followed by its
// suffix. Without external a temporary record of loads is used.
void ReadEntProps(const TKVIniFile& ini, const std::string& section, EntProps& props, TKVAddrSpace* space,
                  TExternalLoadedFiles* external);
void WriteEntProps(TKVIniFile& ini, const std::string& section, const EntProps& props, TKVAddrSpace* space);

// The material's file name as the drawing keeps it, or "".
std::string MaterialFileName(TKVAddrSpace* space, int32_t number);
void WriteMaterial(TKVIniFile& ini, std::string_view section, std::string_view key, int32_t number,
                   TKVAddrSpace* space);

// Resolves a symbol a style names; false leaves the part not user defined.
// Without external a symbol found only as a file is inserted into space.
bool ReadSymbolRef(const TKVIniFile& ini, std::string_view section, std::string_view flagKey,
                   TExternalLoadedFiles* external, std::string& symbolName, std::string_view nameKey,
                   TKVAddrSpace* space);
void WriteSymbolName(TKVIniFile& ini, std::string_view section, std::string_view key, const std::string& name);

// ---- names and files ----------------------------------------------------------------------------

// The file part of a program path, and that without its extension.
std::string StyleFileName(std::string_view path);
std::string StyleFileStem(std::string_view path);
// path with its extension replaced by ext (which starts with '.').
std::string WithStyleExtension(std::string_view path, std::string_view ext);
// A style name may become a file name: not empty, no path separator, no
// drive colon, no "..".
bool StyleNameIsFileSafe(std::string_view name);

}  // namespace krvn
