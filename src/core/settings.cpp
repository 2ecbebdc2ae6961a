#include "core/settings.h"
#include "core/main_ini_snapshot.h"
#include "core/texture_base_folder.h"

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/global_state.h"
#include "core/numbers.h"
#include "core/program_folder.h"
#include "core/short_strings.h"
#include "platform/file_status.h"
#include "platform/paths.h"

namespace krvn {

bool ClipCubeDisplay = false;
bool ClipCubeExtents = true;
bool SnapClipping = true;

namespace {

struct SettingsState {
  std::unique_ptr<TIniNameClass> iniName;
  std::string o2cTextureBasePath;
};

SettingsState& State() {
  static SettingsState s;
  return s;
}

// Tests move the program folder, so the name holder must go with the rest.
void ResetSettingsState() {
  State().iniName.reset();
  State().o2cTextureBasePath.clear();
  ClipCubeDisplay = false;
  ClipCubeExtents = true;
  SnapClipping = true;
}
KRVN_GLOBAL_RESET(&ResetSettingsState);

TKVIniFile MainIni() { return TKVIniFile(GetKrvnwinIniFileName()); }

// The main INI file as MainIniSnapshot last read it, and the file as it
// was on disk just before that reading.
struct IniSnapshot {
  std::shared_ptr<const TKVIniFile> ini;
  std::string programPath;
  std::string nativePath;
  uint64_t writes = 0;
  bool onDisk = false;
  platform::FileStatus info;
};

uint64_t g_iniFilesWritten = 0;

IniSnapshot& Snapshot() {
  static IniSnapshot s;
  return s;
}
void ResetIniSnapshot() { Snapshot() = IniSnapshot{}; }
KRVN_GLOBAL_RESET(&ResetIniSnapshot);

bool SameFileState(const platform::FileStatus& a, const platform::FileStatus& b) {
  return a.SameFileAs(b) && a.size == b.size && a.modified == b.modified;
}

struct ClipFlagKey {
  bool* flag;
  const char* section;
  const char* key;
};

bool ClipFlagFor(int32_t kind, ClipFlagKey& out) {
  switch (kind) {
    case 0: out = {&ClipCubeDisplay, "General", "CLIPCUBE_DISPLAY"}; return true;
    case 1: out = {&ClipCubeExtents, "MSP", "ClipCube Extents"}; return true;
    case 2: out = {&SnapClipping, "General", "Snap Clipping"}; return true;
    default: return false;
  }
}

std::string TrimBlanksOf(const std::string& s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Stored folders are upper-cased and may lack their last backslash.
bool SameFolder(std::string a, std::string b) {
  for (std::string* f : {&a, &b})
    while (!f->empty() && f->back() == '\\') f->pop_back();
  return AnsiUpperCase(a) == AnsiUpperCase(b);
}

}  // namespace

bool SetDamagedMainIniAside(std::string& aside, size_t& line) {
  aside.clear();
  line = 0;
  const std::string name = ExeFolder() + kMainIniName;
  std::string bytes;
  if (platform::ReadWholeFile(name, bytes, TKVIniFile::kMaxFileBytes) != 0) return false;
  line = IniDamagedLine(bytes, true);
  if (line == 0) return false;
  // The copy keeps the user's settings for a look or a repair; a second
  // damage in a later run does not overwrite the first copy.
  aside = name + ".damaged";
  for (int n = 2; platform::PathExists(aside) && n < 100; ++n) aside = name + ".damaged" + std::to_string(n);
  if (platform::WriteWholeFile(aside, bytes) != 0) {
    aside.clear();
    line = 0;
    return false;
  }
  // The installation's own defaults when it has them; else a file of no
  // keys, which reads as the defaults built into the program.
  std::string defaults;
  if (platform::ReadWholeFile(ExeFolder() + kDefaultMainIniName, defaults, TKVIniFile::kMaxFileBytes) != 0 ||
      IniDamagedLine(defaults, false) != 0)
    defaults = "; Settings of the program. Keys missing here take the defaults built into the program.\r\n";
  if (platform::WriteWholeFile(name, defaults) != 0) {
    // The damaged file stays in use; its copy is as good as it.
    platform::DeleteFile(aside);
    aside.clear();
    line = 0;
    return false;
  }
  return true;
}

std::string GetKrvnwinIniFileName() {
  if (State().iniName) return State().iniName->Name();
  // The holder exists before the first read so that the folder-table read
  // below, which asks for this name again, finds it.
  State().iniName = std::make_unique<TIniNameClass>(ExeFolder() + kMainIniName);
  const std::string name = State().iniName->Name();
  // The folder is found anew at every start: a program folder copied or
  // moved elsewhere brings the INI file that names where it was, and the
  // folders stored relative to it would lead there (or nowhere).
  const std::string stored = ReadPathKey(INSTALL_DIR);
  if (stored.empty() || !SameFolder(stored, ExeFolder())) {
    // A program folder that refuses writes must not make every later read
    // throw; the folder table falls back to the program folder by itself.
    try {
      SetPathFolder(ExeFolder(), INSTALL_DIR, true);
    } catch (const EIniFileError&) {
    }
  }
  return name;
}

std::string ToolbarsGuiFileName() { return GetPathFolder(PATH_GUI_FILES, true) + kToolbarsGuiName; }
std::string DialogsGuiFileName() { return GetPathFolder(PATH_GUI_FILES, true) + kDialogsGuiName; }

std::unique_ptr<TKVIniFile> OpenMainIni() {
  return std::make_unique<TKVIniFile>(GetKrvnwinIniFileName());
}

void NoteIniFileWritten() { ++g_iniFilesWritten; }

std::shared_ptr<const TKVIniFile> MainIniSnapshot() {
  IniSnapshot& s = Snapshot();
  const std::string name = GetKrvnwinIniFileName();
  if (name != s.programPath) {
    s.ini.reset();
    s.programPath = name;
    s.nativePath = platform::ToNativePath(name);
  }
  // The file's state is taken before it is read: a change made while it is
  // read shows at the next call.
  platform::FileStatus now;
  const bool onDisk = platform::StatusOfPath(s.nativePath, now) == 0;
  if (s.ini && s.writes == g_iniFilesWritten && onDisk == s.onDisk && (!onDisk || SameFileState(now, s.info)))
    return s.ini;
  auto fresh = std::make_shared<TKVIniFile>(name);
  fresh->ValueExists("", "");  // read now, not at the first question
  s.ini = std::move(fresh);
  s.writes = g_iniFilesWritten;
  s.onDisk = onDisk;
  s.info = now;
  return s.ini;
}

std::string Read_Ini_String(const std::string& section, const std::string& key) {
  return MainIni().ReadString(section, key, "");
}

void Write_Ini_String(const std::string& section, const std::string& key, const std::string& value) {
  MainIni().WriteString(section, key, value);
}

std::string BoolToIniStr(bool value) { return value ? "TRUE" : "FALSE"; }

bool IniStrToBool(const std::string& text, bool def) {
  const std::string t = TrimBlanksOf(text);
  if (t.empty() || SameTextIgnoringCase(t, "DEFAULT")) return def;
  return SameTextIgnoringCase(t, "TRUE");
}

bool Read_Ini_Bool(const std::string& section, const std::string& key, bool def) {
  return IniStrToBool(Read_Ini_String(section, key), def);
}

void Write_Ini_Bool(const std::string& section, const std::string& key, bool value) {
  Write_Ini_String(section, key, BoolToIniStr(value));
}

bool Read_Debug_Bool(const std::string& key, bool def) { return Read_Ini_Bool("Debug", key, def); }

int32_t Read_Ini_Integer(const std::string& section, const std::string& key, int32_t def) {
  return MainIni().ReadInteger(section, key, def);
}

void Write_Ini_Integer(const std::string& section, const std::string& key, int32_t value) {
  MainIni().WriteInteger(section, key, value);
}

double Read_Ini_aFloat(const std::string& section, const std::string& key, double def) {
  // The default goes in as text so that a missing key parses to it.
  std::string text = MainIni().ReadString(section, key, IniFloatText(def));
  if (text.size() > 255) text.resize(255);
  return cvstrlldef(text, def);
}

void Write_Ini_aFloat(const std::string& section, const std::string& key, double value) {
  MainIni().WriteFloat(section, key, value);
}

void Ini_DeleteKey(const std::string& section, const std::string& key) {
  MainIni().DeleteKey(section, key);
}

bool Ini_KeyExists(const std::string& section, const std::string& key) {
  return MainIni().ValueExists(section, key);
}

bool Ini_SectionExists(const std::string& section) { return MainIni().SectionExists(section); }

void Ini_EraseSection(const std::string& section) { MainIni().EraseSection(section); }

bool Read_Dlg_Bool(const std::string& formName, const std::string& key, bool def) {
  return TKVIniFile(DialogsGuiFileName()).ReadBool(formName, key, def);
}

void Write_Dlg_Bool(const std::string& formName, const std::string& key, bool value) {
  TKVIniFile(DialogsGuiFileName()).WriteBool(formName, key, value);
}

void ReadClipFlag(int32_t kind) {
  ClipFlagKey k;
  if (ClipFlagFor(kind, k)) *k.flag = Read_Ini_Bool(k.section, k.key, true);
}

void WriteClipFlag(int32_t kind) {
  ClipFlagKey k;
  if (ClipFlagFor(kind, k)) Write_Ini_Bool(k.section, k.key, *k.flag);
}

bool IsInHouseTesting() { return Read_Debug_Bool("InHouseTesting", false); }

void LoadO2cTextureBasePath() {
  State().o2cTextureBasePath = GetPathFolder(PATH_O2CTEXTUREBASEPATH, true);
}

const std::string& O2cTextureBasePath() { return State().o2cTextureBasePath; }

void SetO2cTextureBasePath(const std::string& folder) { State().o2cTextureBasePath = folder; }

}  // namespace krvn
