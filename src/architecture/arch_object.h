// The common base of walls, doors, windows and cut-outs: an object entity
// with a named style, a join stamp that ties openings to their wall, and a
// list of straight edges through which the objects of one drawing find each
// other (wall_edges.h links them). When an object's links change its
// neighbours must be regenerated: MarkChanged records that, AfterDraw acts
// on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bits_dates.h"
#include "core/point.h"
#include "database/object_entities.h"
#include "database/streams.h"

namespace krvn {

class TKVArch;
class TStyleStringList;
class TStyleStringListObject;

// Flag bits of an edge end.
inline constexpr uint8_t kEdgeMarkBit = 1;   // start: made in this pass; end: bridged by an opening
inline constexpr uint8_t kEdgeJoinEnd = 2;
inline constexpr uint8_t kEdgeTeeEnd = 4;
inline constexpr uint8_t kEdgeCodeMask = 8 | 16 | 32;
inline constexpr uint8_t kEdgeDefaultFlags = 10;  // joins, end code 8

// The flags of a point's wall data: join, tee and end code bits.
uint8_t PointFlags(const TKRVNPointList& points, int32_t index);
// 16 for a tee end, else the stored code 16 or 8, else 32.
int32_t EffectiveEndCode(uint8_t flags);
// Bits 2, 4 and the end code of `from` replace those of `to`; bit 1 stays.
void ApplyEndFlags(uint8_t& to, uint8_t from);
void SetEndCode(uint8_t& flags, int32_t code);

// One straight piece of an object's control line.
class TArchEdge {
 public:
  TArchEdge(TKVArch* owner, point start, point end, uint8_t startFlags, uint8_t endFlags, int16_t segment);
  // Unlinks itself and leaves the drawing's edge index.
  ~TArchEdge();
  TArchEdge(const TArchEdge&) = delete;
  TArchEdge& operator=(const TArchEdge&) = delete;

  // Removes this edge from every linked edge's links (last first) and
  // empties its own; the owners of linked edges that are openings are
  // appended to `openings` when given.
  void Unlink(std::vector<TArchEdge*>* openingEdges = nullptr);
  bool Touches(point p, double tol) const;
  double EdgeAngle(bool normalise) const;
  double AngleFrom(point p, bool normalise) const;
  bool Bridged() const { return (EndFlags & kEdgeMarkBit) != 0; }
  // The end at StartPt (atStart) or EndPt is capped.
  bool TeeEnd(bool atStart) const { return ((atStart ? StartFlags : EndFlags) & kEdgeTeeEnd) != 0; }
  void SetBridged(bool on);
  void Link(TArchEdge* other);
  void RemoveLink(TArchEdge* other);
  // The end points changed: the index must learn the new box.
  void Moved();

  TKVArch* Owner;
  point StartPt;
  point EndPt;
  std::vector<TArchEdge*> Links;
  uint8_t StartFlags = kEdgeDefaultFlags;
  uint8_t EndFlags = kEdgeDefaultFlags;
  int16_t Segment = 0;

  // Creation order: the network visits candidate edges in it.
  uint64_t serial = 0;
  // The edge-update pass that made it; it is the NewMark of the pass.
  uint64_t madeInPass = 0;
  // Bookkeeping of the drawing's edge index.
  AddrSpaceId indexSpace = 0;
  int64_t indexCells[4] = {0, 0, 0, 0};
  bool indexed = false;
};

using TArchEdgeList = std::vector<std::unique_ptr<TArchEdge>>;

class TKVArch : public TKVEntityObj {
 public:
  TKVArch(const EntRecord* e, int32_t kind);
  ~TKVArch() override;

  bool IsArch() override { return true; }
  virtual bool IsWall() const { return false; }
  void Rebuild(const EntRecord& e) override;
  void AfterClear(bool keep) override;  // EntitiesCleared
  void LoadFromEntity(const EntRecord& e) override;
  void SaveToEntity(EntRecord& e) override;
  void Transform(const mat4& m) override;
  bool AssignFrom(const TKVEntityObj& other) override;
  void Draw(const EntRecord& e, ObjDrawContext& ctx, int32_t regen) override;
  void Build(ObjDrawContext* /*ctx*/) override { GenerateEntities(); }
  virtual void GenerateEntities() = 0;

  // The drawing the object lives in.
  TKVAddrSpace* Drawing() const { return AddrSpaceFromId(entSpace); }
  TStyleStringList* StyleList() const;
  TStyleStringListObject* GetStyle();
  std::string GetStyleName();
  void SetStyleName(const std::string& name);
  // A style object of a style dialog's preview, owned by the dialog: the
  // object draws with it under a name no style list holds.
  void SetPreviewStyle(TStyleStringListObject* style);
  void MarkChanged();
  // Regenerates the neighbours whose links changed.
  void AfterDraw(bool regenerate);
  // The control line as edges, one or more per segment; not linked.
  TArchEdgeList BuildEdges();
  TWallPointDataObject* PointData(int32_t index) const;
  // The stored layer, nil until the object is stored.
  bool Stored() const { return !isnil(OwnerLayer); }

  lgl_addr OwnerLayer{-1, 0};
  TStoreString StyleName;
  TStyleStringListObject* Style = nullptr;
  TTimeStamp JoinStamp{0, 0};
  uint8_t EdgesChanged = 0;
  uint8_t MarkedInBatch = 0;
  // Set while Rebuild clears the object to build it again at once.
  bool Rebuilding = false;
  uint8_t Attached = 0;
  // Joins objects of other layers that have it too; kept in the owning
  // record's join byte.
  uint8_t LayerJoin = 0;
  TArchEdgeList Edges;
};

// The name an object drawn for a style preview carries.
inline constexpr const char* kPreviewStyleName = "$TempPreview$";

// Whether an object entity carries a named style: the architectural
// objects do, the others do not.
inline bool HasStyle(TKVEntityObj* obj) { return obj && obj->IsArch(); }

// The points of an arc segment's tessellation, from p1 to p2 inclusive.
std::vector<point> ArcSegmentPoints(point p1, point p2, double bulge);

}  // namespace krvn
