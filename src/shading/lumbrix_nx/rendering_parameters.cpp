// The sun-shading plug-in's rendering parameters and the record built from
// them.
#include "shading/lumbrix_nx/rendering_parameters.h"

#include <cmath>

#include "database/extents.h"
#include "geometry/vectors.h"

namespace krvn {

void TLumbrixNXParameters::SetEntityTypes(const std::vector<uint8_t>& kinds) { entityTypes_ = kinds; }

void TLumbrixNXParameters::SetSmallerThanSize(double size) {
  smallerThanSize_ = size < 1e-6 || !std::isfinite(size) ? kDefaultSmallerThanSize : size;
}

lumbrix::ILumbrixNXParameters BuildParameters(const TLumbrixNXParameters& p, std::vector<uint8_t>& kinds) {
  kinds = p.EntityTypes();
  // The record counts the kinds in one byte.
  if (kinds.size() > 255) kinds.resize(255);
  lumbrix::ILumbrixNXParameters r{};
  r.materialsByLayer = p.MaterialAssignment & 0x7F;
  r.bindXRefs = p.XRefHandling & 0x7F;
  r.rememberLastView = p.RememberLastView ? 1 : 0;
  r.smartEntity2D = p.SmartEntityExtract2D ? 1 : 0;
  r.smartEntity3D = p.SmartEntityExtract3D ? 1 : 0;
  r.smartSymbol2D = p.SmartSymbolExtract2D ? 1 : 0;
  r.smartSymbol3D = p.SmartSymbolExtract3D ? 1 : 0;
  r.typeFilterOn = p.EntityTypeFilterOn ? 1 : 0;
  r.excludedTypes = kinds.empty() ? nullptr : kinds.data();
  r.excludedTypeCount = static_cast<uint8_t>(kinds.size());
  r.sizeFilterOn = p.SmallerThanFilterOn ? 1 : 0;
  r.minimumSize = p.SmallerThanSize();
  return r;
}

uint8_t RowToKind(int32_t row) {
  if (row >= 0 && row <= 25) return static_cast<uint8_t>(row + 1);
  if (row == 26 || row == 27) return static_cast<uint8_t>(row + 5);
  if (row >= 28 && row <= 30) return static_cast<uint8_t>(row + 6);
  return 255;
}

int32_t KindToRow(int32_t kind) {
  for (int32_t row = 0; row < kEntityTypeRows; ++row)
    if (RowToKind(row) == kind) return row;
  return -1;
}

int32_t RowLabel(int32_t row) {
  if (row >= 0 && row <= 25) return 1236 + row;
  if (row == 26 || row == 27) return 1432 + row - 26;
  if (row >= 28 && row <= 30) return 1434 + row - 28;
  return 0;
}

double ModelSize(ModeRecord mode) {
  point lo{0, 0, 0}, hi{0, 0, 0};
  extents_mode(mode, lo, hi);
  return maximum3(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z));
}

double PercentThreshold(double modelSize, int32_t percent) {
  double share = 0.02;
  switch (percent) {
    case 1: share = 0.01; break;
    case 2: share = 0.02; break;
    case 5: share = 0.05; break;
    case 10: share = 0.1; break;
    case 25: share = 0.25; break;
    default: break;
  }
  const double size = modelSize * share;
  return size < 1e-6 || !std::isfinite(size) ? kDefaultSmallerThanSize : size;
}

}  // namespace krvn
