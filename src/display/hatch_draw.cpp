#include "display/hatch_draw.h"

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "display/entity_flags.h"
#include "styles/hatch/hatch_generator.h"

namespace krvn {

bool force_outline = false;

namespace {

constexpr size_t kOvershootSetting = 1728;

}  // namespace

bool ent_hatch_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  if (!c.show_hatch || !e.hatched) return true;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !addrSpcValid(space, e.addr)) return true;
  HatchRec def;
  if (!GetEntHatchDef(e, def)) return true;
  const uint8_t overshoot = c.show_overshoot;
  if (c.global_overshoot) c.show_overshoot = Savevar.Flag(kOvershootSetting) ? 1 : 0;
  GenEntHatch(c, e, mode, false, m, line, pt);
  c.show_overshoot = overshoot;
  return def.bndVisible != 0 || force_outline || ent_knockout(e) != 0;
}

}  // namespace krvn
