#include "styles/hatch/hatch_macro_export.h"

#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/export_registry.h"
#include "database/views.h"
#include "display/hatch_generator.h"
#include "display/hatch_patterns.h"

namespace krvn {

void hatch_mode(ModeRecord* mode, int32_t hatchMode, const std::string& pattern, double angle, double scale,
                point origin, double elevation, double topElevation, int32_t /*spare1*/, lgl_addr targetLayer,
                point extMin, point extMax, bool poll, int32_t bndVisible, int32_t /*spare2*/) {
  if (mode == nullptr) return;
  TKVAddrSpace* space = ActiveAddrSpace();
  THatchHeader header;
  if (!LoadHatchPattern(space, "", pattern) || !FindHatchHeader(space, pattern, header)) {
    wrterri(kMsgPatternNotLoaded, true);
    return;
  }
  const EntProps props = StateRec.props;
  std::vector<HatchLine> families = StoredHatchLines(header);
  if (!families.empty()) families[0].first = 1;
  int32_t abort = 0;
  for (HatchLine& family : families) {
    if (abort != 0) break;
    HatchEntities(false, family, hatchMode, *mode, header.name, origin, extMin, extMax, angle, scale, elevation,
                  topElevation, static_cast<uint8_t>(bndVisible != 0 ? 1 : 0), CurViewMat, props, targetLayer,
                  poll, abort, false, true);
  }
}

void RegisterHatchExports() {
  KRVN_REGISTER_EXPORT("hatch_mode", &hatch_mode,
                       "void hatch_mode(ModeRecord* mode, int32_t hatchMode, const std::string& pattern, "
                       "double angle, double scale, point origin, double elevation, double topElevation, "
                       "int32_t spare1, lgl_addr targetLayer, point extMin, point extMax, bool poll, "
                       "int32_t bndVisible, int32_t spare2)");
}

}  // namespace krvn
