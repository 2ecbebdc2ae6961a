// Windows (kind 36): wall openings whose geometry is generated from their
// window style each time they are regenerated: jambs, header, sill, casing,
// trim and the centre marker around the opening, then one or more units side
// by side, each filled with the sashes of the style's window type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "architecture/opening.h"
#include "architecture/window_geometry.h"
#include "styles/arch/style_records.h"

namespace krvn {

class TKVWindow : public TKVArchOpening {
 public:
  TKVWindow(const EntRecord* e, int32_t kind);
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  bool CanConvert() override;
  bool HasParts() override { return CanConvert(); }
  void UpdateEntity(EntRecord& e) override;
  void GenerateEntities() override;
  void AddPropertyItems(TPropertyItemList* items) override;
  void ReportSymbols(const std::function<void(const std::string& symbolName)>& report) override;
  double OpeningHeight() override;
  bool HasFixedWidth() override;
  double FixedWidth() override;
  double JambDepth() override;
  double JambPlanDepth() override;
  double HeadDepth() override;
  double PlacingOffset() override;
  bool PlacedBySill() const override;

  // A copy of the style's record (the built-in defaults when the drawing has
  // no such style).
  WindowStyleRecord GetStyleRecord();

  uint8_t& CentreMarker() { return Rec.kind4; }
  uint8_t& PlanOpening() { return Rec.kind6; }
  uint8_t& ModelOpening() { return Rec.kind7; }
};

// The window's local frame from P1, P2 and the side point P3, and with
// generate its entities; false for a zero-length opening or a zero wall
// thickness.
bool BuildWindowGeometry(TKVWindow& window, point p1, point p2, double baseElevation, bool generate, point p3);
// The width, thickness and height a user-defined 3D sash symbol gives the
// window; false (outputs unchanged) when the symbol cannot be found.
bool WindowSymbolSize(const std::string& name, const WindowStyleRecord& style, TKVAddrSpace* space, double& width,
                      double& thickness, double& height);

void InstallWindows();

}  // namespace krvn
