// The model layer's calls over the objects of su_objects.h. Objects made
// on their own (a layer, a material, a definition, a group before it is
// added) are owned by the caller until a model or entities collection takes
// them over; everything reached through a model is owned by that model.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "su_objects.h"

using namespace skp;

namespace {

template <typename T, typename R>
T* Obj(R r) {
  return static_cast<T*>(r.ptr);
}

template <typename R, typename T>
R Ref(T* p) {
  R r;
  r.ptr = p;
  return r;
}

// Count-then-array getters: at most length entries.
template <typename R, typename V, typename F>
SUResult CopyOut(const V& items, size_t length, R* out, size_t* count, F convert) {
  if (!out || !count) return SU_ERROR_NULL_POINTER_OUTPUT;
  size_t n = 0;
  for (; n < items.size() && n < length; ++n) out[n] = Ref<R>(convert(items[n]));
  *count = n;
  return SU_ERROR_NONE;
}

template <typename V>
auto* Raw(const std::unique_ptr<V>& p) {
  return p.get();
}

struct StringObj {
  std::string text;
};

struct GeometryInput {
  std::vector<SUPoint3D> vertices;
  struct InFace {
    std::vector<size_t> outer;
    std::vector<std::vector<size_t>> inner;
    bool reverse = false;
  };
  std::vector<InFace> faces;
};

struct LoopInput {
  std::vector<size_t> indices;
};

struct TypedValue {
  int32_t value = 0;
};

SUResult SetString(SUStringRef* name, const std::string& text) {
  if (!name || SUIsInvalid(*name)) return SU_ERROR_NULL_POINTER_OUTPUT;
  Obj<StringObj>(*name)->text = text;
  return SU_ERROR_NONE;
}

Element* ElementOf(SUDrawingElementRef e) { return Obj<Element>(e); }

// The calls every kind of object answers alike: made and released by the
// caller, its name, its entities and its transformation.
template <typename T, typename R>
SUResult NewObject(R* out) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  out->ptr = new T;
  return SU_ERROR_NONE;
}

template <typename T, typename R>
SUResult DeleteObject(R* ref) {
  if (!ref || SUIsInvalid(*ref)) return SU_ERROR_INVALID_INPUT;
  delete Obj<T>(*ref);
  ref->ptr = nullptr;
  return SU_ERROR_NONE;
}

template <typename T, typename R>
SUResult SetObjectName(R ref, const char* name) {
  if (SUIsInvalid(ref) || !name) return SU_ERROR_INVALID_INPUT;
  Obj<T>(ref)->name = name;
  return SU_ERROR_NONE;
}

template <typename T, typename R>
SUResult GetObjectName(R ref, SUStringRef* name) {
  if (SUIsInvalid(ref)) return SU_ERROR_INVALID_INPUT;
  return SetString(name, Obj<T>(ref)->name);
}

template <typename T, typename R>
SUResult GetObjectEntities(R ref, SUEntitiesRef* entities) {
  if (SUIsInvalid(ref)) return SU_ERROR_INVALID_INPUT;
  if (!entities) return SU_ERROR_NULL_POINTER_OUTPUT;
  *entities = Ref<SUEntitiesRef>(&Obj<T>(ref)->entities);
  return SU_ERROR_NONE;
}

template <typename T, typename R>
SUResult SetObjectTransform(R ref, const SUTransformation* t) {
  if (SUIsInvalid(ref) || !t) return SU_ERROR_INVALID_INPUT;
  Obj<T>(ref)->transform = *t;
  return SU_ERROR_NONE;
}

template <typename T, typename R>
SUResult GetObjectTransform(R ref, SUTransformation* t) {
  if (SUIsInvalid(ref)) return SU_ERROR_INVALID_INPUT;
  if (!t) return SU_ERROR_NULL_POINTER_OUTPUT;
  *t = Obj<T>(ref)->transform;
  return SU_ERROR_NONE;
}

}  // namespace

skp::Model::Model() {
  for (const char* name : {"UnitsOptions", "PageOptions", "SlideshowOptions", "NamedOptions", "PrintOptions"}) {
    options.push_back(std::make_unique<OptionsProvider>());
    options.back()->name = name;
  }
}

void SUInitialize() {}
void SUTerminate() {}

// ---- strings ---------------------------------------------------------------------------------

SUResult SUStringCreate(SUStringRef* out) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!SUIsInvalid(*out)) return SU_ERROR_OVERWRITE_VALID;
  out->ptr = new StringObj;
  return SU_ERROR_NONE;
}
SUResult SUStringCreateFromUTF8(SUStringRef* out, const char* text) {
  if (!text) return SU_ERROR_NULL_POINTER_INPUT;
  const SUResult r = SUStringCreate(out);
  if (r == SU_ERROR_NONE) Obj<StringObj>(*out)->text = text;
  return r;
}
SUResult SUStringRelease(SUStringRef* s) { return DeleteObject<StringObj>(s); }
SUResult SUStringGetUTF8Length(SUStringRef s, size_t* length) {
  if (SUIsInvalid(s)) return SU_ERROR_INVALID_INPUT;
  if (!length) return SU_ERROR_NULL_POINTER_OUTPUT;
  *length = Obj<StringObj>(s)->text.size();
  return SU_ERROR_NONE;
}
SUResult SUStringGetUTF8(SUStringRef s, size_t length, char* out, size_t* count) {
  if (SUIsInvalid(s)) return SU_ERROR_INVALID_INPUT;
  if (!out || !count) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (length == 0) return SU_ERROR_INSUFFICIENT_SIZE;
  const std::string& t = Obj<StringObj>(s)->text;
  const size_t n = std::min(t.size(), length - 1);
  std::memcpy(out, t.data(), n);
  out[n] = '\0';
  *count = n;
  return SU_ERROR_NONE;
}

// ---- model -----------------------------------------------------------------------------------

SUResult SUModelCreate(SUModelRef* out) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  auto* m = new Model;
  // Every model has its default layer; elements without a layer of their
  // own are saved on it.
  m->layers.push_back(std::make_unique<Layer>());
  m->layers.back()->name = "Layer0";
  out->ptr = m;
  return SU_ERROR_NONE;
}
SUResult SUModelCreateFromFile(SUModelRef* out, const char* path) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!path) return SU_ERROR_NULL_POINTER_INPUT;
  std::unique_ptr<Model> m;
  const SUResult r = LoadModel(path, m);
  if (r != SU_ERROR_NONE) return r;
  out->ptr = m.release();
  return SU_ERROR_NONE;
}
SUResult SUModelRelease(SUModelRef* model) { return DeleteObject<Model>(model); }
SUResult SUModelSaveToFileWithVersion(SUModelRef model, const char* path, SUModelVersion version) {
  if (SUIsInvalid(model) || !path) return SU_ERROR_INVALID_INPUT;
  if (version < SUModelVersion_SU7 || version > SUModelVersion_SU2015) return SU_ERROR_OUT_OF_RANGE;
  return SaveModel(*Obj<Model>(model), path, version);
}
SUResult SUModelGetVersion(SUModelRef model, int32_t* major, int32_t* minor, int32_t* build) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  if (!major || !minor || !build) return SU_ERROR_NULL_POINTER_OUTPUT;
  const Model* m = Obj<Model>(model);
  *major = m->major;
  *minor = m->minor;
  *build = m->build;
  return SU_ERROR_NONE;
}
SUResult SUModelGetUnits(SUModelRef model, SUModelUnits* units) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  if (!units) return SU_ERROR_NULL_POINTER_OUTPUT;
  *units = static_cast<SUModelUnits>(Obj<Model>(model)->units);
  return SU_ERROR_NONE;
}
SUResult SUModelSetUnits(SUModelRef model, SUModelUnits units) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  Obj<Model>(model)->units = units;
  return SU_ERROR_NONE;
}
SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* entities) {
  return GetObjectEntities<Model>(model, entities);
}

#define SU_COUNT(FN, REFTYPE, FIELD)                                   \
  SUResult FN(REFTYPE r, size_t* count) {                              \
    if (SUIsInvalid(r)) return SU_ERROR_INVALID_INPUT;                 \
    if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;                   \
    *count = Obj<std::remove_pointer_t<decltype(Owner(r))>>(r)->FIELD.size(); \
    return SU_ERROR_NONE;                                              \
  }

namespace {
Model* Owner(SUModelRef r) { return Obj<Model>(r); }
Entities* Owner(SUEntitiesRef r) { return Obj<Entities>(r); }
}  // namespace

SU_COUNT(SUModelGetNumLayers, SUModelRef, layers)
SU_COUNT(SUModelGetNumMaterials, SUModelRef, materials)
SU_COUNT(SUModelGetNumComponentDefinitions, SUModelRef, definitions)
SU_COUNT(SUEntitiesGetNumFaces, SUEntitiesRef, faces)
SU_COUNT(SUEntitiesGetNumCurves, SUEntitiesRef, curves)
SU_COUNT(SUEntitiesGetNumGroups, SUEntitiesRef, groups)
SU_COUNT(SUEntitiesGetNumInstances, SUEntitiesRef, instances)
#undef SU_COUNT

SUResult SUModelGetLayers(SUModelRef model, size_t length, SULayerRef* layers, size_t* count) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Model>(model)->layers, length, layers, count, Raw<Layer>);
}
SUResult SUModelGetMaterials(SUModelRef model, size_t length, SUMaterialRef* materials, size_t* count) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Model>(model)->materials, length, materials, count, Raw<Material>);
}
SUResult SUModelGetComponentDefinitions(SUModelRef model, size_t length, SUComponentDefinitionRef* defs,
                                        size_t* count) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Model>(model)->definitions, length, defs, count, Raw<Definition>);
}
SUResult SUModelAddLayers(SUModelRef model, size_t count, const SULayerRef* layers) {
  if (SUIsInvalid(model) || !layers) return SU_ERROR_INVALID_INPUT;
  for (size_t i = 0; i < count; ++i) Obj<Model>(model)->layers.emplace_back(Obj<Layer>(layers[i]));
  return SU_ERROR_NONE;
}
SUResult SUModelAddMaterials(SUModelRef model, size_t count, const SUMaterialRef* materials) {
  if (SUIsInvalid(model) || !materials) return SU_ERROR_INVALID_INPUT;
  for (size_t i = 0; i < count; ++i) Obj<Model>(model)->materials.emplace_back(Obj<Material>(materials[i]));
  return SU_ERROR_NONE;
}
SUResult SUModelAddComponentDefinitions(SUModelRef model, size_t count, const SUComponentDefinitionRef* defs) {
  if (SUIsInvalid(model) || !defs) return SU_ERROR_INVALID_INPUT;
  for (size_t i = 0; i < count; ++i) Obj<Model>(model)->definitions.emplace_back(Obj<Definition>(defs[i]));
  return SU_ERROR_NONE;
}
SUResult SUModelGetCamera(SUModelRef model, SUCameraRef* camera) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  if (!camera) return SU_ERROR_NULL_POINTER_OUTPUT;
  *camera = Ref<SUCameraRef>(&Obj<Model>(model)->camera);
  return SU_ERROR_NONE;
}
SUResult SUModelGetOptionsManager(SUModelRef model, SUOptionsManagerRef* manager) {
  if (SUIsInvalid(model)) return SU_ERROR_INVALID_INPUT;
  if (!manager) return SU_ERROR_NULL_POINTER_OUTPUT;
  *manager = Ref<SUOptionsManagerRef>(Obj<Model>(model));
  return SU_ERROR_NONE;
}

// ---- camera and options ---------------------------------------------------------------------

SUResult SUCameraSetOrientation(SUCameraRef camera, const SUPoint3D* eye, const SUPoint3D* target,
                                const SUVector3D* up) {
  if (SUIsInvalid(camera) || !eye || !target || !up) return SU_ERROR_INVALID_INPUT;
  // An eye on its target looks nowhere.
  if (eye->x == target->x && eye->y == target->y && eye->z == target->z) return SU_ERROR_INVALID_INPUT;
  *Obj<Camera>(camera) = Camera{*eye, *target, *up};
  return SU_ERROR_NONE;
}
SUResult SUCameraGetOrientation(SUCameraRef camera, SUPoint3D* eye, SUPoint3D* target, SUVector3D* up) {
  if (SUIsInvalid(camera)) return SU_ERROR_INVALID_INPUT;
  if (!eye || !target || !up) return SU_ERROR_NULL_POINTER_OUTPUT;
  const Camera* c = Obj<Camera>(camera);
  *eye = c->eye;
  *target = c->target;
  *up = c->up;
  return SU_ERROR_NONE;
}
SUResult SUOptionsManagerGetOptionsProviderByName(SUOptionsManagerRef manager, const char* name,
                                                  SUOptionsProviderRef* provider) {
  if (SUIsInvalid(manager) || !name) return SU_ERROR_INVALID_INPUT;
  if (!provider) return SU_ERROR_NULL_POINTER_OUTPUT;
  for (auto& p : Obj<Model>(manager)->options)
    if (p->name == name) {
      *provider = Ref<SUOptionsProviderRef>(p.get());
      return SU_ERROR_NONE;
    }
  return SU_ERROR_NO_DATA;
}
SUResult SUOptionsProviderSetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef value) {
  if (SUIsInvalid(provider) || !key || SUIsInvalid(value)) return SU_ERROR_INVALID_INPUT;
  auto& values = Obj<OptionsProvider>(provider)->values;
  for (auto& [k, v] : values)
    if (k == key) {
      v = Obj<TypedValue>(value)->value;
      return SU_ERROR_NONE;
    }
  values.emplace_back(key, Obj<TypedValue>(value)->value);
  return SU_ERROR_NONE;
}
SUResult SUOptionsProviderGetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef* value) {
  if (SUIsInvalid(provider) || !key) return SU_ERROR_INVALID_INPUT;
  if (!value || SUIsInvalid(*value)) return SU_ERROR_NULL_POINTER_OUTPUT;
  for (auto& [k, v] : Obj<OptionsProvider>(provider)->values)
    if (k == key) {
      Obj<TypedValue>(*value)->value = v;
      return SU_ERROR_NONE;
    }
  return SU_ERROR_NO_DATA;
}
SUResult SUTypedValueCreate(SUTypedValueRef* out) { return NewObject<TypedValue>(out); }
SUResult SUTypedValueRelease(SUTypedValueRef* value) { return DeleteObject<TypedValue>(value); }
SUResult SUTypedValueSetInt32(SUTypedValueRef value, int32_t v) {
  if (SUIsInvalid(value)) return SU_ERROR_INVALID_INPUT;
  Obj<TypedValue>(value)->value = v;
  return SU_ERROR_NONE;
}
SUResult SUTypedValueGetInt32(SUTypedValueRef value, int32_t* v) {
  if (SUIsInvalid(value)) return SU_ERROR_INVALID_INPUT;
  if (!v) return SU_ERROR_NULL_POINTER_OUTPUT;
  *v = Obj<TypedValue>(value)->value;
  return SU_ERROR_NONE;
}

// ---- texture writer: nothing to hold, the textures write themselves --------------------------

SUResult SUTextureWriterCreate(SUTextureWriterRef* out) { return NewObject<TypedValue>(out); }
SUResult SUTextureWriterRelease(SUTextureWriterRef* writer) { return DeleteObject<TypedValue>(writer); }

// ---- layers ----------------------------------------------------------------------------------

SUResult SULayerCreate(SULayerRef* out) { return NewObject<Layer>(out); }
SUResult SULayerRelease(SULayerRef* layer) { return DeleteObject<Layer>(layer); }
SUResult SULayerSetName(SULayerRef layer, const char* name) { return SetObjectName<Layer>(layer, name); }
SUResult SULayerGetName(SULayerRef layer, SUStringRef* name) { return GetObjectName<Layer>(layer, name); }
SUResult SULayerSetVisibility(SULayerRef layer, bool visible) {
  if (SUIsInvalid(layer)) return SU_ERROR_INVALID_INPUT;
  Obj<Layer>(layer)->visible = visible;
  return SU_ERROR_NONE;
}
SUResult SULayerSetMaterial(SULayerRef layer, SUMaterialRef material) {
  if (SUIsInvalid(layer)) return SU_ERROR_INVALID_INPUT;
  Obj<Layer>(layer)->material = Obj<Material>(material);
  return SU_ERROR_NONE;
}
SUResult SULayerGetMaterial(SULayerRef layer, SUMaterialRef* material) {
  if (SUIsInvalid(layer)) return SU_ERROR_INVALID_INPUT;
  if (!material) return SU_ERROR_NULL_POINTER_OUTPUT;
  Material* m = Obj<Layer>(layer)->material;
  if (!m) return SU_ERROR_NO_DATA;
  *material = Ref<SUMaterialRef>(m);
  return SU_ERROR_NONE;
}

// ---- materials and textures -----------------------------------------------------------------

SUResult SUMaterialCreate(SUMaterialRef* out) { return NewObject<Material>(out); }
SUResult SUMaterialRelease(SUMaterialRef* material) { return DeleteObject<Material>(material); }
SUResult SUMaterialSetName(SUMaterialRef material, const char* name) { return SetObjectName<Material>(material, name); }
SUResult SUMaterialGetName(SUMaterialRef material, SUStringRef* name) { return GetObjectName<Material>(material, name); }
SUResult SUMaterialSetColor(SUMaterialRef material, const SUColor* color) {
  if (SUIsInvalid(material) || !color) return SU_ERROR_INVALID_INPUT;
  Obj<Material>(material)->color = *color;
  Obj<Material>(material)->hasColor = true;
  return SU_ERROR_NONE;
}
SUResult SUMaterialGetColor(SUMaterialRef material, SUColor* color) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  if (!color) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!Obj<Material>(material)->hasColor) return SU_ERROR_NO_DATA;
  *color = Obj<Material>(material)->color;
  return SU_ERROR_NONE;
}
SUResult SUMaterialGetType(SUMaterialRef material, SUMaterialType* type) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  if (!type) return SU_ERROR_NULL_POINTER_OUTPUT;
  *type = static_cast<SUMaterialType>(Obj<Material>(material)->type);
  return SU_ERROR_NONE;
}
SUResult SUMaterialSetType(SUMaterialRef material, SUMaterialType type) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  Obj<Material>(material)->type = type;
  return SU_ERROR_NONE;
}
SUResult SUMaterialSetUseOpacity(SUMaterialRef material, bool use) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  Obj<Material>(material)->useOpacity = use;
  return SU_ERROR_NONE;
}
SUResult SUMaterialGetUseOpacity(SUMaterialRef material, bool* use) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  if (!use) return SU_ERROR_NULL_POINTER_OUTPUT;
  *use = Obj<Material>(material)->useOpacity;
  return SU_ERROR_NONE;
}
SUResult SUMaterialSetOpacity(SUMaterialRef material, double opacity) {
  if (SUIsInvalid(material) || !(opacity >= 0.0 && opacity <= 1.0)) return SU_ERROR_OUT_OF_RANGE;
  Obj<Material>(material)->opacity = opacity;
  return SU_ERROR_NONE;
}
SUResult SUMaterialGetOpacity(SUMaterialRef material, double* opacity) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  if (!opacity) return SU_ERROR_NULL_POINTER_OUTPUT;
  *opacity = Obj<Material>(material)->opacity;
  return SU_ERROR_NONE;
}
SUResult SUMaterialSetTexture(SUMaterialRef material, SUTextureRef texture) {
  if (SUIsInvalid(material) || SUIsInvalid(texture)) return SU_ERROR_INVALID_INPUT;
  Material* m = Obj<Material>(material);
  m->texture.reset(Obj<Texture>(texture));
  if (m->type == SUMaterialType_Colored) m->type = SUMaterialType_Textured;
  return SU_ERROR_NONE;
}
SUResult SUMaterialGetTexture(SUMaterialRef material, SUTextureRef* texture) {
  if (SUIsInvalid(material)) return SU_ERROR_INVALID_INPUT;
  if (!texture) return SU_ERROR_NULL_POINTER_OUTPUT;
  Texture* t = Obj<Material>(material)->texture.get();
  if (!t) return SU_ERROR_NO_DATA;
  *texture = Ref<SUTextureRef>(t);
  return SU_ERROR_NONE;
}

namespace {
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The pixel size from a PNG's header, 0 by 0 for anything else.
void ImageSize(const std::vector<uint8_t>& b, size_t& w, size_t& h) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  w = h = 0;
  if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
    w = BigEndian32(b.data() + 16);
    h = BigEndian32(b.data() + 20);
  }
}
}  // namespace

SUResult SUTextureCreateFromFile(SUTextureRef* out, const char* path, double s_scale, double t_scale) {
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!path || !(s_scale > 0) || !(t_scale > 0)) return SU_ERROR_INVALID_INPUT;
  std::ifstream in(path, std::ios::binary);
  if (!in) return SU_ERROR_SERIALIZATION;
  auto t = std::make_unique<Texture>();
  t->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  t->fileName = path;
  t->sScale = s_scale;
  t->tScale = t_scale;
  ImageSize(t->bytes, t->width, t->height);
  out->ptr = t.release();
  return SU_ERROR_NONE;
}
SUResult SUTextureRelease(SUTextureRef* texture) { return DeleteObject<Texture>(texture); }
SUResult SUTextureGetFileName(SUTextureRef texture, SUStringRef* name) {
  if (SUIsInvalid(texture)) return SU_ERROR_INVALID_INPUT;
  return SetString(name, Obj<Texture>(texture)->fileName);
}
SUResult SUTextureGetDimensions(SUTextureRef texture, size_t* width, size_t* height, double* s_scale,
                                double* t_scale) {
  if (SUIsInvalid(texture)) return SU_ERROR_INVALID_INPUT;
  if (!width || !height || !s_scale || !t_scale) return SU_ERROR_NULL_POINTER_OUTPUT;
  const Texture* t = Obj<Texture>(texture);
  *width = t->width;
  *height = t->height;
  *s_scale = t->sScale;
  *t_scale = t->tScale;
  return SU_ERROR_NONE;
}
SUResult SUTextureWriteToFile(SUTextureRef texture, const char* path) {
  if (SUIsInvalid(texture) || !path) return SU_ERROR_INVALID_INPUT;
  const Texture* t = Obj<Texture>(texture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return SU_ERROR_SERIALIZATION;
  out.write(reinterpret_cast<const char*>(t->bytes.data()), static_cast<std::streamsize>(t->bytes.size()));
  return out.good() ? SU_ERROR_NONE : SU_ERROR_SERIALIZATION;
}

// ---- entities --------------------------------------------------------------------------------

SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t length, SUFaceRef* faces, size_t* count) {
  if (SUIsInvalid(entities)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Entities>(entities)->faces, length, faces, count, Raw<Face>);
}
// The collection's edges bound no face (a face keeps its own), so the
// standalone flag lists them all.
SUResult SUEntitiesGetNumEdges(SUEntitiesRef entities, bool /*standalone*/, size_t* count) {
  if (SUIsInvalid(entities)) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = Obj<Entities>(entities)->edges.size();
  return SU_ERROR_NONE;
}
SUResult SUEntitiesGetEdges(SUEntitiesRef entities, bool /*standalone*/, size_t length, SUEdgeRef* edges,
                            size_t* count) {
  if (SUIsInvalid(entities)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Entities>(entities)->edges, length, edges, count, Raw<Edge>);
}
SUResult SUEntitiesGetCurves(SUEntitiesRef entities, size_t length, SUCurveRef* curves, size_t* count) {
  if (SUIsInvalid(entities)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Entities>(entities)->curves, length, curves, count, Raw<Curve>);
}
SUResult SUEntitiesGetGroups(SUEntitiesRef entities, size_t length, SUGroupRef* groups, size_t* count) {
  if (SUIsInvalid(entities)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Entities>(entities)->groups, length, groups, count, Raw<Group>);
}
SUResult SUEntitiesGetInstances(SUEntitiesRef entities, size_t length, SUComponentInstanceRef* instances,
                                size_t* count) {
  if (SUIsInvalid(entities)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Entities>(entities)->instances, length, instances, count, Raw<Instance>);
}

namespace {
constexpr double kWeld = 0.001;

bool Near(const SUPoint3D& a, const SUPoint3D& b) {
  return std::fabs(a.x - b.x) < kWeld && std::fabs(a.y - b.y) < kWeld && std::fabs(a.z - b.z) < kWeld;
}

bool FillLoop(const GeometryInput& in, const std::vector<SUPoint3D>& welded, const std::vector<size_t>& idx,
              bool reverse, Loop& loop) {
  if (idx.size() < 3) return false;
  for (size_t k = 0; k < idx.size(); ++k) {
    const size_t i = idx[reverse ? idx.size() - 1 - k : k];
    if (i >= in.vertices.size()) return false;
    auto v = std::make_unique<Vertex>();
    v->p = welded[i];
    loop.vertices.push_back(std::move(v));
  }
  return true;
}
}  // namespace

SUResult SUEntitiesFill(SUEntitiesRef entities, SUGeometryInputRef input, bool weld) {
  if (SUIsInvalid(entities) || SUIsInvalid(input)) return SU_ERROR_INVALID_INPUT;
  const GeometryInput& in = *Obj<GeometryInput>(input);
  if (in.vertices.empty()) return SU_ERROR_INVALID_INPUT;
  std::vector<SUPoint3D> welded = in.vertices;
  if (weld)
    for (size_t i = 1; i < welded.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (Near(welded[i], welded[j])) {
          welded[i] = welded[j];
          break;
        }
  std::vector<std::unique_ptr<Face>> made;
  for (const auto& f : in.faces) {
    auto face = std::make_unique<Face>();
    if (!FillLoop(in, welded, f.outer, f.reverse, face->outer)) return SU_ERROR_INVALID_INPUT;
    for (const auto& inner : f.inner) {
      auto loop = std::make_unique<Loop>();
      if (!FillLoop(in, welded, inner, f.reverse, *loop)) return SU_ERROR_INVALID_INPUT;
      face->inner.push_back(std::move(loop));
    }
    made.push_back(std::move(face));
  }
  for (auto& f : made) Obj<Entities>(entities)->faces.push_back(std::move(f));
  return SU_ERROR_NONE;
}
SUResult SUEntitiesAddGroup(SUEntitiesRef entities, SUGroupRef group) {
  if (SUIsInvalid(entities) || SUIsInvalid(group)) return SU_ERROR_INVALID_INPUT;
  Obj<Entities>(entities)->groups.emplace_back(Obj<Group>(group));
  return SU_ERROR_NONE;
}
SUResult SUEntitiesAddInstance(SUEntitiesRef entities, SUComponentInstanceRef instance, SUStringRef* /*name*/) {
  if (SUIsInvalid(entities) || SUIsInvalid(instance)) return SU_ERROR_INVALID_INPUT;
  Obj<Entities>(entities)->instances.emplace_back(Obj<Instance>(instance));
  return SU_ERROR_NONE;
}
SUResult SUEntitiesAddEdge(SUEntitiesRef entities, const SUPoint3D* start, const SUPoint3D* end,
                           const SUColor* color, SUEdgeRef* out) {
  if (SUIsInvalid(entities) || !start || !end) return SU_ERROR_INVALID_INPUT;
  auto e = std::make_unique<Edge>();
  e->start.p = *start;
  e->end.p = *end;
  if (color) {
    e->hasColor = true;
    e->color = *color;
  }
  if (out) out->ptr = e.get();
  Obj<Entities>(entities)->edges.push_back(std::move(e));
  return SU_ERROR_NONE;
}
SUResult SUEntitiesAddCurve(SUEntitiesRef entities, size_t count, const SUPoint3D* points, SUCurveRef* out) {
  if (SUIsInvalid(entities) || !points || count < 2) return SU_ERROR_INVALID_INPUT;
  Entities* es = Obj<Entities>(entities);
  auto c = std::make_unique<Curve>();
  for (size_t i = 0; i + 1 < count; ++i) {
    auto e = std::make_unique<Edge>();
    e->start.p = points[i];
    e->end.p = points[i + 1];
    e->curve = c.get();
    c->edges.push_back(e.get());
    es->edges.push_back(std::move(e));
  }
  if (out) out->ptr = c.get();
  es->curves.push_back(std::move(c));
  return SU_ERROR_NONE;
}

// ---- geometry input --------------------------------------------------------------------------

SUResult SUGeometryInputCreate(SUGeometryInputRef* out) { return NewObject<GeometryInput>(out); }
SUResult SUGeometryInputRelease(SUGeometryInputRef* input) { return DeleteObject<GeometryInput>(input); }
SUResult SUGeometryInputAddVertex(SUGeometryInputRef input, const SUPoint3D* point) {
  if (SUIsInvalid(input) || !point) return SU_ERROR_INVALID_INPUT;
  Obj<GeometryInput>(input)->vertices.push_back(*point);
  return SU_ERROR_NONE;
}
SUResult SULoopInputCreate(SULoopInputRef* out) { return NewObject<LoopInput>(out); }
SUResult SULoopInputRelease(SULoopInputRef* loop) { return DeleteObject<LoopInput>(loop); }
SUResult SULoopInputAddVertexIndex(SULoopInputRef loop, size_t index) {
  if (SUIsInvalid(loop)) return SU_ERROR_INVALID_INPUT;
  Obj<LoopInput>(loop)->indices.push_back(index);
  return SU_ERROR_NONE;
}
SUResult SUGeometryInputAddFace(SUGeometryInputRef input, SULoopInputRef* outer, size_t* face_index) {
  if (SUIsInvalid(input) || !outer || SUIsInvalid(*outer)) return SU_ERROR_INVALID_INPUT;
  GeometryInput* in = Obj<GeometryInput>(input);
  in->faces.push_back({Obj<LoopInput>(*outer)->indices, {}, false});
  SULoopInputRelease(outer);
  if (face_index) *face_index = in->faces.size() - 1;
  return SU_ERROR_NONE;
}
SUResult SUGeometryInputFaceAddInnerLoop(SUGeometryInputRef input, size_t face_index, SULoopInputRef* loop) {
  if (SUIsInvalid(input) || !loop || SUIsInvalid(*loop)) return SU_ERROR_INVALID_INPUT;
  GeometryInput* in = Obj<GeometryInput>(input);
  if (face_index >= in->faces.size()) return SU_ERROR_OUT_OF_RANGE;
  in->faces[face_index].inner.push_back(Obj<LoopInput>(*loop)->indices);
  SULoopInputRelease(loop);
  return SU_ERROR_NONE;
}
SUResult SUGeometryInputFaceSetReverse(SUGeometryInputRef input, size_t face_index, bool reverse) {
  if (SUIsInvalid(input)) return SU_ERROR_INVALID_INPUT;
  GeometryInput* in = Obj<GeometryInput>(input);
  if (face_index >= in->faces.size()) return SU_ERROR_OUT_OF_RANGE;
  in->faces[face_index].reverse = reverse;
  return SU_ERROR_NONE;
}

// ---- faces, loops, vertices, edges, curves ---------------------------------------------------

SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* loop) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  if (!loop) return SU_ERROR_NULL_POINTER_OUTPUT;
  *loop = Ref<SULoopRef>(&Obj<Face>(face)->outer);
  return SU_ERROR_NONE;
}
SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = Obj<Face>(face)->inner.size();
  return SU_ERROR_NONE;
}
SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t length, SULoopRef* loops, size_t* count) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Face>(face)->inner, length, loops, count, Raw<Loop>);
}
namespace {
SUResult SideMaterial(SUFaceRef face, Material* Face::*side, SUMaterialRef* material) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  if (!material) return SU_ERROR_NULL_POINTER_OUTPUT;
  Material* m = Obj<Face>(face)->*side;
  if (!m) return SU_ERROR_NO_DATA;
  *material = Ref<SUMaterialRef>(m);
  return SU_ERROR_NONE;
}
}  // namespace
SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* material) {
  return SideMaterial(face, &Face::front, material);
}
SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* material) {
  return SideMaterial(face, &Face::back, material);
}
SUResult SUFaceSetFrontMaterial(SUFaceRef face, SUMaterialRef material) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  Obj<Face>(face)->front = Obj<Material>(material);
  return SU_ERROR_NONE;
}
SUResult SUFaceSetBackMaterial(SUFaceRef face, SUMaterialRef material) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  Obj<Face>(face)->back = Obj<Material>(material);
  return SU_ERROR_NONE;
}
namespace {
// A face's edges, made once from its loops when first asked for.
void MakeFaceEdges(Face& f) {
  if (!f.edges.empty()) return;
  auto add = [&f](const Loop& l) {
    for (size_t i = 0; i < l.vertices.size(); ++i) {
      auto e = std::make_unique<Edge>();
      e->start.p = l.vertices[i]->p;
      e->end.p = l.vertices[(i + 1) % l.vertices.size()]->p;
      e->layer = f.layer;
      f.edges.push_back(std::move(e));
    }
  };
  add(f.outer);
  for (const auto& l : f.inner) add(*l);
}
}  // namespace
SUResult SUFaceGetNumEdges(SUFaceRef face, size_t* count) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  MakeFaceEdges(*Obj<Face>(face));
  *count = Obj<Face>(face)->edges.size();
  return SU_ERROR_NONE;
}
SUResult SUFaceGetEdges(SUFaceRef face, size_t length, SUEdgeRef* edges, size_t* count) {
  if (SUIsInvalid(face)) return SU_ERROR_INVALID_INPUT;
  MakeFaceEdges(*Obj<Face>(face));
  return CopyOut(Obj<Face>(face)->edges, length, edges, count, Raw<Edge>);
}
SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count) {
  if (SUIsInvalid(loop)) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = Obj<Loop>(loop)->vertices.size();
  return SU_ERROR_NONE;
}
SUResult SULoopGetVertices(SULoopRef loop, size_t length, SUVertexRef* vertices, size_t* count) {
  if (SUIsInvalid(loop)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Loop>(loop)->vertices, length, vertices, count, Raw<Vertex>);
}
SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position) {
  if (SUIsInvalid(vertex)) return SU_ERROR_INVALID_INPUT;
  if (!position) return SU_ERROR_NULL_POINTER_OUTPUT;
  *position = Obj<Vertex>(vertex)->p;
  return SU_ERROR_NONE;
}
SUResult SUEdgeGetStartVertex(SUEdgeRef edge, SUVertexRef* vertex) {
  if (SUIsInvalid(edge)) return SU_ERROR_INVALID_INPUT;
  if (!vertex) return SU_ERROR_NULL_POINTER_OUTPUT;
  *vertex = Ref<SUVertexRef>(&Obj<Edge>(edge)->start);
  return SU_ERROR_NONE;
}
SUResult SUEdgeGetEndVertex(SUEdgeRef edge, SUVertexRef* vertex) {
  if (SUIsInvalid(edge)) return SU_ERROR_INVALID_INPUT;
  if (!vertex) return SU_ERROR_NULL_POINTER_OUTPUT;
  *vertex = Ref<SUVertexRef>(&Obj<Edge>(edge)->end);
  return SU_ERROR_NONE;
}
SUResult SUEdgeGetColor(SUEdgeRef edge, SUColor* color) {
  if (SUIsInvalid(edge)) return SU_ERROR_INVALID_INPUT;
  if (!color) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!Obj<Edge>(edge)->hasColor) return SU_ERROR_NO_DATA;
  *color = Obj<Edge>(edge)->color;
  return SU_ERROR_NONE;
}
SUResult SUEdgeGetCurve(SUEdgeRef edge, SUCurveRef* curve) {
  if (SUIsInvalid(edge)) return SU_ERROR_INVALID_INPUT;
  if (!curve) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!Obj<Edge>(edge)->curve) return SU_ERROR_NO_DATA;
  *curve = Ref<SUCurveRef>(Obj<Edge>(edge)->curve);
  return SU_ERROR_NONE;
}
SUResult SUCurveGetNumEdges(SUCurveRef curve, size_t* count) {
  if (SUIsInvalid(curve)) return SU_ERROR_INVALID_INPUT;
  if (!count) return SU_ERROR_NULL_POINTER_OUTPUT;
  *count = Obj<Curve>(curve)->edges.size();
  return SU_ERROR_NONE;
}
SUResult SUCurveGetEdges(SUCurveRef curve, size_t length, SUEdgeRef* edges, size_t* count) {
  if (SUIsInvalid(curve)) return SU_ERROR_INVALID_INPUT;
  return CopyOut(Obj<Curve>(curve)->edges, length, edges, count, [](Edge* e) { return e; });
}

// ---- drawing elements ------------------------------------------------------------------------

SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face) {
  return Ref<SUDrawingElementRef>(static_cast<Element*>(Obj<Face>(face)));
}
SUDrawingElementRef SUEdgeToDrawingElement(SUEdgeRef edge) {
  return Ref<SUDrawingElementRef>(static_cast<Element*>(Obj<Edge>(edge)));
}
SUDrawingElementRef SUGroupToDrawingElement(SUGroupRef group) {
  return Ref<SUDrawingElementRef>(static_cast<Element*>(Obj<Group>(group)));
}
SUDrawingElementRef SUComponentInstanceToDrawingElement(SUComponentInstanceRef instance) {
  return Ref<SUDrawingElementRef>(static_cast<Element*>(Obj<Instance>(instance)));
}
SUResult SUDrawingElementGetLayer(SUDrawingElementRef element, SULayerRef* layer) {
  if (SUIsInvalid(element)) return SU_ERROR_INVALID_INPUT;
  if (!layer) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!ElementOf(element)->layer) return SU_ERROR_NO_DATA;
  *layer = Ref<SULayerRef>(ElementOf(element)->layer);
  return SU_ERROR_NONE;
}
SUResult SUDrawingElementSetLayer(SUDrawingElementRef element, SULayerRef layer) {
  if (SUIsInvalid(element)) return SU_ERROR_INVALID_INPUT;
  ElementOf(element)->layer = Obj<Layer>(layer);
  return SU_ERROR_NONE;
}
SUResult SUDrawingElementGetMaterial(SUDrawingElementRef element, SUMaterialRef* material) {
  if (SUIsInvalid(element)) return SU_ERROR_INVALID_INPUT;
  if (!material) return SU_ERROR_NULL_POINTER_OUTPUT;
  if (!ElementOf(element)->material) return SU_ERROR_NO_DATA;
  *material = Ref<SUMaterialRef>(ElementOf(element)->material);
  return SU_ERROR_NONE;
}
SUResult SUDrawingElementSetMaterial(SUDrawingElementRef element, SUMaterialRef material) {
  if (SUIsInvalid(element)) return SU_ERROR_INVALID_INPUT;
  ElementOf(element)->material = Obj<Material>(material);
  return SU_ERROR_NONE;
}

// ---- components and groups -------------------------------------------------------------------

SUResult SUComponentDefinitionCreate(SUComponentDefinitionRef* out) { return NewObject<Definition>(out); }
SUResult SUComponentDefinitionRelease(SUComponentDefinitionRef* def) { return DeleteObject<Definition>(def); }
SUResult SUComponentDefinitionSetName(SUComponentDefinitionRef def, const char* name) { return SetObjectName<Definition>(def, name); }
SUResult SUComponentDefinitionGetName(SUComponentDefinitionRef def, SUStringRef* name) { return GetObjectName<Definition>(def, name); }
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef def, SUEntitiesRef* entities) {
  return GetObjectEntities<Definition>(def, entities);
}
SUResult SUComponentDefinitionCreateInstance(SUComponentDefinitionRef def, SUComponentInstanceRef* out) {
  if (SUIsInvalid(def)) return SU_ERROR_INVALID_INPUT;
  if (!out) return SU_ERROR_NULL_POINTER_OUTPUT;
  auto* i = new Instance;
  i->definition = Obj<Definition>(def);
  out->ptr = i;
  return SU_ERROR_NONE;
}
SUResult SUComponentInstanceRelease(SUComponentInstanceRef* instance) { return DeleteObject<Instance>(instance); }
SUResult SUComponentInstanceGetDefinition(SUComponentInstanceRef instance, SUComponentDefinitionRef* def) {
  if (SUIsInvalid(instance)) return SU_ERROR_INVALID_INPUT;
  if (!def) return SU_ERROR_NULL_POINTER_OUTPUT;
  *def = Ref<SUComponentDefinitionRef>(Obj<Instance>(instance)->definition);
  return SUIsInvalid(*def) ? SU_ERROR_NO_DATA : SU_ERROR_NONE;
}
SUResult SUComponentInstanceSetTransform(SUComponentInstanceRef instance, const SUTransformation* t) {
  return SetObjectTransform<Instance>(instance, t);
}
SUResult SUComponentInstanceGetTransform(SUComponentInstanceRef instance, SUTransformation* t) {
  return GetObjectTransform<Instance>(instance, t);
}
SUResult SUGroupCreate(SUGroupRef* out) { return NewObject<Group>(out); }
SUResult SUGroupRelease(SUGroupRef* group) { return DeleteObject<Group>(group); }
SUResult SUGroupSetName(SUGroupRef group, const char* name) { return SetObjectName<Group>(group, name); }
SUResult SUGroupGetName(SUGroupRef group, SUStringRef* name) { return GetObjectName<Group>(group, name); }
SUResult SUGroupGetEntities(SUGroupRef group, SUEntitiesRef* entities) {
  return GetObjectEntities<Group>(group, entities);
}
SUResult SUGroupSetTransform(SUGroupRef group, const SUTransformation* t) {
  return SetObjectTransform<Group>(group, t);
}
SUResult SUGroupGetTransform(SUGroupRef group, SUTransformation* t) {
  return GetObjectTransform<Group>(group, t);
}
