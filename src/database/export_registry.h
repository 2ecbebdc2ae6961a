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
#include <typeinfo>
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
  // The mangled name of the function type the entry has, which a caller must
  // call it through (clang's sanitizer checks each call through a pointer
  // against it); empty where the registration did not say.
  std::string type;
};

// Adds or replaces the entry of a name (names compare exactly). An entry that
// the export-form layer registered keeps its function: a subsystem that
// registers its internal routine again later does not replace it.
void RegisterExport(std::string_view name, ExportFn fn, std::string_view signature, std::string_view type = {});
// Registers the export-form entry of a name; it replaces any entry.
void RegisterExportForm(std::string_view name, ExportFn fn, std::string_view signature, std::string_view type = {});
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

// The mangled name of a function pointer's function type. An entry's own
// noexcept is left out: a caller's pointer type never says it, and calling a
// noexcept function through a pointer without it is sound.
template <typename P>
struct ExportFunctionType;
template <typename R, typename... A>
struct ExportFunctionType<R (*)(A...)> {
  using type = R(A...);
};
template <typename R, typename... A>
struct ExportFunctionType<R (*)(A...) noexcept> {
  using type = R(A...);
};
template <typename P>
const char* ExportTypeName() {
  return typeid(typename ExportFunctionType<std::remove_cv_t<P>>::type).name();
}

// An argument as the entry takes it: a pointer the caller passes for a
// reference parameter is the same object; anything else converts as it
// would in a direct call (an integer to an enumeration, say).
template <typename To, typename From>
decltype(auto) ExportArgument(From a) {
  if constexpr (std::is_reference_v<To> && std::is_pointer_v<From>) {
    return static_cast<To>(*a);
  } else {
    return static_cast<To>(a);
  }
}

// The entry point of a function under the C function type C that callers
// call it through, where the function's own parameters differ from C in form
// alone (a reference for a pointer, an enumeration for an integer): the call
// through the pointer then has exactly the function type it names.
template <typename C, auto F, typename P = std::remove_cv_t<decltype(GuardedExport<F>)>>
struct ExportThunk;
template <typename CR, typename... CA, auto F, typename R, typename... A>
struct ExportThunk<CR(CA...), F, R (*)(A...) noexcept> {
  static_assert(sizeof...(CA) == sizeof...(A), "the C type must have the entry's parameters");
  static CR Call(CA... a) noexcept { return static_cast<CR>(GuardedExport<F>(ExportArgument<A>(a)...)); }
};

// The C form of a function's type: each reference parameter a pointer to
// the same object, as a caller of the C declaration passes it.
template <typename T>
struct ExportPointerParam {
  using type = T;
};
template <typename T>
struct ExportPointerParam<T&> {
  using type = T*;
};
template <typename P>
struct ExportPointerForm;
template <typename R, typename... A>
struct ExportPointerForm<R (*)(A...) noexcept> {
  using type = R(typename ExportPointerParam<A>::type...);
};
template <auto F>
using ExportPointerFormOf = typename ExportPointerForm<std::remove_cv_t<decltype(GuardedExport<F>)>>::type;

// Registers a function under a name, behind the boundary, with its type as
// signature text.
#define KRVN_REGISTER_EXPORT(name, fn, signature)                                                      \
  ::krvn::RegisterExport(name, reinterpret_cast<::krvn::ExportFn>(::krvn::GuardedExport<fn>), signature, \
                         ::krvn::ExportTypeName<decltype(::krvn::GuardedExport<fn>)>())

// Registers a function under a name and the C function type C of its
// signature text, behind the boundary.
template <typename C, auto F>
void RegisterExportAs(std::string_view name, std::string_view signature) {
  RegisterExport(name, reinterpret_cast<ExportFn>(&ExportThunk<C, F>::Call), signature,
                 ExportTypeName<decltype(&ExportThunk<C, F>::Call)>());
}
template <typename C, auto F>
void RegisterExportFormAs(std::string_view name, std::string_view signature) {
  RegisterExportForm(name, reinterpret_cast<ExportFn>(&ExportThunk<C, F>::Call), signature,
                     ExportTypeName<decltype(&ExportThunk<C, F>::Call)>());
}

}  // namespace krvn
