#include "commands/clip_switches.h"

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"

namespace krvn {

namespace {
ClipSwitches g_switches;
}  // namespace

KRVN_GLOBAL_RESET(ResetClipSwitches);

ClipSwitches& GetClipSwitches() { return g_switches; }

void ResetClipSwitches() { g_switches = ClipSwitches{}; }

bool ClipHasSelection() { return ssLength(kClipSelectionSet) > 0; }

void SetClipBaseAtCentre() {
  ClipSwitches& s = g_switches;
  if (!s.pickBasePoint || !s.centreAsBase) return;
  ModeRecord mode;
  mode_init(mode);
  mode_ss(mode, kClipSelectionSet);
  point lo{}, hi{};
  extents_mode(mode, lo, hi);
  s.basePoint = point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, SavevarZBase()};
  s.pickBasePoint = false;
}

}  // namespace krvn
