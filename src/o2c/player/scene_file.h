// The object viewer's scene: objects of polygons with materials and
// textures, lamps and the viewing options, as the scene export hands them
// over and the player draws them, and the file that carries them (".o2c",
// ".aco"; the layout is in scene_file.md next to this header). The writer
// takes polygons one by one as the export produces them; the reader bounds
// every count and length and loads nothing from a file it does not know.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace krvn {

static_assert(std::endian::native == std::endian::little, "the scene file is written as the machine holds it");

// A polygon corner: position in metres and texture coordinates. A plain
// aggregate, so that a run of corners is copied in one piece (ScenePoint{}
// is all zeros; a corner declared without braces holds nothing yet).
struct ScenePoint {
  float x, y, z, u, v;
};
static_assert(sizeof(ScenePoint) == 20 && std::is_trivial_v<ScenePoint>);

// The 64-byte material block the scene export hands over with every
// polygon: colours 0..1, percentages as fractions, the texture index (0 =
// none, else 1-based into the scene's textures) and the option word.
struct SceneMaterialBlock {
  float diffuse[3] = {1, 1, 1};
  float reflect[3] = {1, 1, 1};
  float opacity = 1;
  float ambient = 0.5f;
  float diffuseRefl = 0.4f;
  float specularRefl = 0.1f;
  float highlight = 0.02f;
  int32_t zero[3] = {0, 0, 0};
  int32_t texture = 0;
  int32_t options = 0;
};
static_assert(sizeof(SceneMaterialBlock) == 64);
static_assert(offsetof(SceneMaterialBlock, opacity) == 24 && offsetof(SceneMaterialBlock, highlight) == 40);
static_assert(offsetof(SceneMaterialBlock, texture) == 56 && offsetof(SceneMaterialBlock, options) == 60);

// Option word bits of a material.
enum SceneMaterialFlag : int32_t {
  kSceneMatTextured = 1,
  kSceneMatMask = 2,
  kSceneMatLight = 4,
  kSceneMatMix = 8,
  kSceneMatTwoSided = 16,
  kSceneMatReflection = 32,
  kSceneMatSpecular = 64,
};

struct SceneMaterial {
  SceneMaterialBlock block;
  std::string texture;  // the texture's file name as the export gave it
};

struct SceneTexture {
  std::string path;
  std::vector<uint8_t> bytes;  // the image file itself when merged; empty otherwise
};

// One polygon of an object: a run of the object's points. A plain
// aggregate, as ScenePoint is.
struct ScenePolygon {
  uint32_t first;
  uint16_t count;
  int32_t material;  // index into the scene's materials
};
static_assert(std::is_trivial_v<ScenePolygon>);

struct SceneObject {
  float smoothing = 30;  // degrees
  std::array<float, 16> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row vectors, row by row
  std::vector<ScenePoint> points;
  std::vector<uint8_t> hard;  // per point: the edge from it to the next corner is a hard edge
  std::vector<ScenePolygon> polygons;
};

struct SceneLamp {
  float position[3] = {0, 0, 0};
  float colour[3] = {1, 1, 1};
};

struct SceneOptions {
  uint32_t background = 0xFFFFFF;  // Windows RGB value
  float psi = 30;
  float phi = 225;
  float zoom = 1;
  int32_t textureQuality = 0;
  bool merged = false;
  double origin[3] = {0, 0, 0};  // added back to every read-out of a position
};

struct Scene {
  SceneOptions options;
  std::vector<SceneTexture> textures;
  std::vector<SceneMaterial> materials;
  std::vector<SceneObject> objects;
  std::vector<SceneLamp> lamps;
};

// Bounds of what a reader accepts.
inline constexpr int32_t kScenePolygonMin = 3;
inline constexpr int32_t kScenePolygonMax = 256;

// Collects a scene as the export produces it and writes it. Materials are
// kept once per distinct block and texture; a texture name given with a
// polygon becomes one of the scene's textures.
class SceneWriter {
 public:
  SceneOptions& options() { return scene_.options; }

  // Starts an object; polygons go to it until EndObject, which answers how
  // many polygons it stored.
  void BeginObject(float smoothingDegrees);
  // Edge flags: bit k set = the edge from corner k to the next is hard.
  void Triangle(const ScenePoint& a, const ScenePoint& b, const ScenePoint& c, uint32_t edges,
                const SceneMaterialBlock& material, const std::string& texture);
  void Quad(const ScenePoint& a, const ScenePoint& b, const ScenePoint& c, const ScenePoint& d, uint32_t edges,
            const SceneMaterialBlock& material, const std::string& texture);
  // A polygon of 3 to 256 corners; edges -1 makes every edge hard. False
  // (nothing added) for another count or outside an object.
  bool Polygon(const std::vector<ScenePoint>& points, int32_t edges, const SceneMaterialBlock& material,
               const std::string& texture);
  // A lamp of the scene; position in metres, colour 0..1.
  void Lamp(const float position[3], const float colour[3]);
  int32_t EndObject();
  // Places an ended object (by the order of EndObject, from 0) with a model
  // matrix; only placed objects are written. False for an unknown object.
  bool Instance(int32_t object, const std::array<float, 16>& matrix);
  // The scene's texture of that file (1-based); registered on first use.
  int32_t Texture(const std::string& path);
  // Writes the scene; merged scenes carry every texture's file bytes (a
  // texture that cannot be read is written without them). A temporary file
  // is renamed over the target. False with a reason on failure.
  bool Write(const std::string& path, std::string& error);

  const Scene& scene() const { return scene_; }

 private:
  bool AddPolygon(const ScenePoint* points, int32_t count, uint32_t edgeBits, bool allHard,
                  const SceneMaterialBlock& material, const std::string& texture);
  int32_t MaterialIndex(const SceneMaterialBlock& material, const std::string& texture);

  Scene scene_;
  std::vector<SceneObject> ended_;
  std::vector<int32_t> placedObjects_;
  std::vector<std::array<float, 16>> placedMatrices_;
  SceneObject current_;
  bool open_ = false;
};

// One object as the scene-file stream writes it: polygons over a run of
// points, each polygon's material mapped through remap (null: as stored).
struct SceneObjectView {
  float smoothing = 30;
  const float* matrix = nullptr;  // 16 floats
  const ScenePoint* points = nullptr;
  const ScenePolygon* polygons = nullptr;
  // Per polygon: bit k set = the edge from corner k is hard; -1 every edge.
  const int32_t* edges = nullptr;
  size_t polygonCount = 0;
  const int32_t* remap = nullptr;
};

// Writes a scene file chunk by chunk, in the bytes SceneToBytes gives,
// through two small buffers straight into a temporary file that is renamed
// over the target when the scene is whole: a scene of many megabytes is
// never held twice, and a failed write leaves no file. One buffer fills
// while a thread of the stream's own writes the other out. Chunks go in
// file order: textures, materials, objects, lamps.
class SceneFileStream {
 public:
  SceneFileStream(const std::string& path, const SceneOptions& options);
  ~SceneFileStream();
  SceneFileStream(const SceneFileStream&) = delete;
  SceneFileStream& operator=(const SceneFileStream&) = delete;

  void Texture(const SceneTexture& texture);
  void Material(const SceneMaterial& material);
  // Every position is written less shift (metres).
  void Object(const SceneObjectView& object, const float shift[3]);
  void Lamp(const SceneLamp& lamp, const float shift[3]);
  // The closing chunk, then the rename; false with a reason when any write failed.
  bool Close(std::string& error);

 private:
  class Sink;
  uint8_t* Room(size_t n);
  void Put(const void* p, size_t n);
  void Flush();

  std::string path_, temporary_;
  std::unique_ptr<Sink> sink_;
  uint8_t* buffer_ = nullptr;  // the sink's buffer being filled
  size_t used_ = 0;
  bool done_ = false;
};

// The bytes of a scene as the writer stores them (textures as given).
std::vector<uint8_t> SceneToBytes(const Scene& scene);
// Reads a scene from bytes or from a file; false with a reason, the scene
// left empty, for anything that is not a whole scene of this program.
bool SceneFromBytes(const uint8_t* data, size_t size, Scene& scene, std::string& error);
// Writes a scene as it is (textures as given), through a temporary file.
bool WriteSceneFile(const std::string& path, const Scene& scene, std::string& error);
bool ReadSceneFile(const std::string& path, Scene& scene, std::string& error);

}  // namespace krvn
