// The scene writers the scene export hands its geometry to: the object
// builder ("AcVisu.dll": area objects of polygons and lamps, textures,
// placed instances, the 3DS writer) and the scene-file writer ("aco2c.dll").
// Neither is an outside module here: both are tables of in-process
// functions over the scene writer of the player, found by name through the
// same small loader the export uses for them, so that a missing function is
// still reported once per library and ends the export without writing.
//
// Handles are opaque 32-bit numbers (0 = none) into one store that lives
// for the process; every export frees what it made.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/default_init_construct.h"
#include "o2c/player/scene_file.h"

class QImage;

namespace krvn {

// "File ""%s"" not found or not loadable. Error: %d" and "Function ""%s""
// not found in ""%s"".", as the loader reports them.
inline constexpr int32_t kMsgWriterLibraryNotLoadable = 4768;
inline constexpr int32_t kMsgWriterFunctionMissing = 4769;

inline constexpr const char* kObjectBuilderLibrary = "AcVisu.dll";
inline constexpr const char* kSceneWriterLibrary = "aco2c.dll";

// The polygon of more than four corners as the object builder takes it:
// one outline, given as a one-element array of point arrays and one of
// corner counts.
using POLYLINEARRAY_TYP = ScenePoint* [1];  // the outline's point array
using POLYPOINTARRAY_TYP = int32_t[1];      // its corner count
struct LmPolygon {
  int32_t lines = 1;
  ScenePoint** points = nullptr;
  int32_t* counts = nullptr;
};

// The options record of the scene-file writer. Only the fields the viewer
// reads carry meaning here; the others keep the values the export passes.
struct O2cWriteOptions {
  uint8_t* reserved512 = nullptr;
  uint32_t background = 0x969696;  // Windows RGB value
  uint8_t zero1 = 0;
  int32_t backgroundQuality = 50;
  int32_t zeros[4] = {0, 0, 0, 0};
  float psi = 30;
  float phi = 225;
  float zoom = 1;
  const char* maker = "";
  int32_t textureQuality = 10;
  int32_t previewWidth = 320;
  int32_t previewHeight = 240;
  uint8_t* buffer256 = nullptr;
  int32_t previewQuality = 65;
  int32_t zero2 = 0;
  int32_t mergeTextures = 0;  // -1 on, 0 off
  int32_t zero3 = 0;
  int32_t minusOne = -1;
  int32_t one = 1;
  // The scene origin in metres: every position is written less this point.
  double origin[3] = {0, 0, 0};
};

// ---- the functions of the two tables ---------------------------------------------------

using LmBeginAreaObjFn = int32_t (*)(float, float smoothingDegrees, uint32_t* area);
using LmEndAreaObjFn = int32_t (*)(uint32_t area, uint32_t* object, uint8_t* report40);
using LmAreaObjAddTriFn = int32_t (*)(uint32_t area, int32_t, const ScenePoint* p1, const ScenePoint* p2,
                                      const ScenePoint* p3, int32_t edges, const SceneMaterialBlock* material,
                                      const char* texture);
using LmAreaObjAddQuadFn = int32_t (*)(uint32_t area, int32_t, const ScenePoint* p1, const ScenePoint* p2,
                                       const ScenePoint* p3, const ScenePoint* p4, int32_t edges,
                                       const SceneMaterialBlock* material, const char* texture);
// A quad whose four corners lie one after another in corners: the export's
// own polygon path, which has them so, without four pointers to pass and
// test for every face.
using LmAreaObjAddQuadRunFn = int32_t (*)(uint32_t area, const ScenePoint* corners, int32_t edges,
                                          const SceneMaterialBlock* material, const char* texture);
// Room for count quads after the area's corners, for the caller to write
// their corners in place (4 * count of them), null when there is no such
// area. The room holds until another polygon goes to the area.
using LmAreaObjQuadRoomFn = ScenePoint* (*)(uint32_t area, int32_t count);
// The first count quads of the room made the area's polygons, all with the
// same edge word, material and texture, as the same count of single quads
// would store them: the faces of an area stored where they end up, without
// a copy from a room of the caller's own, which for a drawing of a thousand
// materials lay in as many places cold in memory.
using LmAreaObjAddRoomQuadsFn = int32_t (*)(uint32_t area, int32_t count, int32_t edges,
                                            const SceneMaterialBlock* material, const char* texture);
using LmAreaObjAddPolFn = int32_t (*)(uint32_t area, int32_t, const LmPolygon* polygon, int32_t edges,
                                      const SceneMaterialBlock* material, const char* texture);
// The polygons that come to the area from here on belong to the drawing's
// object of that name (a wall, a slab, a symbol instance), which the 3DS
// file keeps as a mesh of its own. Quads written into a room and not yet
// handed over must be handed over first: the call gives the room back.
using LmAreaObjPartFn = int32_t (*)(uint32_t area, const char* name);
using LmMakeIObjFn = int32_t (*)(uint32_t object, int32_t, const uint32_t* texture, int32_t, int32_t, int32_t,
                                 int32_t, const float* matrix16, uint32_t* instance);
using LmDelIObjFn = int32_t (*)(uint32_t* instance, const int32_t* zero);
using LmLoadTexFn = int32_t (*)(const char* file, uint32_t* texture);
using LmDelObjFn = int32_t (*)(uint32_t* object);
using LmAreaObjAddLampFn = int32_t (*)(uint32_t area, const float* position3, const float* colour3);
using LmMakeGeneralIObjFn = int32_t (*)(uint32_t object, uint32_t* instance);
using LmDelTexFn = int32_t (*)(uint32_t* texture);
using LmMakeEmptyTexFn = int32_t (*)(uint32_t* texture);
using LmDIBToTexFn = int32_t (*)(const char* file, const QImage* image, int32_t, int32_t, int32_t* a, int32_t* b,
                                 uint32_t* texture, int32_t);
using LmW3DSFn = bool (*)(const uint8_t* zeros480, int32_t, const uint32_t* instances, const char* file,
                          int32_t textureMode);
using O2cWriteIObjListWithAnimFn = int32_t (*)(const char* file, const uint32_t* instances, int32_t, int32_t,
                                               int32_t, int32_t, const uint8_t* zeros12, float, int32_t, int32_t,
                                               int32_t, const O2cWriteOptions* options);

// ---- the loader ------------------------------------------------------------------------

class TDllCase {
 public:
  // No file.
  TDllCase() = default;
  // The name itself when it holds a folder, else the program folder's file.
  explicit TDllCase(const std::string& fileName);
  virtual ~TDllCase();
  TDllCase(const TDllCase&) = delete;
  TDllCase& operator=(const TDllCase&) = delete;

  // Loads the library and binds its functions; false (reported) when the
  // library cannot be found.
  bool Load();
  void Unload();

  const std::string& FileName() const { return fileName_; }
  bool Loaded() const { return handle_ != 0; }
  // Whether a missing function has been reported for this library.
  bool MissingReported() const { return missingReported_; }
  // Whether every function Bind asked for was found.
  bool Complete() const { return complete_; }

 protected:
  virtual void Bind() {}
  // The function's address, or null; a missing one is reported when asked
  // to and no other function of this library was reported before.
  void* Lookup(const char* name, bool report);

 private:
  std::string fileName_;
  uint32_t handle_ = 0;
  bool missingReported_ = false;
  bool complete_ = true;
};

class TAcVisu : public TDllCase {
 public:
  TAcVisu();
  ~TAcVisu() override;

  LmBeginAreaObjFn lmBeginAreaObj = nullptr;
  LmEndAreaObjFn lmEndAreaObj = nullptr;
  LmAreaObjAddTriFn lmAreaObjAddTri = nullptr;
  LmAreaObjAddQuadFn lmAreaObjAddQuad = nullptr;
  // Null in a builder without it: the quads then go through lmAreaObjAddQuad.
  LmAreaObjAddQuadRunFn lmAreaObjAddQuadRun = nullptr;
  // Null in a builder without them: each quad then goes alone.
  LmAreaObjQuadRoomFn lmAreaObjQuadRoom = nullptr;
  LmAreaObjAddRoomQuadsFn lmAreaObjAddRoomQuads = nullptr;
  LmAreaObjAddPolFn lmAreaObjAddPol = nullptr;
  // Null in a builder without it: the objects' polygons then go by material alone.
  LmAreaObjPartFn lmAreaObjPart = nullptr;
  LmMakeIObjFn lmMakeIObj = nullptr;
  LmDelIObjFn lmDelIObj = nullptr;
  LmLoadTexFn lmLoadTex = nullptr;
  LmDelObjFn lmDelObj = nullptr;
  LmAreaObjAddLampFn lmAreaObjAddLamp = nullptr;
  LmMakeGeneralIObjFn lmMakeGeneralIObj = nullptr;
  LmDelTexFn lmDelTex = nullptr;
  LmMakeEmptyTexFn lmMakeEmptyTex = nullptr;
  LmDIBToTexFn lmDIBToTex = nullptr;
  LmW3DSFn lmW3DS = nullptr;

 protected:
  void Bind() override;
};

class TPvDlg : public TDllCase {
 public:
  TPvDlg();
  ~TPvDlg() override;

  O2cWriteIObjListWithAnimFn o2cWriteIObjListWithAnim = nullptr;

 protected:
  void Bind() override;
};

// ---- what the store holds, for the 3DS writer and the tests ----------------------------

// Makes the elements of a vector without initialising them: an area's
// corners are written over as soon as its array grows, and filling the new
// room with zeros first cost as much as storing the corners.
template <typename T>
struct UninitialisedAllocator : std::allocator<T>, DefaultInitConstruct {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
};
using ScenePointArray = std::vector<ScenePoint, UninitialisedAllocator<ScenePoint>>;
using ScenePolygonArray = std::vector<ScenePolygon, UninitialisedAllocator<ScenePolygon>>;
using EdgeWordArray = std::vector<int32_t, UninitialisedAllocator<int32_t>>;

// A run of an area object's polygons that belongs to one object of the
// drawing: from polygon first to the next run's first.
struct LmPart {
  uint32_t first = 0;
  std::string name;
};

// An area object as the builder keeps it: its polygons over one run of
// corners, each with its edge word and its material (an index into the
// object's own materials), its lamps, and which of the drawing's objects
// its polygons belong to (none named: they belong to none).
struct LmObjectData {
  float smoothing = 30;
  ScenePointArray points;
  ScenePolygonArray polygons;
  // Per polygon, the edge word it came with (bit k: the edge from corner k
  // is hard; -1 every edge).
  EdgeWordArray edges;
  std::vector<SceneMaterial> materials;
  std::vector<SceneLamp> lamps;
  std::vector<LmPart> parts;
};

struct LmInstanceData {
  uint32_t object = 0;
  uint32_t texture = 0;
  std::array<float, 16> matrix{};
};

// The object and the instance behind a handle (null when there is none).
const LmObjectData* LmObject(uint32_t object);
const LmInstanceData* LmInstance(uint32_t instance);
// How many areas, objects, instances and textures are alive: every export
// must end with none.
int32_t LmLiveHandles();

// The 3DS writer behind lmW3DS (writer_3ds.cpp): true when the file was
// written. The polygons of each named object make meshes of their own (one
// for each of its materials) of the object's name; the others a mesh for
// each material of each placed object. Texture mode 0 writes no maps, 1 names the texture files, 2
// copies them beside the file under 8.3 names.
bool Write3dsFile(const std::string& file, const uint32_t* instances, int32_t textureMode);
// The same for a whole scene, each object placed by its matrix.
bool Write3dsScene(const std::string& file, const Scene& scene, int32_t textureMode);

}  // namespace krvn
