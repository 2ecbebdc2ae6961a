// Numbered "KV_" attribute names.
#include "exchange/dwg/kv_names.h"

namespace krvn::dxf {

std::string KvNumberedName(const KvName& stem, int number) {
  if (number < 1 || number > kKvLastNumber) return {};
  return std::string(stem.name) + std::to_string(number);
}

}  // namespace krvn::dxf
