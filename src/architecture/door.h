// Doors (kind 35): wall openings whose geometry is generated from their door
// style each time they are regenerated: the frame (casing, trim, header,
// sill, jambs, stop, centre marker) and the leaves of the seven door types
// with their plan swings.
#pragma once

#include <cstdint>
#include <string>

#include "architecture/door_geometry.h"
#include "architecture/opening.h"
#include "styles/arch/style_records.h"

namespace krvn {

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
// The width, thickness and height a user-defined 3D door symbol gives the
// door; false when the symbol cannot be found.
bool DoorSymbolSize(const std::string& name, const DoorStyleRecord& style, TKVAddrSpace* space, double& width,
                    double& thickness, double& height);
bool IsPocketDoor(const EntRecord& e);

void InstallDoors();

}  // namespace krvn
