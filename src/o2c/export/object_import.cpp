#include "o2c/export/object_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "display/redraw.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/drawing_names.h"
#include "database/symbol_table.h"
#include "database/symbol_undo.h"
#include "o2c/export/writer_libraries.h"
#include "database/material_record.h"
#include "database/material_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// Replaces the first %s by the text and %d by the number, as the loader of
// the scene writers reports.
std::string Formatted(int32_t message, const std::string& text, const std::string& second, int32_t number) {
  std::string out = msg_get(message);
  size_t at = out.find("%s");
  if (at != std::string::npos) {
    out.replace(at, 2, text);
    at = out.find("%s", at + text.size());
    if (at != std::string::npos) out.replace(at, 2, second);
  }
  at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(number));
  return out;
}

std::string BaseOf(const std::string& file) {
  const size_t at = file.find_last_of("\\/");
  return at == std::string::npos ? file : file.substr(at + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Halves to even, as every conversion of the material entries.
int32_t Nearest(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

int32_t Channel(float v) { return std::clamp(Nearest(255.0 * v), 0, 255); }
int32_t Percent(float v, int32_t lo) { return std::clamp(Nearest(100.0 * v), lo, 100); }

void SetText(char* field, size_t size, const std::string& text) {
  std::snprintf(field, size, "%s", text.c_str());
}

}  // namespace

// ---- the loader ------------------------------------------------------------------------

TObjectReadLibrary::TObjectReadLibrary(std::string fileName) : fileName_(std::move(fileName)) {}
TObjectReadLibrary::~TObjectReadLibrary() { Unload(); }

void* TObjectReadLibrary::Lookup(const char* name) {
  void* f = ObjectReaderFunction(name);
  if (!f && !missingReported_) {
    missingReported_ = true;
    platform::ShowMessageDialog(Formatted(kMsgWriterFunctionMissing, name, fileName_, 0), platform::kMtError,
                                platform::kMbOK);
  }
  return f;
}

bool TObjectReadLibrary::Load() {
  Unload();
  if (!SameText(BaseOf(fileName_), kObjectReaderLibrary)) {
    // The system's code for a file that is not there.
    platform::ShowMessageDialog(Formatted(kMsgWriterLibraryNotLoadable, fileName_, "", 2), platform::kMtError,
                                platform::kMbOK);
    return false;
  }
  o2cLoadFile = reinterpret_cast<O2cLoadFileFn>(Lookup("o2cLoadFile"));
  GetPolygonData = reinterpret_cast<O2cGetPolygonDataFn>(Lookup("GetPolygonData"));
  o2cCloseFile = reinterpret_cast<O2cCloseFileFn>(Lookup("o2cCloseFile"));
  ProcessTexture = reinterpret_cast<O2cProcessTextureFn>(Lookup("ProcessTexture"));
  loaded_ = o2cLoadFile && GetPolygonData && o2cCloseFile && ProcessTexture;
  if (!loaded_) Unload();
  return loaded_;
}

void TObjectReadLibrary::Unload() {
  loaded_ = false;
  o2cLoadFile = nullptr;
  GetPolygonData = nullptr;
  o2cCloseFile = nullptr;
  ProcessTexture = nullptr;
}

// ---- the import ------------------------------------------------------------------------

std::string O2cImportBaseName(const std::string& fileName) {
  std::string base = ChangeFileExt(FileNameOf(platform::ToBackslashes(fileName)), "");
  if (base.size() > 88) base.resize(80);
  return base;
}

To2cImport::To2cImport(TKVAddrSpace* space) : space_(space) { UndoBeginNested(GetCurrentUndoBuf(), undoToken_); }

To2cImport::~To2cImport() {
  library_.Unload();
  UndoEndNested(GetCurrentUndoBuf(), undoToken_);
}

void To2cImport::PrepareTextures(const O2cImportOptions& options) {
  const std::string folder = options.textureFolder;
  for (int32_t i = 0; i < data_.textureCount; ++i) {
    O2cTextureEntry& t = data_.textures[i];
    t.path[sizeof t.path - 1] = '\0';
    t.write = 0;
    const std::string path = Trimmed(t.path);
    if (path.empty() || !options.extractTextures) continue;
    // The file names its texture; only the name's last part is taken, and
    // only inside the chosen folder: a file must not write where it likes.
    std::string normal = platform::ToBackslashes(path);
    std::replace(normal.begin(), normal.end(), '<', ' ');
    std::replace(normal.begin(), normal.end(), '>', ' ');
    const std::string name = Trimmed(BaseOf(Trimmed(normal)));
    if (name.empty() || name == "." || name == "..") continue;
    const std::string target = folder + name;
    if (target.size() >= sizeof t.path) continue;
    SetText(t.path, sizeof t.path, target);
    if (platform::FileExists(target) && !options.overwriteTextures) continue;
    t.write = FileWritable(target, false) ? 1 : 0;
  }
}

bool To2cImport::MaterialOf(int32_t index, int32_t& colour, int16_t& material, lgl_addr& symbolLayer) {
  if (index < 0 || index >= data_.materialCount) return false;
  O2cMaterialEntry& entry = data_.materials[index];
  if (entry.material == 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", index);
    const std::string layerName = baseName_ + digits;

    MaterialRec m;
    MatDefaultOfColour("", 1, m);
    const int32_t diffuse = Channel(entry.diffuse[0]) | Channel(entry.diffuse[1]) << 8 | Channel(entry.diffuse[2]) << 16;
    m.diffuseColor = diffuse;
    m.reflectColor = Channel(entry.reflect[0]) | Channel(entry.reflect[1]) << 8 | Channel(entry.reflect[2]) << 16;
    m.opacityPct = Percent(entry.opacity == 0.0f ? 1.0f : entry.opacity, 1);
    m.ambientPct = Percent(entry.ambient, 0);
    m.diffusePct = Percent(entry.diffuseRefl, 0);
    m.specularPct = Percent(entry.specularRefl, 0);
    m.highlightSize = std::clamp(Nearest(entry.highlight), 1, 200);
    SetMatName(m, layerName);
    if (entry.texture >= 0 && entry.texture < data_.textureCount) {
      O2cTextureEntry& t = data_.textures[entry.texture];
      SetMatTexture(m, std::string(t.path, strnlen(t.path, sizeof t.path)));
      library_.ProcessTexture(&t);
    }
    const int32_t options = entry.options;
    MatWordToOptions(options, m);
    m.options = options;
    m.refraction = std::clamp(((options >> 10) & 0x3F) + 1, 1, 64);

    LyrRecord layer;
    lgl_addr first;
    lyr_firstin(space_, first);
    if (FindLayerByFullName(space_, first, layerName, layer)) {
      // A layer of that name is the drawing's own: its polygons take its
      // colour, and it takes the material when it has none.
      entry.material = matTableGet(space_, m, false);
      if (layer.material == 0 && entry.material != 0) {
        layer.material = entry.material;
        WriteLayerRecord(layer, false);
      }
    } else {
      if (lyr_newin(layer, space_) != 0) return false;
      lyr_setdefaults(layer);
      layer.on = 1;
      SetFullLayerName(layer, true, layerName, false);
      entry.material = matTableGet(space_, m, false);
      layer.material = entry.material;
      layer.color = ColorToPaletteIndex(static_cast<uint32_t>(diffuse), true);
      WriteLayerRecord(layer, false);
    }
    if (entry.material == 0) return false;
    entry.layerColour = layer.color;
    entry.layer = layer.addr;
  }
  if (symbolLayers_.size() < static_cast<size_t>(data_.materialCount)) symbolLayers_.resize(data_.materialCount, NilAddr());
  if (isnil(symbolLayers_[index])) {
    // The symbol's own layer standing for the drawing's layer.
    EntRecord probe;
    ent_init(probe, kEntPolygon);
    probe.layer = entry.layer;
    LyrRecord symLayer;
    QuietUndo quiet;
    if (!MatchEntLayer(space_, probe, symLayer, false)) return false;
    symbolLayers_[index] = symLayer.addr;
  }
  colour = entry.layerColour;
  material = entry.material;
  symbolLayer = symbolLayers_[index];
  return true;
}

bool To2cImport::Import(SymRec& symbol, const std::string& fileName, const SkpImportSettings& settings) {
  success_ = false;
  if (!space_ || !library_.Load()) return false;

  O2cImportOptions options{};
  SetText(options.textureFolder, sizeof options.textureFolder, settings.texturePath);
  options.extractTextures = settings.extractTextures ? 1 : 0;
  options.overwriteTextures = settings.overwriteTextures ? 1 : 0;
  options.frontOverBack = settings.frontOverBack ? 1 : 0;
  data_ = O2cImportData{};
  int32_t remaining = library_.o2cLoadFile(fileName.c_str(), options, &data_);
  if (data_.materialCount < 0 || !data_.materials) data_.materialCount = 0;
  if (data_.textureCount < 0 || !data_.textures) data_.textureCount = 0;

  // A folder that cannot be made takes no textures; the import goes on.
  if (options.extractTextures && !ForceFolder(options.textureFolder)) options.extractTextures = 0;
  if (remaining != 0) PrepareTextures(options);
  baseName_ = O2cImportBaseName(fileName);

  EntProps props;
  entprops_init(props);
  EntRecord polygon;
  ent_init(polygon, kEntPolygon);
  lgl_addr first = NilAddr(), last = NilAddr();
  int32_t count = 0;
  EntExtents ext{point{0, 0, 0}, point{0, 0, 0}};
  O2cPolygon p;
  // The reader's frame is turned by half a turn: x and y change sign.
  while (remaining > 0 && library_.GetPolygonData(&p)) {
    --remaining;
    if (p.count <= 0) continue;
    int32_t colour = 0;
    int16_t material = 0;
    lgl_addr layer;
    if (!MaterialOf(p.material, colour, material, layer)) continue;
    const int32_t n = std::min(p.count, 4);
    polygon.poly.nverts = n;
    for (int32_t i = 0; i < n; ++i) {
      polygon.poly.verts[i] = point{-p.vertices[i][0] * kObjectImportScale, -p.vertices[i][1] * kObjectImportScale,
                                    p.vertices[i][2] * kObjectImportScale};
      polygon.poly.edgeflags[i] = p.edgeVisible[i];
    }
    props.color = colour;
    props.material = material;
    EntRecord stored = polygon;
    lgl_addr at;
    QuietUndo quiet;
    WriteNewEntity(space_, stored, props, layer, at, count, nullptr, &ext, true, last, first, true);
  }
  library_.o2cCloseFile(&data_);
  data_ = O2cImportData{};

  if (count > 0) {
    // The definition is recorded for undo once it is complete: its entities
    // live in the symbol's own chain, which entity records cannot take back.
    std::optional<QuietUndo> quiet(std::in_place);
    lgl_addr addr;
    SymRec sym;
    if (sym_append(space_, addr) && sym_getin(space_, sym, addr, false)) {
      SetSymName(sym, ChangeFileExt(fileName, ""));
      sym.entfirst = first;
      sym.entlast = last;
      sym.entcount = count;
      sym.extmin = ext.min;
      sym.extmax = ext.max;
      sym.symtype = 0;
      sym.flag = 0;
      sym_update(sym);
      quiet.reset();
      RecordSymAdd(sym);
      symbol = sym;
      success_ = true;
    }
  }
  library_.Unload();
  return success_;
}

bool RunO2cImport(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol,
                  TKVAddrSpace* space) {
  LoadBusyCursor();
  ShowBusyCursor(true);
  struct Restore {
    ~Restore() { ShowBusyCursor(false); }
  } restore;
  To2cImport import(space);
  return import.Import(symbol, fileName, settings);
}

bool ImportO2cSymbol(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol,
                     bool& scratchUsed) {
  scratchUsed = false;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  if (FindSymbolByName(space, ChangeFileExt(fileName, ""), symbol)) return true;
  return RunO2cImport(fileName, settings, symbol, space);
}

}  // namespace krvn
