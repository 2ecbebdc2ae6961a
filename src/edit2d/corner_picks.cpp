#include "edit2d/corner_picks.h"

#include <cmath>
#include <cstring>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/entity_pick.h"
#include "edit2d/chamfer_command.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/fillet_command.h"
#include "commands/selection.h"
#include "edit2d/trim1ln_command.h"
#include "edit2d/trim2ln_command.h"

namespace krvn {

bool CircularSound(const EntRecord& e) {
  const double r = e.circle.radius, s = e.circle.startang, t = e.circle.endang;
  const point c = e.circle.centre;
  return std::isfinite(r) && r > 0 && std::isfinite(s) && std::isfinite(t) && std::isfinite(c.x) &&
         std::isfinite(c.y) && r < 1e15;
}

bool CornerPick(point p, EntRecord& e, std::initializer_list<int32_t> kinds, CornerPickOptions opts) {
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  for (int32_t k : kinds) m.kinds[k - 1] = 1;
  if (opts.unlockedOnly) mode_lyrlocked(m, false);
  if (opts.skipMarked) mode_ignore(m);
  const bool found = ent_pick_near(e, p, m, 0, true);
  if (opts.missed) *opts.missed = !found;
  if (!found) return false;
  if (WallTag(e) == kWallTagLine) {
    wrterri(kMsgWallLinePicked, true);
    return false;
  }
  if (!lyr_writable(e.layer, AddrSpaceFromId(e.space))) {
    wrterri(kMsgLayerNotChangeable, true);
    return false;
  }
  if ((e.kind == kEntArc || e.kind == kEntCircle) && !CircularSound(e)) {
    wrterri(corner::kMsgNoCrossing, true);
    return false;
  }
  return true;
}

bool ent_unchanged(const EntRecord& e) {
  EntRecord now;
  if (!ent_get(now, e.addr, false)) return false;
  return eq_lgl_addr(now.layer, e.layer) && now.kind == e.kind;
}

void ToggleLayerSearch() {
  bool on = SavevarLayerSearch();
  msgtoggle(on, kMsgLayerSearchOn, kMsgLayerSearchOff);
  SetSavevarLayerSearch(on);
  lbl_refresh_toggles();
}

void ToggleFilletTrim() {
  bool on = SavevarFilletTrim();
  msgtoggle(on, kMsgTrimOn, kMsgTrimOff);
  SetSavevarFilletTrim(on);
}

bool SaneLength(double v) { return std::isfinite(v) && std::fabs(v) <= 1e8; }

void RegisterCornerCommands() {
  RegisterFilletStates();
  RegisterChamferStates();
  RegisterTrim2lnStates();
  RegisterTrim1lnStates();
}

}  // namespace krvn
