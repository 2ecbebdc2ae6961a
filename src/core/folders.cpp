#include "core/folders.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <climits>
#include <cstdio>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {

struct FolderEntry {
  int32_t number;
  const char* key;
  const char* subFolder;  // nullptr: the program folder
};

constexpr FolderEntry kFolders[] = {
    {PATH_DRAWING, "PATH_DRAWING", "Drawings\\"},
    {PATH_TEMPLATE, "PATH_TEMPLATE", "Templates\\"},
    {PATH_SYMBOL, "PATH_SYMBOL", "Symbols\\"},
    {PATH_FORMS, "PATH_FORMS", "Report Forms\\"},
    {PATH_MACROS, "PATH_MACROS", "Macros\\"},
    {PATH_FONT, "PATH_FONT", "Fonts\\"},
    {PATH_SUPPORT, "PATH_SUPPORT", "Support Files\\"},
    {PATH_LAYER, "PATH_LAYER", "Layer Files\\"},
    {PATH_OUTPUT, "PATH_OUTPUT", "Plot Files\\"},
    {PATH_TEMP, "PATH_TEMP", "Temporary Files\\"},
    {PATH_SWAP, "PATH_SWAP", "Temporary Files\\"},
    {PATH_DEFAULTS, "PATH_DEFAULTS", "Support Files\\Program Defaults\\"},
    {PATH_DXF, "PATH_DXF", "Transfer\\"},
    {PATH_DEFAULT_DWG, "PATH_DEFAULT_DWG", "Default Drawings\\"},
    {PATH_FONTPOF, "PATH_FONTPOF", nullptr},
    {PATH_HATCHPOF, "PATH_HATCHPOF", nullptr},
    {PATH_LINEPOF, "PATH_LINEPOF", nullptr},
    {PATH_SESSIONS, "PATH_SESSIONS", "Session Backups\\"},
    {PATH_BMP, "PATH_BMP", "Support Files\\Toolbars\\"},
    {PATH_HELP, "PATH_HELP", "Help\\"},
    {INSTALL_DIR, "INSTALL_DIR", nullptr},
    {PATH_LANGUAGE, "PATH_LANGUAGE", nullptr},
    {PATH_KVRENDER, "PATH_KVRENDER", "RAY\\"},
    {PATH_SHADER, "PATH_SHADER", "Bitmaps\\"},
    {PATH_O2C, "PATH_O2C", "o2c Objects\\"},
    {PATH_O2C_MAT, "PATH_O2C_MAT", "Materials\\"},
    {PATH_O2C_TEX, "PATH_O2C_TEX", "Textures\\"},
    {PATH_SYM_INSERT, "PATH_SYM_INSERT", "Symbols\\"},
    {PATH_XREF, "PATH_XREF", "Drawings\\"},
    {PATH_PENTABLE, "PATH_PENTABLE", "Support Files\\Pen Tables\\"},
    {PATH_ESTDBASE, "PATH_ESTDBASE", nullptr},
    {PATH_ESTEXTRACT, "PATH_ESTEXTRACT", nullptr},
    {PATH_TAGS, "PATH_TAGS", nullptr},
    {PATH_DBF, "PATH_DBF", nullptr},
    {PATH_INSERTMETAFILE, "PATH_INSERTMETAFILE", "Metafiles\\"},
    {PATH_SAVEASPDF, "PATH_SAVEASPDF", "PDF\\"},
    {PATH_RECOVERY, "PATH_RECOVERY", "RECOVER_ARCHIVE\\"},
    {PATH_LINETYPES, "PATH_LINETYPES", "Support Files\\Line Types\\"},
    {PATH_HATCHPATTERNS, "PATH_HATCHPATTERNS", "Support Files\\Hatch Patterns\\"},
    {PATH_DATABASES, "PATH_DATABASES", "Databases\\"},
    {PATH_SKETCHUP, "PATH_SKETCHUP", "SketchUp\\"},
    {PATH_TXTSTYLES, "PATH_TXTSTYLES", "Support Files\\Text Styles\\"},
    {PATH_EXCELFILES, "PATH_EXCELFILES", "Excel\\"},
    {PATH_WALLTYPES, "PATH_WALLTYPES", "Support Files\\Wall Types\\"},
    {PATH_DOORTYPES, "PATH_DOORTYPES", "Support Files\\Door Types\\"},
    {PATH_WINDOWTYPES, "PATH_WINDOWTYPES", "Support Files\\Window Types\\"},
    {PATH_O2CMATERIALBASEPATH, "PATH_O2CMATERIALBASEPATH", "Materials\\"},
    {PATH_SMARTDOORSYMBOLPATH, "PATH_SMARTDOORSYMBOLPATH", "Symbols\\"},
    {PATH_SYMBOLBASEPATH, "PATH_SYMBOLBASEPATH", "Symbols\\"},
    {PATH_O2CTEXTUREBASEPATH, "PATH_O2CTEXTUREBASEPATH", "Textures\\"},
    {PATH_TYPESBASEPATH, "PATH_TYPESBASEPATH", "Support Files\\"},
    {PATH_XREFBASEPATH, "PATH_XREFBASEPATH", "Drawings\\"},
    {PATH_CLIPBOARDFILES, "PATH_CLIPBOARDFILES", "Clipbooks\\"},
    {PATH_SMARTWINDOWSYMBOLPATH, "PATH_SMARTWINDOWSYMBOLPATH", "Symbols\\"},
    {PATH_PLOTTERSETTINGSPATH, "PATH_PLOTTERSETTINGSPATH", "Support Files\\Plotter Settings\\"},
    {PATH_SPELLCHECK, "PATH_SPELLCHECK", "Support Files\\Dictionaries\\"},
    {PATH_PALETTES, "PATH_PALETTES", "Support Files\\Color Palettes\\"},
    {PATH_DIMSTYLES, "PATH_DIMSTYLES", "Support Files\\Dimension Styles\\"},
    {PATH_MESSAGES_LABELS_MENU, "PATH_MESSAGES_LABELS_MENU", "Support Files\\Messages and Labels\\"},
    {PATH_LUMBRIX, "PATH_LUMBRIX", nullptr},
    {PATH_GUI_FILES, "PATH_GUI_FILES", "Support Files\\"},
    {PATH_LAYOUT, "PATH_LAYOUT", nullptr},
};

constexpr FolderEntry kUnknownFolder = {-1, "PATH_UNKNOWN", nullptr};

const FolderEntry& Entry(int32_t n) {
  for (const FolderEntry& e : kFolders)
    if (e.number == n) return e;
  return kUnknownFolder;
}

// Message numbers.
constexpr int32_t kMsgCannotCreateFile = 2830;
constexpr int32_t kMsgFileExists = 2670;
constexpr int32_t kMsgReplaceFile = 2671;
constexpr int32_t kMsgSymbolFileExt = 4145;
constexpr int32_t kMsgSymbolFileExt2 = 15;
constexpr int32_t kMsgSymbolFileExt3 = 2853;
constexpr int32_t kMsgDrawingExt = 4068;

std::string Trim(const std::string& s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

std::string WithTrailingBackslash(std::string s) {
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

// ":\" at the second character, or a leading backslash: a drive path, a
// network path, or a native absolute path of this system in program form.
bool IsAbsolutePath(const std::string& p) {
  if (p.size() >= 3 && p[1] == ':' && p[2] == '\\') return true;
  return !p.empty() && p[0] == '\\';
}

// The rule for stored folder values, which also takes a backslash at the
// second character as absolute.
bool IsAbsoluteStoredValue(const std::string& v) {
  if (IsAbsolutePath(v)) return true;
  return v.size() >= 2 && v[1] == '\\';
}

bool IsNetworkPath(const std::string& p) { return p.size() >= 2 && p[0] == '\\' && p[1] == '\\'; }

// The folder part of a file name, up to and with its last backslash or colon.
std::string ExtractFilePath(const std::string& name) {
  const size_t i = name.find_last_of("\\:");
  return i == std::string::npos ? std::string() : name.substr(0, i + 1);
}

std::string ExtractFileName(const std::string& name) {
  const size_t i = name.find_last_of("\\:");
  return i == std::string::npos ? name : name.substr(i + 1);
}

// INSTALL_DIR as a folder. Its first reader stores the program folder there,
// so it is empty only when the main INI file refused that write; the program
// folder stands in then.
std::string InstallFolder() {
  const std::string v = ReadPathKey(INSTALL_DIR);
  return v.empty() ? ExeFolder() : WithTrailingBackslash(v);
}

// The drawing folder while entry 0 holds none: the user's documents folder,
// made when missing, so that drawings and the files kept beside them never
// land in the program folder; "" when the system names no such folder.
std::string DefaultDrawingFolder() {
  const std::string docs = UserDocumentsFolder();
  if (docs.empty()) return {};
  ForceFolder(docs);
  return platform::FolderExists(docs) ? docs : std::string();
}

std::string WithDot(const std::string& ext, bool hasDot) { return hasDot ? ext : "." + ext; }

// An extension held in a message; an empty or missing message matches nothing.
bool SameExtAsMessage(const std::string& ext, int32_t n, bool addDot) {
  std::string m = msg_get(n);
  if (m.empty() || m == kMsgUnreadable) return false;
  if (addDot) m = "." + m;
  return SameTextIgnoringCase(ext, m);
}

}  // namespace

std::string PathKeyName(int32_t n) { return Entry(n).key; }

std::string ReadPathKey(int32_t n) {
  std::string v = Read_Ini_String(kPathsSection, PathKeyName(n));
  if (v.size() > 255) v.resize(255);
  return v;
}

std::string PathDefaultFolder(int32_t n) {
  if (n == PATH_DRAWING) {
    const std::string docs = UserDocumentsFolder();
    if (!docs.empty()) return docs;
  }
  const FolderEntry& e = Entry(n);
  if (e.subFolder) return e.subFolder;
  const std::string folder = ExeFolder();
  SetPathFolder(folder, n, true);
  return folder;
}

std::string GetPathFolder(int32_t n, bool create) {
  std::string v = ReadPathKey(n);
  const std::string install = InstallFolder();
  if (v.empty()) {
    const std::string drawings = n == PATH_DRAWING ? DefaultDrawingFolder() : std::string();
    v = drawings.empty() ? install : drawings;
  } else if (!IsAbsoluteStoredValue(v)) {
    v = install + v;
  }
  v = WithTrailingBackslash(v);

  if (create && !platform::FolderExists(v)) {
    if (Read_Ini_Bool("General", "Create Missing Folders", false)) {
      ForceFolder(v);
      if (!platform::FolderExists(v)) v = ExeFolder();
    } else {
      // The default sub-folder is taken below the installation folder (the
      // program folder when that is gone too), never below the process's
      // current folder: files must not land wherever the program started.
      std::string def = PathDefaultFolder(n);
      if (!IsAbsolutePath(def))
        def = (platform::FolderExists(install) ? install : ExeFolder()) + def;
      v = WithTrailingBackslash(def);
      ForceFolder(v);
    }
  }
  return v;
}

std::string GetPathFolderDef(int32_t n, const std::string& subFolder) {
  std::string r = GetPathFolder(n, true);
  // Without a folder of its own the entry names the program or installation
  // folder itself; the default sub-folder lies below it. (An INI copied with
  // its program folder names the folder it came from as INSTALL_DIR.)
  const std::string exe = ExeFolder();
  const std::string install = WithTrailingBackslash(InstallFolder());
  const bool atExe = SameTextIgnoringCase(r, exe);
  if (atExe || SameTextIgnoringCase(r, install)) {
    r = WithTrailingBackslash((atExe ? exe : r) + subFolder);
    ForceFolder(r);
    SetPathFolder(r, n, true);
  }
  return r;
}

void StartupFolders() {
  GetPathFolderDef(PATH_SUPPORT, "Support Files\\");
  GetPathFolderDef(PATH_DEFAULTS, "Support Files\\Program Defaults\\");
  GetPathFolderDef(PATH_MESSAGES_LABELS_MENU, "Support Files\\Messages and Labels\\");
  GetPathFolderDef(PATH_PALETTES, "Support Files\\Color Palettes\\");
  GetPathFolderDef(PATH_LUMBRIX, "Lumbrix\\");
  GetPathFolderDef(PATH_GUI_FILES, "Support Files\\");
  GetPathFolderDef(PATH_LAYOUT, "Layout\\");
}

void SetPathFolder(const std::string& path, int32_t n, bool isFolder) {
  const std::string p = platform::ToBackslashes(path);
  if (!IsAbsolutePath(p)) return;
  std::string folder = Trim(isFolder ? p : ExtractFilePath(p));
  if (folder.empty()) return;
  if (n == INSTALL_DIR) {
    // Everything else is resolved against it, so it keeps its backslash.
    folder = WithTrailingBackslash(folder);
  } else {
    std::string base = ReadPathKey(INSTALL_DIR);
    if (base.empty()) base = WithTrailingBackslash(platform::CurrentFolder());
    folder = PathToRelative(folder, base);
  }
  Write_Ini_String(kPathsSection, PathKeyName(n), AnsiUpperCase(folder));
}

std::string PathToRelative(const std::string& path, const std::string& base) {
  std::string p = Trim(platform::ToBackslashes(path));
  if (!p.empty() && p.back() != '\\') p += '\\';
  const std::string b = platform::ToBackslashes(base);
  // The base must end at a folder boundary: "\DATA2\" is not below "\DATA".
  if (!b.empty() && StartsWithIgnoringCase(p, b) &&
      (b.back() == '\\' || p.size() == b.size() || p[b.size()] == '\\')) {
    p.erase(0, b.size());
    // Only a remainder loses its leading backslash; a path that is not below
    // the base keeps it, since here it marks a path from the root.
    if (!p.empty() && p[0] == '\\' && !IsNetworkPath(p)) p.erase(0, 1);
  }
  return p;
}

std::string PathToAbsolute(const std::string& path, const std::string& base) {
  std::string p = Trim(platform::ToBackslashes(path));
  if (p.empty()) return base;
  if (p.back() != '\\') p += '\\';
  if (IsAbsolutePath(p)) return p;
  return WithTrailingBackslash(base) + p;
}

std::string PathJoinIfRel(const std::string& folder, const std::string& name) {
  const std::string n = Trim(name);
  if (!n.empty() && !IsAbsolutePath(n)) return folder + n;
  return n;
}

std::string PathInFolder(int32_t n, const std::string& name) {
  return PathJoinIfRel(GetPathFolder(n, true), name);
}

std::string StripPathPrefix(const std::string& prefix, const std::string& path) {
  return StartsWithIgnoringCase(path, prefix) ? path.substr(prefix.size()) : path;
}

std::string PathRelToFolder(int32_t n, const std::string& path) {
  return StripPathPrefix(GetPathFolder(n, false), path);
}

std::string UniqueFileInFolder(int32_t n, const std::string& fileName, bool numbered) {
  const std::string folder = GetPathFolder(n, true);
  const std::string file = ExtractFileName(platform::ToBackslashes(fileName));
  if (!numbered) return folder + file;
  const size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  std::string candidate;
  for (int i = 1; i < INT_MAX; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%.2d", i);
    candidate = folder + stem + num + ext;
    if (!platform::PathExists(candidate)) break;
  }
  return candidate;
}

bool ForceFolder(const std::string& path) {
  std::string p = platform::ToBackslashes(path);
  if (p.empty()) return true;
  if (p.back() == '\\') p.pop_back();
  if (p.empty()) return true;  // the root
  if (IsNetworkPath(p)) {
    // A server or a share cannot be made; only the folders below them.
    size_t parts = 0;
    for (size_t i = 2; i < p.size(); ++i)
      if (p[i] == '\\') ++parts;
    if (parts < 2) return platform::FolderExists(p);
  } else if (p.size() < 3 && p[0] != '\\') {
    return true;  // a drive
  }
  if (platform::FolderExists(p)) return true;
  const size_t slash = p.rfind('\\');
  const bool parentOk = slash == std::string::npos || ForceFolder(p.substr(0, slash + 1));
  const bool made = platform::MakeFolder(p) == 0 || platform::FolderExists(p);
  return parentOk && made;
}

bool FileWritable(const std::string& fileName, bool ask) {
  const std::string native = platform::ToNativePath(fileName);
  platform::FileDescriptor fd = platform::OpenFile(native, platform::FileAccess::Write);
  const bool existed = fd.valid();
  if (!existed) {
    fd = platform::OpenFile(native, platform::FileAccess::Write, platform::kOpenCreate | platform::kOpenExclusive);
    if (!fd.valid()) {
      if (ask) platform::ShowMessageDialog(msg_get(kMsgCannotCreateFile), platform::kMtError, platform::kMbOK);
      return false;
    }
  }
  bool result = true;
  if (existed && ask)
    result = platform::ShowMessageDialog(msg_get(kMsgFileExists) + "\n" + msg_get(kMsgReplaceFile),
                                         platform::kMtWarning, platform::kMbYesNo) == platform::kMrYes;
  fd.reset();
  if (!existed) platform::RemoveNativeFile(native);
  return result;
}

bool FileReadable(const std::string& fileName) {
  if (!platform::FileExists(fileName)) return false;
  return platform::OpenFile(platform::ToNativePath(fileName), platform::FileAccess::Read).valid();
}

bool FileIsReadOnly(const std::string& fileName) { return platform::IsReadOnly(fileName); }

bool RecycleFile(const std::string& fileName) {
  if (!platform::PathExists(fileName)) return false;
  return QFile::moveToTrash(QString::fromUtf8(platform::ToNativePath(fileName)));
}

bool IsPreviewFileExt(const std::string& ext, bool hasDot) {
  const std::string e = WithDot(ext, hasDot);
  return SameExtAsMessage(e, kMsgSymbolFileExt, false) ||
         SameExtAsMessage(e, kMsgSymbolFileExt2, false) ||
         SameExtAsMessage(e, kMsgSymbolFileExt3, false);
}

bool IsAecFileExt(const std::string& ext, bool hasDot) {
  const std::string e = WithDot(ext, hasDot);
  return SameTextIgnoringCase(e, ".AEC") || SameExtAsMessage(e, kMsgDrawingExt, true);
}

bool IsO2cExt(const std::string& ext, bool hasDot) {
  const std::string e = WithDot(ext, hasDot);
  return SameTextIgnoringCase(e, ".o2c") || SameTextIgnoringCase(e, ".aco");
}

bool IsIniExt(const std::string& ext, bool hasDot) { return SameTextIgnoringCase(WithDot(ext, hasDot), ".ini"); }

}  // namespace krvn
