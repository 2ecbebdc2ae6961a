// The rows of the three built-in tables, in entry order (entries a table
// does not hold have no row).
#pragma once

#include <cstdint>
#include <span>

#include "macro/builtins/builtin_dispatch.h"

namespace krvn {

std::span<const BuiltinRow> EvmBuiltinRows(int32_t table);

}  // namespace krvn
