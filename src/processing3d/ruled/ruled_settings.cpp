// The ruled surface settings record, its attribute and its file defaults.
#include "processing3d/ruled/ruled_settings.h"

#include <cstring>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "processing3d/support_settings.h"

namespace krvn {

void LoadRuledDefaults(RuledSurfSettings& s) {
  s = RuledSurfSettings{};
  SupportSettings f(kRuledSection);
  s.DivSize = f.ReadReal("DivSize", 5 * SavevarWallWidth(), RealText::Scientific23);
  s.EvenTracking = f.ReadBool("EvenTracking", true) ? 1 : 0;
}

bool SaveRuledSettings(const RuledSurfSettings& s) {
  AtrRecord r{};
  return Hdr_AddPut_AtrStruct(r, kRuledAttribute, &s, static_cast<int32_t>(sizeof s));
}

void LoadRuledSettings(RuledSurfSettings& s) {
  AtrRecord r{};
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), kRuledAttribute, r)) {
    uint8_t value[256];
    std::memcpy(value, reinterpret_cast<const uint8_t*>(&r) + offsetof(AtrRecord, value), sizeof value);
    // A value of another length is not this record: the file's defaults
    // replace it.
    if (value[0] == sizeof s) {
      std::memcpy(&s, value + 1, sizeof s);
      return;
    }
  }
  LoadRuledDefaults(s);
  SaveRuledSettings(s);
}

}  // namespace krvn
