#include "database/export_registry.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "core/message_lines.h"
#include "database/db_errors.h"
#include "database/entity_copy.h"
#include "database/entity_transform.h"

namespace krvn {

namespace {

std::map<std::string, ExportEntry, std::less<>>& Table() {
  static std::map<std::string, ExportEntry, std::less<>> table;
  return table;
}

void Put(std::string_view name, ExportFn fn, std::string_view signature, bool exportForm = false) {
  ExportEntry& e = Table()[std::string(name)];
  if (e.exportForm && !exportForm) return;
  e.name = std::string(name);
  e.fn = fn;
  e.signature = std::string(signature);
  e.exportForm = exportForm;
}

// The exports of the drawing store.
void RegisterStoreExports() {
  using CopyFn = bool (*)(const EntRecord&, EntRecord&, bool, bool);
  using MoveFn = bool (*)(EntRecord&, point);
  using RotateFn = bool (*)(EntRecord&, point, double);
  using EnlargeFn = bool (*)(EntRecord&, point, point);
  using TranFn = bool (*)(EntRecord&, const mat4&, bool, bool);
  using TranOkFn = bool (*)(int32_t);
  Put("ent_copy", reinterpret_cast<ExportFn>(GuardedExport<static_cast<CopyFn>(&ent_copy)>),
      "bool ent_copy(const EntRecord& source, EntRecord& copy, bool toCurrentLayer, bool keepSelection)");
  Put("ent_move", reinterpret_cast<ExportFn>(GuardedExport<static_cast<MoveFn>(&ent_move)>), "bool ent_move(EntRecord& e, point v)");
  Put("ent_rotate", reinterpret_cast<ExportFn>(GuardedExport<static_cast<RotateFn>(&ent_rotate)>),
      "bool ent_rotate(EntRecord& e, point centre, double angle)");
  Put("ent_enlarge", reinterpret_cast<ExportFn>(GuardedExport<static_cast<EnlargeFn>(&ent_enlarge)>),
      "bool ent_enlarge(EntRecord& e, point base, point factors)");
  Put("ent_tran", reinterpret_cast<ExportFn>(GuardedExport<static_cast<TranFn>(&ent_tran)>),
      "bool ent_tran(EntRecord& e, const mat4& M, bool attrs, bool update)");
  Put("ent_tranok", reinterpret_cast<ExportFn>(GuardedExport<static_cast<TranOkFn>(&ent_tranok)>), "bool ent_tranok(int32_t kind)");
}

std::once_flag builtins;
void EnsureBuiltins() { std::call_once(builtins, RegisterStoreExports); }

}  // namespace

void RegisterExport(std::string_view name, ExportFn fn, std::string_view signature) {
  EnsureBuiltins();
  Put(name, fn, signature);
}

void RegisterExportForm(std::string_view name, ExportFn fn, std::string_view signature) {
  EnsureBuiltins();
  Put(name, fn, signature, true);
}

void UnregisterExport(std::string_view name) {
  EnsureBuiltins();
  auto it = Table().find(name);
  if (it != Table().end()) Table().erase(it);
}

void ReportExportFault(const std::exception& e) noexcept {
  try {
    if (const auto* db = dynamic_cast<const EKorvaneInvalidOperation*>(&e)) {
      if (!db->Shown()) wrterr(db->Text(), true);
    } else {
      wrterr(e.what(), true);
    }
  } catch (...) {
    // Reporting must not raise in its turn: the caller is outside the program.
  }
}

void ReportExportFault() noexcept {
  try {
    wrterr(std::string(), true);
  } catch (...) {
  }
}

const ExportEntry* FindExport(std::string_view name) {
  EnsureBuiltins();
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : &it->second;
}

std::vector<ExportEntry> ExportEntries() {
  EnsureBuiltins();
  std::vector<ExportEntry> out;
  for (const auto& [name, e] : Table()) out.push_back(e);
  return out;
}

}  // namespace krvn
