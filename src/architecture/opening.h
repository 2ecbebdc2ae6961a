// Openings that sit in walls: doors, windows and cut-outs. An opening is
// placed with two points on a wall's control line; the first finds the host
// wall and takes its join stamp, the second fixes the width and the points
// of the wall faces at the opening. Attached to the wall through the edge
// network, its own edge bridges the wall edges it covers, which the wall's
// outline then leaves open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "architecture/walls.h"

namespace krvn {

struct ModeRecord;

#pragma pack(push, 1)
struct OpeningRecord {
  uint8_t pickSide;    // the side point lay on the first wall line's side
  uint8_t centred;     // the first point is the centre of the opening
  uint8_t wallHosted;  // with cutWalls: attaches to walls
  uint8_t cutWalls;
  uint8_t kind4;       // the kinds' own bytes
  uint8_t sillRef;     // the points' z is the sill (set) or the head
  uint8_t kind6;
  uint8_t kind7;
  uint8_t kind8;
};
#pragma pack(pop)
static_assert(sizeof(OpeningRecord) == 9);

// The opening record in the stream: int32 9, then the bytes. A length past
// the stream is damage, marked for the loader to report.
class TOpeningRecordItem : public TStreamableObject {
 public:
  explicit TOpeningRecordItem(OpeningRecord& rec) : rec_(rec) {}
  void WriteToStream(TKVStream& s) const override;
  void ReadFromStream(TKVStream& s) override;
  bool damaged = false;

 private:
  OpeningRecord& rec_;
};

class TKVArchOpening : public TKVArch {
 public:
  TKVArchOpening(const EntRecord* e, int32_t kind);
  ~TKVArchOpening() override;

  void Rebuild(const EntRecord& e) override;
  void Transform(const mat4& m) override;
  void AddPoint(point p) override;
  void LoadFromEntity(const EntRecord& e) override;

  virtual double OpeningHeight() = 0;
  virtual bool HasFixedWidth() = 0;
  virtual double FixedWidth() = 0;
  virtual double JambDepth() { return 0.0; }
  virtual double JambPlanDepth() { return 0.0; }
  virtual double HeadDepth() { return 0.0; }
  // Whether the wall draws jamb lines across its reveals (a pocket door's
  // slot has none).
  virtual bool WantsJambLines() { return true; }
  // The elevation of the reference level over the wall's base at placing:
  // the style's sill or head height.
  virtual double PlacingOffset() { return 0.0; }
  // Whether the kind is placed by its sill (the drawing's object settings).
  virtual bool PlacedBySill() const { return Rec.sillRef != 0; }

  // The record's switches: leaves and swings on the other side, hosted by
  // walls, cutting them.
  uint8_t& PickSide() { return Rec.pickSide; }
  uint8_t& WallHosted() { return Rec.wallHosted; }
  uint8_t& CutWalls() { return Rec.cutWalls; }
  bool JoinsWalls() const { return Rec.wallHosted != 0 && Rec.cutWalls != 0; }
  OpeningRecord& OpeningRec() { return Rec; }
  double ObjBaseZ();
  double ObjTopZ();
  void ReverseDirection();
  bool FindHostWall(TKVWalls*& wall);
  WallSegmentLines OpeningLines(TKVWalls& wall, int32_t segment);
  bool HostLines(WallSegmentLines& lines);
  // The opening's stretch of every line of the wall's segment, running in
  // the segment's direction: the wall outline cuts exactly these pieces.
  WallSegmentLines SpanOnLines(TKVWalls& wall, int32_t segment);
  // Stores points at first, first + 1, ... of a stored opening and writes
  // its streams back when anything changed.
  void SetPoints(int32_t first, const point* pts, int32_t count);
  bool Associate(bool fallback);
  void ReleaseOpening();
  // The opening's two ends on its control line, the first one mirrored for
  // a centred opening.
  bool SpanEnds(point& a, point& b);

  // The kind's own build of its plan and model between two points, at a
  // base elevation, on the side of a third point.
  using OpeningBuild = std::function<bool(point p1, point p2, double base, point side)>;
  // The same for an opening that cuts its wall: from the lines of the
  // wall's segment and the opening's own two points.
  using HostedOpeningBuild =
      std::function<bool(const WallSegmentLines& lines, point p1, point p2, double base)>;
  // What a door's and a window's GenerateEntities share: built against the
  // lines of the wall it cuts, else from its stored points, else a plain
  // line between its two points.
  void GeneratePlacedOpening(const HostedOpeningBuild& onWall, const OpeningBuild& build);

  OpeningRecord Rec{0, 0, 0, 0, 0, 0, 0, 0, 0};
  TOpeningRecordItem RecItem{Rec};

 protected:
  bool TryAttach(bool any, point a, point b, const TTimeStamp& startStamp);
  // Writes the streams back into the owning record's blob.
  void WriteBack();
  double FixedHalfWidth();

 private:
  void MoveOpeningPoints(const mat4& m);
};

TKVArchOpening* OpeningOf(TKVArch* obj);
// The openings of the drawing, in the order they were made: every wall
// stored looks for openings that lost their wall, and a plan holds far
// fewer openings than walls.
std::vector<TKVArchOpening*> OpeningsOf(TKVAddrSpace* space);

// The width a door or window reports: the length of its span, both halves
// of it for a centred opening; false for any other record.
bool OpeningSpanWidth(const EntRecord& e, double& width);

// The first opening linked to the edge at p: its jamb, plan jamb and head
// depths; false with all three 0 when none touches p.
bool OpeningTrimAt(const TArchEdge& edge, point p, double& jamb, double& jambPlan, double& head);
// Appends the openings whose edges cover the whole edge.
bool OpeningsBetween(const TArchEdge& edge, std::vector<TKVArchOpening*>& list, bool clearFirst);
// Whether a wall and an opening may share edges: the opening within the
// wall's height (and, unless force, the same join stamp).
bool WallOpeningFit(TKVWalls& wall, TKVArchOpening& opening, bool force);

// The one-wall form of the opening fit: every opening of the drawing with the
// wall's join stamp is rebuilt against it; the count of openings fitted.
int32_t FitOpeningsToWall(const EntRecord& wall);
// The same over the entities a walk visits (restricted to doors, windows
// and cut-outs in use): those whose join stamp is the wall's are fitted.
int32_t wall_fitopenings(const EntRecord& wall, ModeRecord mode);

// The style row of a door's or window's properties: the drawing's style
// names of its kind, sorted; choosing one gives the opening that style.
void AddOpeningStyleItem(TKVArchOpening& opening, TPropertyItemList* items, int32_t caption);

// ---- what doors and windows share in their geometry ----

// A symbol name as a style stores it, without its extension.
std::string OpeningSymbolName(const std::string& name);
bool OpeningSymbolPresent(TKVAddrSpace* space, const std::string& name);
// The extents of a door's or window's 3D symbol in the drawing; false with
// all three 0 when the drawing has no such symbol.
bool OpeningSymbolBox(TKVAddrSpace* space, const std::string& name, double& sx, double& sy, double& sz);
// The frame parts a symbol's opening adds: header and sill on the height,
// the inner jambs on the width.
struct OpeningSymbolFrame {
  bool header;
  double headerThickness;
  bool sill;
  double sillThickness;
  bool jambsIn;
  double jambThickness;
};
void AddOpeningSymbolFrame(const OpeningSymbolFrame& f, double& width, double& height);
// The opening's span from two picks and the side pick: false for a zero
// span or a side on its line. The ends are swapped (swapped set) so that
// the side lies on the left.
bool OpeningSpanFromPicks(point& p1, point& p2, point p3, double& length, double& thickness, bool& swapped);
// The placement of the opening's box w long, t deep, h high from p1 along
// p1 p2, its base at p1's z (placed by the sill) or h below it; a and b the
// box's bottom and top corners in its own frame.
void OpeningBoxPlacement(point p1, point p2, bool bySill, double w, double t, double h, mat4& m, point (&a)[4],
                         point (&b)[4]);

}  // namespace krvn
