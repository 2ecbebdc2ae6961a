#include "host_api.h"

namespace lumbrix {

HostApi& hostApi() {
  static HostApi api;
  return api;
}

void bindHostApi(const KrvnHost* host) {
  HostApi& api = hostApi();
  api = HostApi{};
  if (!host || !host->lookup) return;
#define LUMBRIX_TYPED(n) api.n = reinterpret_cast<krvn_api::n##_fn>(host->lookup(#n));
#define LUMBRIX_UNTYPED(n) api.n = host->lookup(#n);
#include "host_api_names.inc"
#undef LUMBRIX_TYPED
#undef LUMBRIX_UNTYPED
}

std::vector<std::string> missingCalledExports() {
  const HostApi& api = hostApi();
  std::vector<std::string> missing;
#define LUMBRIX_CALLED(n) \
  if (!api.n) missing.emplace_back(#n);
#include "host_api_called.inc"
#undef LUMBRIX_CALLED
  return missing;
}

std::vector<std::string> calledExportNames() {
  return {
#define LUMBRIX_CALLED(n) #n,
#include "host_api_called.inc"
#undef LUMBRIX_CALLED
  };
}

size_t hostApiNameCount() {
  size_t count = 0;
#define LUMBRIX_TYPED(n) ++count;
#define LUMBRIX_UNTYPED(n) ++count;
#include "host_api_names.inc"
#undef LUMBRIX_TYPED
#undef LUMBRIX_UNTYPED
  return count;
}

}  // namespace lumbrix
