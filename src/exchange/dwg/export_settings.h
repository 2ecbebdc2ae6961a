// The settings of one DWG/DXF export run and the unit conversion every
// exported coordinate passes through. The drawing's length unit is 1/32
// inch; the export divides lengths and coordinates by the unit scale s
// that the drawing's unit type (or the dialog's unit choice) fixes.
#pragma once

#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "core/point.h"
#include "core/record_fields.h"

namespace krvn {
// The unit scale the last export fixed (the import sets 32): it stays in
// the drawing's settings after the run.
//   Savevar  2288    double  drawing units per file unit (default 32)
KRVN_RECORD_VALUE(Savevar, ExchangeUnitScale, double, 2288)
}  // namespace krvn

namespace krvn::dxf {

// Release codes of the export (the file-type list's filter indexes map to
// them); 0 is the DWF vector export.
inline constexpr int32_t kReleaseDwf = 0;
inline constexpr int32_t kRelease12 = 12;
inline constexpr int32_t kRelease13 = 13;
inline constexpr int32_t kRelease14 = 14;
inline constexpr int32_t kRelease2000 = 15;

inline constexpr int32_t kLayerScopeOn = 1;
inline constexpr int32_t kLayerScopeAll = 2;

struct DwgExportSettingsRec {
  std::string fileName;
  int32_t releaseCode = kRelease2000;
  int32_t layerScope = kLayerScopeAll;
  bool useTable = false;
  bool explode3D = false;
  bool explodeLineTypes = false;
  bool mergeSymbolLayers = false;
  bool knockOutBorders = false;
  bool flatten = false;
  bool selfXrefsOnly = false;
  bool exportXrefs = false;
  bool bindXrefs = false;
  bool deleteDuplicates = true;
  std::string outputFolder;  // with a trailing "\", upper case
};

// One set for the whole program, valid during a run; the macro built-in
// runs with whatever the last dialog left.
DwgExportSettingsRec& DwgExportSettings();

// The dialog's answers.
struct DwgExportAnswers {
  bool useTable = false;
  bool explode3D = false;
  bool customLines = true;
  bool flatten = false;
  bool knockOutBorders = false;
  bool selfXrefsOnly = false;
  bool mergeSymbolLayers = false;
  int32_t xrefChoice = 0;  // 1 export as references, 2 bind as symbols
};
// Sets nine fields from the answers and reads "Delete Duplicate Polyline
// Vertices" (section General, default true).
void DwgExportSetOptions(const DwgExportAnswers& answers);

// The unit scale of the running export: the drawing's, or 32 where a
// drawing from before the field carries none.
double ExportScale();
// The linear unit format of the drawing's unit type (4 architectural, 3
// engineering, 2 decimal); with setScale the unit scale is stored.
int32_t ExportUnitsSetup(bool setScale);
// The unit table for one unit type: format, factor and scale.
struct ExportUnitRow {
  int32_t format;
  double factor;
  double scale;
};
ExportUnitRow ExportUnitRowOf(int32_t unitType, bool as1100AsMm);
// The unit the row's factor writes coordinates in, as $INSUNITS numbers
// it: 1 inches (factor 1), 6 metres, 5 centimetres, 4 millimetres.
int32_t ExportInsUnitsOf(const ExportUnitRow& row);

// The DXF lineweight (hundredths of a millimetre, one of the standard
// weights) of a line weight of the program, a quarter of a millimetre for
// each step of width; -1 (by layer, the default width) for weights 0 and 1.
int32_t ExportLineWeightOf(int32_t weight);

// A point in the file's units: divided by s; with "flatten" z is 0.
point ExportPoint(point p);
// The divisor of a polyline's constant width by unit type.
double ExportWidthDivisor(int32_t unitType, bool as1100AsMm);
bool As1100ExportsAsMm();
// While one lives (an export run), "AS 1100 Exports As mm" is read once:
// every dimension asks for it. Runs nest.
class ExportSettingsRun {
 public:
  ExportSettingsRun();
  ~ExportSettingsRun();
  ExportSettingsRun(const ExportSettingsRun&) = delete;
  ExportSettingsRun& operator=(const ExportSettingsRun&) = delete;
};

}  // namespace krvn::dxf
