#include "core/global_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace krvn {

namespace {
std::vector<std::pair<int, GlobalResetFn>>& Resets() {
  static std::vector<std::pair<int, GlobalResetFn>> list;
  return list;
}
}  // namespace

GlobalResetRegistration::GlobalResetRegistration(GlobalResetFn fn, int order) {
  Resets().emplace_back(order, fn);
}

void ResetGlobalState() {
  auto list = Resets();
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& r : list) r.second();
}

}  // namespace krvn
