// Object entities (kinds 30 to 45): entity records that carry a live object
// of class TKVEntityObj or a subclass. The object holds parameters, a point
// list and a transformation, keeps them in the drawing as a 140-byte header
// blob and a stream blob, and generates ordinary entities on a private layer
// of its drawing's scratch space; drawing, exploding and export walk those.
//
// Records reach their object through a 32-bit ObjectId; ObjectFromId gives
// the live object while it exists and nullptr after it is freed. An object
// found or made with caching belongs to its drawing's registry of live
// objects (TSmartEntityObjectList); any other belongs to whoever made it,
// who frees it with objent_free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/streams.h"
#include "geometry/matrix.h"

namespace krvn {

// ---- the stored header --------------------------------------------------------------

#pragma pack(push, 1)
struct ObjHeader {
  int16_t format;      // format number of the kind (FormatForKind)
  int16_t kind;        // 30..45
  mat4 matrix;         // the object's transformation
  lgl_addr streamBlob; // the blob of the item streams
};
#pragma pack(pop)
static_assert(sizeof(ObjHeader) == 140, "the object header is 140 bytes");
static_assert(offsetof(ObjHeader, kind) == 2 && offsetof(ObjHeader, matrix) == 4);
static_assert(offsetof(ObjHeader, streamBlob) == 132);

// ---- enumeration of generated entities ------------------------------------------------

struct ObjDrawContext;
using ObjEntityCallback = std::function<void(const EntRecord& e, ObjDrawContext& ctx)>;

// What the walk over generated entities needs of the drawing pipeline's
// context; the pipeline keeps its own state beside it.
struct ObjDrawContext {
  ObjDrawContext() {
    setident(matrix);
    setident(plane);
  }
  mat4 matrix;                  // in force; the object's matrix is applied in front for the walk
  // A 3D plane view: the plane it shows, from plane to drawing coordinates.
  // Texts placed in such a view (their in-plane flag) lie in that plane.
  bool planeView = false;
  mat4 plane;
  int32_t nesting = 0;          // object walks in progress
  bool wantEntities = true;     // hand the generated entities to the callback
  bool alternate = false;       // entities with options 1 show, those with 2 do not
  bool suppressCutOuts = false; // cut-outs yield nothing
  bool clipFree = false;        // the walk starts from the identity
  bool regenText = false;       // text objects regenerate first
  bool exploding = false;       // explode into the drawing (mode 1)
  ObjEntityCallback callback;
};

struct TPropertyItemList;  // the properties panel's items

// ---- the object ---------------------------------------------------------------------

class TKVEntityObj {
 public:
  // Create: for the record (nil: the active drawing, no owner) and the kind.
  TKVEntityObj(const EntRecord* e, int32_t kind);
  virtual ~TKVEntityObj();
  TKVEntityObj(const TKVEntityObj&) = delete;
  TKVEntityObj& operator=(const TKVEntityObj&) = delete;
  // The class's virtual constructor (its registry entry).
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  // Virtual operations.
  virtual bool Notify(int32_t code);
  // Makes the generated entities. The base class adds a 384 x 192 box.
  virtual void Build(ObjDrawContext* ctx);
  virtual void AfterClear(bool flag);
  virtual void Reserved();
  virtual void Rebuild(const EntRecord& e);
  virtual bool HasParts();
  virtual bool CanCopy();
  virtual bool IsArch();
  virtual void LoadFromEntity(const EntRecord& e);
  virtual void SaveToEntity(EntRecord& e);
  virtual void AddPropertyItems(TPropertyItemList* items);
  virtual void Transform(const mat4& m);
  virtual bool StretchPoints(point boxMin, point boxMax, bool testOnly, point offset);
  virtual void Draw(const EntRecord& e, ObjDrawContext& ctx, int32_t regen);
  virtual bool AssignFrom(const TKVEntityObj& other);
  virtual void AddPoint(point p);
  virtual void ReportSymbols(const std::function<void(const std::string& symbolName)>& report);
  virtual void UpdateEntity(EntRecord& e);
  // Whether the object can be turned into plain entities; doors and windows
  // that cannot have no extent.
  virtual bool CanConvert();
  // Whether a stretch moves the whole object when its first two points lie
  // in the region (the openings answer from their style); otherwise each of
  // its points inside the region moves on its own.
  virtual bool StretchesWhole() { return false; }

  ObjectId Id() const { return id_; }
  int32_t Kind() const { return header.kind; }

  // Deletes the generated entities; state 0 becomes 1; with callAfter the
  // AfterClear hook runs with the flag.
  void ClearEntities(bool flag, bool callAfter);
  // Rebuild with a copy of the record when forced or when the drawing's
  // registry allows rebuilding.
  void RebuildIfNeeded(const EntRecord& e, bool force);
  // Stores a generated entity on the private layer; false when it cannot be
  // stored.
  bool AddEntity(EntRecord& e, const EntProps& props);
  void GetOwnerProps(bool fromEntity, EntProps& props) const;
  void SetZBase(double z);
  bool SameAs(const TKVEntityObj& other) const;
  bool NeedsFormatUpdate() const;
  void InvalidateStamp();
  void ResetMatrix();
  void TransformPoint(point p, point& out) const;
  std::vector<uint8_t> StreamToBuffer() const;
  // The items into the stream blob (reusing or growing its chain); false
  // when no block can be had.
  bool SaveStream(TKVAddrSpace* space);
  // The walk over the generated entities; owner is the owning record when
  // the caller has it.
  void EnumEntities(const EntRecord* owner, ObjDrawContext& ctx);
  // The scratch space of the generated entities (nullptr once it is gone).
  TKVAddrSpace* WorkSpace() const;

  ObjHeader header;
  TKRVNPointList points;
  uint8_t generated = 0;
  uint8_t inList = 0;
  uint8_t state = 2;
  lgl_addr entAddr{-1, 0};
  AddrSpaceId entSpace = 0;
  AddrSpaceId workSpace = 0;
  lgl_addr privLayer{-1, 0};
  int32_t stamp[2] = {0, 0};
  uint8_t hasTexOrigin = 0;
  AtrRecord texOrigin;
  TStreamObjectList streamList;
  uint8_t hatchOpt = 0;
  uint8_t scaleDep = 0;
  lgl_addr entLayer{-1, 0};

 private:
  ObjectId id_ = 0;
};

// ---- live objects by handle ------------------------------------------------------------

TKVEntityObj* ObjectFromId(ObjectId id);
inline ObjectId ObjectIdOf(const TKVEntityObj* obj) { return obj ? obj->Id() : 0; }
// Frees an object the caller owns: its generated entities are cleared with
// the AfterClear hook, then it is destroyed. Objects of a registry are freed
// by the registry.
void objent_free(TKVEntityObj* obj);

// ---- attaching ---------------------------------------------------------------------------

// The record's live object: the registry's object for its address (with
// useCache), else a new object of the class registered for the kind, added
// to the registry (with useCache and an address). A new object, or any with
// forceLoad, loads itself from the record. The record's object handle is
// set; nullptr (handle 0) for a record that is not an object entity.
TKVEntityObj* objent_attach(EntRecord& e, int32_t kind, bool useCache, bool forceLoad);

// ---- what the stored-entity reader and writer do with the live object ----------------

// Attaches the live object for the record (the registry's object for its
// address, else a new one of the kind's class), loading it from objblob when
// asked; `source` is an object whose data the attached one copies (0 for
// none). isNew: the record is being added, so the object takes the record's
// address, layer and time stamp.
void objent_attachrec(EntRecord& e, bool load, ObjectId source, bool isNew);
// The object saves itself into objblob (which may move).
void objent_saverec(EntRecord& e);
// The object rebuilds its generated entities when it needs to.
void objent_rebuildrec(EntRecord& e);
// The checks of walls, doors, windows and cut-outs for ent_valid: the first
// two points must differ in plan and, with numbers, be usable numbers. Gives
// passed for every other record.
bool objent_check(const EntRecord& e, bool passed, bool numbers);

// ---- shared operations ----------------------------------------------------------------

// 30, 33, 34, 36, 37 give 1; 31, 32 give 4; 35 gives 2; others leave it.
void FormatForKind(int32_t kind, int16_t& format);
bool ent_istext(const EntRecord& e);
bool ent_hasobj(const EntRecord& e);
// A stream holding, with withCount, int32 count / unit, then count bytes
// of the buffer; positioned at 0.
std::unique_ptr<TKVStream> MemStreamFromBuffer(const void* buffer, int32_t count, bool withCount, int32_t unit);
// Frees the stream blob and the record's header blob; objblob becomes nil.
void FreeObjBlobs(TKVEntityObj* obj, EntRecord& e);
// A kind-14 polygon of four vertices at the origin's z: the origin, then
// width at angle - pi/2, length at angle, width at angle + pi/2, each from
// the vertex before.
void MakeBoxPolygon(point origin, EntRecord& e, double angle, double width, double length);
// Mode 1 marks the walk as an explode into the drawing.
void objent_explode(TKVEntityObj* obj, const EntRecord& e, ObjDrawContext& ctx, int32_t mode,
                    const ObjEntityCallback& callback, const mat4& matrix);
// z of the first point, else the default base elevation.
double objent_basez(const TKVEntityObj* obj);
// Copies a 64-byte record and sets its byte 43 to 2 / 1.
void CopyStyleBlock(const uint8_t (&source)[64], uint8_t (&target)[64]);
void CopyStyleBlockAlt(const uint8_t (&source)[64], uint8_t (&target)[64]);

// ---- entity records held in a list -------------------------------------------------------

class TKRVNEntity {
 public:
  EntRecord ent;
};

// Copies of entity records. With marksObjects, the objects of the listed
// object entities are marked inList (not reloaded from their entity) while
// the list holds them.
class TKRVNEntityList {
 public:
  explicit TKRVNEntityList(bool marks = false) : marksObjects(marks ? 1 : 0) {}
  ~TKRVNEntityList();
  TKRVNEntityList(const TKRVNEntityList&) = delete;
  TKRVNEntityList& operator=(const TKRVNEntityList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void AddEntity(const EntRecord& e);
  // With marksObjects each object is unmarked and its entity read again with
  // its object; then the items are freed.
  void Clear();
  TKRVNEntity* GetItem(int32_t index) const;  // nullptr outside 0..Count-1
  // The item at the cursor; the cursor goes back to -1 when it is not below
  // the count.
  TKRVNEntity* Current();

  int32_t cursor = -1;
  uint8_t marksObjects = 0;

 private:
  std::vector<std::unique_ptr<TKRVNEntity>> items_;
};

}  // namespace krvn
