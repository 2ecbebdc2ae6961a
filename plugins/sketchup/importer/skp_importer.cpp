#include "skp_importer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace skp {

using krvn::EntRecord;
using krvn::lgl_addr;

namespace {

constexpr const char* kMessageFile = "SketchUp/Import-Export/Support Files/KvSkpImporter_Messages.txt";
constexpr int32_t kSetTop = 8, kSetDefinition = 9, kSetFirstGroup = 10, kSetLast = 15;
constexpr int32_t kMaxGroupLevel = 6;
constexpr int32_t kKindLine3D = 8, kKindSymbol = 11, kKindPolygon = 14;
constexpr const char* kSupport = "support@korvane.example";

std::string Contact() { return std::string("Contact ") + kSupport + " for further assistance."; }

bool FileExists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

int32_t& GroupCounter() {
  static int32_t counter = 0;
  return counter;
}

std::string ModelNameFromPath(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string GetUtf8(SUStringRef s) {
  size_t length = 0;
  SUStringGetUTF8Length(s, &length);
  std::string text(length + 1, '\0');
  size_t count = 0;
  SUStringGetUTF8(s, length + 1, text.data(), &count);
  text.resize(count);
  return text;
}

std::string TextureLeafName(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  // A drive prefix left in a name without separators ("C:x.png").
  if (leaf.size() >= 2 && leaf[1] == ':') leaf.erase(0, 2);
  if (leaf.empty() || leaf == "." || leaf == "..") return {};
  return leaf;
}

SkpImporter::SkpImporter() {
  current_.number = -1;
  current_.text = "Message not yet initilalized";
  log_.current = &current_;
}

// ---- messages and failures -------------------------------------------------------------------

std::string SkpImporter::MessageText(int32_t n, const char* defaultText) {
  current_ = LookupMessage(defaultText, n);
  return current_.text;
}

void SkpImporter::Fail(int32_t message, const char* defaultText) {
  throw SkpToKVException(MessageText(message, defaultText));
}

void SkpImporter::Check(SUResult r, int32_t message, const char* defaultText) {
  last_ = r;
  if (r != SU_ERROR_NONE) Fail(message, defaultText);
}

void SkpImporter::ReleaseModel() {
  if (!SUIsInvalid(writer_)) SUTextureWriterRelease(&writer_);
  if (!SUIsInvalid(model_)) SUModelRelease(&model_);
  SUTerminate();
}

void SkpImporter::StartRun() {
  SUInitialize();
  BindHostApi(HostHandle());
  BindAddSkpMaterial(HostHandle());
  // Nothing is called through an empty slot: a program without one of the
  // names fails the run before anything is made.
  const std::string missing = FirstUnboundName();
  if (!missing.empty()) throw SkpToKVException("The program does not export " + missing + ".");
  ReadMessageFile(log_, kMessageFile);
}

// ---- names -----------------------------------------------------------------------------------

#define SKP_NAME_GETTER(Method, RefType, Getter, Message, Default) \
  std::string SkpImporter::Method(RefType r) {                     \
    SUStringRef s = SU_INVALID;                                    \
    SUStringCreate(&s);                                            \
    const SUResult res = Getter(r, &s);                            \
    const std::string text = res == SU_ERROR_NONE ? GetUtf8(s) : std::string(); \
    SUStringRelease(&s);                                           \
    Check(res, Message, Default);                                  \
    return text;                                                   \
  }
SKP_NAME_GETTER(MaterialName, SUMaterialRef, SUMaterialGetName, 19, "Error while getting material name.")
SKP_NAME_GETTER(LayerName, SULayerRef, SULayerGetName, 23, "Error while getting layer name.")
SKP_NAME_GETTER(DefinitionName, SUComponentDefinitionRef, SUComponentDefinitionGetName, 24,
                "Error while getting component definition name.")
SKP_NAME_GETTER(GroupName, SUGroupRef, SUGroupGetName, 25, "Error while getting group name.")
#undef SKP_NAME_GETTER

// ---- the driver ------------------------------------------------------------------------------

int32_t SkpImporter::RunImport(const std::string& fileName, const krvn::SkpImportOptionsRec& options,
                               krvn::SymRec* result) {
  try {
    StartRun();
    Status(MessageText(1, "Reading SketchUp file: ") + ": " + fileName);
    std::memcpy(texturePath_, options.ExtractedTexturePath, sizeof texturePath_);
    texturePath_[sizeof texturePath_ - 1] = '\0';
    extractTextures_ = options.ExtractTextures;
    overwriteTextures_ = options.OverwriteTextures;
    frontOverBack_ = options.FrontOverBack;
    Check(SUModelCreateFromFile(&model_, fileName.c_str()), 2, "Error while creating SketchUp model from file.");
    modelName_ = ModelNameFromPath(fileName);
    Check(SUTextureWriterCreate(&writer_), 3, "Error while creating SketchUp texture writer.");
    int32_t major = 0, minor = 0, build = 0;
    Check(SUModelGetVersion(model_, &major, &minor, &build), 4, "Error while getting SketchUp file version.");
    Status(MessageText(5, "Version") + ": " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(build) + ".");
    SUModelUnits units;
    Check(SUModelGetUnits(model_, &units), 6, "Error while getting model units.");
    scale_ = 32.0;
    KeepUserSets();
    Status(MessageText(11, "Importing Materials") + "...");
    ImportMaterials();
    Status(MessageText(12, "Importing Layers") + "...");
    ImportLayers();
    Status(MessageText(13, "Importing Component Definitions") + "...");
    ImportComponentDefinitions();
    Status(MessageText(14, "Importing Geometry") + "...");
    ImportGeometry(result);
    RestoreUserSets();
    ReleaseModel();
    Status(MessageText(15, "Import Complete."));
    return 1;
  } catch (const std::exception& e) {
    log_.failed = true;
    Status(MessageText(16, "Sorry! SketchUp import failed with exception") + ": " + e.what() +
           MessageText(18, Contact().c_str()));
  } catch (...) {
    log_.failed = true;
    Status(MessageText(17, "Sorry! SketchUp import failed with unknown exception") +
           MessageText(18, Contact().c_str()));
  }
  RestoreUserSets();
  ReleaseModel();
  return 0;
}

uint8_t SkpImporter::CheckCompatibility(const std::string& fileName) {
  try {
    StartRun();
    Check(SUModelCreateFromFile(&model_, fileName.c_str()), 2, "Error while creating SketchUp model from file.");
    int32_t major = 0, minor = 0, build = 0;
    Check(SUModelGetVersion(model_, &major, &minor, &build), 4, "Error while getting SketchUp file version.");
    const std::string line = MessageText(5, "Version") + ": " + std::to_string(major) + "." +
                             std::to_string(minor) + "." + std::to_string(build) + ".";
    std::cout << "\n " << line << std::flush;
    ReleaseModel();
    return 1;
  } catch (const SkpToKVException&) {
  } catch (const std::exception& e) {
    const std::string v = MessageText(4, "Error while getting SketchUp file version.");
    std::cout << "\n " << v << ": " << e.what() << MessageText(18, Contact().c_str()) << std::flush;
  } catch (...) {
    const std::string v = MessageText(4, "Error while getting SketchUp file version.");
    std::cout << "\n " << v << MessageText(18, Contact().c_str()) << std::flush;
  }
  ReleaseModel();
  return 0;
}

// ---- the user's members of the staging sets --------------------------------------------------

// The sets 8 to 15 stage what the import puts into its symbols: members the
// user had there before would end up inside an imported symbol. They are
// taken out for the run and put back after it.
void SkpImporter::KeepUserSets() {
  const HostApi& h = Host();
  keptMembers_.clear();
  for (int32_t set = kSetTop; set <= kSetLast; ++set) {
    krvn::ModeRecord mode{};
    h.mode_init(mode);
    h.mode_ss(mode, set);
    EntRecord e{};
    lgl_addr a{};
    for (h.ent_first(a, mode); h.ent_get(e, a, false); h.ent_next(a, e, mode)) {
      const lgl_addr addr = e.addr;
      keptMembers_.emplace_back(set, addr);
      if (keptMembers_.size() > 1000000) break;
    }
    h.ssClear(set);
  }
}

void SkpImporter::RestoreUserSets() {
  const HostApi& h = Host();
  for (const auto& [set, addr] : keptMembers_) {
    EntRecord e{};
    if (h.ent_get && h.ssAdd && h.ent_get(e, addr, false)) h.ssAdd(set, e);
  }
  keptMembers_.clear();
}

// ---- materials and layers --------------------------------------------------------------------

void SkpImporter::ImportMaterials() {
  size_t count = 0;
  Check(SUModelGetNumLayers(model_, &count), 26, "Error while getting number of layers in the model.");
  if (count > 0) {
    std::vector<SULayerRef> layers(count, SULayerRef SU_INVALID);
    Check(SUModelGetLayers(model_, count, layers.data(), &count), 27, "Error while getting layer.");
    for (size_t i = 0; i < count; ++i) {
      SUMaterialRef m = SU_INVALID;
      if (SULayerGetMaterial(layers[i], &m) == SU_ERROR_NONE) ImportMaterial(m);
    }
  }
  Check(SUModelGetNumMaterials(model_, &count), 28, "Error while getting number of materials in the model.");
  if (count == 0) return;
  std::vector<SUMaterialRef> materials(count, SUMaterialRef SU_INVALID);
  Check(SUModelGetMaterials(model_, count, materials.data(), &count), 29,
        "Error while getting materials from the model.");
  for (size_t i = 0; i < count; ++i) ImportMaterial(materials[i]);
}

void SkpImporter::ReadColour(SUMaterialRef m, uint8_t& r, uint8_t& g, uint8_t& b) {
  SUMaterialType type;
  Check(SUMaterialGetType(m, &type), 20, "Error while getting material type.");
  SUColor c;
  if (SUMaterialGetColor(m, &c) == SU_ERROR_NONE) {
    r = c.red;
    g = c.green;
    b = c.blue;
    return;
  }
  r = g = b = 255;
  std::cout << "\n" << MessageText(21, "Error while getting material color. Color defaulted to white.");
}

void SkpImporter::ImportMaterial(SUMaterialRef m) {
  if (SUIsInvalid(m)) {
    Status(MessageText(30, "Invalid material. Skipped."));
    return;
  }
  krvn::SkpMaterialRec rec{};
  rec.red = rec.green = rec.blue = 255;
  rec.useOpacity = 1;
  rec.textureWidth = rec.textureHeight = 1.0;
  const std::string name = MaterialName(m);
  CopyToShortString(name, rec.name);
  SUMaterialType type;
  Check(SUMaterialGetType(m, &type), 20, "Error while getting material type.");
  rec.type = type >= 0 && type <= 2 ? type : 0;
  ReadColour(m, rec.red, rec.green, rec.blue);
  bool useOpacity = false;
  Check(SUMaterialGetUseOpacity(m, &useOpacity), 31, "Error while getting material's opacity flag.");
  rec.useOpacity = useOpacity ? 1 : 0;
  if (useOpacity) {
    double opacity = 0;
    Check(SUMaterialGetOpacity(m, &opacity), 32, "Error while getting material's opacity.");
    rec.opacity = opacity;
  }
  SUTextureRef texture = SU_INVALID;
  if (!extractTextures_) {
    rec.type = 0;
  } else if ((rec.type == 1 || rec.type == 2) && SUMaterialGetTexture(m, &texture) == SU_ERROR_NONE) {
    SUStringRef s = SU_INVALID;
    SUStringCreate(&s);
    const SUResult res = SUTextureGetFileName(texture, &s);
    const std::string file = res == SU_ERROR_NONE ? GetUtf8(s) : std::string();
    SUStringRelease(&s);
    Check(res, 22, "Error while getting material's texture file path.");
    // The model names the file: only its last component is used, and the
    // image is written inside the texture folder and nowhere else.
    const std::string leaf = TextureLeafName(file);
    if (!leaf.empty()) {
      const std::string path = std::string(texturePath_) + leaf;
      CopyToShortString(path, rec.textureFile);
      if (!FileExists(path) || overwriteTextures_)
        Check(SUTextureWriteToFile(texture, path.c_str()), 33, "Error while writing material's texture.");
    }
    size_t w = 0, h = 0;
    double s_scale = 1, t_scale = 1;
    Check(SUTextureGetDimensions(texture, &w, &h, &s_scale, &t_scale), 34,
          "Error while getting material's texture dimensions.");
    rec.textureWidth = 0.0254 / s_scale;
    rec.textureHeight = 0.0254 / t_scale;
  }
  const int16_t number = static_cast<int16_t>(Host().addSkpMaterial(rec) & 0xFFFF);
  materialMap.emplace(name, number);
}

void SkpImporter::ImportLayers() {
  size_t count = 0;
  Check(SUModelGetNumLayers(model_, &count), 35, "Error while getting layer count.");
  if (count == 0) return;
  std::vector<SULayerRef> layers(count, SULayerRef SU_INVALID);
  Check(SUModelGetLayers(model_, count, layers.data(), &count), 36, "Error while getting layers from SketchUp model.");
  for (size_t i = 0; i < count; ++i) ImportLayer(layers[i]);
}

void SkpImporter::ImportLayer(SULayerRef l) {
  if (SUIsInvalid(l)) return;
  const HostApi& h = Host();
  const std::string name = LayerName(l);
  int16_t material = 0;
  int32_t colour = 1;
  SUMaterialRef m = SU_INVALID;
  const SUResult r = SULayerGetMaterial(l, &m);
  if (r != SU_ERROR_NO_DATA) Check(r, 37, "Error while getting front material of the face.");
  if (r == SU_ERROR_NONE) {
    uint8_t red, green, blue;
    ReadColour(m, red, green, blue);
    colour = h.getNearestColorPalleteIndex(red, green, blue);
    const std::string mname = MaterialName(m);
    const auto it = materialMap.find(mname);
    if (it != materialMap.end())
      material = it->second;
    else
      std::cout << "\n Unable to find material:  " << mname << " in the material map";
  }
  // The layer is made and linked into the drawing's layer list at once: a
  // layer outside the list would hold entities no layer walk reaches.
  krvn::LyrRecord rec{};
  if (h.lyr_new(rec) != 0) {
    std::cout << "\n Unable to get layer " << name << "in drawing database.";
    return;
  }
  rec.color = colour;
  rec.material = material;
  h.lyr_put(rec);
  const lgl_addr addr = rec.addr;
  h.setlayername_C(addr, CopyToShortString(name).c_str());
  layerMap.emplace(name, addr);
}

bool SkpImporter::AssignLayer(SUDrawingElementRef element, EntRecord& e) {
  SULayerRef l = SU_INVALID;
  SUDrawingElementGetLayer(element, &l);
  const std::string name = LayerName(l);
  const auto it = layerMap.find(name);
  if (it == layerMap.end()) {
    std::cout << "\n Unable to find layer:  " << name << " in the layer map";
    return false;
  }
  e.layer = it->second;
  return true;
}

bool SkpImporter::AssignMaterial(SUMaterialRef m, EntRecord& e) {
  if (SUIsInvalid(m)) return false;
  const std::string name = MaterialName(m);
  const auto it = materialMap.find(name);
  if (it == materialMap.end()) {
    std::cout << "\n Unable to find material:  " << name << " in the material map";
    return false;
  }
  uint8_t r = 255, g = 255, b = 255;
  SUColor c;
  if (SUMaterialGetColor(m, &c) == SU_ERROR_NONE) {
    r = c.red;
    g = c.green;
    b = c.blue;
  }
  e.material = it->second;
  e.color = Host().getNearestColorPalleteIndex(r, g, b);
  return true;
}

// ---- definitions, groups, instances ----------------------------------------------------------

void SkpImporter::MakeSymbol(int32_t set, const std::string& name, krvn::SymRec& sym) {
  const HostApi& h = Host();
  krvn::ModeRecord mode{};
  h.mode_init(mode);
  h.mode_ss(mode, set);
  h.sym_create_C(sym, mode, base_, CopyToShortString(name).c_str(), 1, 0);
  h.ssClear(set);
}

void SkpImporter::ImportComponentDefinitions() {
  size_t count = 0;
  Check(SUModelGetNumComponentDefinitions(model_, &count), 38, "Error while getting component definitions count.");
  if (count == 0) return;
  std::vector<SUComponentDefinitionRef> defs(count, SUComponentDefinitionRef SU_INVALID);
  Check(SUModelGetComponentDefinitions(model_, count, defs.data(), &count), 39,
        "Error while getting component definition.");
  for (size_t i = 0; i < count; ++i) {
    Status(MessageText(76, "Processing component ") + std::to_string(i) + "/" + std::to_string(count));
    ImportComponentDefinition(defs[i]);
  }
}

void SkpImporter::ImportComponentDefinition(SUComponentDefinitionRef d) {
  const std::string name = DefinitionName(d);
  std::cout << "\n Processing component: " << name;
  SUEntitiesRef es = SU_INVALID;
  SUComponentDefinitionGetEntities(d, &es);
  currentSet_ = kSetDefinition;
  ImportEntities(es);
  krvn::SymRec sym{};
  MakeSymbol(kSetDefinition, modelName_ + "_" + name, sym);
}

void SkpImporter::ImportGeometry(krvn::SymRec* result) {
  SUEntitiesRef es = SU_INVALID;
  Check(SUModelGetEntities(model_, &es), 40, "Error while getting entities from SketchUp model.");
  currentSet_ = kSetTop;
  ImportEntities(es);
  krvn::SymRec local{};
  MakeSymbol(kSetTop, modelName_, result ? *result : local);
}

void SkpImporter::ImportEntities(SUEntitiesRef es) {
  size_t n = 0;
  Check(SUEntitiesGetNumInstances(es, &n), 41, "Error while getting component instance count from entities.");
  if (n > 0) {
    std::vector<SUComponentInstanceRef> v(n, SUComponentInstanceRef SU_INVALID);
    Check(SUEntitiesGetInstances(es, n, v.data(), &n), 42, "Error while getting component instances from entities.");
    for (size_t i = 0; i < n; ++i) ImportComponentInstance(v[i]);
  }
  Check(SUEntitiesGetNumGroups(es, &n), 43, "Error while getting groups count from entities.");
  if (n > 0) {
    std::vector<SUGroupRef> v(n, SUGroupRef SU_INVALID);
    Check(SUEntitiesGetGroups(es, n, v.data(), &n), 44, "Error while getting groups from entities.");
    for (size_t i = 0; i < n; ++i) ImportGroup(v[i]);
  }
  Check(SUEntitiesGetNumFaces(es, &n), 45, "Error while getting face count from entities.");
  if (n > 0) {
    std::vector<SUFaceRef> v(n, SUFaceRef SU_INVALID);
    Check(SUEntitiesGetFaces(es, n, v.data(), &n), 46, "Error while getting faces from entities.");
    for (size_t i = 0; i < n; ++i) ImportFace(v[i]);
  }
  Check(SUEntitiesGetNumEdges(es, true, &n), 47, "Error while getting edge count from entities.");
  if (n > 0) {
    std::vector<SUEdgeRef> v(n, SUEdgeRef SU_INVALID);
    Check(SUEntitiesGetEdges(es, true, n, v.data(), &n), 48, "Error while getting edges from entities.");
    for (size_t i = 0; i < n; ++i) {
      // An edge of a curve comes in with its curve below, once.
      SUCurveRef curve = SU_INVALID;
      if (SUEdgeGetCurve(v[i], &curve) == SU_ERROR_NONE && !SUIsInvalid(curve)) continue;
      ImportEdge(v[i]);
    }
  }
  Check(SUEntitiesGetNumCurves(es, &n), 49, "Error while getting curve count from entities.");
  if (n > 0) {
    std::vector<SUCurveRef> v(n, SUCurveRef SU_INVALID);
    Check(SUEntitiesGetCurves(es, n, v.data(), &n), 50, "Error while getting curves from entities.");
    for (size_t i = 0; i < n; ++i) ImportCurve(v[i]);
  }
}

void SkpImporter::PlaceInstance(const std::string& symbolName, SUDrawingElementRef element,
                                const SUTransformation& t, int32_t set) {
  const HostApi& h = Host();
  EntRecord e{};
  h.ent_init(e, kKindSymbol);
  h.ent_add(e);
  e.sym.symname.set(symbolName.substr(0, 255));
  AssignLayer(element, e);
  SUMaterialRef m = SU_INVALID;
  if (SUDrawingElementGetMaterial(element, &m) == SU_ERROR_NONE) AssignMaterial(m, e);
  krvn::mat4 M;
  h.setident(M);
  for (int i = 0; i < 16; ++i) M.m[i / 4][i % 4] = t.values[i];
  for (int i = 12; i < 15; ++i) M.m[3][i - 12] *= scale_;
  h.ent_tran(e, M, true, true);
  h.ent_update(e);
  h.ssAdd(set, e);
}

void SkpImporter::ImportComponentInstance(SUComponentInstanceRef i) {
  SUComponentDefinitionRef d = SU_INVALID;
  Check(SUComponentInstanceGetDefinition(i, &d), 51,
        "Error while getting component definition from component instance.");
  const std::string name = modelName_ + "_" + DefinitionName(d);
  SUTransformation t;
  Check(SUComponentInstanceGetTransform(i, &t), 52, "Error while getting transformation matrix component instance.");
  PlaceInstance(name, SUComponentInstanceToDrawingElement(i), t, currentSet_);
}

void SkpImporter::ImportGroup(SUGroupRef g) {
  const int32_t parentSet = currentSet_;
  std::string name = GroupName(g);
  if (name.empty()) name = "Unnamed";
  const std::string symbolName = modelName_ + "_Group#" + std::to_string(GroupCounter()) + "_" + name;
  ++GroupCounter();
  SUEntitiesRef es = SU_INVALID;
  Check(SUGroupGetEntities(g, &es), 53, "Error while getting entites from group.");
  ++level_;
  SUMaterialRef gm = SU_INVALID;
  if (SUDrawingElementGetMaterial(SUGroupToDrawingElement(g), &gm) != SU_ERROR_NONE) gm = SU_INVALID;
  frontStack_.push_back(gm);
  backStack_.push_back(gm);
  int32_t level = level_;
  if (level > kMaxGroupLevel) {
    Status("Warning: Reached maximum level of nesting for groups. Improper grouping may occur.");
    level = kMaxGroupLevel;
  }
  currentSet_ = kSetFirstGroup + level - 1;
  if (currentSet_ > kSetLast) currentSet_ = kSetLast;
  ImportEntities(es);
  --level_;
  if (!frontStack_.empty()) frontStack_.pop_back();
  if (!backStack_.empty()) backStack_.pop_back();
  krvn::SymRec sym{};
  MakeSymbol(currentSet_, symbolName, sym);
  currentSet_ = parentSet;
  SUTransformation t;
  Check(SUGroupGetTransform(g, &t), 54, "Error while getting component definition from component instance.");
  PlaceInstance(symbolName, SUGroupToDrawingElement(g), t, parentSet);
}

// ---- faces, edges, curves --------------------------------------------------------------------

SUMaterialRef SkpImporter::InheritedMaterial(bool front) const {
  const auto& stack = front ? frontStack_ : backStack_;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (!SUIsInvalid(*it)) return *it;
  return SU_INVALID;
}

bool SkpImporter::LoopToPolygon(SULoopRef loop, EntRecord& e) {
  size_t n = 0;
  Check(SULoopGetNumVertices(loop, &n), 56, "Error while getting outer loop of the face.");
  if (n == 0) return false;
  if (n > static_cast<size_t>(krvn::kPolyMaxVerts)) {
    Status(MessageText(70, "Encountered polygon with ") + std::to_string(n) +
           MessageText(71, " vertices. [ Polygon with > 256 vertices are filtered out]"));
    return false;
  }
  Host().ent_init(e, kKindPolygon);
  e.poly.nverts = static_cast<int32_t>(n);
  std::vector<SUVertexRef> v(n, SUVertexRef SU_INVALID);
  Check(SULoopGetVertices(loop, n, v.data(), &n), 72, "Error while getting vertices from the loop.");
  for (size_t i = 0; i < n; ++i) {
    SUPoint3D p;
    Check(SUVertexGetPosition(v[i], &p), 72, "Error while getting coordinates of the vertex.");
    e.poly.verts[i] = krvn::point{p.x * scale_, p.y * scale_, p.z * scale_};
    e.poly.edgeflags[i] = 1;
  }
  return true;
}

void SkpImporter::ImportFace(SUFaceRef f) {
  if (SUIsInvalid(f)) return;
  const HostApi& h = Host();
  size_t inner = 0;
  Check(SUFaceGetNumInnerLoops(f, &inner), 55, "Error while getting inner loop count of the face.");
  SULoopRef outer = SU_INVALID;
  Check(SUFaceGetOuterLoop(f, &outer), 56, "Error while getting outer loop of the face.");
  EntRecord e{};
  if (!LoopToPolygon(outer, e)) return;
  h.ent_add(e);
  const SUDrawingElementRef element = SUFaceToDrawingElement(f);
  SULayerRef layer = SU_INVALID;
  const SUResult lr = SUDrawingElementGetLayer(element, &layer);
  if (inner == 0) Check(lr, 57, "Error while getting layer of the face.");
  if (AssignLayer(element, e)) h.ent_update(e);
  SUMaterialRef m = SU_INVALID;
  const SUResult mr = frontOverBack_ ? SUFaceGetFrontMaterial(f, &m) : SUFaceGetBackMaterial(f, &m);
  if (mr == SU_ERROR_NO_DATA)
    m = InheritedMaterial(frontOverBack_ != 0);
  else if (inner == 0)
    Check(mr, 58, "Error while getting front material of the face.");
  else
    Check(mr, 59, "Error while getting material of the face.");
  if (!SUIsInvalid(m) && AssignMaterial(m, e)) h.ent_update(e);
  if (inner > 0) {
    Check(SUFaceGetNumInnerLoops(f, &inner), 60, "Error while getting inner loop count of the face.");
    std::vector<SULoopRef> loops(inner, SULoopRef SU_INVALID);
    Check(SUFaceGetInnerLoops(f, inner, loops.data(), &inner), 61, "Error while getting inner loops of the face.");
    for (size_t i = 0; i < inner; ++i) {
      size_t n = 0;
      Check(SULoopGetNumVertices(loops[i], &n), 62, "Error while getting vertices of inner loop.");
      EntRecord v{};
      if (LoopToPolygon(loops[i], v)) h.void_add(e, v);
    }
  }
  h.ssAdd(currentSet_, e);
}

void SkpImporter::ImportEdge(SUEdgeRef edge) {
  if (SUIsInvalid(edge)) return;
  const HostApi& h = Host();
  EntRecord e{};
  h.ent_init(e, kKindLine3D);
  SUVertexRef v = SU_INVALID;
  SUPoint3D p;
  Check(SUEdgeGetStartVertex(edge, &v), 63, "Error while getting start vertex of edge.");
  Check(SUVertexGetPosition(v, &p), 64, "Error while getting start vertex coordinates of edge.");
  e.line.p1 = krvn::point{p.x * scale_, p.y * scale_, p.z * scale_};
  Check(SUEdgeGetEndVertex(edge, &v), 65, "Error while getting end vertex of edge.");
  Check(SUVertexGetPosition(v, &p), 66, "Error while getting end vertex coordinates of edge.");
  e.line.p2 = krvn::point{p.x * scale_, p.y * scale_, p.z * scale_};
  h.ent_add(e);
  if (AssignLayer(SUEdgeToDrawingElement(edge), e)) h.ent_update(e);
  SUColor c;
  const SUResult cr = SUEdgeGetColor(edge, &c);
  if (cr == SU_ERROR_NONE) {
    e.color = h.getNearestColorPalleteIndex(c.red, c.green, c.blue);
    h.ent_update(e);
  } else if (cr != SU_ERROR_NO_DATA) {
    Check(cr, 67, "Error while getting color of the edge.");
  }
  h.ssAdd(currentSet_, e);
}

void SkpImporter::ImportCurve(SUCurveRef c) {
  if (SUIsInvalid(c)) return;
  size_t n = 0;
  Check(SUCurveGetNumEdges(c, &n), 68, "Error while getting edge-count of the curve.");
  std::vector<SUEdgeRef> edges(n, SUEdgeRef SU_INVALID);
  Check(SUCurveGetEdges(c, n, edges.data(), &n), 69, "Error while getting edges of the curve.");
  for (size_t i = 0; i < n; ++i) ImportEdge(edges[i]);
}

}  // namespace skp
