#include "exchange/sketchup/skp_import_bridge.h"

#include <QtCore/QDateTime>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "exchange/dwg/symbol_xref_convert.h"
#include "files/drawing_names.h"
#include "layers_symbols/symbol_create.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "database/krvn_host.h"
#include "database/material_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr const char* kSkpDefaultTextureFolder = "Textures\\";
constexpr const char* kSkpPluginSubFolder = "SketchUp\\Import-Export";
constexpr const char* kSkpSignature8 = "SketchUp Model";
constexpr const char* kSkpImportFailed = "Unable to import SketchUp file.";

std::string SkpSectionOf(int32_t mode) { return mode == kSkpModeViewer ? "o2cViewer" : "SketchUp"; }

bool SkpIniBool(const std::string& section, const std::string& key, bool def) {
  const std::string v = Read_Ini_String(section, key);
  if (v.empty()) return def;
  std::string u;
  for (char c : v) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u == "TRUE") return true;
  if (u == "FALSE") return false;
  return def;  // "DEFAULT" and anything else
}

bool SkpIsAbsolute(const std::string& p) {
  return (!p.empty() && (p[0] == '\\' || p[0] == '/')) || (p.size() >= 2 && p[1] == ':');
}

std::string SkpWithSeparator(std::string p) {
  if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
  return p;
}

std::string SkpUpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- the plug-in call --------------------------------------------------------------------

enum class SkpPluginCall { Compatibility, Import };

// Loads the importer for one call, runs f on the export of the name and
// frees it. False when the folder, the library or the export is missing, or
// the call crashed (each but the missing export with its message box).
template <typename F, typename Run>
bool SkpCallPlugin(SkpPluginCall kind, const char* exportName, Run run, bool* resolved = nullptr) {
  if (resolved) *resolved = false;
  platform::BusyCursor busy;
  const bool compat = kind == SkpPluginCall::Compatibility;
  bool result = false;
  const std::string folder = platform::ToNativePath(SkpPluginFolder());
  if (!platform::FolderExists(SkpPluginFolder())) {
    platform::ShowMessageDialog("Error in setting current DLL directory to SketchUp/Import-Export.",
                                platform::kMtError, platform::kMbOK);
  } else if (platform::SharedLibrary lib(folder + "/" + kSkpImporterLibrary); lib) {
    if (auto fn = reinterpret_cast<F>(lib.Symbol(exportName))) {
      if (resolved) *resolved = true;
      try {
        result = run(fn);
      } catch (...) {
        platform::ShowMessageDialog(compat ? "KvSkpImporter.dll crashed. Failed to detect SketchUp file compatibility."
                                           : "KvSkpImporter.dll crashed. SketchUp import failed.",
                                    platform::kMtError, platform::kMbOK);
        result = false;
      }
    }
    lib.Close();
  } else {
    platform::ShowMessageDialog(compat ? "KvSkpImporter.dll could not be loaded. Failed to detect SketchUp file "
                                         "compatibility."
                                       : "KvSkpImporter.dll could not be loaded. SketchUp import failed.",
                                platform::kMtError, platform::kMbOK);
  }
  wrterr("", true);
  return result;
}

enum class SkpCompatibility { Reads, Refuses, CannotSay };

// Whether the plug-in reads the file; a plug-in that could not be asked
// (not loaded, without the export, crashed) cannot say.
SkpCompatibility SkpPluginCompatibility(const std::string& fileName) {
  bool resolved = false;
  const bool reads = SkpCallPlugin<SkpCompatibleFn>(
      SkpPluginCall::Compatibility, "isSketchUpFileCompatibleWith32BitSDK",
      [&](SkpCompatibleFn fn) { return fn(TheKrvnHost(), fileName.c_str()) != 0; }, &resolved);
  if (reads) return SkpCompatibility::Reads;
  return resolved ? SkpCompatibility::Refuses : SkpCompatibility::CannotSay;
}

bool SkpPluginImport(const std::string& fileName, const SkpImportOptionsRec& options, SymRec& symbol) {
  return SkpCallPlugin<SkpImportFn>(SkpPluginCall::Import, "importSketchUpFile", [&](SkpImportFn fn) {
    return fn(TheKrvnHost(), fileName.c_str(), options, &symbol) == 1;
  });
}

// ---- exports for the plug-ins ----------------------------------------------------------------

bool SkpSymCreateC(SymRec& sym, ModeRecord& mode, point base, const char* name, int32_t deleteSources,
                  int32_t clearAttributes) {
  SymCreateOptions options;
  options.trackExtents = true;
  options.deleteSources = deleteSources != 0;
  options.clearAttributes = clearAttributes != 0;
  return symCreateFromMode(sym, mode, base, options, name ? std::string(name).substr(0, 255) : std::string());
}

int32_t SkpAddMaterialExport(SkpMaterialRec rec) { return AddSkpMaterial(rec); }

int32_t SkpLyrNewExport(LyrRecord& r) { return lyr_new(r); }

}  // namespace

// ---- settings ----------------------------------------------------------------------------------

void SkpImportOptions(int32_t mode, SkpImportSettings& settings) {
  const std::string section = SkpSectionOf(mode);
  settings = SkpImportSettings{};
  settings.extractTextures = SkpIniBool(section, "ExtractTextures", true);
  settings.overwriteTextures = SkpIniBool(section, "OverwriteTextures", false);
  settings.frontOverBack = SkpIniBool(section, "FrontOverBack", true);
  std::string folder = Read_Ini_String(section, "ExtractedTexturePath");
  if (folder.empty()) folder = kSkpDefaultTextureFolder;
  if (!SkpIsAbsolute(folder)) folder = GetPathFolder(INSTALL_DIR, false) + folder;
  folder = SkpWithSeparator(folder);
  // The plug-in writes into the folder as the system names it.
  const std::string native = platform::ToNativePath(folder);
  std::snprintf(settings.texturePath, sizeof settings.texturePath, "%s", native.c_str());
}

void SkpImportOptionsSave(int32_t mode, const SkpImportSettings& settings) {
  const std::string section = SkpSectionOf(mode);
  Write_Ini_Bool(section, "ExtractTextures", settings.extractTextures != 0);
  Write_Ini_Bool(section, "OverwriteTextures", settings.overwriteTextures != 0);
  std::string folder = platform::FromNativePath(settings.texturePath);
  const std::string install = GetPathFolder(INSTALL_DIR, false);
  if (SkpUpperCase(folder).rfind(SkpUpperCase(install), 0) == 0) folder = folder.substr(install.size());
  Write_Ini_String(section, "ExtractedTexturePath", folder);
  if (mode == kSkpModeSketchUp) Write_Ini_Bool(section, "FrontOverBack", settings.frontOverBack != 0);
}

// ---- the file test -------------------------------------------------------------------------------

bool SkpFileIsModel(const std::string& fileName, bool report) {
  unsigned char b[40] = {};
  size_t n = 0;
  if (std::FILE* f = std::fopen(platform::ToNativePath(fileName).c_str(), "rb")) {
    n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
  }
  const size_t len = std::strlen(kSkpSignature8);
  bool model = n >= 1 + len && std::memcmp(b + 1, kSkpSignature8, len) == 0;
  if (!model && n >= 4 + 2 * len) {
    model = true;
    for (size_t i = 0; i < len && model; ++i)
      model = b[4 + 2 * i] == static_cast<unsigned char>(kSkpSignature8[i]) && b[5 + 2 * i] == 0;
  }
  if (!model && report) wrterr(fileName + msg_get(kMsgSkpNotAModel), true);
  return model;
}

// ---- the import ------------------------------------------------------------------------------------

std::string SkpPluginFolder() { return GetPathFolder(INSTALL_DIR, false) + kSkpPluginSubFolder; }

namespace {

// Runs the converter on the model (native path) into a copy of the format
// the plug-in reads, in the temporary folder, and names the copy in path;
// false when no converter is installed. The copy is imported whether or not
// the converter wrote it: a missing copy fails as an import.
bool SkpConvertedCopy(std::string& path) {
  const std::string folder = SkpPluginFolder() + "\\" + kSkpConverterSubFolder;
  const std::string program = platform::ToNativePath(folder + "\\" + kSkpConverterProgram);
  if (!platform::FileExists(folder + "\\" + kSkpConverterProgram)) return false;
  // The time as days since 30 December 1899 and a random number keep
  // copies of one model apart.
  const double days = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 25569.0;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%.8f%u", days, QRandomGenerator::global()->bounded(9999u));
  const std::string copy = platform::ToNativePath(GetPathFolder(PATH_TEMP, true) + stamp + ".skp");
  QProcess converter;
  converter.setWorkingDirectory(platform::Cp1252ToQString(platform::ToNativePath(folder)));
  converter.setProcessChannelMode(QProcess::ForwardedChannels);
  // Each path one argument: no name can change what the converter is told.
  converter.start(platform::Cp1252ToQString(program),
                  {platform::Cp1252ToQString(path), QStringLiteral("2015"), platform::Cp1252ToQString(copy)});
  if (converter.waitForStarted(-1)) {
    converter.closeWriteChannel();
    converter.waitForFinished(-1);
  }
  path = copy;
  return true;
}

// The plug-in's run into the active drawing, after the existing-symbol test
// and inside the caller's undo bracket.
bool SkpImportRun(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol) {
  std::string path = platform::ToNativePath(fileName);
  // A plug-in that cannot read the file, or cannot say, leaves it to the
  // converter; without a converter the file is refused and nothing changes.
  // A file the plug-in refuses is one of SketchUp's own, which gets the
  // reason; one it could not be asked about fails as an import does.
  const SkpCompatibility compatibility = SkpPluginCompatibility(path);
  if (compatibility != SkpCompatibility::Reads && !SkpConvertedCopy(path)) {
    if (compatibility == SkpCompatibility::Refuses) {
      wrtmsgi(kMsgSkpCannotRead, true);
      platform::ShowMessageDialog(msg_get(kMsgSkpCannotRead), platform::kMtError, platform::kMbOK);
    } else {
      wrtmsg(kSkpImportFailed, true);
    }
    return false;
  }
  SkpImportOptionsRec options{};
  std::memcpy(options.ExtractedTexturePath, settings.texturePath, sizeof options.ExtractedTexturePath);
  options.ExtractedTexturePath[sizeof options.ExtractedTexturePath - 1] = '\0';
  options.ExtractTextures = settings.extractTextures ? 1 : 0;
  options.OverwriteTextures = settings.overwriteTextures ? 1 : 0;
  options.FrontOverBack = settings.frontOverBack ? 1 : 0;
  if (settings.extractTextures) {
    std::error_code ec;
    std::filesystem::create_directories(settings.texturePath, ec);
  }
  if (!SkpPluginImport(path, options, symbol)) {
    wrtmsg(kSkpImportFailed, true);
    return false;
  }
  return true;
}

std::unique_ptr<NestedStep> SkpImportUndoBracket() {
  if (!Read_Ini_Bool("Undo", "Disable During Import", true)) return nullptr;
  return std::make_unique<NestedStep>();
}

std::set<std::string> SkpUpperNames(const std::vector<std::string>& names) {
  std::set<std::string> out;
  for (const std::string& n : names) out.insert(SkpUpperCase(n));
  return out;
}

std::set<std::string> SkpSymbolNames() {
  std::vector<std::string> names;
  SymNameList(names);
  return SkpUpperNames(names);
}

// The names of after that before lacks, as after spells them.
std::vector<std::string> SkpAddedNames(const std::set<std::string>& before, const std::vector<std::string>& after) {
  std::vector<std::string> added;
  for (const std::string& n : after)
    if (!before.count(SkpUpperCase(n))) added.push_back(n);
  return added;
}

}  // namespace

bool SkpImportFile(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol) {
  const std::string name = ChangeFileExt(fileName, "");
  if (FindSymbolByName(ActiveAddrSpace(), name, symbol)) return true;
  const std::unique_ptr<NestedStep> step = SkpImportUndoBracket();
  return SkpImportRun(fileName, settings, symbol);
}

SkpScratchSpace::SkpScratchSpace() = default;
SkpScratchSpace::~SkpScratchSpace() { Close(); }

bool SkpScratchSpace::Open() {
  Close();
  stream_ = std::make_unique<TKVMemoryStream>();
  space_ = std::make_unique<TKVAddrSpace>();
  addrSpcInit(space_.get(), "");
  if (addrSpcCreate("SketchUpImport", space_.get(), stream_.get())) return true;
  Close();
  return false;
}

void SkpScratchSpace::Close() {
  if (space_ && space_->isSetUp) addrSpcClose(space_.get(), false, false);
  space_.reset();
  stream_.reset();
  used_ = false;
}

bool SkpImportFile(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol,
                   SkpScratchSpace& scratch, const std::function<bool(const SymRec&)>& inDrawing) {
  const std::string name = ChangeFileExt(fileName, "");
  TKVAddrSpace* active = ActiveAddrSpace();
  if (FindSymbolByName(active, name, symbol)) return !inDrawing || inDrawing(symbol);
  const std::unique_ptr<NestedStep> step = SkpImportUndoBracket();
  const std::set<std::string> symbolsBefore = SkpSymbolNames();
  const std::set<std::string> materialsBefore = SkpUpperNames(GetLoadedMaterials(false, false));
  if (!scratch.Open() || !SkpImportRun(fileName, settings, symbol)) {
    scratch.Close();
    sym_init(symbol);
    return false;
  }
  bool ok = !inDrawing || inDrawing(symbol);
  SymRec copied;
  if (ok) ok = CopySymbolDef(symbol, copied, scratch.Space(), false, true);
  if (ok) ok = FindSymbolByName(scratch.Space(), SymName(symbol), copied);
  // Whatever the import made leaves the drawing, whether or not it reached
  // the scratch space (a failed copy is removed again there): the symbol, the others it added that nothing uses
  // (those nested in it), its materials. Layers stay, as the drawing's own.
  SymRec made;
  if (FindSymbolByName(active, SymName(symbol), made)) sym_delete(made);
  std::vector<std::string> symbolsAfter;
  SymNameList(symbolsAfter);
  PurgeNamedSymbols(SkpAddedNames(symbolsBefore, symbolsAfter));
  matDeleteNamed(SkpAddedNames(materialsBefore, GetLoadedMaterials(false, false)));
  if (!ok) {
    scratch.Close();
    sym_init(symbol);
    return false;
  }
  symbol = copied;
  scratch.SetUsed();
  return true;
}

bool SkpModelToDrawingFile(const std::string& modelFile, const std::string& drawingFile) {
  if (!SkpFileIsModel(modelFile, false)) return false;
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeSketchUp, settings);
  SkpScratchSpace scratch;
  SymRec symbol;
  return SkpImportFile(modelFile, settings, symbol, scratch, [&](const SymRec& inDrawing) {
    return dxf::SymbolToDrawingFile(inDrawing, drawingFile);
  });
}

int32_t AddSkpMaterial(SkpMaterialRec rec) {
  char name[256] = {};
  std::memcpy(name, rec.name, sizeof rec.name);
  MaterialRec m;
  MatDefaultOfColour("", 1, m);
  SetMatName(m, std::string(name));
  m.diffuseColor = rec.red | rec.green << 8 | rec.blue << 16;
  if (rec.useOpacity) {
    const double opacity = rec.opacity;
    int32_t value = static_cast<int32_t>(std::lround(opacity * 100.0));
    if (value == 0) value = 1;
    m.opacityPct = value;
  }
  if (rec.type == 1 || rec.type == 2) {
    char texture[256] = {};
    std::memcpy(texture, rec.textureFile, sizeof rec.textureFile);
    SetMatTexture(m, platform::FromNativePath(texture));
    m.textureScale = rec.textureWidth;
    m.textureMixed = rec.type == 2 ? 1 : 0;
    m.textureOn = 1;
    MatOptionsToWord(m);
  }
  return matTableGet(ActiveAddrSpace(), m, false);
}

void RegisterSkpBridgeExports() {
  KRVN_REGISTER_EXPORT("_addSkpMaterial", &SkpAddMaterialExport, "int32_t _addSkpMaterial(SkpMaterialRec rec)");
  KRVN_REGISTER_EXPORT("sym_create_C", &SkpSymCreateC,
                       "bool sym_create_C(SymRec& sym, ModeRecord& mode, point base, const char* name, "
                       "int32_t deleteSources, int32_t clearAttributes)");
  KRVN_REGISTER_EXPORT("lyr_new", &SkpLyrNewExport, "int32_t lyr_new(LyrRecord& r)");
}

}  // namespace krvn
