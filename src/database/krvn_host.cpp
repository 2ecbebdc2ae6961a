#include "database/krvn_host.h"

#include "database/export_registry.h"

namespace krvn {

namespace {

KrvnHostFn LookupKrvnExport(const char* name) {
  if (!name) return nullptr;
  // No exception may cross into the library.
  try {
    const ExportEntry* e = FindExport(name);
    return e ? reinterpret_cast<KrvnHostFn>(e->fn) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

const KrvnHost kKrvnHostRecord{static_cast<uint32_t>(sizeof(KrvnHost)), &LookupKrvnExport};

}  // namespace

const KrvnHost* TheKrvnHost() { return &kKrvnHostRecord; }

}  // namespace krvn
