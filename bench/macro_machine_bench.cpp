// The macro machine stepping an assembled image: 1,000,000 calls of a
// routine doing single-precision arithmetic on variables of its caller's
// frame (reached through the static link), in two nested counted loops of
// 1,000, as compiled macros loop. Against it, a C++ loop doing the same
// arithmetic, rounded to singles the same way, on the same values kept in
// a byte array that every round reads and writes. BM_MacroMachine times the
// two turn about in one run and reports the machine's opcodes per second
// (target: at least 20 million) and its cost against the loop (target: at
// most 40 times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "../tests/support/macro_assembler.h"
#include "core/global_state.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "platform/paths.h"

namespace {

constexpr int kOuter = 1000;
constexpr int kInner = 1000;
// Opcodes of one round of the inner loop: the call, the routine's eleven
// and the loop's eight; of one round of the outer loop besides: its eight
// and the inner counter's reset (two).
constexpr int64_t kInnerOps = 1 + 11 + 8;
constexpr int64_t kOuterOps = 8 + 2;

// main's frame: a at +4, b at +8, c at +12 (reals), i at +16, j at +18.
krvn::test::MacroAssembler BenchImage(int64_t& opcodes) {
  krvn::test::MacroAssembler a;
  a.Call("main").Op("op_halt");
  a.Label("main").AdjSp(16);
  a.PushR(1.0f).StVar(4, 0, 4).PushR(1.0001f).StVar(4, 0, 8).PushR(0.0f).StVar(4, 0, 12);
  a.PushI(0).StVar(2, 0, 16);
  a.Label("outer").PushI(0).StVar(2, 0, 18);
  a.Label("inner").Call("work", 0);
  a.LdVar(2, 0, 18).PushI(1).Op("op_addi").Dup(2).StVar(2, 0, 18).PushI(kInner).Op("op_lti").Jt("inner");
  a.LdVar(2, 0, 16).PushI(1).Op("op_addi").Dup(2).StVar(2, 0, 16).PushI(kOuter).Op("op_lti").Jt("outer");
  a.AdjSp(-16).Ret(0);
  // c := a * b + c; a := b * 0.5
  a.Label("work");
  a.LdVar(4, 1, 4).LdVar(4, 1, 8).Op("op_mulr").LdVar(4, 1, 12).Op("op_addr").StVar(4, 1, 12);
  a.LdVar(4, 1, 8).PushR(0.5f).Op("op_mulr").StVar(4, 1, 4);
  a.Ret(0);
  // call + halt; adjsp, six of init, two of the counter; adjsp and ret.
  opcodes = 2 + 1 + 6 + 2 + 2 + kOuter * (kOuterOps + kInner * kInnerOps);
  return a;
}

float Load(const uint8_t* m, int at) {
  float v;
  std::memcpy(&v, m + at, 4);
  return v;
}
void Store(uint8_t* m, int at, float v) { std::memcpy(m + at, &v, 4); }

void CppLoop(uint8_t* m) {
  Store(m, 4, 1.0f);
  Store(m, 8, 1.0001f);
  Store(m, 12, 0.0f);
  for (int i = 0; i < kOuter; ++i) {
    for (int j = 0; j < kInner; ++j) {
      const float product = static_cast<float>(static_cast<double>(Load(m, 4)) * Load(m, 8));
      Store(m, 12, static_cast<float>(static_cast<double>(product) + Load(m, 12)));
      Store(m, 4, static_cast<float>(static_cast<double>(Load(m, 8)) * 0.5));
      benchmark::ClobberMemory();
    }
  }
}

void BM_MacroMachine(benchmark::State& state) {
  krvn::ResetGlobalState();
  int64_t opcodes = 0;
  const krvn::test::MacroAssembler image = BenchImage(opcodes);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "krvn_macro_bench.kmc";
  image.Write(file.string());
  if (!krvn::evm_open(krvn::platform::FromNativePath(file.string()))) {
    state.SkipWithError("the image did not open");
    return;
  }
  alignas(16) uint8_t bytes[32] = {};
  double machineSeconds = 0;
  double loopSeconds = 0;
  for (auto _ : state) {
    krvn::evm_setstack(0x10000);
    krvn::evm_setpc(0x100);
    const auto t0 = std::chrono::steady_clock::now();
    int32_t menu = 0;
    krvn::evm_run(menu);
    const auto t1 = std::chrono::steady_clock::now();
    CppLoop(bytes);
    const auto t2 = std::chrono::steady_clock::now();
    machineSeconds += std::chrono::duration<double>(t1 - t0).count();
    loopSeconds += std::chrono::duration<double>(t2 - t1).count();
    if (krvn::EvmRegs.evm_runstate != krvn::kEvmHalted) {
      state.SkipWithError("the image did not run to its halt");
      break;
    }
  }
  // Both computed the same value.
  float machineC = 0;
  std::memcpy(&machineC, krvn::EvmRegs.evm_memory + 0x10000 + 8 + 12, 4);
  if (machineC != Load(bytes, 12)) state.SkipWithError("the machine and the loop disagree");
  krvn::evm_close();
  std::filesystem::remove(file);
  const double runs = static_cast<double>(state.iterations());
  state.counters["opcodes_per_second"] = machineSeconds > 0 ? static_cast<double>(opcodes) * runs / machineSeconds : 0;
  state.counters["ratio_to_loop"] = loopSeconds > 0 ? machineSeconds / loopSeconds : 0;
  state.counters["opcodes_per_run"] = static_cast<double>(opcodes);
}
BENCHMARK(BM_MacroMachine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
