// Wall runs (kind 34): a control line of points with a wall style that says
// how many parallel lines the wall has and how far apart they lie. The run
// stores only its control line, its style name and the 11-byte wall record;
// its outline is generated (wall_generate.h) from those and from the edge
// network.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "architecture/arch_object.h"

namespace krvn {

class TWallStyleObj;

#pragma pack(push, 1)
struct WallRecord {
  uint8_t drawnLeft;
  uint8_t flip;
  int8_t refLine;
  double height;
};
#pragma pack(pop)
static_assert(sizeof(WallRecord) == 11 && offsetof(WallRecord, height) == 3);

// The lines of one edge: position 0 holds style line 1, position 1 the last
// line, the middle lines after them; ids give each position's line number.
struct WallSegmentLines {
  int32_t count = 0;
  std::array<std::pair<point, point>, 4> lines{};
  std::array<uint8_t, 4> ids{1, 2, 3, 4};
};

// The wall record in the stream: int32 11, then the record. A length that
// runs past the stream is damage, marked for the loader to report.
class TWallRecordItem : public TStreamableObject {
 public:
  explicit TWallRecordItem(WallRecord& rec) : rec_(rec) {}
  void WriteToStream(TKVStream& s) const override;
  void ReadFromStream(TKVStream& s) override;
  bool damaged = false;

 private:
  WallRecord& rec_;
};

class TKVWalls : public TKVArch {
 public:
  TKVWalls(const EntRecord* e, int32_t kind);
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  bool IsWall() const override { return true; }
  void Rebuild(const EntRecord& e) override;
  void LoadFromEntity(const EntRecord& e) override;
  void Transform(const mat4& m) override;
  void AddPoint(point p) override;
  void GenerateEntities() override;
  // Its rows of the object properties window (wall_property_items.cpp).
  void AddPropertyItems(TPropertyItemList* items) override;

  TWallStyleObj* WallStyle();
  int32_t LineCount();
  double OverallWidth();
  // The reference line in use: the stored one kept in range of the style.
  int32_t RefLine();
  void SetRefLine(int32_t choiceIndex) { Rec.refLine = static_cast<int8_t>(choiceIndex - 2); }
  WallSegmentLines SegmentLines(point a, point b);
  WallSegmentLines SegmentLines(const TArchEdge& e) { return SegmentLines(e.StartPt, e.EndPt); }
  // The control-line segment at p; nearest accepts points beyond the run's
  // ends.
  bool SegmentAt(point p, int32_t& segment, bool nearest);
  void SnapToWalls(point& p, point prev);
  int32_t AddPointEx(point p, bool forced, int32_t endCode, bool tee, bool join);
  // The bulge of the segment that starts at the point.
  void SetPointBulge(int32_t index, double bulge);
  double PointBulge(int32_t index) const;

  double Height() const { return Rec.height; }
  void SetHeight(double h) { Rec.height = h; }

  WallRecord Rec{0, 0, 0, 0.0};
  TWallRecordItem RecItem{Rec};
  uint8_t NoCavityHatch = 0;
  uint8_t NoCavityFill = 0;
};

// The first two points of a wall's control line; false for another record
// or a wall of fewer points.
bool WallFirstPoints(const EntRecord& e, point& a, point& b);
// The lines of a wall record's first segment; false for another record.
bool SegmentZeroLines(const EntRecord& e, WallSegmentLines& lines);
// The line of segment 0 nearest to / farthest from p.
bool NearestWallLine(const EntRecord& e, point p, point& a, point& b);
bool FarthestWallLine(const EntRecord& e, point p, point& a, point& b);

// Whether a wall shows a cavity hatch (hatch) or a cavity fill (not
// hatch): a cavity of its style asks for it and, with check, neither the
// wall's own switch nor the drawing's display switches hide it. False for
// any record but a wall's.
bool WallHasCavityHatchFill(const EntRecord& e, bool hatch, bool check);
// A wall whose style hatches or fills any of its cavities.
bool WallHasCavityPattern(const EntRecord& e);

// Gives the wall class its place in the object class registry and the
// database its way to a wall's style name.
void InstallArchitecture();

}  // namespace krvn
