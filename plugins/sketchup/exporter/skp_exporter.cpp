// The export driver, the program functions it binds, the layers and
// materials, the symbols as component definitions, and the camera and unit
// options of the model.
#include "skp_exporter.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <set>
#include <type_traits>
#include <utility>

namespace skp {

using krvn::EntRecord;
using krvn::lgl_addr;
using krvn::LyrRecord;
using krvn::MaterialRec;
using krvn::mat4;
using krvn::point;

namespace {

constexpr const char* kMessageFile = "SketchUp/Import-Export/Support Files/KvSkpExporter_Messages.txt";
constexpr const char* kContact = "Contact support@korvane.example for further assistance.";
// Sv byte: symbol parts on layers that are off are left out of definitions.
constexpr size_t kSvSkipOffSymbolParts = 1143;
constexpr double kMetresToInches = 39.3701;

uint64_t AddrKey(lgl_addr a) {
  return static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 32 | static_cast<uint32_t>(a.offset);
}

std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// ---- the program's functions --------------------------------------------------------------

ExportHostApi& ExportHost() {
  static ExportHostApi api;
  return api;
}

std::string BindExportHostApi(const KrvnHost* host) {
  BindHostApi(host);
  if (host && host->size < krvn_api::kKrvnHostSize) host = nullptr;
  ExportHostApi& api = ExportHost();
  std::string missing;
  auto bind = [&](auto& slot, const char* name) {
    slot = host && host->lookup ? reinterpret_cast<std::remove_reference_t<decltype(slot)>>(host->lookup(name))
                                : nullptr;
    if (!slot && missing.empty()) missing = name;
  };
#define SKP_BIND(name) bind(api.name, #name)
  SKP_BIND(Read_Ini_Bool_C);
  SKP_BIND(PGSv);
  SKP_BIND(PGSavevar);
  SKP_BIND(pipe_init);
  SKP_BIND(mode_init);
  SKP_BIND(mode_lyr);
  SKP_BIND(lyr_first_C);
  SKP_BIND(getlyrname_C);
  SKP_BIND(lyr_get);
  SKP_BIND(lyr_ison);
  SKP_BIND(minmax_xyz);
  SKP_BIND(ImgFileExists);
  SKP_BIND(GetEntityMaterial);
  SKP_BIND(setident);
  SKP_BIND(sym_clearRef);
  SKP_BIND(sym_ref);
  SKP_BIND(sym_get);
  SKP_BIND(sym_first_C);
  SKP_BIND(ent_get);
  SKP_BIND(ent_first_C);
  SKP_BIND(ent_next_C);
  SKP_BIND(xformpt);
  SKP_BIND(subpnt);
  SKP_BIND(mulpnt);
  SKP_BIND(setpoint);
  SKP_BIND(samepnt3);
  SKP_BIND(maximum3);
  SKP_BIND(poly3_ent);
  SKP_BIND(draw_ent);
  SKP_BIND(SmartEntity2RegularEntities);
#undef SKP_BIND
  if (missing.empty() && !Host().wrtmsg_C) missing = "wrtmsg_C";
  if (missing.empty() && !Host().getpath_C) missing = "getpath_C";
  return missing;
}

const char* ShortStringToText(const uint8_t* s, int buffer) {
  static char buffers[2][255];
  char* out = buffers[buffer == 1 ? 0 : 1];
  size_t n = s ? s[0] : 0;
  if (n == 255) n = 254;
  if (n) std::memcpy(out, s + 1, n);
  out[n] = '\0';
  return out;
}

SUModelVersion SkpModelVersionOf(int32_t version) {
  switch (version) {
    case 2014: return SUModelVersion_SU2014;
    case 2013: return SUModelVersion_SU2013;
    case 8: return SUModelVersion_SU8;
    case 7: return SUModelVersion_SU7;
    default: return SUModelVersion_SU2015;
  }
}

void SkpUnitsOf(int32_t unitType, int32_t& lengthFormat, int32_t& lengthUnit) {
  struct Row {
    int32_t format, unit;
  };
  static const Row kRows[] = {{1, 0}, {2, 1}, {0, 1}, {0, 4}, {3, 0}, {0, 0}, {0, 3}, {0, 2}, {0, 4}};
  const Row r = unitType >= 0 && unitType <= 8 ? kRows[unitType] : Row{0, 0};
  lengthFormat = r.format;
  lengthUnit = r.unit;
}

// ---- the run object -------------------------------------------------------------------------

SkpExporter::SkpExporter() {
  current_.number = -1;
  current_.text = "Message not yet initilalized";
  log_.current = &current_;
  log_.logFileName = "SketchUp/Import-Export/Export Log.txt";
  log_.dateMessage = 66;
  log_.closingMessage = 67;
  log_.closingDefault =
      "Please send the Korvane file which fails to export along with this log file to support@korvane.example "
      "for troubleshooting.";
  log_.logFailedMessage = 68;
  log_.cutForMessageLine = true;
}

SkpExporter::~SkpExporter() {
  if (!SUIsInvalid(input_)) SUGeometryInputRelease(&input_);
}

std::string SkpExporter::MessageText(int32_t n, const char* defaultText) {
  current_ = LookupMessage(defaultText, n);
  return current_.text;
}

void SkpExporter::Fail(int32_t message, const char* defaultText) {
  throw KVToSkpException(MessageText(message, defaultText));
}

void SkpExporter::Check(SUResult r, int32_t message, const char* defaultText) {
  last_ = r;
  if (r != SU_ERROR_NONE) Fail(message, defaultText);
}

void SkpExporter::RethrowPending() {
  if (!pending_) return;
  std::exception_ptr p = std::exchange(pending_, nullptr);
  std::rethrow_exception(p);
}

void SkpExporter::ReleaseModel() {
  if (!SUIsInvalid(input_)) SUGeometryInputRelease(&input_);
  if (!SUIsInvalid(writer_)) SUTextureWriterRelease(&writer_);
  if (!SUIsInvalid(model_)) SUModelRelease(&model_);
  SUTerminate();
}

// ---- the driver -------------------------------------------------------------------------------

int32_t SkpExporter::RunExport(int32_t layerScope, const std::string& fileName, int32_t version) {
  try {
    SUInitialize();
    const std::string missing = BindExportHostApi(HostHandle());
    ReadMessageFile(log_, kMessageFile);
    // Nothing is called through an empty slot.
    if (!missing.empty()) throw KVToSkpException("The program does not export " + missing + ".");
    const ExportHostApi& h = ExportHost();
    Status(MessageText(1, "Preparing to export file") + ": " + fileName);
    Status(MessageText(2, "SketchUp export started") + "...");
    materialByEntity_ = h.Read_Ini_Bool_C("o2cViewer", "Material by Entity", true) ? 1 : 0;
    triangulated_ = h.Read_Ini_Bool_C("SketchUp", "Triangulated Model", false) ? 1 : 0;
    const krvn::SvRecord* sv = h.PGSv();
    materialByLayer_ = sv && sv->bytes[krvn::kSvViewerObjectsBy] == 0 ? 1 : 0;
    Check(SUModelCreate(&model_), 3, "Error while creating SketchUp model.");
    Check(SUTextureWriterCreate(&writer_), 4, "Error while creating SketchUp texture writer.");

    krvn::PipeCtx ctx;
    h.pipe_init(ctx);
    ctx.owner = this;
    krvn::ModeRecord mode{};
    h.mode_init(mode);
    h.mode_lyr(mode, layerScope);

    Status(MessageText(5, "Processing layers") + "...");
    ExportLayers(layerScope);
    Status(MessageText(6, "Processing component definitions") + "...");
    ExportComponentDefinitions(ctx, mode);
    Status(MessageText(7, "Processing geometry") + "...");
    ExportGeometry(ctx, mode);
    Status(MessageText(8, "Setting camera") + "...");
    SetCamera();
    Status(MessageText(9, "Setting file options") + "...");
    SetUnitsOptions();
    Check(SUModelSaveToFileWithVersion(model_, fileName.c_str(), SkpModelVersionOf(version)), 10,
          "Error while saving SketchUp file.");
    ReleaseModel();
    Status(MessageText(11, "SketchUp export complete."));
    return 1;
  } catch (const std::exception& e) {
    ReleaseModel();
    log_.failed = true;
    const std::string head = MessageText(12, "Sorry! SketchUp export failed with exception");
    Status(head + ": " + e.what() + MessageText(13, kContact));
  } catch (...) {
    ReleaseModel();
    log_.failed = true;
    const std::string head = MessageText(14, "Sorry! SketchUp export failed with unknown exception.");
    Status(head + MessageText(13, kContact));
  }
  return 0;
}

// ---- layers and materials ----------------------------------------------------------------------

void SkpExporter::ExportLayers(int32_t scope) {
  const ExportHostApi& h = ExportHost();
  lgl_addr at{-1, 0};
  h.lyr_first_C(&at);
  std::set<uint64_t> seen;
  LyrRecord l{};
  // A damaged chain that comes round again ends the walk.
  while (seen.insert(AddrKey(at)).second && h.lyr_get(at, l)) {
    const lgl_addr next = l.next;
    if (scope == 2 || (scope == 1 && l.on != 0)) ExportLayer(l);
    at = next;
  }
}

void SkpExporter::ExportLayer(const LyrRecord& record) {
  const ExportHostApi& h = ExportHost();
  SULayerRef layer = SU_INVALID;
  Check(SULayerCreate(&layer), 23, "Error while creating layer.");
  char name[256] = {};
  h.getlyrname_C(record.addr, name);
  name[255] = '\0';
  Check(SULayerSetName(layer, name), 24, "Error while setting layer name.");
  Check(SULayerSetVisibility(layer, record.on != 0), 25, "Error while setting layer visibility.");
  if (record.entcount > 0) {
    const point lo = record.extmin;
    const point hi = record.extmax;
    for (const point& corner : {lo, hi})
      // A corner that is no number would leave the camera nowhere.
      if (Finite(corner)) h.minmax_xyz(extMin_, extMax_, corner.x, corner.y, corner.z);
  }
  Check(SUModelAddLayers(model_, 1, &layer), 26, "Error while adding layer to the model.");
  layerMap_.emplace(name, layer);
}

SULayerRef SkpExporter::FindEntityLayer(const EntRecord& e) {
  char name[256] = {};
  ExportHost().getlyrname_C(e.layer, name);
  name[255] = '\0';
  const auto it = layerMap_.find(name);
  return it == layerMap_.end() ? SULayerRef SU_INVALID : it->second;
}

SUMaterialRef SkpExporter::FindOrExportMaterial(const EntRecord& e) {
  MaterialRec m{};
  ExportHost().GetEntityMaterial(e, materialByEntity_ != 0, materialByLayer_ != 0, m);
  uint8_t name[256];
  std::memcpy(name, reinterpret_cast<const uint8_t*>(&m) + offsetof(MaterialRec, name), sizeof name);
  const auto it = materialMap_.find(ShortStringToText(name, 2));
  if (it != materialMap_.end()) return it->second;
  return ExportMaterial(m);
}

SUMaterialRef SkpExporter::ExportMaterial(const MaterialRec& m) {
  const ExportHostApi& h = ExportHost();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
  uint8_t nameBytes[256], textureBytes[256];
  std::memcpy(nameBytes, bytes + offsetof(MaterialRec, name), sizeof nameBytes);
  std::memcpy(textureBytes, bytes + offsetof(MaterialRec, texture), sizeof textureBytes);
  SUMaterialRef material = SU_INVALID;
  Check(SUMaterialCreate(&material), 15, "Error while creating material.");
  const std::string name = ShortStringToText(nameBytes, 1);
  Check(SUMaterialSetName(material, name.c_str()), 16, "Error while setting material name.");
  const int32_t rgb = m.diffuseColor;
  const SUColor colour{static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                       static_cast<uint8_t>((rgb >> 16) & 0xFF), 255};
  Check(SUMaterialSetColor(material, &colour), 17, "Error while setting material color.");
  // The drawing keeps an opacity percent (100 opaque): below 100 the
  // material is see-through by that much.
  const int32_t opacity = m.opacityPct;
  const bool useOpacity = opacity < 100;
  Check(SUMaterialSetUseOpacity(material, useOpacity), 18, "Error while setting material's 'use alpha' property.");
  if (useOpacity)
    Check(SUMaterialSetOpacity(material, opacity <= 0 ? 0.0 : opacity / 100.0), 19,
          "Error while setting material opacity.");
  if (m.textureOn != 0) {
    // The program may rewrite its copy to where it found the image; the
    // texture is made from the material's own path.
    uint8_t probe[256];
    std::memcpy(probe, textureBytes, sizeof probe);
    if (h.ImgFileExists(probe)) {
      const double size = m.textureScale;
      const double scale = size * kMetresToInches;
      const std::string path = ProgramPathToNative(ShortStringToText(textureBytes, 1));
      SUTextureRef texture = SU_INVALID;
      if (SUTextureCreateFromFile(&texture, path.c_str(), scale, scale) == SU_ERROR_NONE)
        Check(SUMaterialSetTexture(material, texture), 20, "Error while setting material's texture.");
    }
  }
  if (m.textureMixed != 0) Check(SUMaterialSetColor(material, &colour), 17, "Error while setting material color.");
  Check(SUModelAddMaterials(model_, 1, &material), 22, "Error while adding material to the model.");
  if (!materialMap_.emplace(name, material).second) {
    std::cout << "Error while adding material to the material map.";
    return SU_INVALID;
  }
  return material;
}

// ---- symbols as component definitions -------------------------------------------------------

void SkpExporter::ExportComponentDefinitions(krvn::PipeCtx& ctx, krvn::ModeRecord& mode) {
  const ExportHostApi& h = ExportHost();
  mat4 identity;
  h.setident(identity);
  h.sym_clearRef();
  h.sym_ref(mode);
  // Every used symbol gets its definition before any is filled, so that an
  // instance of a symbol further down the chain finds its definition.
  std::vector<std::pair<lgl_addr, SUEntitiesRef>> made;
  lgl_addr at{-1, 0};
  h.sym_first_C(&at);
  std::set<uint64_t> seen;
  krvn::SymRec sym{};
  while (seen.insert(AddrKey(at)).second && h.sym_get(sym, at)) {
    const lgl_addr next = sym.next;
    if (sym.referenced != 0) {
      SUComponentDefinitionRef def = SU_INVALID;
      Check(SUComponentDefinitionCreate(&def), 27, "Error while creating component definition.");
      const krvn::PackedShortString<255> symName = sym.name;
      const std::string name = ShortStringToText(&symName.len, 2);
      Check(SUComponentDefinitionSetName(def, name.c_str()), 28, "Error while setting component definition name.");
      Check(SUModelAddComponentDefinitions(model_, 1, &def), 29,
            "Error while adding component definition tp the model.");
      definitionMap_.emplace(LowerCase(name), def);
      SUEntitiesRef entities = SU_INVALID;
      Check(SUComponentDefinitionGetEntities(def, &entities), 30,
            "Error while getting component definition entities.");
      made.emplace_back(sym.entfirst, entities);
    }
    at = next;
  }
  const krvn::SvRecord* sv = h.PGSv();
  const bool skipOff = sv && sv->bytes[kSvSkipOffSymbolParts] != 0;
  for (const auto& [first, entities] : made) {
    h.setident(identity);
    std::set<uint64_t> visited;
    EntRecord e;
    for (lgl_addr a = first; visited.insert(AddrKey(a)).second && h.ent_get(e, a, false);) {
      const lgl_addr next = e.next;
      if (!skipOff || h.lyr_ison(e.layer)) ConvertEntity(e, ctx, identity, entities, true);
      a = next;
    }
  }
}

SUComponentDefinitionRef SkpExporter::FindComponentDefinition(const std::string& name) {
  const auto it = definitionMap_.find(LowerCase(name));
  return it == definitionMap_.end() ? SUComponentDefinitionRef SU_INVALID : it->second;
}

void SkpExporter::ConvertInstance(const EntRecord& e, const mat4& m, SULayerRef layer, SUEntitiesRef target) {
  const krvn::PackedShortString<255> symName = e.sym.symname;
  const SUComponentDefinitionRef def = FindComponentDefinition(ShortStringToText(&symName.len, 2));
  if (SUIsInvalid(def)) return;
  SUComponentInstanceRef instance = SU_INVALID;
  Check(SUComponentDefinitionCreateInstance(def, &instance), 45, "Error while creating component instance.");
  if (!SUIsInvalid(layer))
    Check(SUDrawingElementSetLayer(SUComponentInstanceToDrawingElement(instance), layer), 46,
          "Error while setting group's layer.");
  // The instance's own placement, then the matrix of the call (the parts of
  // a door or window reach here with their owner's placement).
  const mat4 own = e.matrix;
  mat4 placed{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double v = 0;
      for (int k = 0; k < 4; ++k) v += own.m[r][k] * m.m[k][c];
      placed.m[r][c] = v;
    }
  // Points are row vectors with the translation in the fourth row: the same
  // sixteen values as the model's column-major transformation.
  for (int c = 0; c < 3; ++c) placed.m[3][c] *= scale_;
  SUTransformation t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.values[r * 4 + c] = placed.m[r][c];
  Check(SUComponentInstanceSetTransform(instance, &t), 47, "Error while setting component instance transformation.");
  Check(SUEntitiesAddInstance(target, instance, nullptr), 48, "Error while adding component instance.");
}

// ---- camera and units ---------------------------------------------------------------------------

void SkpExporter::SetCamera() {
  const ExportHostApi& h = ExportHost();
  SUCameraRef camera = SU_INVALID;
  Check(SUModelGetCamera(model_, &camera), 56, "Error while creating camera.");
  double m = h.maximum3(std::fabs(extMax_.x), std::fabs(extMax_.y), std::fabs(extMax_.z));
  // A drawing whose highest corner is the origin would put the eye on the
  // target, which no camera takes.
  if (!(m > 0) || !std::isfinite(m)) m = 1;
  point eye{0, 0, 0};
  h.mulpnt(point{-m, -m, m}, scale_, &eye);
  const SUPoint3D e{eye.x, eye.y, eye.z}, target{0, 0, 0};
  const SUVector3D up{0, 0, 1};
  Check(SUCameraSetOrientation(camera, &e, &target, &up), 57, "Error while setting camera's orientation.");
}

void SkpExporter::SetUnitsOptions() {
  SUOptionsManagerRef manager = SU_INVALID;
  Check(SUModelGetOptionsManager(model_, &manager), 58, "Error while getting options manager.");
  SUOptionsProviderRef provider = SU_INVALID;
  Check(SUOptionsManagerGetOptionsProviderByName(manager, "UnitsOptions", &provider), 59,
        "Error while getting UnitsOptions provider.");
  const krvn::SavevarRecord* sv = ExportHost().PGSavevar();
  int32_t unitType = 5;
  if (sv) std::memcpy(&unitType, sv->bytes + krvn::kSavevarUnitSystem, sizeof unitType);
  int32_t format = 0, unit = 0;
  SkpUnitsOf(unitType, format, unit);
  SUTypedValueRef value = SU_INVALID;
  Check(SUTypedValueCreate(&value), 60, "Error while creating typed value for length format.");
  SUTypedValueSetInt32(value, format);
  Check(SUOptionsProviderSetValue(provider, "LengthFormat", value), 61, "Error while setting length format.");
  Check(SUTypedValueRelease(&value), 62, "Error while releasing typed value for lenght format.");
  Check(SUTypedValueCreate(&value), 63, "Error while creating typed value for length unit.");
  SUTypedValueSetInt32(value, unit);
  Check(SUOptionsProviderSetValue(provider, "LengthUnit", value), 64, "Error while setting length unit.");
  Check(SUTypedValueRelease(&value), 65, "Error while releasing typed value for lenght unit.");
}

}  // namespace skp
