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

void Put(std::string_view name, ExportFn fn, std::string_view signature, std::string_view type,
         bool exportForm = false) {
  ExportEntry& e = Table()[std::string(name)];
  if (e.exportForm && !exportForm) return;
  e.name = std::string(name);
  e.fn = fn;
  e.signature = std::string(signature);
  e.exportForm = exportForm;
  e.type = std::string(type);
}

template <auto F>
void PutGuarded(std::string_view name, std::string_view signature) {
  Put(name, reinterpret_cast<ExportFn>(GuardedExport<F>), signature, ExportTypeName<decltype(GuardedExport<F>)>());
}

// The exports of the drawing store.
void RegisterStoreExports() {
  using CopyFn = bool (*)(const EntRecord&, EntRecord&, bool, bool);
  using MoveFn = bool (*)(EntRecord&, point);
  using RotateFn = bool (*)(EntRecord&, point, double);
  using EnlargeFn = bool (*)(EntRecord&, point, point);
  using TranFn = bool (*)(EntRecord&, const mat4&, bool, bool);
  using TranOkFn = bool (*)(int32_t);
  PutGuarded<static_cast<CopyFn>(&ent_copy)>("ent_copy",
      "bool ent_copy(const EntRecord& source, EntRecord& copy, bool toCurrentLayer, bool keepSelection)");
  PutGuarded<static_cast<MoveFn>(&ent_move)>("ent_move", "bool ent_move(EntRecord& e, point v)");
  PutGuarded<static_cast<RotateFn>(&ent_rotate)>("ent_rotate",
      "bool ent_rotate(EntRecord& e, point centre, double angle)");
  PutGuarded<static_cast<EnlargeFn>(&ent_enlarge)>("ent_enlarge",
      "bool ent_enlarge(EntRecord& e, point base, point factors)");
  PutGuarded<static_cast<TranFn>(&ent_tran)>("ent_tran",
      "bool ent_tran(EntRecord& e, const mat4& M, bool attrs, bool update)");
  PutGuarded<static_cast<TranOkFn>(&ent_tranok)>("ent_tranok", "bool ent_tranok(int32_t kind)");
}

std::once_flag builtins;
void EnsureBuiltins() { std::call_once(builtins, RegisterStoreExports); }

}  // namespace

void RegisterExport(std::string_view name, ExportFn fn, std::string_view signature, std::string_view type) {
  EnsureBuiltins();
  Put(name, fn, signature, type);
}

void RegisterExportForm(std::string_view name, ExportFn fn, std::string_view signature, std::string_view type) {
  EnsureBuiltins();
  Put(name, fn, signature, type, true);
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
