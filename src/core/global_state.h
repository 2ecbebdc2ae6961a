// One reset for the program-wide state. Each unit that keeps globals
// registers how to put them back to their start-up values; tests call
// ResetGlobalState before each case.
#pragma once

namespace krvn {

using GlobalResetFn = void (*)();

// Lower order runs first. Registration is meant for namespace-scope objects.
struct GlobalResetRegistration {
  explicit GlobalResetRegistration(GlobalResetFn fn, int order = 0);
};

void ResetGlobalState();

}  // namespace krvn
