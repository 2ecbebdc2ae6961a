#include "o2c/export/writer_libraries.h"

#include <QtGui/QImage>
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/messages.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// ---- the store behind the handles ------------------------------------------------------

struct AreaData {
  LmObjectData object;
  // The corners and polygons stored so far. While the area is open its
  // arrays stand at their full size, cut to these when it ends: a polygon
  // is then stored without a call (a push_back the compiler left out of
  // line cost a call for every corner).
  size_t pointsUsed = 0;
  size_t polygonsUsed = 0;
  // The material the last polygon named, kept beside the arrays: the
  // polygons of an area come in one material, and the object's own list
  // lies elsewhere in memory, cold again by the time a drawing of many
  // materials comes back to this area.
  int32_t lastMaterial = -1;
  bool lastPlain = false;  // without a texture
  SceneMaterialBlock lastBlock{};
  // The quads the caller may still write in place after pointsUsed.
  size_t roomQuads = 0;
};

struct TextureData {
  std::string file;
};

// The arrays of a deleted object, emptied, kept for the next area: an
// area's corners arrive one polygon at a time, and arrays grown from
// nothing for each export cost more in copies and first touches of memory
// than the polygons themselves.
struct SpareArrays {
  ScenePointArray points;
  ScenePolygonArray polygons;
  EdgeWordArray edges;
  std::vector<SceneMaterial> materials;
  size_t Bytes() const {
    return points.capacity() * sizeof(ScenePoint) + polygons.capacity() * sizeof(ScenePolygon) +
           edges.capacity() * sizeof(int32_t) + materials.capacity() * sizeof(SceneMaterial);
  }
};

// What the spare arrays may hold between exports.
constexpr size_t kSpareBytesMax = size_t{64} << 20;

// The entries of a handle map, taken out when their handle goes and put in
// again under the next one: an export of a thousand materials makes and
// drops a thousand areas, objects and instances, and an allocation and a
// free for each cost more than their bookkeeping. A handle already in the
// map is found, as the map's own operator[] finds it.
template <typename Map>
class NodeSpares {
 public:
  typename Map::mapped_type& Place(Map& map, uint32_t handle) {
    if (!spares_.empty()) {
      typename Map::node_type node = std::move(spares_.back());
      spares_.pop_back();
      node.key() = handle;
      node.mapped() = typename Map::mapped_type{};
      auto placed = map.insert(std::move(node));
      if (placed.inserted) return placed.position->second;
      spares_.push_back(std::move(placed.node));
    }
    return map[handle];
  }
  // With the value it is to hold, assigned once: map[handle] = value.
  typename Map::mapped_type& Place(Map& map, uint32_t handle, typename Map::mapped_type&& value) {
    if (!spares_.empty()) {
      typename Map::node_type node = std::move(spares_.back());
      spares_.pop_back();
      node.key() = handle;
      node.mapped() = std::move(value);
      auto placed = map.insert(std::move(node));
      if (placed.inserted) return placed.position->second;
      typename Map::mapped_type& held = placed.position->second;
      held = std::move(placed.node.mapped());
      spares_.push_back(std::move(placed.node));
      return held;
    }
    return map[handle] = std::move(value);
  }
  void Drop(Map& map, typename Map::iterator it) {
    if (spares_.size() >= kMax) {
      map.erase(it);
      return;
    }
    spares_.push_back(map.extract(it));
  }

 private:
  static constexpr size_t kMax = 4096;
  std::vector<typename Map::node_type> spares_;
};

struct Store {
  uint32_t next = 1;
  // Looked up for every polygon: hashed, not ordered.
  std::unordered_map<uint32_t, AreaData> areas;
  // Each made, found and deleted once for every area of an export: hashed,
  // as a drawing of a thousand materials has a thousand of them.
  std::unordered_map<uint32_t, LmObjectData> objects;
  std::unordered_map<uint32_t, LmInstanceData> instances;
  NodeSpares<decltype(areas)> areaSpares;
  NodeSpares<decltype(objects)> objectSpares;
  NodeSpares<decltype(instances)> instanceSpares;
  std::map<uint32_t, TextureData> textures;
  std::vector<SpareArrays> spares;
  size_t spareBytes = 0;
  // The area the polygons went to last: they come area by area.
  uint32_t lastArea = 0;
  AreaData* lastAreaData = nullptr;
  uint32_t NewHandle() {
    if (next == 0) next = 1;  // a wrapped counter never hands out "none"
    return next++;
  }
  void Keep(LmObjectData& o) {
    SpareArrays a{std::move(o.points), std::move(o.polygons), std::move(o.edges), std::move(o.materials)};
    if (spareBytes + a.Bytes() > kSpareBytesMax) return;
    a.points.clear();
    a.polygons.clear();
    a.edges.clear();
    a.materials.clear();
    spareBytes += a.Bytes();
    spares.push_back(std::move(a));
  }
  void Reuse(LmObjectData& o) {
    if (spares.empty()) return;
    SpareArrays& a = spares.back();
    spareBytes -= a.Bytes();
    o.points = std::move(a.points);
    o.polygons = std::move(a.polygons);
    o.edges = std::move(a.edges);
    o.materials = std::move(a.materials);
    spares.pop_back();
  }
};

Store& TheStore() {
  static Store s;
  return s;
}

// The store for the polygon path, found once: a static inside a function
// costs a guarded call on every use, which the path makes several times
// for every polygon.
Store& g_store = TheStore();

AreaData* AreaOf(uint32_t area) {
  Store& s = g_store;
  if (area != 0 && area == s.lastArea) return s.lastAreaData;
  auto it = s.areas.find(area);
  if (it == s.areas.end()) return nullptr;
  s.lastArea = area;
  s.lastAreaData = &it->second;
  return s.lastAreaData;
}

// The 64 bytes of two blocks alike, compared in four 16-byte pieces: the
// test runs for every polygon, and a call of memcmp cost more than the
// comparison.
[[gnu::always_inline]] inline bool SameBlock(const SceneMaterialBlock& a, const SceneMaterialBlock& b) {
  const auto* p = reinterpret_cast<const __m128i*>(&a);
  const auto* q = reinterpret_cast<const __m128i*>(&b);
  const __m128i s0 = _mm_cmpeq_epi8(_mm_loadu_si128(p), _mm_loadu_si128(q));
  const __m128i s1 = _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), _mm_loadu_si128(q + 1));
  const __m128i s2 = _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), _mm_loadu_si128(q + 2));
  const __m128i s3 = _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), _mm_loadu_si128(q + 3));
  return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3))) == 0xFFFF;
}

bool SameMaterial(const SceneMaterial& m, const SceneMaterialBlock& block, const char* texture) {
  if (!SameBlock(m.block, block)) return false;
  // Most areas have no texture: the name is compared only when there is one.
  if (!texture || !*texture) return m.texture.empty();
  return std::strcmp(m.texture.c_str(), texture) == 0;
}

// The object's index of the material, added when new.
int32_t MaterialOf(AreaData& a, const SceneMaterialBlock& block, const char* texture, bool plain) {
  LmObjectData& o = a.object;
  int32_t index = -1;
  // The polygons of an area come in one material: the last one is tried first.
  for (size_t k = o.materials.size(); k-- > 0;)
    if (SameMaterial(o.materials[k], block, texture)) {
      index = static_cast<int32_t>(k);
      break;
    }
  if (index < 0) {
    o.materials.push_back(SceneMaterial{block, texture ? texture : ""});
    index = static_cast<int32_t>(o.materials.size() - 1);
  }
  a.lastMaterial = index;
  a.lastPlain = plain;
  a.lastBlock = block;
  return index;
}

// The material of the area's next polygon: the last one's when it is the
// same and plain, else found or added.
[[gnu::always_inline]] inline int32_t MaterialIndexOf(AreaData& a, const SceneMaterialBlock* material,
                                                     const char* texture) {
  static const SceneMaterialBlock kNoMaterial{};
  const SceneMaterialBlock& block = material ? *material : kNoMaterial;
  const bool plain = !texture || !*texture;
  return plain && a.lastPlain && a.lastMaterial >= 0 && SameBlock(a.lastBlock, block)
             ? a.lastMaterial
             : MaterialOf(a, block, texture, plain);
}

// An open area's array made at least need long, and at least twice as
// long as it was.
template <typename V>
void Grow(V& v, size_t need) {
  v.resize(std::max({need, v.size() * 2, size_t{64}}));
}

// The corners go to the object's run with the polygon's edge word (-1
// makes every edge hard, else bit k marks the edge from corner k): from
// run when they lie in one array, as the export hands them over, copied
// in one piece; else each from its own pointer. Inline in each entry: the
// polygon path is short, and a call more cost a good part of it.
[[gnu::always_inline]] inline bool AddPolygon(AreaData& a, const ScenePoint* run, const ScenePoint* const* p,
                                              int32_t n, int32_t edges, const SceneMaterialBlock* material,
                                              const char* texture) {
  LmObjectData& o = a.object;
  // Any other polygon takes the place of a room handed out.
  a.roomQuads = 0;
  const int32_t index = MaterialIndexOf(a, material, texture);
  const size_t first = a.pointsUsed;
  const auto count = static_cast<size_t>(n);
  if (o.points.size() - first < count) Grow(o.points, first + count);
  ScenePoint* to = o.points.data() + first;
  if (run) {
    std::memcpy(static_cast<void*>(to), run, count * sizeof(ScenePoint));
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = *p[i];
  }
  a.pointsUsed = first + count;
  const size_t k = a.polygonsUsed;
  if (o.polygons.size() == k) {
    Grow(o.polygons, k + 1);
    o.edges.resize(o.polygons.size());
  }
  o.polygons[k] = ScenePolygon{static_cast<uint32_t>(first), static_cast<uint16_t>(n), index};
  o.edges[k] = edges;
  a.polygonsUsed = k + 1;
  return true;
}

// ---- the object builder ----------------------------------------------------------------

int32_t lmBeginAreaObj(float, float smoothing, uint32_t* area) {
  if (!area) return 0;
  Store& s = TheStore();
  const uint32_t h = s.NewHandle();
  LmObjectData& o = s.areaSpares.Place(s.areas, h).object;
  o.smoothing = smoothing;
  s.Reuse(o);
  *area = h;
  return 1;
}

int32_t lmAreaObjAddTri(uint32_t area, int32_t, const ScenePoint* p1, const ScenePoint* p2, const ScenePoint* p3,
                        int32_t edges, const SceneMaterialBlock* material, const char* texture) {
  AreaData* a = AreaOf(area);
  if (!a || !p1 || !p2 || !p3) return 0;
  if (p2 == p1 + 1 && p3 == p1 + 2) return AddPolygon(*a, p1, nullptr, 3, edges, material, texture) ? 1 : 0;
  const ScenePoint* p[3] = {p1, p2, p3};
  return AddPolygon(*a, nullptr, p, 3, edges, material, texture) ? 1 : 0;
}

int32_t lmAreaObjAddQuad(uint32_t area, int32_t, const ScenePoint* p1, const ScenePoint* p2, const ScenePoint* p3,
                         const ScenePoint* p4, int32_t edges, const SceneMaterialBlock* material,
                         const char* texture) {
  AreaData* a = AreaOf(area);
  if (!a || !p1 || !p2 || !p3 || !p4) return 0;
  if (p2 == p1 + 1 && p3 == p1 + 2 && p4 == p1 + 3) return AddPolygon(*a, p1, nullptr, 4, edges, material, texture) ? 1 : 0;
  const ScenePoint* p[4] = {p1, p2, p3, p4};
  return AddPolygon(*a, nullptr, p, 4, edges, material, texture) ? 1 : 0;
}

int32_t lmAreaObjAddQuadRun(uint32_t area, const ScenePoint* corners, int32_t edges, const SceneMaterialBlock* material,
                            const char* texture) {
  AreaData* a = AreaOf(area);
  if (!a || !corners) return 0;
  return AddPolygon(*a, corners, nullptr, 4, edges, material, texture) ? 1 : 0;
}

ScenePoint* lmAreaObjQuadRoom(uint32_t area, int32_t count) {
  AreaData* a = AreaOf(area);
  if (!a || count <= 0) return nullptr;
  LmObjectData& o = a->object;
  const size_t first = a->pointsUsed, need = 4 * static_cast<size_t>(count);
  if (o.points.size() - first < need) Grow(o.points, first + need);
  a->roomQuads = static_cast<size_t>(count);
  return o.points.data() + first;
}

int32_t lmAreaObjAddRoomQuads(uint32_t area, int32_t count, int32_t edges, const SceneMaterialBlock* material,
                              const char* texture) {
  AreaData* a = AreaOf(area);
  if (!a || count < 0 || static_cast<size_t>(count) > a->roomQuads) return 0;
  a->roomQuads = 0;
  if (count == 0) return 1;
  // The material found once, as it would be found for the first of them
  // and then be the material of every other.
  const int32_t index = MaterialIndexOf(*a, material, texture);
  LmObjectData& o = a->object;
  const auto n = static_cast<size_t>(count);
  const size_t first = a->pointsUsed;
  a->pointsUsed = first + 4 * n;
  const size_t k = a->polygonsUsed;
  if (o.polygons.size() - k < n) {
    Grow(o.polygons, k + n);
    o.edges.resize(o.polygons.size());
  }
  ScenePolygon* polygons = o.polygons.data() + k;
  int32_t* words = o.edges.data() + k;
  for (size_t i = 0; i < n; ++i) {
    polygons[i] = ScenePolygon{static_cast<uint32_t>(first + 4 * i), 4, index};
    words[i] = edges;
  }
  a->polygonsUsed = k + n;
  return 1;
}

int32_t lmAreaObjAddPol(uint32_t area, int32_t, const LmPolygon* polygon, int32_t edges,
                        const SceneMaterialBlock* material, const char* texture) {
  AreaData* a = AreaOf(area);
  if (!a || !polygon || polygon->lines != 1 || !polygon->points || !polygon->counts || !polygon->points[0])
    return 0;
  const int32_t n = polygon->counts[0];
  // The scene's polygons hold at most 256 corners; a longer outline is no
  // polygon this writer can store.
  if (n < kScenePolygonMin || n > kScenePolygonMax) return 0;
  return AddPolygon(*a, polygon->points[0], nullptr, n, edges, material, texture) ? 1 : 0;
}

int32_t lmAreaObjPart(uint32_t area, const char* name) {
  AreaData* a = AreaOf(area);
  if (!a || !name) return 0;
  a->roomQuads = 0;
  std::vector<LmPart>& parts = a->object.parts;
  const auto first = static_cast<uint32_t>(a->polygonsUsed);
  // A run that got no polygon is taken over by the next.
  if (!parts.empty() && parts.back().first == first)
    parts.back().name = name;
  else
    parts.push_back(LmPart{first, name});
  return 1;
}

int32_t lmAreaObjAddLamp(uint32_t area, const float* position, const float* colour) {
  AreaData* a = AreaOf(area);
  if (!a || !position || !colour) return 0;
  SceneLamp l;
  std::copy(position, position + 3, l.position);
  std::copy(colour, colour + 3, l.colour);
  a->object.lamps.push_back(l);
  return 1;
}

int32_t lmEndAreaObj(uint32_t area, uint32_t* object, uint8_t* report) {
  Store& s = TheStore();
  auto it = s.areas.find(area);
  if (report) std::memset(report, 0, 40);
  if (object) *object = 0;
  if (it == s.areas.end()) return 0;
  AreaData& open = it->second;
  open.object.points.resize(open.pointsUsed);
  open.object.polygons.resize(open.polygonsUsed);
  open.object.edges.resize(open.polygonsUsed);
  LmObjectData data = std::move(open.object);
  if (s.lastArea == area) {
    s.lastArea = 0;
    s.lastAreaData = nullptr;
  }
  s.areaSpares.Drop(s.areas, it);
  const int32_t stored = static_cast<int32_t>(data.polygons.size());
  if (report) std::memcpy(report + 28, &stored, sizeof stored);
  if (stored == 0 && data.lamps.empty()) return 1;
  const uint32_t h = s.NewHandle();
  s.objectSpares.Place(s.objects, h, std::move(data));
  if (object) *object = h;
  return 1;
}

int32_t lmMakeIObj(uint32_t object, int32_t, const uint32_t* texture, int32_t, int32_t, int32_t, int32_t,
                   const float* matrix, uint32_t* instance) {
  Store& s = TheStore();
  if (instance) *instance = 0;
  if (!instance || !s.objects.count(object)) return 0;
  LmInstanceData d;
  d.object = object;
  d.texture = texture ? *texture : 0;
  if (matrix)
    std::copy(matrix, matrix + 16, d.matrix.begin());
  else
    d.matrix = SceneObject{}.matrix;
  const uint32_t h = s.NewHandle();
  s.instanceSpares.Place(s.instances, h, std::move(d));
  *instance = h;
  return 1;
}

int32_t lmDelIObj(uint32_t* instance, const int32_t*) {
  if (!instance) return 0;
  Store& s = TheStore();
  if (auto it = s.instances.find(*instance); it != s.instances.end()) s.instanceSpares.Drop(s.instances, it);
  *instance = 0;
  return 1;
}

int32_t lmDelObj(uint32_t* object) {
  Store& s = TheStore();
  if (!object) return 0;
  auto it = s.objects.find(*object);
  if (it != s.objects.end()) {
    s.Keep(it->second);
    s.objectSpares.Drop(s.objects, it);
  }
  *object = 0;
  return 1;
}

// Textures come from images the export has loaded; loading by file name
// and general instances are not offered.
int32_t lmLoadTex(const char*, uint32_t* texture) {
  if (texture) *texture = 0;
  return 0;
}

int32_t lmMakeGeneralIObj(uint32_t, uint32_t* instance) {
  if (instance) *instance = 0;
  return 0;
}

int32_t lmDelTex(uint32_t* texture) {
  if (!texture) return 0;
  TheStore().textures.erase(*texture);
  *texture = 0;
  return 1;
}

int32_t lmMakeEmptyTex(uint32_t* texture) {
  if (!texture) return 0;
  const uint32_t h = TheStore().NewHandle();
  TheStore().textures[h] = TextureData{};
  *texture = h;
  return 1;
}

int32_t lmDIBToTex(const char* file, const QImage* image, int32_t, int32_t, int32_t*, int32_t*, uint32_t* texture,
                   int32_t) {
  if (!texture) return 0;
  *texture = 0;
  if (!image || image->isNull()) return 0;
  const uint32_t h = TheStore().NewHandle();
  TheStore().textures[h] = TextureData{file ? file : ""};
  *texture = h;
  return 1;
}

bool lmW3DS(const uint8_t*, int32_t, const uint32_t* instances, const char* file, int32_t mode) {
  if (!instances || !file || !*file) return false;
  try {
    return Write3dsFile(file, instances, mode);
  } catch (...) {
    return false;
  }
}

// ---- the scene-file writer -------------------------------------------------------------

// The scene's materials told apart by the block's bytes and the texture's
// name, as the file keeps them.
struct MaterialHash {
  size_t operator()(const SceneMaterial& m) const {
    // The block's eight words mixed in turn: a byte hash over them cost
    // more than the rest of a material's way into the scene.
    uint64_t words[sizeof m.block / 8];
    std::memcpy(words, &m.block, sizeof m.block);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t w : words) h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    if (!m.texture.empty()) h ^= std::hash<std::string>{}(m.texture) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h);
  }
};
struct SameSceneMaterial {
  bool operator()(const SceneMaterial& a, const SceneMaterial& b) const {
    return std::memcmp(&a.block, &b.block, sizeof a.block) == 0 && a.texture == b.texture;
  }
};

int32_t WriteScene(const char* file, const uint32_t* instances, const O2cWriteOptions* options) {
  if (!file || !*file || !instances) return 1;
  const O2cWriteOptions o = options ? *options : O2cWriteOptions{};
  SceneOptions sceneOptions;
  sceneOptions.background = o.background;
  sceneOptions.psi = o.psi;
  sceneOptions.phi = o.phi;
  sceneOptions.zoom = o.zoom;
  sceneOptions.textureQuality = o.textureQuality;
  sceneOptions.merged = o.mergeTextures != 0;
  std::copy(o.origin, o.origin + 3, sceneOptions.origin);
  std::vector<SceneTexture> textures;
  std::vector<SceneMaterial> materials;
  std::map<std::string, int32_t> textureNumbers;
  auto textureIndex = [&](const std::string& path) {
    auto [it, added] = textureNumbers.emplace(path, static_cast<int32_t>(textures.size() + 1));
    if (added) {
      SceneTexture t{path, {}};
      // A merged scene carries the image file itself; one that cannot be
      // read is written without it.
      if (sceneOptions.merged) {
        std::string bytes;
        if (platform::ReadWholeFile(path, bytes) == 0) t.bytes.assign(bytes.begin(), bytes.end());
      }
      textures.push_back(std::move(t));
    }
    return it->second;
  };
  // The materials, textures and lamps go before the objects in the file:
  // they are gathered first, and the objects are then written straight
  // from the store, each polygon's material mapped to the scene's.
  struct Placed {
    const LmInstanceData* instance;
    const LmObjectData* object;
    size_t remap;  // where the object's materials start in remaps
  };
  std::vector<Placed> placed;
  // Each object's materials mapped to the scene's, all objects' in one array.
  std::vector<int32_t> remaps;
  // The scene's materials by their block's bytes and texture: an object's
  // material is found at once, not by a comparison with every material
  // already gathered, which grew as objects times materials. The key is
  // the block and the name themselves: a key made as text of the block's
  // bytes cost an allocation for every object.
  std::unordered_map<SceneMaterial, int32_t, MaterialHash, SameSceneMaterial> materialNumbers;
  // Sized once for the instances: a scene of a thousand materials grew
  // each of them a dozen times.
  size_t count = 0;
  while (instances[count] != 0) ++count;
  placed.reserve(count);
  remaps.reserve(count);
  materials.reserve(count);
  materialNumbers.reserve(count);
  for (const uint32_t* i = instances; *i != 0; ++i) {
    const LmInstanceData* inst = LmInstance(*i);
    const LmObjectData* obj = inst ? LmObject(inst->object) : nullptr;
    if (!obj) return 2;
    // The object's materials joined to the scene's, each once.
    const size_t first = remaps.size();
    for (const SceneMaterial& own : obj->materials) {
      SceneMaterial m = own;
      m.block.texture = m.texture.empty() ? 0 : textureIndex(m.texture);
      const auto [at, added] = materialNumbers.try_emplace(m, static_cast<int32_t>(materials.size()));
      if (added) materials.push_back(std::move(m));
      remaps.push_back(at->second);
    }
    placed.push_back(Placed{inst, obj, first});
  }
  const float shift[3] = {static_cast<float>(o.origin[0]), static_cast<float>(o.origin[1]),
                          static_cast<float>(o.origin[2])};
  SceneFileStream out(platform::ToNativePath(file), sceneOptions);
  for (const SceneTexture& t : textures) out.Texture(t);
  for (const SceneMaterial& m : materials) out.Material(m);
  for (const Placed& p : placed) {
    SceneObjectView v;
    v.smoothing = p.object->smoothing;
    v.matrix = p.instance->matrix.data();
    v.points = p.object->points.data();
    v.edges = p.object->edges.data();
    v.polygons = p.object->polygons.data();
    v.polygonCount = p.object->polygons.size();
    v.remap = remaps.data() + p.remap;
    out.Object(v, shift);
  }
  for (const Placed& p : placed)
    for (const SceneLamp& l : p.object->lamps) out.Lamp(l, shift);
  std::string error;
  return out.Close(error) ? 0 : 3;
}

int32_t o2cWriteIObjListWithAnim(const char* file, const uint32_t* instances, int32_t, int32_t, int32_t, int32_t,
                                 const uint8_t*, float, int32_t, int32_t, int32_t, const O2cWriteOptions* options) {
  try {
    return WriteScene(file, instances, options);
  } catch (...) {
    return 1;
  }
}

// ---- the table of names ----------------------------------------------------------------

struct Entry {
  const char* library;
  const char* name;
  void* function;
};

template <typename F>
void* Fn(F f) {
  return reinterpret_cast<void*>(f);
}

const Entry kEntries[] = {
    {kObjectBuilderLibrary, "lmBeginAreaObj", Fn(&lmBeginAreaObj)},
    {kObjectBuilderLibrary, "lmEndAreaObj", Fn(&lmEndAreaObj)},
    {kObjectBuilderLibrary, "lmAreaObjAddTri", Fn(&lmAreaObjAddTri)},
    {kObjectBuilderLibrary, "lmAreaObjAddQuad", Fn(&lmAreaObjAddQuad)},
    {kObjectBuilderLibrary, "lmAreaObjAddQuadRun", Fn(&lmAreaObjAddQuadRun)},
    {kObjectBuilderLibrary, "lmAreaObjQuadRoom", Fn(&lmAreaObjQuadRoom)},
    {kObjectBuilderLibrary, "lmAreaObjAddRoomQuads", Fn(&lmAreaObjAddRoomQuads)},
    {kObjectBuilderLibrary, "lmAreaObjAddPol", Fn(&lmAreaObjAddPol)},
    {kObjectBuilderLibrary, "lmAreaObjPart", Fn(&lmAreaObjPart)},
    {kObjectBuilderLibrary, "lmMakeIObj", Fn(&lmMakeIObj)},
    {kObjectBuilderLibrary, "lmDelIObj", Fn(&lmDelIObj)},
    {kObjectBuilderLibrary, "lmLoadTex", Fn(&lmLoadTex)},
    {kObjectBuilderLibrary, "lmDelObj", Fn(&lmDelObj)},
    {kObjectBuilderLibrary, "lmAreaObjAddLamp", Fn(&lmAreaObjAddLamp)},
    {kObjectBuilderLibrary, "lmMakeGeneralIObj", Fn(&lmMakeGeneralIObj)},
    {kObjectBuilderLibrary, "lmDelTex", Fn(&lmDelTex)},
    {kObjectBuilderLibrary, "lmMakeEmptyTex", Fn(&lmMakeEmptyTex)},
    {kObjectBuilderLibrary, "lmDIBToTex", Fn(&lmDIBToTex)},
    {kObjectBuilderLibrary, "lmW3DS", Fn(&lmW3DS)},
    {kSceneWriterLibrary, "o2cWriteIObjListWithAnim", Fn(&o2cWriteIObjListWithAnim)},
};

bool SameName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string BaseName(const std::string& file) {
  const size_t at = file.find_last_of("\\/");
  return at == std::string::npos ? file : file.substr(at + 1);
}

// The library's position in the table of libraries (1-based), 0 when no
// function of that name is there.
uint32_t LibraryHandle(const std::string& file) {
  const std::string base = BaseName(file);
  if (SameName(base, kObjectBuilderLibrary)) return 1;
  if (SameName(base, kSceneWriterLibrary)) return 2;
  return 0;
}

// Replaces the first %s by each text in turn and %d by the number.
std::string Formatted(int32_t message, const std::string& first, const std::string& second, int32_t number) {
  std::string text = msg_get(message);
  size_t at = text.find("%s");
  if (at != std::string::npos) {
    text.replace(at, 2, first);
    at = text.find("%s", at + first.size());
    if (at != std::string::npos) text.replace(at, 2, second);
  }
  at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

}  // namespace

// ---- the loader ------------------------------------------------------------------------

TDllCase::TDllCase(const std::string& fileName) {
  fileName_ = fileName.find_first_of("\\/") != std::string::npos ? fileName : ProgramFolder() + fileName;
}

TDllCase::~TDllCase() { Unload(); }

bool TDllCase::Load() {
  Unload();
  const uint32_t h = LibraryHandle(fileName_);
  if (h == 0) {
    // The system's code for a file that is not there.
    platform::ShowMessageDialog(Formatted(kMsgWriterLibraryNotLoadable, fileName_, "", 2), platform::kMtError,
                                platform::kMbOK);
    return false;
  }
  handle_ = h;
  complete_ = true;
  Bind();
  return true;
}

void TDllCase::Unload() { handle_ = 0; }

void* TDllCase::Lookup(const char* name, bool report) {
  if (handle_ != 0) {
    const std::string base = BaseName(fileName_);
    for (const Entry& e : kEntries)
      if (SameName(base, e.library) && std::strcmp(e.name, name) == 0) return e.function;
  }
  complete_ = false;
  if (report && !missingReported_) {
    missingReported_ = true;
    platform::ShowMessageDialog(Formatted(kMsgWriterFunctionMissing, name, fileName_, 0), platform::kMtError,
                                platform::kMbOK);
  }
  return nullptr;
}

TAcVisu::TAcVisu() : TDllCase(kObjectBuilderLibrary) {}
TAcVisu::~TAcVisu() = default;

template <typename F>
static void BindAs(F& target, void* address) {
  target = reinterpret_cast<F>(address);
}

void TAcVisu::Bind() {
  BindAs(lmBeginAreaObj, Lookup("lmBeginAreaObj", true));
  BindAs(lmEndAreaObj, Lookup("lmEndAreaObj", true));
  BindAs(lmAreaObjAddTri, Lookup("lmAreaObjAddTri", true));
  BindAs(lmAreaObjAddQuad, Lookup("lmAreaObjAddQuad", true));
  // Found wherever the others are: not reported on its own.
  BindAs(lmAreaObjAddQuadRun, Lookup("lmAreaObjAddQuadRun", false));
  BindAs(lmAreaObjQuadRoom, Lookup("lmAreaObjQuadRoom", false));
  BindAs(lmAreaObjAddRoomQuads, Lookup("lmAreaObjAddRoomQuads", false));
  BindAs(lmAreaObjAddPol, Lookup("lmAreaObjAddPol", true));
  BindAs(lmAreaObjPart, Lookup("lmAreaObjPart", false));
  BindAs(lmMakeIObj, Lookup("lmMakeIObj", true));
  BindAs(lmDelIObj, Lookup("lmDelIObj", true));
  BindAs(lmLoadTex, Lookup("lmLoadTex", true));
  BindAs(lmDelObj, Lookup("lmDelObj", true));
  BindAs(lmAreaObjAddLamp, Lookup("lmAreaObjAddLamp", true));
  BindAs(lmMakeGeneralIObj, Lookup("lmMakeGeneralIObj", true));
  BindAs(lmDelTex, Lookup("lmDelTex", true));
  BindAs(lmMakeEmptyTex, Lookup("lmMakeEmptyTex", true));
  BindAs(lmDIBToTex, Lookup("lmDIBToTex", true));
  BindAs(lmW3DS, Lookup("lmW3DS", true));
}

TPvDlg::TPvDlg() : TDllCase(kSceneWriterLibrary) {}
TPvDlg::~TPvDlg() = default;

void TPvDlg::Bind() { BindAs(o2cWriteIObjListWithAnim, Lookup("o2cWriteIObjListWithAnim", true)); }

// ---- the store, read ---------------------------------------------------------------------

const LmObjectData* LmObject(uint32_t object) {
  Store& s = TheStore();
  auto it = s.objects.find(object);
  return it == s.objects.end() ? nullptr : &it->second;
}

const LmInstanceData* LmInstance(uint32_t instance) {
  Store& s = TheStore();
  auto it = s.instances.find(instance);
  return it == s.instances.end() ? nullptr : &it->second;
}

int32_t LmLiveHandles() {
  const Store& s = TheStore();
  return static_cast<int32_t>(s.areas.size() + s.objects.size() + s.instances.size() + s.textures.size());
}

}  // namespace krvn
