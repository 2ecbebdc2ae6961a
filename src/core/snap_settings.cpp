#include "core/snap_settings.h"

#include "core/global_state.h"

namespace krvn {

SnapSwitchesRecord SnapSwitches;

namespace {
KRVN_GLOBAL_RESET([] { SnapSwitches = SnapSwitchesRecord{}; });
}  // namespace

}  // namespace krvn
