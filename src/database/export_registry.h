// The process-wide registry of the exported API: each exported name maps to
// its function. Macros, macro libraries and plug-ins find the program's
// functions here by name; the names are never exported as plain C symbols
// (several would replace functions of the C library for the whole process).
//
// The store registers its own exports the first time the registry is used;
// every later subsystem registers its exports through RegisterExport.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krvn {

// A registered function, cast back to its own type by the caller.
using ExportFn = void (*)();

struct ExportEntry {
  std::string name;
  ExportFn fn = nullptr;
  std::string signature;  // the C++ declaration, for the plug-ins' header
};

// Adds or replaces the entry of a name (names compare exactly).
void RegisterExport(std::string_view name, ExportFn fn, std::string_view signature);
// The entry of a name; nullptr when none is registered.
const ExportEntry* FindExport(std::string_view name);
// Every entry, sorted by name.
std::vector<ExportEntry> ExportEntries();

// The function of a name as its own type; nullptr when none is registered.
template <typename F>
F FindExportAs(std::string_view name) {
  const ExportEntry* e = FindExport(name);
  return e ? reinterpret_cast<F>(e->fn) : nullptr;
}

// Registers a function under a name with its type as signature text.
#define KRVN_REGISTER_EXPORT(name, fn, signature) \
  ::krvn::RegisterExport(name, reinterpret_cast<::krvn::ExportFn>(fn), signature)

}  // namespace krvn
