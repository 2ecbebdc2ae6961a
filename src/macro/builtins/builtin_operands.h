// What the built-in families share: operands taken off the machine's stack
// (the last argument first, so a routine pops its arguments in reverse),
// the records they read from and write to the macro's memory, and the
// adapters that serve every built-in of one shape:
//
//   ValueBuiltin<F>   value operands in, one value pushed: F's parameters
//                     say what is popped (double a real, point a point
//                     variable, bool, int16_t a macro integer) and its
//                     result what is pushed
//   PointBuiltin<F>   the same operands, F's point written to the point
//                     variable that is the last argument
//   ChangeEnt         an entity variable read, changed and written back
//   ChangeMat         a matrix variable read, changed and written back
//
// Every pop happens before the error test: a macro that ends with an error
// leaves its stack as the machine expects, and nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/point.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/record_transfers.h"

namespace krvn::evm_operands {

inline bool Failed() { return EvmRegs.evm_errorshown; }
// A variable's address, an entity or matrix or point operand.
inline int32_t PopAddr() { return evm_poplong(); }
inline point PopPnt() { return evm_rdpnt(PopAddr()); }

inline mat4 ReadMat(int32_t address) {
  double v[16];
  evm_rdmat(address, v);
  mat4 m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = v[i];
  return m;
}
inline void WriteMat(int32_t address, const mat4& m) {
  double v[16];
  for (int i = 0; i < 16; ++i) v[i] = m.m[i / 4][i % 4];
  evm_wrmat(address, v);
}

// The entity variable at address: the stored entity it names with the
// macro's fields laid over it, or a cleared record when it names none.
inline EntRecord ReadEnt(int32_t address) {
  EntRecord e;
  ent_clear(e);
  evm_rdent(e, address);
  return e;
}

// Reads the entity variable, lets change work on it and writes it back;
// a change that answers false leaves the variable as it was.
template <typename F>
void ChangeEnt(int32_t address, F change) {
  if (Failed()) return;
  EntRecord e = ReadEnt(address);
  if (Failed()) return;
  if constexpr (std::is_same_v<decltype(change(e)), bool>) {
    if (!change(e)) return;
  } else {
    change(e);
  }
  evm_wrent(e, address);
}

// Reads the matrix variable, lets change work on it and writes it back.
template <typename F>
void ChangeMat(int32_t address, F change) {
  if (Failed()) return;
  mat4 m = ReadMat(address);
  change(m);
  WriteMat(address, m);
}

// ---- operands by type ----

template <typename T>
T Pop();
template <>
inline double Pop<double>() { return evm_popreal(); }
template <>
inline point Pop<point>() { return PopPnt(); }
template <>
inline bool Pop<bool>() { return evm_popbool(); }
template <>
inline int16_t Pop<int16_t>() { return evm_popint(); }

inline void Push(double v) { evm_pushreal(v); }
inline void Push(bool v) { evm_pushbool(v); }
inline void Push(int16_t v) { evm_pushint(v); }

template <typename Args, size_t... I>
void PopReversed(Args& args, std::index_sequence<I...>) {
  constexpr size_t n = sizeof...(I);
  // The comma fold runs left to right: the last argument comes off first.
  ((std::get<n - 1 - I>(args) = Pop<std::tuple_element_t<n - 1 - I, Args>>()), ...);
}

// A routine's operands, popped by its parameter types.
template <typename Fn>
struct Operands;
template <typename R, typename... A>
struct Operands<R (*)(A...)> {
  static std::tuple<std::decay_t<A>...> Pop() {
    std::tuple<std::decay_t<A>...> args;
    PopReversed(args, std::index_sequence_for<A...>{});
    return args;
  }
};

template <auto F>
void ValueBuiltin(int32_t&) {
  const auto args = Operands<decltype(F)>::Pop();
  if (!Failed()) Push(std::apply(F, args));
}

// Value operands in, the point F gives written to the point variable that
// is the last argument.
template <auto F>
void PointBuiltin(int32_t&) {
  const int32_t out = PopAddr();
  const auto args = Operands<decltype(F)>::Pop();
  if (!Failed()) evm_wrpnt(out, std::apply(F, args));
}

}  // namespace krvn::evm_operands
