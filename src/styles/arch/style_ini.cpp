// Style-file key conventions and the record of what style files loaded.
#include "styles/arch/style_ini.h"

#include <cmath>
#include <cstdlib>

#include "core/folders.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

// Material numbers are searched up to here; a drawing's table is far smaller.
constexpr int32_t kMaxMaterialNumber = 4096;

int32_t FindMaterial(TKVAddrSpace* space, const std::string& stem) {
  if (stem.empty()) return 0;
  for (int32_t n = 1; n <= kMaxMaterialNumber; ++n) {
    std::string name;
    if (!Materials().MaterialName(space, n, name)) continue;
    if (SameTextIgnoringCase(StyleFileStem(name), stem)) return n;
  }
  return 0;
}

TExternalLoadedFiles::Entry* FindEntry(std::vector<TExternalLoadedFiles::Entry>& list, const std::string& name) {
  for (auto& e : list)
    if (SameTextIgnoringCase(e.name, name)) return &e;
  return nullptr;
}

std::string LineTypeNameOf(TKVAddrSpace* space, int32_t n) {
  line_desc d;
  GetLineTypeDescIn(space, n, d);
  return d.name;
}

std::string WinLineTypeNameOf(TKVAddrSpace* space, int32_t n) {
  WinLineStyle w;
  if (!GetWinLineTypeDescIn(space, n, w)) return {};
  return w.name;
}

}  // namespace

// ---- TExternalLoadedFiles --------------------------------------------------------------------------

void TExternalLoadedFiles::Clear() {
  lineTypes_.clear();
  winLineTypes_.clear();
  materials_.clear();
}

int32_t TExternalLoadedFiles::LineTypeByName(const std::string& name) {
  int32_t number = 1;
  if (FindLineType(space_, name, number)) return number;
  number = LoadLineType(space_, name, false);
  // Remembered also when the load failed: the name is then known as tried.
  if (!FindEntry(lineTypes_, name)) lineTypes_.push_back({name, false});
  return number;
}

int32_t TExternalLoadedFiles::WinLineTypeByName(const std::string& name) const {
  int32_t number = 1;
  FindWinLineStyle(space_, name, number);
  return number;
}

int32_t TExternalLoadedFiles::MaterialByName(const std::string& name) {
  // Materials come only from the drawing's own table: reading material files
  // belongs to the visualisation services, which give none here.
  const std::string stem = StyleFileStem(name);
  const int32_t n = FindMaterial(space_, stem);
  if (n > 0 && !FindEntry(materials_, stem)) materials_.push_back({stem, false});
  return n;
}

void TExternalLoadedFiles::MarkUsed(bool clearAfter, const std::vector<EntProps>& props) {
  for (const EntProps& p : props) {
    const int32_t lt = p.ltype;
    const int32_t wl = p.winltype;
    const int32_t mat = p.material;
    if (auto* e = FindEntry(lineTypes_, LineTypeNameOf(space_, lt))) e->used = true;
    if (auto* e = FindEntry(winLineTypes_, WinLineTypeNameOf(space_, wl))) e->used = true;
    if (mat > 0)
      if (auto* e = FindEntry(materials_, StyleFileStem(MaterialFileName(space_, mat)))) e->used = true;
  }
  ReleaseUnmarked(false, clearAfter);
}

void TExternalLoadedFiles::ReleaseUnmarked(bool all, bool clearAfter) {
  for (size_t i = lineTypes_.size(); i-- > 0;) {
    Entry& e = lineTypes_[i];
    if (!all && e.used) {
      e.used = false;
      continue;
    }
    int32_t number = 0;
    if (FindLineType(space_, e.name, number) && number >= 5) {
      FreeLineTypeSlot(space_, number);
      lineTypes_.erase(lineTypes_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (auto* list : {&winLineTypes_, &materials_})
    for (Entry& e : *list) e.used = all ? e.used : false;
  if (clearAfter) Clear();
}

// ---- keys ------------------------------------------------------------------------------------------

void ReadIntegerVar(const TKVIniFile& ini, std::string_view section, std::string_view key, int32_t& value) {
  value = ini.ReadInteger(section, key, value);
}

void ReadBoolVar(const TKVIniFile& ini, std::string_view section, std::string_view key, uint8_t& value) {
  value = ini.ReadBool(section, key, value != 0) ? 1 : 0;
}

void ReadFloatVar(const TKVIniFile& ini, std::string_view section, std::string_view key, double& value) {
  value = ini.ReadFloat(section, key, value);
}

bool IniReadBoolDef(const TKVIniFile& ini, std::string_view section, std::string_view key, bool def) {
  const std::string v = TrimBlanks(ini.ReadString(section, key, ""));
  if (v.empty() || SameTextIgnoringCase(v, "DEFAULT")) return def;
  return SameTextIgnoringCase(v, "TRUE");
}

void ReadBoolWordVar(const TKVIniFile& ini, std::string_view section, std::string_view key, uint8_t& flag) {
  flag = IniReadBoolDef(ini, section, key, flag != 0) ? 1 : 0;
}

void WriteBoolWord(TKVIniFile& ini, std::string_view section, std::string_view key, bool flag) {
  ini.WriteString(section, key, flag ? "TRUE" : "FALSE");
}

void ReadEntProps(const TKVIniFile& ini, const std::string& section, EntProps& props, TKVAddrSpace* space,
                  TExternalLoadedFiles* external) {
  TExternalLoadedFiles temporary(space);
  TExternalLoadedFiles& loads = external ? *external : temporary;

  int32_t color = ini.ReadInteger(section, section + "Color", props.color);
  if (color < 1 || color > 255) color = 1;
  props.color = color;

  const std::string lt = TrimBlanks(ini.ReadString(section, section + "Linetype", LineTypeNameOf(space, props.ltype)));
  if (!lt.empty()) props.ltype = loads.LineTypeByName(lt);

  const std::string wl =
      TrimBlanks(ini.ReadString(section, section + "WinLinetype", WinLineTypeNameOf(space, props.winltype)));
  if (!wl.empty()) props.winltype = static_cast<uint8_t>(loads.WinLineTypeByName(wl));

  const std::string mat = TrimBlanks(ini.ReadString(section, section + "Material", ""));
  props.material = static_cast<int16_t>(mat.empty() ? 0 : loads.MaterialByName(mat));

  props.weight = std::abs(ini.ReadInteger(section, section + "LineWidth", props.weight));
  props.spacing = std::fabs(ini.ReadFloat(section, section + "LineSpacing", props.spacing));
  props.factor = std::fabs(ini.ReadFloat(section, section + "WinLineSpacing", props.factor));
}

void WriteEntProps(TKVIniFile& ini, const std::string& section, const EntProps& props, TKVAddrSpace* space) {
  ini.WriteInteger(section, section + "Color", props.color);
  ini.WriteString(section, section + "Linetype", LineTypeNameOf(space, props.ltype));
  ini.WriteString(section, section + "WinLinetype", WinLineTypeNameOf(space, props.winltype));
  WriteMaterial(ini, section, section + "Material", props.material, space);
  ini.WriteInteger(section, section + "LineWidth", props.weight);
  ini.WriteFloat(section, section + "LineSpacing", props.spacing);
  ini.WriteFloat(section, section + "WinLineSpacing", props.factor);
}

std::string MaterialFileName(TKVAddrSpace* space, int32_t number) {
  std::string name;
  if (number <= 0 || !Materials().MaterialName(space, number, name)) return {};
  return name;
}

void WriteMaterial(TKVIniFile& ini, std::string_view section, std::string_view key, int32_t number,
                   TKVAddrSpace* space) {
  ini.WriteString(section, key, MaterialFileName(space, number));
}

bool ReadSymbolRef(const TKVIniFile& ini, std::string_view section, std::string_view flagKey,
                   TExternalLoadedFiles* external, std::string& symbolName, std::string_view nameKey,
                   TKVAddrSpace* space) {
  if (!flagKey.empty() && !ini.ReadBool(section, flagKey, false)) {
    symbolName.clear();
    return false;
  }
  const std::string value = ini.ReadString(section, nameKey, "");
  const size_t dot = value.find_last_of('.');
  const size_t sep = value.find_last_of("\\/");
  symbolName = dot != std::string::npos && (sep == std::string::npos || dot > sep) ? value.substr(0, dot) : value;
  strcut(symbolName, 255);
  if (symbolName.empty()) return false;

  SymRec r;
  sym_init(r);
  if (FindSymbolByName(space, symbolName, r)) return true;
  const bool absolute = symbolName.find(":\\") == 1 || symbolName.rfind("\\\\", 0) == 0;
  if (!absolute) {
    const std::string inBase = PathInFolder(PATH_SYMBOLBASEPATH, symbolName);
    if (FindSymbolByName(space, inBase, r)) return true;
  }
  std::string file = symbolName;
  if (!FindSymbolFile(file, true)) return false;
  symbolName = file;
  strcut(symbolName, 255);
  if (!external && space == ActiveAddrSpace()) {
    SymRec inserted;
    InsertSymbolFile(inserted, file, StyleFileStem(file), false);
  }
  return true;
}

void WriteSymbolName(TKVIniFile& ini, std::string_view section, std::string_view key, const std::string& name) {
  const std::string base = GetPathFolder(PATH_SYMBOLBASEPATH, false);
  ini.WriteString(section, key, base.empty() ? name : StripPathPrefix(base, name));
}

// ---- names --------------------------------------------------------------------------------------------

std::string StyleFileName(std::string_view path) {
  const size_t sep = path.find_last_of("\\/");
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string StyleFileStem(std::string_view path) {
  std::string name = StyleFileName(path);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string WithStyleExtension(std::string_view path, std::string_view ext) {
  const size_t sep = path.find_last_of("\\/");
  const size_t dot = path.find_last_of('.');
  std::string out(path);
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) out.resize(dot);
  return out + std::string(ext);
}

bool StyleNameIsFileSafe(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

}  // namespace krvn
