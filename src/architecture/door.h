// Doors (kind 35): wall openings whose geometry is generated from their door
// style each time they are regenerated: the frame (casing, trim, header,
// sill, jambs, stop, centre marker) and the leaves of the seven door types
// with their plan swings.
#pragma once

#include <cstdint>
#include <string>

#include "architecture/opening.h"
#include "styles/arch/style_records.h"

namespace krvn {

// What one generation of a door needs beside its style.
struct DoorInstance {
  uint8_t hingeAtEnd = 0;   // hinge at x = w
  uint8_t otherFace = 0;    // leaves, swings and stop on the other side of the band
  uint8_t marker = 0;       // visible centre marker
  double bandDepth = 0;
  int32_t planOpening = 90;
  int32_t modelOpening = 0;
  double elevation = 0;     // where plan lines and swings lie
};

class TKVDoor : public TKVArchOpening {
 public:
  TKVDoor(const EntRecord* e, int32_t kind);
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  bool CanConvert() override;
  bool HasParts() override { return CanConvert(); }
  void SaveToEntity(EntRecord& e) override;
  void UpdateEntity(EntRecord& e) override;
  void GenerateEntities() override;
  void AddPropertyItems(TPropertyItemList* items) override;
  void ReportSymbols(const std::function<void(const std::string& symbolName)>& report) override;
  double OpeningHeight() override;
  bool HasFixedWidth() override;
  double FixedWidth() override;
  double JambDepth() override;
  double JambPlanDepth() override { return JambDepth(); }
  double HeadDepth() override;
  double PlacingOffset() override;
  bool PlacedBySill() const override;
  bool WantsJambLines() override;

  // A copy of the style's record (the built-in defaults when the drawing has
  // no such style).
  DoorStyleRecord GetStyleRecord();

  uint8_t& CentreMarker() { return Rec.kind4; }
  uint8_t& PlanOpening() { return Rec.kind6; }
  uint8_t& ModelOpening() { return Rec.kind7; }
  uint8_t& HingeAtEnd() { return Rec.kind8; }
};

// The door's local frame from P1, P2 and the side point P3, and with
// generate its entities; false for a zero-length opening or a zero wall
// thickness.
bool BuildDoorGeometry(TKVDoor& door, point p1, point p2, double baseElevation, bool generate, point p3);
// Emits the whole door in the local frame placed by m.
void GenerateDoor(DoorStyleRecord style, DoorInstance inst, const point (&a)[4], const point (&b)[4],
                  const mat4& m, TKVEntityObj* owner);
// The width, thickness and height a user-defined 3D door symbol gives the
// door; false when the symbol cannot be found.
bool DoorSymbolSize(const std::string& name, const DoorStyleRecord& style, TKVAddrSpace* space, double& width,
                    double& thickness, double& height);
bool IsPocketDoor(const EntRecord& e);

void InstallDoors();

}  // namespace krvn
