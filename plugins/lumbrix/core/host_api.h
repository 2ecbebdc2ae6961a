// The host program's exported API, bound by name through the host record the
// launch receives. A slot stays null when the host does not export its name;
// the launch refuses to run while any entry the plug-in calls is unbound, so
// no caller meets a null slot.
#pragma once

#include <string>
#include <vector>

#include "krvn_api.h"

namespace lumbrix {

struct HostApi {
#define LUMBRIX_TYPED(n) krvn_api::n##_fn n = nullptr;
#define LUMBRIX_UNTYPED(n) KrvnHostFn n = nullptr;
#include "host_api_names.inc"
#undef LUMBRIX_TYPED
#undef LUMBRIX_UNTYPED
};

HostApi& hostApi();

// Fills every slot from the host record, in the list's order; all slots are
// null without a record.
void bindHostApi(const KrvnHost* host);

// The entries the plug-in calls that the last binding left null, in the
// table's order.
std::vector<std::string> missingCalledExports();

// The names of the entries the plug-in calls, in the table's order.
std::vector<std::string> calledExportNames();

// The number of names bound (for the binder's own check).
size_t hostApiNameCount();

}  // namespace lumbrix
