#include "o2c/materials/material_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_helpers.h"
#include "database/attributes.h"
#include "database/object_lists.h"
#include "database/upcalls.h"
#include "controls/preview_open_dialog.h"
#include "o2c/materials/material_services.h"
#include "database/material_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

namespace {

constexpr const char* kMaterialSection = "Material";
constexpr int32_t kColours = 255;
constexpr int32_t kRefractionBits = 63 << 10;  // the refraction less 1, in the option word

MatFileRequest& Request() {
  static MatFileRequest r;
  return r;
}

// ---- paths in the program's form ----------------------------------------------------------

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string BaseNameOf(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool HasExtension(const std::string& path) { return FileNameOf(path).rfind('.') != std::string::npos; }

std::string WithExtension(const std::string& path, const std::string& ext) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? path : path.substr(0, path.size() - name.size() + dot);
  return stem + "." + ext;
}

bool IsAbsolute(const std::string& p) { return MatPathAbsolute(p); }

std::string ColourFileExt() {
  std::string ext = TrimBlanks(msg_get(kMsgColourFileExt));
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return ext.empty() ? std::string("kmf") : ext;
}

// The drawing's folder, and whether only that folder counts (a packed
// drawing brings its own support files).
std::string DrawingFolder(bool& packedOnly) {
  std::string folder;
  packedOnly = false;
  if (!Shell().DrawingFolder(folder, packedOnly)) {
    packedOnly = false;
    return std::string();
  }
  return folder;
}

// The first place the file exists: as given, inside the folder-table entry,
// inside the drawing's folder (only there for a packed drawing).
std::string LocateFile(const std::string& path, int32_t folderEntry) {
  bool packed = false;
  const std::string drawing = DrawingFolder(packed);
  std::vector<std::string> places;
  if (!packed) {
    places.push_back(path);
    places.push_back(GetPathFolder(folderEntry, false) + FileNameOf(path));
  }
  if (!drawing.empty()) places.push_back(drawing + FileNameOf(path));
  for (const std::string& p : places)
    if (!p.empty() && platform::FileExists(p)) return p;
  return std::string();
}

// ---- the program's dialogs ----------------------------------------------------------------

QString Q(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string S(const QString& s) { return platform::QStringToCp1252(s); }

std::vector<std::string> AskFiles(MatFileDialog kind, const std::string& start) {
  if (Request()) return Request()(kind, start);
  const QString folder = Q(platform::ToNativePath(start));
  std::vector<std::string> out;
  switch (kind) {
    case MatFileDialog::OpenColourFile: {
      const QString f =
          QFileDialog::getOpenFileName(nullptr, Q(msg_get(kMsgColourFileOpenTitle)), folder, Q(msg_get(kMsgColourFileFilter)));
      if (!f.isEmpty()) out.push_back(platform::FromNativePath(S(f)));
      break;
    }
    case MatFileDialog::SaveColourFile: {
      // The overwrite question is the program's own.
      const QString f = QFileDialog::getSaveFileName(nullptr, Q(msg_get(kMsgColourFileSaveTitle)), folder,
                                                     Q(msg_get(kMsgColourFileFilter)), nullptr,
                                                     QFileDialog::DontConfirmOverwrite);
      if (!f.isEmpty()) out.push_back(platform::FromNativePath(S(f)));
      break;
    }
    case MatFileDialog::OpenMaterialFiles: {
      // The open dialog with its preview column, several existing files.
      TPreviewOpenDialog dialog(QApplication::activeWindow(), Read_Ini_Bool("General", "Old File Dialogs", false));
      dialog.setWindowTitle(Q(msg_get(kMsgMaterialOpenTitle)));
      dialog.setNameFilter(Q(msg_get(kMsgMaterialOpenFilter)));
      dialog.setDefaultSuffix("INI");
      dialog.setFileMode(QFileDialog::ExistingFiles);
      dialog.setDirectory(folder);
      if (dialog.Execute())
        for (const QString& f : dialog.selectedFiles()) out.push_back(platform::FromNativePath(S(f)));
      break;
    }
    case MatFileDialog::SaveMaterialFile:
      break;  // AskMaterialSaveFile
  }
  return out;
}

// ---- one material per file ------------------------------------------------------------------

std::string MaterialFolderStored(const std::string& folder) {
  const std::string base = GetPathFolder(PATH_O2CMATERIALBASEPATH, false);
  if (!base.empty() && StartsWithIgnoringCase(folder, base)) return folder.substr(base.size());
  return folder;
}

int32_t ColourFromFractions(const std::string& text) {
  std::array<double, 3> c{0, 0, 0};
  std::string rest = text;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = i < 2 ? rest.find(',') : std::string::npos;
    const std::string part = comma == std::string::npos ? rest : rest.substr(0, comma);
    double v = 0;
    if (MatTextToReal(part, v)) c[static_cast<size_t>(i)] = v;
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  auto channel = [](double f) { return static_cast<uint32_t>(std::clamp(MatRound(f * 255.0), 0, 255)); };
  return static_cast<int32_t>(channel(c[0]) | (channel(c[1]) << 8) | (channel(c[2]) << 16));
}

// A material read or stored in the drawing, also into the scratch space of
// its object entities when it has one.
int16_t StoreReplacing(MaterialRec& m) {
  TKVAddrSpace* space = ActiveAddrSpace();
  MaterialRec copy = m;
  const int16_t n = matTableGet(space, m, true);
  if (space && space->objects && space->objects->Count() > 0)
    if (TKVAddrSpace* scratch = space->objects->WorkSpace(); scratch && scratch != space) matTableGet(scratch, copy, true);
  return n;
}

bool AskReplace(const std::string& name) {
  return platform::ShowMessageDialog(name + " " + msg_get(kMsgMaterialReplaceAsk), platform::kMtConfirmation,
                                     platform::kMbYesNo) == platform::kMrYes;
}

// ---- the per-colour file --------------------------------------------------------------------

struct ColourBlock {
  const char* header;
  int32_t low;
  int32_t high;
};
constexpr ColourBlock kIntBlocks[] = {
    {"Diffuse Colors", 0, 16777215}, {"Reflection Colors", 0, 16777215}, {"Ambient Percentage", 0, 100},
    {"Diffuse Percentage", 0, 100},  {"Reflection Percentage", 0, 100},  {"Opacities", 1, 100},
    {"Refractive Indexes", 1, 64},   {"Hilite Sizes", 1, 200},           {"Flags", INT32_MIN, INT32_MAX},
};

// The packed record's fields are read and written by value, never through
// a pointer (a record in an array may sit at any address).
int32_t IntField(const MaterialRec& m, int block) {
  switch (block) {
    case 0: return m.diffuseColor;
    case 1: return m.reflectColor;
    case 2: return m.ambientPct;
    case 3: return m.diffusePct;
    case 4: return m.specularPct;
    case 5: return m.opacityPct;
    case 6: return m.refraction;
    case 7: return m.highlightSize;
    default: return m.options;
  }
}

void SetIntField(MaterialRec& m, int block, int32_t v) {
  switch (block) {
    case 0: m.diffuseColor = v; break;
    case 1: m.reflectColor = v; break;
    case 2: m.ambientPct = v; break;
    case 3: m.diffusePct = v; break;
    case 4: m.specularPct = v; break;
    case 5: m.opacityPct = v; break;
    case 6: m.refraction = v; break;
    case 7: m.highlightSize = v; break;
    default: m.options = v; break;
  }
}

std::string TextureFromLine(std::string line) {
  line = TrimBlanks(line);
  if (line.empty()) return std::string();
  if (IsAbsolute(line)) return line;
  const std::string base = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false);
  std::string baseName = base;
  while (!baseName.empty() && baseName.back() == '\\') baseName.pop_back();
  baseName = FileNameOf(baseName);
  const size_t slash = line.find('\\');
  if (slash != std::string::npos && SameTextIgnoringCase(line.substr(0, slash), baseName)) line.erase(0, slash + 1);
  const std::string inside = base + line;
  if (!platform::FileExists(inside)) {
    const std::string installed = ExeFolder() + line;
    if (platform::FileExists(installed)) return installed.substr(0, 255);
  }
  return inside.substr(0, 255);
}

// The whole file into the 255 materials; false with nothing changed in
// them when a line is missing or a header differs.
bool ParseColourFile(const std::string& text, std::array<MaterialRec, kColours>& mats) {
  const std::vector<std::string> lines = SplitTextLines(text);
  size_t at = 0;
  auto next = [&](std::string& out) {
    if (at >= lines.size()) return false;
    out = lines[at++];
    return true;
  };
  std::string line;
  if (!next(line) || line != kColourFileSignature) return false;
  std::array<MaterialRec, kColours> read = mats;
  for (int b = 0; b < 9; ++b) {
    if (!next(line) || line != kIntBlocks[b].header) return false;
    for (int n = 0; n < kColours; ++n) {
      if (!next(line)) return false;
      int32_t v = 0;
      if (!IniTextToInteger(TrimBlanks(line), v)) continue;  // a value that is no number keeps the default
      SetIntField(read[static_cast<size_t>(n)], b, std::clamp(v, kIntBlocks[b].low, kIntBlocks[b].high));
    }
  }
  if (!next(line) || line != "Texture Scales") return false;
  for (int n = 0; n < kColours; ++n) {
    if (!next(line)) return false;
    double v = 0;
    if (MatTextToReal(line, v)) read[static_cast<size_t>(n)].textureScale = v;
  }
  if (!next(line) || line != "Textures") return false;
  for (int n = 0; n < kColours; ++n) {
    if (!next(line)) return false;
    SetMatTexture(read[static_cast<size_t>(n)], TextureFromLine(line));
  }
  if (!next(line) || line != "Object Smoothing") return false;
  for (int n = 0; n < kColours; ++n) {
    if (!next(line)) return false;
    read[static_cast<size_t>(n)].smoothing = TrimBlanks(line) == "1" ? 1 : 0;
  }
  for (MaterialRec& m : read) MatWordToOptions(m.options, m);
  mats = read;
  return true;
}

bool SameParameters(const MaterialRec& a, const MaterialRec& b) {
  return std::memcmp(&a, &b, kMatParamBytes) == 0;
}

std::string ColourFileName(bool automatic, const std::string& path, bool& report) {
  report = false;
  if (automatic) {
    AtrRecord r;
    if (atr_find(SavevarHeaderAtrFirst(), kDrawingColourFileAtr, r) && r.atrtype == kAtrString) {
      const std::string named = TrimBlanks(AtrString(r));
      if (!named.empty()) return LocateFile(named, PATH_SUPPORT);
    }
    const std::string def = GetPathFolder(PATH_SUPPORT, false) + "Krvnwin.kmf";
    return platform::FileExists(def) ? def : std::string();
  }
  if (!path.empty()) {
    const std::string withExt = WithExtension(path, ColourFileExt());
    const std::string found = LocateFile(withExt, PATH_SUPPORT);
    if (found.empty()) {
      wrterr(msg_get(kMsgColourFileMissing) + FileNameOf(withExt) + "\".", false);
      report = true;
    }
    return found;
  }
  const std::vector<std::string> chosen = AskFiles(MatFileDialog::OpenColourFile, GetPathFolder(PATH_SUPPORT, false));
  return chosen.empty() ? std::string() : chosen.front();
}

}  // namespace

void SetMatFileRequest(MatFileRequest request) { Request() = std::move(request); }

std::vector<std::string> AskMaterialFiles() {
  return AskFiles(MatFileDialog::OpenMaterialFiles, GetPathFolder(PATH_O2C_MAT, false));
}

std::string AskMaterialSaveFile(const std::string& proposal) {
  const std::string start = GetPathFolder(PATH_O2C_MAT, false);
  if (Request()) {
    const std::vector<std::string> chosen = Request()(MatFileDialog::SaveMaterialFile, start + proposal);
    return chosen.empty() ? std::string() : chosen.front();
  }
  // The overwrite question is the program's own.
  const QString f = QFileDialog::getSaveFileName(QApplication::activeWindow(), Q(msg_get(kMsgMaterialSaveTitle)),
                                                 Q(platform::ToNativePath(start + proposal)),
                                                 Q(msg_get(kMsgMaterialOpenFilter)), nullptr,
                                                 QFileDialog::DontConfirmOverwrite);
  if (f.isEmpty()) return std::string();
  std::string path = platform::FromNativePath(S(f));
  if (!HasExtension(path)) path += ".INI";
  return path;
}

std::string MatFolderStoredForm(const std::string& folder) { return MaterialFolderStored(folder); }

bool MatWriteIniFile(const std::string& path, const std::string& name, const MaterialRec& m) {
  TKVIniFile ini(path);
  ini.WriteString(kMaterialSection, "Name", name);
  auto fraction = [](int32_t percent) { return MatRealText(percent / 100.0); };
  auto rgb = [](int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return MatRealText((c & 0xFF) / 255.0) + "," + MatRealText(((c >> 8) & 0xFF) / 255.0) + "," +
           MatRealText(((c >> 16) & 0xFF) / 255.0);
  };
  ini.WriteString(name, "kdiffus", fraction(m.diffusePct));
  ini.WriteString(name, "kambient", fraction(m.ambientPct));
  ini.WriteString(name, "kspiegel", fraction(m.specularPct));
  ini.WriteString(name, "alpha", fraction(100 - m.opacityPct));
  ini.WriteInteger(name, "Oe", m.highlightSize);
  ini.WriteString(name, "RGBDiffus", rgb(m.diffuseColor));
  ini.WriteString(name, "RGBSpiegel", rgb(m.reflectColor));
  // A record read from a file holds its six switches alone: the word
  // written carries the refraction and the specular bit as well, so that
  // a material read and written back keeps them.
  const int32_t word = (m.options & ~kRefractionBits) | ((std::clamp(m.refraction, 1, 64) - 1) << 10) | 64;
  ini.WriteInteger(name, "Bits", word);
  std::string texture = MatTexture(m);
  const std::string base = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false);
  if (!base.empty() && StartsWithIgnoringCase(texture, base)) texture = texture.substr(base.size());
  ini.WriteString(name, "Testtextur", texture);
  ini.WriteString(name, "Texture Scale", MatRealText(m.textureScale));
  ini.WriteString(name, "Smoothing", m.smoothing ? "1" : "0");
  ini.UpdateFile();
  return platform::FileExists(path);
}

bool MatReadIniFile(const std::string& given, MaterialRec& m) {
  std::string path = given;
  if (!HasExtension(path)) path += ".ini";
  if (!IsAbsolute(path)) path = GetPathFolder(PATH_O2CMATERIALBASEPATH, false) + path;
  if (!platform::FileExists(path)) return false;
  const TKVIniFile ini(path);
  const std::string section = ini.ReadString(kMaterialSection, "Name", "");
  if (section.empty() || !ini.SectionExists(section)) return false;

  MatDefaultOfColour("", 1, m);
  SetMatName(m, BaseNameOf(path));
  SetMatFolder(m, MaterialFolderStored(FolderOf(path)));
  auto real = [&](const char* key, double& out) { return MatTextToReal(ini.ReadString(section, key, ""), out); };
  double v = 0;
  if (real("kdiffus", v)) m.diffusePct = MatRound(v * 100.0);
  if (real("kambient", v)) m.ambientPct = MatRound(v * 100.0);
  if (real("kspiegel", v)) m.specularPct = MatRound(v * 100.0);
  if (real("alpha", v)) m.opacityPct = 100 - MatRound(v * 100.0);
  if (real("Oe", v)) m.highlightSize = MatRound(v);
  if (ini.ValueExists(section, "RGBDiffus")) m.diffuseColor = ColourFromFractions(ini.ReadString(section, "RGBDiffus", ""));
  if (ini.ValueExists(section, "RGBSpiegel")) m.reflectColor = ColourFromFractions(ini.ReadString(section, "RGBSpiegel", ""));
  const int32_t bits = ini.ReadInteger(section, "Bits", m.options);
  if (bits != -1) {
    MatWordToOptions(bits & 63, m);
    m.refraction = ((bits >> 10) & 63) + 1;
  }
  std::string tex = ini.ReadString(section, "Testtextur", "");
  if (!tex.empty() && !IsAbsolute(tex)) {
    if (tex[0] == '<' || tex[0] == '>' || tex[0] == '\\') tex.erase(0, 1);
    tex = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false) + tex;
  }
  SetMatTexture(m, tex.substr(0, std::min<size_t>(tex.size(), 255)));
  double scale = 1.0;
  if (!MatTextToReal("0" + TrimBlanks(ini.ReadString(section, "Texture Scale", "")), scale) || scale <= 0.0) scale = 1.0;
  m.textureScale = scale;
  const std::string smooth = TrimBlanks(ini.ReadString(section, "Smoothing", ""));
  int32_t s = 1;
  m.smoothing = smooth.empty() || !IniTextToInteger(smooth, s) ? 1 : (s != 0 ? 1 : 0);
  MatOptionsToWord(m);
  return true;
}

void MatLoadIniFiles(bool& ok, bool replace, const std::string& path) {
  ok = false;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  if (!path.empty()) {
    const std::string withExt = WithExtension(path, "ini");
    const std::string found = LocateFile(withExt, PATH_O2CMATERIALBASEPATH);
    if (found.empty()) {
      wrterr(msg_get(kMsgMaterialFileMissing) + FileNameOf(withExt) + "\".", false);
      return;
    }
    MaterialRec existing;
    if (!matFindName(space, BaseNameOf(found), existing) || replace) {
      MaterialRec m;
      if (!MatReadIniFile(found, m)) return;
      matTableGet(space, m, true);
    }
    ok = true;
    return;
  }
  const std::vector<std::string> files = AskFiles(MatFileDialog::OpenMaterialFiles, GetPathFolder(PATH_O2C_MAT, false));
  if (files.empty()) return;
  SetPathFolder(FolderOf(files.front()), PATH_O2C_MAT, true);
  for (const std::string& f : files) {
    MaterialRec existing, m;
    if (matFindName(space, BaseNameOf(f), existing) && !AskReplace(BaseNameOf(f))) continue;
    if (!MatReadIniFile(f, m)) continue;
    matTableGet(space, m, true);
    ok = true;
  }
}

int16_t MatStoreIniFiles(const std::vector<std::string>& files, std::vector<std::string>& known, std::string& lastName) {
  auto isKnown = [&](const std::string& n) {
    return std::any_of(known.begin(), known.end(), [&](const std::string& k) { return SameTextIgnoringCase(k, n); });
  };
  int16_t last = 0;
  for (const std::string& f : files) {
    const std::string name = BaseNameOf(f);
    if (isKnown(name) && !AskReplace(name)) continue;
    MaterialRec m;
    if (!MatReadIniFile(f, m)) continue;
    last = StoreReplacing(m);
    lastName = MatName(m);
    if (!isKnown(name)) known.push_back(name);
  }
  return last;
}

void MatLoadIniFilesToCombo(QComboBox* combo, int32_t* number) {
  const std::vector<std::string> files = AskFiles(MatFileDialog::OpenMaterialFiles, GetPathFolder(PATH_O2C_MAT, false));
  if (files.empty()) return;
  SetPathFolder(FolderOf(files.front()), PATH_O2C_MAT, true);
  std::vector<std::string> known;
  if (combo) {
    for (int i = 0; i < combo->count(); ++i) known.push_back(S(combo->itemText(i)));
  } else {
    known = GetLoadedMaterials(false, false);
  }
  std::string lastName;
  const int16_t last = MatStoreIniFiles(files, known, lastName);
  if (files.size() == 1 && last != 0) {
    if (number) *number = last;
    if (combo) {
      if (combo->findText(Q(lastName), Qt::MatchFixedString) < 0) combo->addItem(Q(lastName));
      combo->setCurrentIndex(combo->findText(Q(lastName), Qt::MatchFixedString));
    }
  } else if (combo) {
    const QString keep = combo->currentText();
    const QSignalBlocker quiet(combo);
    for (const std::string& n : known)
      if (combo->findText(Q(n), Qt::MatchFixedString) < 0) combo->addItem(Q(n));
    combo->setCurrentIndex(combo->findText(keep, Qt::MatchFixedString));
  }
}

bool MatLoadFile(bool automatic, bool replace, const std::string& path) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  bool reported = false;
  const std::string file = ColourFileName(automatic, path, reported);
  if (file.empty()) return false;

  MaterialRec reflect;
  MatDefaultOfColour("", 1, reflect);
  std::array<MaterialRec, kColours> defaults;
  for (int n = 1; n <= kColours; ++n) {
    MaterialRec m = MatNoneDefaults();
    m.diffuseColor = static_cast<int32_t>(ClrDisplayRGB(n));
    m.reflectColor = reflect.reflectColor;
    SetMatName(m, PaletteColorNameStr(n));
    defaults[static_cast<size_t>(n - 1)] = m;
  }
  std::array<MaterialRec, kColours> mats = defaults;
  std::string text;
  // The whole file is read and checked before the drawing changes: a file
  // that is not a material file, or ends early, leaves every material.
  if (platform::ReadWholeFile(file, text) != 0 || !ParseColourFile(text, mats)) {
    wrterr(FileNameOf(file) + " " + msg_get(kMsgColourFileBad) + " " + msg_get(kMsgColourFileBadTail), false);
    return false;
  }
  const bool replacing = replace && !automatic;
  if (replacing) matDeleteAll(space);

  ClrIndexTable table{};
  lgl_addr tableAddr = SavevarViewerMaterials();
  if (!isnil(tableAddr)) ReadClrIndexTable(space, tableAddr, table);
  int32_t count = 0;
  for (int n = 1; n <= kColours; ++n) {
    MaterialRec& m = mats[static_cast<size_t>(n - 1)];
    const bool changed = !SameParameters(m, defaults[static_cast<size_t>(n - 1)]) || !MatTexture(m).empty();
    if (!replacing && !(table[static_cast<size_t>(n)] == 0 && changed)) continue;
    if (replacing) {
      MaterialRec same;
      if (matFindName(space, MatName(m), same)) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, same.number < 10 ? "_0%d" : "_%d", same.number);
        SetMatName(m, MatName(m) + suffix);
      }
      table[static_cast<size_t>(n)] = static_cast<uint16_t>(matStoreNum(space, m, n));
    } else {
      table[static_cast<size_t>(n)] = static_cast<uint16_t>(matTableGet(space, m, false));
    }
    ++count;
  }
  if (WriteClrIndexTable(space, tableAddr, table)) SetSavevarViewerMaterials(tableAddr);
  if (!automatic) {
    if (count > 0)
      wrterr(std::to_string(count) + msg_get(kMsgColourFileLoaded), false);
    else
      wrterri(kMsgColourFileNothing, false);
  }
  return true;
}

std::string MatColourFileText() {
  TKVAddrSpace* space = ActiveAddrSpace();
  ClrIndexTable table{};
  const lgl_addr tableAddr = SavevarViewerMaterials();
  if (space && !isnil(tableAddr)) ReadClrIndexTable(space, tableAddr, table);
  std::array<MaterialRec, kColours> mats;
  for (int n = 1; n <= kColours; ++n) {
    MaterialRec& m = mats[static_cast<size_t>(n - 1)];
    if (table[static_cast<size_t>(n)] == 0 || !matFindNum(space, table[static_cast<size_t>(n)], m))
      MatDefaultOfColour("", n, m);
    MatOptionsToWord(m);
  }
  std::ostringstream out;
  out << kColourFileSignature << "\r\n";
  for (int b = 0; b < 9; ++b) {
    out << kIntBlocks[b].header << "\r\n";
    for (const MaterialRec& m : mats) out << IntField(m, b) << "\r\n";
  }
  out << "Texture Scales\r\n";
  for (const MaterialRec& m : mats) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", m.textureScale);
    std::string s = buf;
    std::replace(s.begin(), s.end(), ',', '.');
    out << s << "\r\n";
  }
  out << "Textures\r\n";
  const std::string base = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false);
  for (const MaterialRec& m : mats) {
    std::string t = MatTexture(m);
    if (!base.empty() && StartsWithIgnoringCase(t, base)) t.erase(0, base.size());
    out << t << "\r\n";
  }
  out << "Object Smoothing\r\n";
  for (const MaterialRec& m : mats) out << (m.smoothing ? 1 : 0) << "\r\n";
  return out.str();
}

bool MatSaveFile(const std::string& path) {
  std::string file = path;
  if (file.empty()) {
    const std::vector<std::string> chosen = AskFiles(MatFileDialog::SaveColourFile, GetPathFolder(PATH_SUPPORT, false));
    if (chosen.empty()) return false;
    file = chosen.front();
    if (!HasExtension(file)) file = WithExtension(file, ColourFileExt());
    if (platform::FileExists(file)) {
      const std::string text = msg_get(401) + AnsiUpperCase(FileNameOf(file)) + msg_get(96) + "\r\r" + msg_get(4512);
      if (platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbYesNo) != platform::kMrYes) return false;
    }
  }
  if (platform::WriteWholeFile(file, MatColourFileText()) != 0) {
    wrtioerr(5, file);
    return false;
  }
  return true;
}

void InstallMaterials() {
  InstallMaterialTable();
  MatNoneLoad();
}

}  // namespace krvn
