// Sheet composition: the layout views of one sheet become ordinary drawing
// content on a layer of the sheet's own, at one common plot scale. Each
// view's visible model becomes a symbol instance (a referenced drawing an
// instance of the reference) placed where the view sits on the sheet,
// scaled by the ratio of the view's plot scale to the sheet's, turned by the
// view's plot angle and clipped to its clip cube. The sheet can then be
// plotted at its scale like any drawing.
//
// A sheet scale is handed over as the ratio r = 32 / the scale's factor
// (the factor being the drawing units a paper inch holds).
#pragma once

#include <cstdint>
#include <string>

#include "geometry/matrix.h"

namespace krvn {

struct ViewRecord;

inline constexpr int32_t kMsgComposeBefore = 4865;
inline constexpr int32_t kMsgComposeAfter = 4866;
inline constexpr int32_t kMsgComposeDone = 4867;
inline constexpr int32_t kMsgSelfRefSymbol = 4943;
inline constexpr int32_t kMsgViewSymbol = 4944;
inline constexpr int32_t kMsgViewSymbolSheet = 4945;
// The sheet's layer could not be made (the drawing's layer limit, no room).
inline constexpr int32_t kMsgSheetLayerRefused = 13740;

// The ways of choosing a sheet's scale from its layout views.
enum class SheetScaleChoice { Smallest, Largest, MostUsed };

// The ratio of a scale index (past the table: the drawing's plot scale).
double SheetScaleRatio(int32_t scaleIndex);
// The ratio the choice gives for the sheet; 1.0 when no layout view of the
// sheet qualifies.
double SheetScaleFor(int32_t sheet, SheetScaleChoice choice);

// The layer of a sheet: label 941's text, a blank and its display name.
std::string SheetLayerName(int32_t sheet);

// The placement of a layout view on a sheet of ratio r: the rotation about
// the view's plot centre, the view's matrix, then the factor f and the
// window origin taken out.
mat4 ComposePlacement(const ViewRecord& v, double ratio, double& f);

// Composes the sheet at the ratio; one undo step. False (message on the
// error line, nothing changed) when its layer cannot be had.
bool ComposeSheet(int32_t sheet, double ratio);
// Every used sheet, ascending, each at the scale the choice gives it; the
// count of sheets composed.
int32_t ComposeUsedSheets(SheetScaleChoice choice);

}  // namespace krvn
