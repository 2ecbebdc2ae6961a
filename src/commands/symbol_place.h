// Turning a request to put a symbol at a point and an angle into drawing
// data: the elevation a placement takes, the 3D polygon under a point, the
// instance matrix from the drawing's placement settings (scales, symbol
// scale, mirror keys, rotation, surface tilt, 3D point, view plane), and the
// instance itself. The placement command, its drag preview and the explode
// and paste paths share these.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgStepSymbolPlaced = 2977;   // undo step name
inline constexpr int32_t kMsgExplodeNotInPlan = 1621;
inline constexpr int32_t kMsgSymbolNotExplodable = 1891;
inline constexpr int32_t kMsgPasteNotInPlan = 5018;

// The symbol scale and mirror settings share their bytes with settings of
// the paper-unit and cursor code; these names say what placement means.
bool SymScaleFlag();
void SetSymScaleFlag(bool on);
double SymScaleFactor();
bool SymMirrorKeys();
void SetSymMirrorKeys(bool on);
bool SymMirrorFlag();
void SetSymMirrorFlag(bool on);

// The elevation a placement takes when nothing else decides it: by the
// lowest set bit of SymZSource one of the four stored elevations, else the
// current base elevation.
double SymPlaceZ();
// The first 3D polygon (kind 14) of the drawing whose outline holds p in
// plan: its height at p and, with SymTiltToSurface, its slopes as tilt
// angles about x and y. False when no polygon holds p.
bool SurfaceUnderPoint(double& z, point p, double& tiltX, double& tiltY);
// The transformation of an instance that puts the symbol's point ref on P,
// turned by angle (radians).
void SymInstanceMatrix(mat4& M, point ref, point P, double angle, bool pasteScale, bool dragFlag);
// One placement: an instance on the current layer (newAddress its address,
// nil when nothing was added). Exploded placement and clip paste come with
// the paste path; a symbol that cannot be exploded is placed as an instance.
bool AddSymbolInstance(const SymRec& sym, bool explode, bool clipMode, uint8_t layerBits, point ref, point P,
                       double angle, lgl_addr& newAddress, bool keepMaterial, bool atOrigin, bool layersOn);

}  // namespace krvn
