// The scene export: the drawing (or a list of entities) tessellated into
// polygons, grouped into areas of one material in one drawing, handed to
// the object builder as area objects with their materials, textures and
// texture coordinates, the drawing's lights as lamp areas and an optional
// ground plane, then written as a scene file or a 3DS file. The object
// viewer shows what it writes; the menu entries are in scene_export_run.cpp.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "o2c/export/writer_libraries.h"
#include "database/material_record.h"
#include "database/material_table.h"
#include "o2c/player/scene_file.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A member of the export called only from inside the library.
#define KRVN_WALK_CALL [[gnu::visibility("hidden")]]

namespace krvn {

struct TKVAddrSpace;
class TKVUndoBuf;

inline constexpr double kSceneMetresPerUnit = 0.00079375;
inline constexpr double kSceneUnitsPerMetre = 1259.8425196850394;
inline constexpr int32_t kSceneMaxPolygonsPerObject = 16380;
inline constexpr int32_t kSceneMaxSymbolDepth = 50;

inline constexpr int32_t kMsgSceneExportLabel = 3185;
inline constexpr int32_t kMsgSceneExportCaption = 3186;
inline constexpr int32_t kMsgSceneExportCancel = 3187;
inline constexpr int32_t kMsg3dsExportCaption = 4762;
inline constexpr int32_t kMsg3dsWriteFailed = 4765;
inline constexpr int32_t kMsgSceneWriteFailedOne = 4505;
inline constexpr int32_t kMsgSceneWriteFailed = 4504;
// The save dialogs: extension, title, filter.
inline constexpr int32_t kMsg3dsSaveExt = 4760;
inline constexpr int32_t kMsg3dsSaveTitle = 4761;
inline constexpr int32_t kMsg3dsSaveFilter = 4073;
inline constexpr int32_t kMsgSceneSaveExt = 3192;
inline constexpr int32_t kMsgSceneSaveTitle = 3193;
inline constexpr int32_t kMsgSceneSaveFilter = 3194;

// One polygon of an area as it goes to the writer: `count` corners in
// metres with their texture coordinates.
struct TPgonData {
  ScenePoint* points = nullptr;  // POINTARRAY_TYP
  uint16_t count = 0;
};

struct TLightObj {
  float x = 0, y = 0, z = 0;
  float r = 1, g = 1, b = 1;
};

// The writer's area objects of an area, in order: nearly every area has one,
// kept in place (an array of its own cost an allocation for each area).
class TChunkList {
 public:
  bool empty() const { return count_ == 0; }
  void push_back(uint32_t chunk) {
    if (count_ == 0)
      first_ = chunk;
    else
      more_.push_back(chunk);
    ++count_;
  }
  void clear() {
    count_ = 0;
    more_.clear();
  }
  template <typename F>
  void ForEach(F&& f) const {
    if (count_ == 0) return;
    f(first_);
    for (uint32_t chunk : more_) f(chunk);
  }

 private:
  uint32_t first_ = 0;
  size_t count_ = 0;
  std::vector<uint32_t> more_;
};

// The polygons of one material in one drawing. What every face reads and
// writes comes first, in one cache line of its own: a drawing of a thousand
// materials comes back to an area only after a thousand others, and the
// face path spread over four lines of each missed the cache on every one.
struct alignas(64) TAreaObj {
  // The quads that went to the last chunk and are not yet its polygons:
  // written in place into the room the writer gave for them after the
  // chunk's corners, and made polygons as one run before any other polygon
  // of the area, when the chunk changes or the room is full, and before the
  // chunk is ended (a call for each face, with the writer's look-ups of the
  // area and the material, cost more than storing the face).
  ScenePoint* quads = nullptr;  // the room, null when none is held
  int32_t quadRoom = 0;         // how many quads it holds
  int32_t quadCount = 0;
  uint32_t quadChunk = 0;
  int32_t quadEdges = 0;
  // The last chunk, kept here as well: every polygon goes to it, and the
  // list's own memory is cold when a drawing of many materials comes back.
  uint32_t openChunk = 0;
  int32_t chunkCount = 0;  // the polygons counted into the last chunk
  uint32_t texture = 0;
  bool chunkFull = false;
  bool smoothing = true;
  uint32_t place = 0;  // in its list's areas
  // The writer's area objects the polygons went to, open until the area is
  // emitted, in order: each polygon goes to the writer as it comes, since
  // holding the corners here first only to hand them on cost a copy of every
  // corner. A new one is begun when the last one has its
  // "MaxPolygonsPerMaterial".
  TChunkList chunks;
  lgl_addr key{};
  uint64_t space = 0;  // the identity of the drawing the key belongs to
  SceneMaterialBlock material;
  int32_t textureIndex = 0;
  std::string textureFile;
  double textureScale = 1.0;
  // The drawing's object (by its number in the export, 0 for none) whose
  // polygons the area's open area object takes now: a 3DS file keeps each
  // object a mesh of its own.
  uint32_t part = 0;
};

class TViewVazez;

// The progress form of an export: the label, the bar (one step per entity
// at the outermost level) and a Cancel button, hidden, that stops the walk.
class TFoStartVazez : public QDialog {
 public:
  TFoStartVazez(bool threeDs, bool* cancelled);
  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* BtnCancel = nullptr;
};

// The areas of one drawing of an export, and those of each external
// reference's drawing by its identity.
class TAreaLIST {
 public:
  explicit TAreaLIST(TViewVazez* owner) : owner_(owner) {}
  ~TAreaLIST();
  TAreaLIST(const TAreaLIST&) = delete;
  TAreaLIST& operator=(const TAreaLIST&) = delete;

  std::vector<TAreaObj*> areas;
  // In order of creation: the identity as decimal text, the list.
  std::vector<std::pair<std::string, std::unique_ptr<TAreaLIST>>> references;
  TAreaObj* current = nullptr;
  std::vector<uint32_t> texturesToDelete;
  std::vector<std::string> texturesHeld;
  std::map<std::string, QImage> images;

  // Where each area's next quad goes, by place: read for the entity before
  // its faces come, without a touch of the area itself.
  std::vector<const ScenePoint*> ahead;

  // In line for the keys of materials by number, which each entity asks for.
  // The area's place in place.
  TAreaObj* Find(lgl_addr key, uint64_t space, size_t& place) const {
    if (key.offset == -1 && key.page < 0 && key.page > -kByNumberMax && byNumberSet_ && space == byNumberSpace_) {
      const auto n = static_cast<size_t>(-key.page);
      if (n >= byNumber_.size() || byNumber_[n] == 0) return nullptr;
      place = byNumber_[n] - 1;
      return areas[place];
    }
    return FindHashed(key, space, place);
  }
  // Areas come and go through these, which keep the keys Find reads: an
  // area is made by Make and listed by Add.
  TAreaObj* Make();
  TAreaObj* Add(TAreaObj* area);
  void ClearAreas();
  TAreaLIST& Reference(uint64_t space);

 private:
  TAreaObj* FindHashed(lgl_addr key, uint64_t space, size_t& place) const;
  TViewVazez* owner_;
  // Each key with its first area's place in areas: Find runs for every
  // entity, and a drawing by layers or colours has hundreds of areas, which
  // a search through all of them made cost the export entities times areas.
  struct Key {
    uint64_t space;
    lgl_addr key;
    bool operator==(const Key& o) const {
      return space == o.space && key.page == o.key.page && key.offset == o.key.offset;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      const uint64_t where = (static_cast<uint64_t>(static_cast<uint32_t>(k.key.page)) << 32) |
                             static_cast<uint32_t>(k.key.offset);
      return static_cast<size_t>((where ^ (k.space * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full >> 16);
    }
  };
  std::unordered_map<Key, size_t, KeyHash> index_;
  // The areas of materials by entity (key page -number, offset -1) in the
  // drawing whose material came first, by number: one small array read for
  // each entity instead of a hashed search, whose nodes lie cold in memory
  // once a drawing has hundreds of materials. Places in areas plus one, 0
  // for none.
  uint64_t byNumberSpace_ = 0;
  bool byNumberSet_ = false;
  std::vector<uint32_t> byNumber_;
  static constexpr int32_t kByNumberMax = 32768;
  // The areas themselves, made kBlock at a time: one allocation for each
  // area of a drawing of a thousand materials cost more than the area.
  static constexpr size_t kBlock = 32;
  std::vector<std::unique_ptr<TAreaObj[]>> blocks_;
  size_t blockUsed_ = 0;
};

// Fixed material values of INI section o2cViewer ("MatFixed ..."): each one
// present and valid replaces that value in every exported material.
struct MatFixedValues {
  std::optional<int32_t> diffuse[3], reflect[3];
  std::optional<bool> texture, backface, selfIllum, smooth, colorize, mask, reflection;
  std::optional<int32_t> highlight, opacity, ambient, diffusePct, specular, refraction;
  std::optional<std::string> textureName;
  std::optional<double> textureScale;
  bool off = false;  // an invalid value switches the whole override off
  void Read();
  // Whether any value is present to replace one of a material's.
  bool Any() const;
  void Apply(MaterialRec& m) const;
};

// The writer's material block of a material.
SceneMaterialBlock SceneMaterialOf(const MaterialRec& m, int32_t textureIndex);
// The built-in block of the ground plane without its file and of the lamp
// areas, from the "MatNone" values.
SceneMaterialBlock SceneDefaultBlock();

class TViewVazez {
 public:
  explicit TViewVazez(bool showProgress);
  ~TViewVazez();
  TViewVazez(const TViewVazez&) = delete;
  TViewVazez& operator=(const TViewVazez&) = delete;

  // Whether a view export is running (the viewer is up): a second one
  // reads no settings and does nothing.
  static bool Running();

  // The settings as read by the constructor; tests and callers may adjust
  // them before exporting.
  struct Settings {
    bool threeDs = false;
    bool byColour = false;
    bool materialByEntity = true;
    bool xrefLights = false;
    double smoothAngle = 30;
    bool mergeTextures = false;
    bool groundPlane = false, groundAtBase = true;
    double groundHeight = 0, groundEnlarge = 1.5;
    std::string groundMaterialFile;
    int32_t maxPolygons = kSceneMaxPolygonsPerObject;
    int32_t textureMode3ds = 2;
    bool quads = true;
    bool oldPolygonNormals = false;
    double modelZAngle = 0;  // degrees
    MatFixedValues fixed;
  } settings;

  // Writes the scene (entities: those only, else the selection set 10 when
  // it holds entities, else every entity on a layer that is on). True when
  // a file was written.
  bool Export(const std::string& file, const std::vector<EntRecord>* entities = nullptr);
  // The entity alone with the material as a scene file: the preview of a
  // dialog. True when the file was written.
  bool ExportPreview(const std::string& file, EntRecord entity, const MaterialRec& material);
  // The export to a save dialog's file (3DS with threeDs).
  bool ExportWithDialog(bool threeDs);
  // The export without a dialog: the drawing's title with ".o2c" in the
  // DXF folder, the whole path however long. The file's path in file.
  bool ExportToDxfFolder(std::string& file);
  // The scene of the drawing in the swap folder, shown when open is set;
  // true when the file exists afterwards.
  bool ViewExport(const std::vector<EntRecord>* entities, bool open, bool quick, bool viewerOption);
  // The view export with the busy cursor.
  void Run(bool viewerOption, bool quick, const std::vector<EntRecord>* entities = nullptr);
  // Shows a scene file in the quick viewer or (modally) the object viewer.
  static void Show(const std::string& file, const std::string& title, bool quick, bool deleteFile,
                   bool viewerOption);

  bool cancelled = false;
  // The scene origin in metres (the centre of the viewer's start view):
  // the scene file holds every position less this point.
  double origin[3] = {0, 0, 0};
  // What the writer reported it stored, over all area objects.
  int32_t writerTotal = 0;
  int32_t ObjectCount() const { return static_cast<int32_t>(instances_.size()); }

  // ---- the walk, for the callbacks -----------------------------------------------------
  // The walk's own calls stay inside the library (KRVN_WALK_CALL): through
  // its symbol table each one went by a stub, whose line a drawing of a
  // thousand materials found cold again at every entity.
  KRVN_WALK_CALL void ExportEntity(const EntRecord& e, const mat4& m, PipeCtx& c);
  KRVN_WALK_CALL void AddPolygon(PipeCtx& c, const EntRecord& poly, const mat4* transform);
  // The quick way of most faces; false leaves the face to AddPolygon.
  bool AddQuadInRoom(const EntRecord& poly, const mat4* transform);

 private:
  friend class TAreaLIST;
  void Start();
  void EndRun();
  void Finish();
  KRVN_WALK_CALL void ChooseArea(const EntRecord& e);
  // The entity at the outermost level begins an object of the 3DS file, and
  // the current area's polygons are handed to it.
  void BeginObject(const EntRecord& e);
  void HandAreaToObject(TAreaObj& a);
  KRVN_WALK_CALL TAreaObj* NewArea(lgl_addr key, uint64_t space, const MaterialRec& m, bool applyFixed);
  KRVN_WALK_CALL void ExportSymbol(const EntRecord& inst, const mat4& m, PipeCtx& c);
  KRVN_WALK_CALL void ExportXref(const EntRecord& inst, const mat4& m, PipeCtx& c);
  KRVN_WALK_CALL void ExportText(const EntRecord& e, const mat4& m, PipeCtx& c);
  void AddMetres(const ScenePoint* corners, int32_t n);
  void AddMetres(std::initializer_list<ScenePoint> corners) {
    AddMetres(corners.begin(), static_cast<int32_t>(corners.size()));
  }
  KRVN_WALK_CALL void EmitAreas(TAreaLIST& list, bool withLights);
  KRVN_WALK_CALL void EmitArea(TAreaObj& a, const TLightObj* light);
  void BoundCorners(const ScenePoint* corners, int32_t n);
  uint32_t OpenChunk(TAreaObj& a);
  void CountIntoChunk(TAreaObj& a, int32_t polygons);
  void SendTriangle(TAreaObj& a, const ScenePoint& p1, const ScenePoint& p2, const ScenePoint& p3);
  void SendPolygon(TAreaObj& a, const TPgonData& p);
  KRVN_WALK_CALL void DropChunks(TAreaObj& a);
  KRVN_WALK_CALL void FlushQuads(TAreaObj& a);
  void CollectLights(TKVAddrSpace* space, const mat4& m);
  void EmitLights();
  void GroundPlane();
  bool Write(const std::string& file);
  KRVN_WALK_CALL void Progress(int32_t depth);

  // Corner buffers of the polygon callback, kept between faces (a thread's
  // own buffers in this shared library cost a lookup per face).
  mat4 faceMatrix_{};
  bool faceMatrixKnown_ = false, faceIdentity_ = true, faceMirrors_ = false;
  bool modelIdentity_ = true, modelMirrors_ = false;
  std::vector<point> faceUV_ = std::vector<point>(kPolyMaxVerts);
  std::vector<ScenePoint> faceMetres_ = std::vector<ScenePoint>(kPolyMaxVerts), faceSent_;
  // A room for the quads of a run, from the writer.
  KRVN_WALK_CALL ScenePoint* QuadRoom(TAreaObj& a, uint32_t chunk, int32_t edges);
  KRVN_WALK_CALL void ReadyQuadRoom(TAreaObj& a);
  TAcVisu acVisu_;
  TPvDlg pvDlg_;
  bool librariesReady_ = false;
  bool readSettings_ = true;
  bool showProgress_ = false;
  // The calls of Progress in this export: the break key is looked for at
  // some of them.
  uint32_t progressCalls_ = 0;
  std::unique_ptr<TAreaLIST> areas_;
  TAreaLIST* currentList_ = nullptr;
  std::array<float, 16> model_{};
  mat4 modelMatrix_{};
  point extMin_{}, extMax_{};
  point textureOrigin_{};
  std::vector<uint32_t> instances_;
  std::vector<uint32_t> objects_;
  std::vector<TLightObj> lights_;
  std::vector<std::vector<TLightObj>> lightRecords_;
  std::vector<lgl_addr> symbolPath_;
  std::vector<uint64_t> xrefPath_;
  uint64_t activeSpace_ = 0;
  // The undo buffer each entity's walk suspends, found once for the drawing
  // that is active (the lookup cost more than a box's faces).
  AddrSpaceId undoSpace_ = 0;
  TKVUndoBuf* undo_ = nullptr;
  bool undoKnown_ = false;
  // A run changes no material table: each area's material is found here,
  // not by a walk of the whole table for every new area.
  // Without names: the scene takes none of a material's name.
  MaterialIndex materials_{false};
  int32_t textureCounter_ = 0;
  std::unique_ptr<TFoStartVazez> progress_;
  // The object of the 3DS file the walk is in: the entity at the outermost
  // level (a symbol's or an object entity's pieces belong to it), its number
  // (0 outside the walk) and its name, each name once in a file.
  int32_t walkDepth_ = 0;
  uint32_t objectNumber_ = 0;
  std::string objectName_;
  uint32_t objectCount_ = 0;
  std::map<std::string, int32_t> objectNumberOfKind_;
  std::set<std::string> objectNamesUsed_;
  bool usedSelection_ = false;
  bool ownsRun_ = false;
};

}  // namespace krvn
