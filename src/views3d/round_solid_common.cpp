#include "views3d/round_solid_common.h"

#include <cstring>

#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "display/redraw.h"
#include "views3d/modelling_common.h"

namespace krvn {

int32_t AskCircle(uint8_t& reset, int32_t prompt, CircleRequest& circle) {
  // The circle is taken in the plan or parallel view, never in perspective.
  view_mode_set(4);
  int32_t next = 0;
  menuSub1037(&reset, prompt, std::string(), &circle, &next);
  return next;
}

double ObjBaseZ() { return SvObjZMode() == 2 ? SavevarZHeight() : SavevarZBase(); }

mat4 PlacedAt(point p) {
  mat4 m;
  settran(m, p.x, p.y, p.z);
  if (ParallelViewInput()) catmat(m, ViewInverse());
  return m;
}

void SetMatrix(EntRecord& e, const mat4& m) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, matrix), &m, sizeof m);
}

}  // namespace krvn
