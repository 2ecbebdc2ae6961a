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

// Registers a reset under a name of its own: sources compiled together in one
// batch each keep their registration object without naming it.
#define KRVN_GLOBAL_RESET(...) \
  const ::krvn::GlobalResetRegistration KRVN_GLOBAL_RESET_NAME_(__COUNTER__)(__VA_ARGS__)
#define KRVN_GLOBAL_RESET_NAME_(n) KRVN_GLOBAL_RESET_NAME2_(n)
#define KRVN_GLOBAL_RESET_NAME2_(n) krvnGlobalReset##n
