// The process-wide registry of the exported API: each exported name maps to
// its function. Macros, macro libraries and plug-ins find the program's
// functions here by name; the names are never exported as plain C symbols
// (several would replace functions of the C library for the whole process).
//
// The store registers its own exports the first time the registry is used;
// every later subsystem registers its exports through RegisterExport.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

// A registered function, cast back to its own type by the caller.
using ExportFn = void (*)();

struct ExportEntry {
  std::string name;
  ExportFn fn = nullptr;
  std::string signature;  // the C++ declaration, for the plug-ins' header
  bool exportForm = false;  // registered by the export-form layer (macro/api)
};

// Adds or replaces the entry of a name (names compare exactly). An entry that
// the export-form layer registered keeps its function: a subsystem that
// registers its internal routine again later does not replace it.
void RegisterExport(std::string_view name, ExportFn fn, std::string_view signature);
// Registers the export-form entry of a name; it replaces any entry.
void RegisterExportForm(std::string_view name, ExportFn fn, std::string_view signature);
// Takes a name out of the registry.
void UnregisterExport(std::string_view name);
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

// ---- the boundary at every entry ---------------------------------------------
//
// A caller of an export is outside the program (a macro library or plug-in,
// perhaps inside its own event loop): no exception may reach it. A fault of
// the forwarded work is reported as the command loop reports it (on the error
// line unless it was shown when raised) and the entry returns its failure
// result: false, the nil address, -1, 0, null or an empty record.

void ReportExportFault(const std::exception& e) noexcept;
void ReportExportFault() noexcept;

template <typename R>
R ExportFailure() {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else if constexpr (std::is_same_v<R, lgl_addr>) {
    return NilAddr();
  } else if constexpr (std::is_integral_v<R> && std::is_signed_v<R>) {
    return R(-1);
  } else {
    return R{};
  }
}

// Runs the work; its result, or the failure result when it raised.
template <typename R, typename W>
R ExportGuard(W&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& e) {
    ReportExportFault(e);
  } catch (...) {
    ReportExportFault();
  }
  return ExportFailure<R>();
}

template <auto F>
struct ExportEntryPoint;
template <typename R, typename... A, R (*F)(A...)>
struct ExportEntryPoint<F> {
  static R Call(A... a) noexcept {
    return ExportGuard<R>([&]() -> R { return F(std::forward<A>(a)...); });
  }
};
template <typename R, typename... A, R (*F)(A...) noexcept>
struct ExportEntryPoint<F> {
  static R Call(A... a) noexcept { return F(std::forward<A>(a)...); }
};

// The entry point of a function: the same arguments and result, behind the
// boundary. F is the function's address.
template <auto F>
constexpr auto GuardedExport = &ExportEntryPoint<F>::Call;

// Registers a function under a name, behind the boundary, with its type as
// signature text.
#define KRVN_REGISTER_EXPORT(name, fn, signature) \
  ::krvn::RegisterExport(name, reinterpret_cast<::krvn::ExportFn>(::krvn::GuardedExport<fn>), signature)

}  // namespace krvn
