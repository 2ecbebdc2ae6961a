// The folder table: every support and output folder by number, with its key
// in section Paths of the main INI file and the sub-folder below the
// installation folder that stands in when the folder is missing. Also the
// small path and file operations that go with it.
//
// Paths are program paths (backslashes, Windows-1252). A path is absolute
// when it has ":\" at its second and third characters or begins with a
// backslash; on this system a native absolute path in program form begins
// with a single backslash ("\home\user\..."), a network path with two.
#pragma once

#include <cstdint>
#include <string>

#include "core/program_folder.h"

namespace krvn {

// Folder numbers. Numbers not listed share the key "PATH_UNKNOWN".
inline constexpr int32_t PATH_DRAWING = 0;
inline constexpr int32_t PATH_TEMPLATE = 1;
inline constexpr int32_t PATH_SYMBOL = 2;
inline constexpr int32_t PATH_FORMS = 3;
inline constexpr int32_t PATH_MACROS = 4;
inline constexpr int32_t PATH_FONT = 5;
inline constexpr int32_t PATH_SUPPORT = 6;
inline constexpr int32_t PATH_LAYER = 8;
inline constexpr int32_t PATH_OUTPUT = 9;
inline constexpr int32_t PATH_TEMP = 10;
inline constexpr int32_t PATH_SWAP = 11;
inline constexpr int32_t PATH_DEFAULTS = 12;
inline constexpr int32_t PATH_DXF = 13;
inline constexpr int32_t PATH_DEFAULT_DWG = 14;
inline constexpr int32_t PATH_FONTPOF = 18;
inline constexpr int32_t PATH_HATCHPOF = 19;
inline constexpr int32_t PATH_LINEPOF = 20;
inline constexpr int32_t PATH_SESSIONS = 27;
inline constexpr int32_t PATH_BMP = 28;
inline constexpr int32_t PATH_HELP = 29;
inline constexpr int32_t INSTALL_DIR = 30;
inline constexpr int32_t PATH_LANGUAGE = 31;
inline constexpr int32_t PATH_KVRENDER = 32;
inline constexpr int32_t PATH_SHADER = 33;
inline constexpr int32_t PATH_O2C = 34;
inline constexpr int32_t PATH_O2C_MAT = 35;
inline constexpr int32_t PATH_O2C_TEX = 36;
inline constexpr int32_t PATH_SYM_INSERT = 37;
inline constexpr int32_t PATH_XREF = 38;
inline constexpr int32_t PATH_PENTABLE = 39;
inline constexpr int32_t PATH_ESTDBASE = 41;
inline constexpr int32_t PATH_ESTEXTRACT = 42;
inline constexpr int32_t PATH_TAGS = 43;
inline constexpr int32_t PATH_DBF = 44;
inline constexpr int32_t PATH_INSERTMETAFILE = 45;
inline constexpr int32_t PATH_SAVEASPDF = 46;
inline constexpr int32_t PATH_RECOVERY = 47;
inline constexpr int32_t PATH_LINETYPES = 49;
inline constexpr int32_t PATH_HATCHPATTERNS = 50;
inline constexpr int32_t PATH_DATABASES = 51;
inline constexpr int32_t PATH_SKETCHUP = 52;
inline constexpr int32_t PATH_TXTSTYLES = 54;
inline constexpr int32_t PATH_EXCELFILES = 55;
inline constexpr int32_t PATH_WALLTYPES = 56;
inline constexpr int32_t PATH_DOORTYPES = 57;
inline constexpr int32_t PATH_WINDOWTYPES = 58;
inline constexpr int32_t PATH_O2CMATERIALBASEPATH = 59;
inline constexpr int32_t PATH_SMARTDOORSYMBOLPATH = 60;
inline constexpr int32_t PATH_SYMBOLBASEPATH = 61;
inline constexpr int32_t PATH_O2CTEXTUREBASEPATH = 62;
inline constexpr int32_t PATH_TYPESBASEPATH = 63;
inline constexpr int32_t PATH_XREFBASEPATH = 64;
inline constexpr int32_t PATH_CLIPBOARDFILES = 65;
inline constexpr int32_t PATH_SMARTWINDOWSYMBOLPATH = 66;
inline constexpr int32_t PATH_PLOTTERSETTINGSPATH = 67;
inline constexpr int32_t PATH_SPELLCHECK = 68;
inline constexpr int32_t PATH_PALETTES = 69;
inline constexpr int32_t PATH_DIMSTYLES = 70;
inline constexpr int32_t PATH_MESSAGES_LABELS_MENU = 71;
inline constexpr int32_t PATH_LUMBRIX = 72;
inline constexpr int32_t PATH_GUI_FILES = 73;
inline constexpr int32_t PATH_LAYOUT = 74;

// The section of the main INI file that holds the folders.
inline constexpr const char* kPathsSection = "Paths";

// The entry's key; "PATH_UNKNOWN" for numbers without one.
std::string PathKeyName(int32_t n);
// The stored value (cut to 255 characters); "" when missing.
std::string ReadPathKey(int32_t n);
// The default sub-folder; for entries without one the program folder, which
// is then also stored as the entry's value.
std::string PathDefaultFolder(int32_t n);
// Entry n's full folder with trailing backslash, in program path form. With
// create, a missing folder is created, or replaced by a fallback folder.
std::string GetPathFolder(int32_t n, bool create);
// GetPathFolder with creation; when that gives the bare program folder, the
// program folder followed by subFolder instead, created and stored.
std::string GetPathFolderDef(int32_t n, const std::string& subFolder);
// Stores the folder of path (path itself with isFolder) for entry n, relative
// to INSTALL_DIR when below it, upper-cased. Relative paths store nothing.
void SetPathFolder(const std::string& path, int32_t n, bool isFolder);

// The start-up check's upgrade of the support folders that still resolve to
// the bare program folder (entries 6, 12, 71, 69, 72, 73 and 74).
void StartupFolders();

std::string PathToAbsolute(const std::string& path, const std::string& base);
std::string PathToRelative(const std::string& path, const std::string& base);
// name trimmed; when non-empty and relative, folder + name.
std::string PathJoinIfRel(const std::string& folder, const std::string& name);
std::string PathInFolder(int32_t n, const std::string& name);
// path without prefix when it begins with it, ignoring case.
std::string StripPathPrefix(const std::string& prefix, const std::string& path);
std::string PathRelToFolder(int32_t n, const std::string& path);
// A file name in entry n's folder; numbered: stem + "01" + extension, counting
// on while that name exists.
std::string UniqueFileInFolder(int32_t n, const std::string& fileName, bool numbered);

// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceFolder(const std::string& path);
// True when the file may be written; ask shows the program's message dialog
// for a file that cannot be created and asks before an existing file is used.
bool FileWritable(const std::string& fileName, bool ask);
bool FileReadable(const std::string& fileName);
// Also true when the attributes cannot be read (a missing file).
bool FileIsReadOnly(const std::string& fileName);
// Moves the file to the trash silently; true on success.
bool RecycleFile(const std::string& fileName);

// Extension tests, ignoring case; without hasDot a "." is put in front.
bool IsPreviewFileExt(const std::string& ext, bool hasDot);
bool IsAecFileExt(const std::string& ext, bool hasDot);
bool IsO2cExt(const std::string& ext, bool hasDot);
bool IsIniExt(const std::string& ext, bool hasDot);

}  // namespace krvn
