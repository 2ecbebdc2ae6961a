#include "database/xref_index.h"

namespace krvn {

namespace {
const std::vector<TKVAddrSpace*>* g_table = nullptr;
}  // namespace

TKVAddrSpace* XrefIndexSpace(int32_t index) {
  if (!g_table || index < 1 || static_cast<size_t>(index) >= g_table->size()) return nullptr;
  return (*g_table)[static_cast<size_t>(index)];
}

void SetXrefIndexTable(const std::vector<TKVAddrSpace*>* table) { g_table = table; }

}  // namespace krvn
