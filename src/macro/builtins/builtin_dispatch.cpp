#include "macro/builtins/builtin_dispatch.h"

#include <array>
#include <string>

#include "core/global_state.h"
#include "macro/builtins/builtin_tables.h"
#include "macro/machine/machine_registers.h"
#include "macro/machine/opcodes.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

struct BuiltinTableIndex {
  std::array<BuiltinRow, 256> rows{};
  std::array<EvmBuiltin, 256> routines{};
};

// Routines stay entered across resets: their families enter them once at
// start-up, as the opcode rows are.
std::array<BuiltinTableIndex, 3>& BuiltinIndex() {
  static std::array<BuiltinTableIndex, 3> index = [] {
    std::array<BuiltinTableIndex, 3> built{};
    for (int32_t t = 1; t <= 3; ++t) {
      BuiltinTableIndex& ti = built[static_cast<size_t>(t - 1)];
      for (size_t n = 0; n < ti.rows.size(); ++n)
        ti.rows[n] = BuiltinRow{static_cast<uint8_t>(n), BuiltinKind::None, 0, 0, ""};
      for (const BuiltinRow& row : EvmBuiltinRows(t)) ti.rows[row.entry] = row;
    }
    return built;
  }();
  return index;
}

int32_t g_entry_3d_variant = 1;

void ResetEntry3DVariant() { g_entry_3d_variant = 1; }
const GlobalResetRegistration kResetEntry3DVariant(&ResetEntry3DVariant);

void ShowBuiltinBox(const std::string& text) {
  platform::ShowMessageDialog(text, platform::kMtInformation, platform::kMbOK);
}

void DispatchBuiltin(int32_t table, int32_t& result, int32_t n) {
  result = 0;
  if (n < 0 || n > 255) {
    evm_error(kEvmErrNoOpcode);
    return;
  }
  const BuiltinTableIndex& ti = BuiltinIndex()[static_cast<size_t>(table - 1)];
  const BuiltinRow& row = ti.rows[static_cast<size_t>(n)];
  switch (row.kind) {
    case BuiltinKind::Routine:
      if (EvmBuiltin fn = ti.routines[static_cast<size_t>(n)]) {
        fn(result);
      } else {
        evm_error(kEvmErrNoOpcode);
      }
      return;
    case BuiltinKind::State:
      if (row.variant != 0) set3dvariant(row.variant - 1);
      result = row.menu;
      return;
    case BuiltinKind::Nop:
      return;
    case BuiltinKind::NotFound:
      ShowBuiltinBox("evm " + std::to_string(n) + " not found");
      return;
    case BuiltinKind::None:
      if (table == 2) ShowBuiltinBox(kEvmUnknownFunc + std::to_string(n));
      if (table == 3) ShowBuiltinBox(kEvmUnknownCmd + std::to_string(n));
      evm_error(kEvmErrNoOpcode);
      return;
  }
}

}  // namespace

BuiltinRow EvmBuiltinRow(int32_t table, int32_t n) {
  if (table < 1 || table > 3 || n < 0 || n > 255) return BuiltinRow{0, BuiltinKind::None, 0, 0, ""};
  return BuiltinIndex()[static_cast<size_t>(table - 1)].rows[static_cast<size_t>(n)];
}

bool RegisterEvmBuiltin(int32_t table, int32_t n, EvmBuiltin fn) {
  if (EvmBuiltinRow(table, n).kind != BuiltinKind::Routine) return false;
  BuiltinIndex()[static_cast<size_t>(table - 1)].routines[static_cast<size_t>(n)] = fn;
  return true;
}

bool EvmBuiltinEntered(int32_t table, int32_t n) {
  if (EvmBuiltinRow(table, n).kind != BuiltinKind::Routine) return false;
  return BuiltinIndex()[static_cast<size_t>(table - 1)].routines[static_cast<size_t>(n)] != nullptr;
}

void RegisterEvmEntries(std::initializer_list<EvmEntry> rows) {
  for (const EvmEntry& row : rows) {
    if (row.table == kEvmOpcodeTable) {
      SetEvmOpcode(row.entry, row.fn);
    } else {
      RegisterEvmBuiltin(row.table, row.entry, row.fn);
    }
  }
}

void evm_builtin_proc(int32_t& result, int32_t n) { DispatchBuiltin(1, result, n); }
void evm_builtin_func(int32_t& result, int32_t n) { DispatchBuiltin(2, result, n); }
void evm_builtin_cmd(int32_t& result, int32_t n) { DispatchBuiltin(3, result, n); }

int32_t Entry3DVariant() { return g_entry_3d_variant; }
void set3dvariant(int32_t sw) { g_entry_3d_variant = sw + 1; }

}  // namespace krvn
