// The export run's settings and the unit table.
#include "exchange/dwg/export_settings.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "exchange/dwg/dxf_options.h"

namespace krvn::dxf {

DwgExportSettingsRec& DwgExportSettings() {
  static DwgExportSettingsRec settings;
  return settings;
}

void DwgExportSetOptions(const DwgExportAnswers& a) {
  DwgExportSettingsRec& s = DwgExportSettings();
  s.useTable = a.useTable;
  s.explode3D = a.explode3D;
  s.explodeLineTypes = !a.customLines;
  s.flatten = a.flatten;
  s.knockOutBorders = a.knockOutBorders;
  s.selfXrefsOnly = a.selfXrefsOnly;
  s.mergeSymbolLayers = a.mergeSymbolLayers;
  s.exportXrefs = a.xrefChoice == 1;
  s.bindXrefs = a.xrefChoice == 2;
  s.deleteDuplicates = Read_Ini_Bool("General", "Delete Duplicate Polyline Vertices", true);
}

namespace {

struct As1100Setting {
  int runs = 0;
  std::optional<bool> value;
};

As1100Setting& As1100() {
  static As1100Setting setting;
  return setting;
}

}  // namespace

ExportSettingsRun::ExportSettingsRun() { ++As1100().runs; }

ExportSettingsRun::~ExportSettingsRun() {
  if (--As1100().runs == 0) As1100().value.reset();
}

bool As1100ExportsAsMm() {
  As1100Setting& s = As1100();
  if (s.runs > 0 && s.value) return *s.value;
  const bool value = Read_Ini_Bool(kDxfSection, "AS 1100 Exports As mm", true);
  if (s.runs > 0) s.value = value;
  return value;
}

ExportUnitRow ExportUnitRowOf(int32_t unitType, bool as1100AsMm) {
  switch (unitType) {
    case 0: return {4, 1.0, 32.0};
    case 1: return {3, 1.0, 32.0};
    case 3: return {2, 0.0254, 32.0 / 0.0254};
    case 6: return {2, 2.54, 32.0 / 2.54};
    case 7: return {2, 25.4, 32.0 / 25.4};
    case 10: {
      const double f = as1100AsMm ? 25.4 : 1.0;
      return {2, f, 32.0 / f};
    }
    default: return {2, 1.0, 32.0};
  }
}

int32_t ExportInsUnitsOf(const ExportUnitRow& row) {
  if (row.factor == 0.0254) return 6;
  if (row.factor == 2.54) return 5;
  if (row.factor == 25.4) return 4;
  return 1;
}

int32_t ExportLineWeightOf(int32_t weight) {
  // Weight n draws n pixels wide, a pixel counted as 0.25 mm; each weight
  // takes the nearest standard lineweight not taken by a thinner one.
  static constexpr int32_t kByWeight[] = {-1, -1, 50, 70, 100, 120, 140, 158, 200, 211};
  constexpr int32_t kLast = static_cast<int32_t>(std::size(kByWeight)) - 1;
  if (weight < 0) return -1;
  return kByWeight[weight > kLast ? kLast : weight];
}

double ExportScale() {
  const double s = SavevarExchangeUnitScale();
  return std::isfinite(s) && s > 0.0 ? s : 32.0;
}

int32_t ExportUnitsSetup(bool setScale) {
  const ExportUnitRow row = ExportUnitRowOf(SavevarUnitSystem(), As1100ExportsAsMm());
  if (setScale) SetSavevarExchangeUnitScale(row.scale);
  return row.format;
}

point ExportPoint(point p) {
  const double s = ExportScale();
  return point{p.x / s, p.y / s, DwgExportSettings().flatten ? 0.0 : p.z / s};
}

double ExportWidthDivisor(int32_t unitType, bool as1100AsMm) {
  switch (unitType) {
    case 0:
    case 1: return 254.0;
    case 3: return 1000.0;
    case 6: return 100.0;
    case 7: return 10.0;
    case 10: return as1100AsMm ? 10.0 : 1.0;
    default: return 1.0;
  }
}

}  // namespace krvn::dxf
