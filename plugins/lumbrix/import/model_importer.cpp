#include "model_importer.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "lumbrix/core/material_file.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/core/splash_screen.h"
#include "lumbrix/import/host_calls.h"

namespace lumbrix {

using krvn::EntRecord;
using krvn::lgl_addr;
using krvn::LyrRecord;
using krvn::mat4;
using krvn::ModeRecord;
using krvn::point;

namespace {

constexpr int32_t kSelectionSet = kImportSelectionSet;
constexpr int32_t kKindXRef = 12;
constexpr int32_t kKindSymbol = 11;
// A layer chain longer than this is damaged.
constexpr int kMaxLayers = 1000000;

void logLine(const std::string& text) {
  if (PluginConfig* config = state().config) config->writeLog(text, false, true);
}

LMX::Vector3Df toFloats(const point& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Every layer of the drawing in chain order; a read that fails or an
// address met again ends the chain.
template <typename Visit>
void eachLayer(Visit visit) {
  const HostApi& api = hostApi();
  lgl_addr at{-1, 0};
  api.lyr_first_C(&at);
  host::ChainGuard guard;
  LyrRecord layer;
  for (int n = 0; n < kMaxLayers && !krvn::isnil(at) && guard.visit(at) && api.lyr_get(at, layer); ++n) {
    visit(at, layer);
    const lgl_addr next = layer.next;
    at = next;
  }
}

// What every mode starts from: a pipe context that finds the importer in
// its user slot, the identity and an empty walk record.
void startMode(ModelImporter* importer, krvn::PipeCtx& pipe, mat4& matrix, ModeRecord& walk) {
  const HostApi& api = hostApi();
  host::pipe_init(pipe);
  pipe.owner = importer;
  api.setident(matrix);
  api.mode_init(walk);
}

// The model's box: the extents of what the walk reaches, as floats.
void boxFromWalk(LMX::Model& model, ModeRecord& walk) {
  point lo{0, 0, 0}, hi{0, 0, 0};
  hostApi().extents_mode(walk, lo, hi);
  model.boundingBox().setMinExtent(toFloats(lo));
  model.boundingBox().setMaxExtent(toFloats(hi));
}

// A walk over one layer of the drawing.
ModeRecord layerWalk(lgl_addr layer) {
  ModeRecord one;
  hostApi().mode_init(one);
  hostApi().mode_1lyr(one, layer);
  return one;
}

// Adds the layer to the model under the next id, holding one part so far.
int32_t addModelLayer(LMX::Model& model, LMX::Layer layer) {
  const auto id = static_cast<int32_t>(model.layers().size());
  layer.setID(id);
  layer.setPartCount(1);
  model.addLayer(layer);
  return id;
}

// The name of the symbol that a picked reference's drawing is bound to:
// the host binds a reference into a symbol named after the file's title,
// so the reference's name (a path) is taken without its folder and its
// extension.
std::string boundSymbolName(std::string name) {
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

bool LengthThenNoCaseLess::operator()(const std::string& a, const std::string& b) const {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y;
  }
  return false;
}

ModelImporter::ModelImporter() = default;

void ModelImporter::setParameters(const ILumbrixNXParameters& p) {
  parameters_ = p;
  rebuildExcludedKinds();
}

void ModelImporter::rebuildExcludedKinds() {
  excludedKinds_.clear();
  const uint8_t* kinds = parameters_.excludedTypes;
  if (parameters_.typeFilterOn && kinds) excludedKinds_.assign(kinds, kinds + parameters_.excludedTypeCount);
  std::sort(excludedKinds_.begin(), excludedKinds_.end());
}

void ModelImporter::resetImportState() {
  rebuildExcludedKinds();
  smartModel_ = nullptr;
  smartLayerID_ = 0;
  exploding_ = false;
  capturedOrigin_ = point{0, 0, 0};
  capturedMaterial_ = krvn::MaterialRec{};
  depth_ = 0;
  materialMap_.clear();
  hostMaterials_.clear();
  lineWork_ = LMX::LineWork();
  clearPart();
  triangleCount_ = 0;
}

void ModelImporter::showProgress(const char* text, int percent) const {
  if (SplashScreen* splash = state().splash) splash->showStatus(QString::fromLatin1(text), percent, Qt::white);
}

int ModelImporter::importModel(LMX::Model& model, std::vector<SavedView>& savedViews, int mode,
                               const std::string& symbolFile) {
  const HostApi& api = hostApi();
  uint8_t version[256] = {};
  api.getKVMLVersion(version);
  logLine(" Import model to LumbrixNX...");
  logLine(" Using KVML Version: " + std::string(reinterpret_cast<const char*>(version + 1), version[0]));

  resetImportState();
  materialByEntity_ = api.Read_Ini_Bool_C("o2cViewer", "Material by Entity", true);
  if (parameters_.materialsByLayer == 1) materialsByLayer_ = true;
  if (parameters_.materialsByLayer == 0) materialsByLayer_ = false;

  mode_ = mode;
  if (mode == 1) {
    importSymbolFile(symbolFile, model);
  } else if (mode == 2) {
    importPickedEntity(model);
  } else {
    mode_ = 0;
    importDrawing(model);
  }

  for (LMX::Material& material : *model.getMaterialsPtr()) loadMaterialTexture(material);

  std::vector<LMX::Part>& parts = *model.getPartsPtr();
  const size_t n = parts.size();
  double last = 0;
  for (size_t i = 0; i < n; ++i) {
    const double p = static_cast<double>(i) / static_cast<double>(n);
    if (p - last > 0.009) {
      last = p;
      showProgress("Generating topology for the entity...", static_cast<int>(p * 100));
    }
    LMX::Part& part = parts[i];
    for (LMX::Face& f : *part.getFacesPtr()) f.setParentPart(&part);
    part.initializeTopology();
    part.updateFaceNormals();
    part.updateVertexNormals();
    part.updateFaceCentroids();
    part.updateEqOfPlanes();
  }

  showProgress("Processing transparent entities...", 0);
  model.transparencyHandler()->initialize();

  showProgress("Importing saved views...", 0);
  readSavedViews(savedViews);
  return 1;
}

bool ModelImporter::accepted(const EntRecord& e) const {
  if (selectionSetOnly_) return hostApi().ssMember(kSelectionSet, e);
  if (parameters_.sizeFilterOn) return passesSizeFilter(e);
  return true;
}

void ModelImporter::importDrawing(LMX::Model& model) {
  const HostApi& api = hostApi();
  applyFiltersToEmbedded_ = api.Read_Ini_Bool_C("Lumbrix", "Apply Filters To Embedded Entities", true);
  krvn::PipeCtx pipe;
  mat4 matrix;
  ModeRecord walk;
  startMode(this, pipe, matrix, walk);

  selectionSetOnly_ = api.ssLength(kSelectionSet) != 0;
  if (selectionSetOnly_) {
    api.mode_ss(walk, kSelectionSet);
  } else {
    api.mode_lyr(walk, 1);
    if (parameters_.typeFilterOn) applyTypeFilter(walk);
  }
  boxFromWalk(model, walk);

  showProgress("Triangulating model. Please wait...", 0);

  // Counting pass: the totals reserve the model's lists once and give the
  // progress bar its end.
  int64_t total = 0;
  size_t layersWithEntities = 0;
  eachLayer([&](lgl_addr at, const LyrRecord& layer) {
    if (!layer.on) return;
    ModeRecord one = layerWalk(at);
    if (parameters_.typeFilterOn && !selectionSetOnly_) applyTypeFilter(one);
    int64_t count = 0;
    host::eachEntity(one, [&](const EntRecord& e) {
      if (accepted(e)) ++count;
      return true;
    });
    total += count;
    if (count >= 1) ++layersWithEntities;
  });
  model.getLayersPtr()->reserve(layersWithEntities);
  model.getPartsPtr()->reserve(static_cast<size_t>(total));

  lgl_addr current{-1, 0};
  api.getlyrcurr_C(&current);
  host::Text currentName;
  api.getlyrname_C(current, currentName.chars);
  const std::string currentLayer = currentName.str();

  int64_t imported = 0;
  double last = 0;
  eachLayer([&](lgl_addr at, const LyrRecord& layer) {
    if (!layer.on) return;
    LMX::Layer converted = convertLayer(layer);
    const int32_t id = static_cast<int32_t>(model.layers().size());
    converted.setID(id);
    model.addLayer(converted);
    if (converted.name() == currentLayer) model.setActiveLayer(id);
    ModeRecord one = layerWalk(at);
    if (parameters_.typeFilterOn && parameters_.excludedTypes) applyTypeFilter(one);
    int32_t count = 0;
    host::eachEntity(one, [&](const EntRecord& e) {
      if (accepted(e)) {
        ++imported;
        ++count;
        api.setident(matrix);
        convertEntity(model, id, e, pipe, matrix);
      }
      const double p = total > 0 ? static_cast<double>(imported) / static_cast<double>(total) : 0;
      if (p - last > 0.009) {
        last = p;
        showProgress("Triangulating model...", static_cast<int>(p * 100));
      }
      return true;
    });
    if (LMX::Layer* l = model.layerPtr(id)) l->setPartCount(count);
  });
}

void ModelImporter::importSymbolFile(const std::string& fileName, LMX::Model& model) {
  const HostApi& api = hostApi();
  // The host takes the name into a short string; a longer name would be
  // read as another file.
  lgl_addr symbolAddr{-1, 0};
  krvn::SymRec symbol{};
  if (fileName.size() > 255 || api.sym_read_C(fileName.c_str(), fileName.c_str(), symbolAddr) != 0 ||
      !api.sym_get(symbol, symbolAddr)) {
    logLine(" Error in reading symbol file " + fileName.substr(0, 255));
    return;
  }
  krvn::PipeCtx pipe;
  mat4 matrix;
  ModeRecord walk;
  startMode(this, pipe, matrix, walk);
  api.mode_sym(walk, symbol);
  boxFromWalk(model, walk);

  std::map<std::string, int32_t, LengthThenNoCaseLess> layers;
  host::ChainGuard guard;
  EntRecord e;
  const lgl_addr firstEntity = symbol.entfirst;
  for (lgl_addr at = firstEntity; !krvn::isnil(at) && guard.visit(at) && api.ent_get(e, at, true);) {
    const lgl_addr next = e.next;
    at = next;
    api.setident(matrix);
    LyrRecord layer{};
    const lgl_addr layerAddr = e.layer;
    api.lyr_get(layerAddr, layer);
    const LMX::Layer converted = convertLayer(layer);
    int32_t id;
    if (auto it = layers.find(converted.name()); it == layers.end()) {
      id = addModelLayer(model, converted);
      layers.emplace(converted.name(), id);
    } else {
      id = it->second;
      if (LMX::Layer* l = model.layerPtr(id)) l->setPartCount(l->partCount() + 1);
    }
    const EntRecord entity = e;
    convertEntity(model, id, entity, pipe, matrix);
  }
}

void ModelImporter::importPickedEntity(LMX::Model& model) {
  const HostApi& api = hostApi();
  krvn::PipeCtx pipe;
  mat4 matrix;
  ModeRecord walk;
  startMode(this, pipe, matrix, walk);

  lgl_addr picked{-1, 0};
  api.ctrlRightClickEntAddr(&picked);
  EntRecord e;
  if (krvn::isnil(picked) || !api.ent_get(e, picked, true)) {
    logLine(" No picked entity to import");
    return;
  }
  api.mode_1ent(walk, e);
  LyrRecord layer{};
  const lgl_addr layerAddr = e.layer;
  api.lyr_get(layerAddr, layer);
  const int32_t id = addModelLayer(model, convertLayer(layer));
  model.setActiveLayer(id);

  boxFromWalk(model, walk);
  showProgress("Triangulating model. Please wait...", 0);

  if (e.kind != kKindXRef) {
    convertEntity(model, id, e, pipe, matrix);
    return;
  }
  host::Text xrefName;
  api.xref_name_C(e, xrefName.chars);
  const std::string name = boundSymbolName(xrefName.str());
  lgl_addr symbolAddr{-1, 0};
  if (!api.symfind_C(name.c_str(), symbolAddr)) {
    logLine(" Could not find symbol");
    return;
  }
  ModeRecord instances;
  api.mode_init(instances);
  api.mode_lyr(instances, 2);
  api.mode_enttype(instances, kKindSymbol);
  host::eachEntity(instances, [&](const EntRecord& inst) {
    const lgl_addr instanceSymbol = inst.sym.symaddr;
    if (inst.kind != kKindSymbol || !api.eq_lgl_addr(instanceSymbol, symbolAddr)) return true;
    const EntRecord found = inst;
    convertEntity(model, id, found, pipe, matrix);
    return false;
  });
}

void ModelImporter::applyTypeFilter(ModeRecord& mode) const {
  mode.kindOn = 1;
  for (int k = 0; k < krvn::kEntKindMax; ++k) mode.kinds[k] = 1;
  const uint8_t* kinds = parameters_.excludedTypes;
  if (!kinds) return;
  for (int i = 0; i < parameters_.excludedTypeCount; ++i) {
    const int kind = kinds[i];
    if (kind >= krvn::kEntKindMin && kind <= krvn::kEntKindMax) mode.kinds[kind - 1] = 0;
  }
}

bool ModelImporter::passesSizeFilter(const EntRecord& e) const {
  point lo{0, 0, 0}, hi{0, 0, 0};
  // Forced: a paper-space entity measures nothing otherwise.
  if (!hostApi().ent_extent(e, lo, hi, true)) return false;
  const float dx = static_cast<float>(std::fabs(hi.x - lo.x));
  const float dy = static_cast<float>(std::fabs(hi.y - lo.y));
  const float dz = static_cast<float>(std::fabs(hi.z - lo.z));
  return static_cast<double>(std::max({dx, dy, dz})) > parameters_.minimumSize;
}

bool ModelImporter::isExcludedType(int32_t kind) const {
  return kind >= 0 && kind <= 255 &&
         std::binary_search(excludedKinds_.begin(), excludedKinds_.end(), static_cast<uint8_t>(kind));
}

bool ModelImporter::passesEmbeddedFilters(const EntRecord& e) const {
  return (!parameters_.typeFilterOn || !isExcludedType(e.kind)) &&
         (!parameters_.sizeFilterOn || passesSizeFilter(e));
}

}  // namespace lumbrix
