// Settings files with Windows INI semantics over the main INI file.
//
// Nothing is cached: every reader and writer opens the file, does its one
// thing and closes it, so a value written is seen by the next read anywhere
// and is on disk when the writer returns. Code that reads many keys at once
// opens one TKVIniFile over the main file (OpenMainIni) and reads through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/ini_file.h"

namespace krvn {

// The holder of the main INI file's name; one instance, made by the first
// request for the name.
class TIniNameClass {
 public:
  explicit TIniNameClass(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

inline constexpr const char* kMainIniName = "KRVNWIN.Ini";
// The installation's default settings, below the program folder.
inline constexpr const char* kDefaultMainIniName = "Support Files\\Program Defaults\\KRVNWIN.Ini";
inline constexpr const char* kToolbarsGuiName = "KrvnwinToolbars.gui";
inline constexpr const char* kDialogsGuiName = "KrvnwinDialogs.gui";

// The start-up's look at "KRVNWIN.Ini" before anything reads it: a damaged
// file (see IniDamagedLine) is copied aside, and the program's default
// settings take its place. True when it was set aside, with the copy's
// name and the damaged line's number; false for a sound or missing file.
bool SetDamagedMainIniAside(std::string& aside, size_t& line);

// "KRVNWIN.Ini" in the program folder. The first call stores the program
// folder as INSTALL_DIR when that key is missing or names another folder.
std::string GetKrvnwinIniFileName();
// The two GUI files in the folder of PATH_GUI_FILES (created when missing).
std::string ToolbarsGuiFileName();
std::string DialogsGuiFileName();
// A new INI object over the main file; the caller owns it.
std::unique_ptr<TKVIniFile> OpenMainIni();

std::string Read_Ini_String(const std::string& section, const std::string& key);
void Write_Ini_String(const std::string& section, const std::string& key, const std::string& value);

// "TRUE" in any case is true; missing, empty or "DEFAULT" in any case give
// def; any other text is false.
bool Read_Ini_Bool(const std::string& section, const std::string& key, bool def);
void Write_Ini_Bool(const std::string& section, const std::string& key, bool value);
std::string BoolToIniStr(bool value);
bool IniStrToBool(const std::string& text, bool def);
bool Read_Debug_Bool(const std::string& key, bool def);

int32_t Read_Ini_Integer(const std::string& section, const std::string& key, int32_t def);
void Write_Ini_Integer(const std::string& section, const std::string& key, int32_t value);

// Reals in the program's number format; reading also takes the other
// decimal separator. The stored text is cut to 255 characters.
double Read_Ini_aFloat(const std::string& section, const std::string& key, double def);
void Write_Ini_aFloat(const std::string& section, const std::string& key, double value);

void Ini_DeleteKey(const std::string& section, const std::string& key);
bool Ini_KeyExists(const std::string& section, const std::string& key);
bool Ini_SectionExists(const std::string& section);
void Ini_EraseSection(const std::string& section);

// Booleans of the dialogs GUI file, section = the form's component name,
// stored as "1" and "0"; any non-zero integer reads as true.
bool Read_Dlg_Bool(const std::string& formName, const std::string& key, bool def);
void Write_Dlg_Bool(const std::string& formName, const std::string& key, bool value);

// The clip flags of the 3D views: 0 ClipCubeDisplay (General
// "CLIPCUBE_DISPLAY"), 1 ClipCubeExtents (MSP "ClipCube Extents"),
// 2 SnapClipping (General "Snap Clipping"). Other kinds are ignored.
extern bool ClipCubeDisplay;
extern bool ClipCubeExtents;
extern bool SnapClipping;
void ReadClipFlag(int32_t kind);
void WriteClipFlag(int32_t kind);

// Debug "InHouseTesting", default false.
bool IsInHouseTesting();

// The O2C texture base folder (entry PATH_O2CTEXTUREBASEPATH), asked for once
// at program start before the forms exist; the material code reads it.
void LoadO2cTextureBasePath();
const std::string& O2cTextureBasePath();

}  // namespace krvn
