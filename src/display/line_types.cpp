#include "display/line_types.h"

#include "core/messages.h"
#include "database/address_space.h"

namespace krvn {

namespace {

// Names of the built-in types 1..4.
constexpr int32_t kBuiltinNameMsg[5] = {0, 135, 137, 136, 138};

}  // namespace

void line_desc_clear(line_desc& desc) {
  desc.number = 1;
  desc.count = 0;
  desc.endCorrection = 0;
  desc.factor = 0.0;
  desc.name.clear();
  desc.segments.clear();
}

const line_desc* ltype_find(const TKVAddrSpace* space, int32_t ltype) {
  if (!space || ltype < kFirstUserLineType || ltype > kLastLineType) return nullptr;
  return space->lineTypes[ltype];
}

bool ltype_lookup(const TKVAddrSpace* space, int32_t& ltype, line_desc& desc) {
  if (const line_desc* found = ltype_find(space, ltype)) {
    desc = *found;
    // A definition never claims more segments than it holds.
    if (desc.count > desc.segments.size()) desc.count = static_cast<uint16_t>(desc.segments.size());
    return true;
  }
  line_desc_clear(desc);
  const bool builtin = ltype >= 1 && ltype <= 4;
  if (!builtin) ltype = 1;
  desc.number = ltype;
  desc.name = msg_get(kBuiltinNameMsg[ltype]);
  return builtin;
}

}  // namespace krvn
