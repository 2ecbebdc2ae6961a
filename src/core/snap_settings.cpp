#include "core/snap_settings.h"

#include "core/global_state.h"

namespace krvn {

SnapSwitchesRecord SnapSwitches;

namespace {
const GlobalResetRegistration kReset([] { SnapSwitches = SnapSwitchesRecord{}; });
}  // namespace

}  // namespace krvn
