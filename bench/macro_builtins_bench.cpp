// The macro built-ins against the same work done in C++.
// BM_MacroStrings: a macro loop of 100,000 rounds calling cvrllst and strcat
// on its own string variables (the text of a real, appended to a variable
// of room 40 that is cleared each round), against a C++ loop calling the
// same two routines on the same values; reports ratio_to_loop (target: at
// most 4).
// BM_MacroWalk: a macro walking 100,000 lines with mode_init, ent_first,
// ent_next and ent_get, against the same walk in C++; reports ratio_to_loop
// (target: at most 5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "../tests/support/macro_assembler.h"
#include "core/global_state.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "line_drawing.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "platform/paths.h"

namespace {

using namespace krvn;

constexpr int16_t kRounds = 30000;  // per pass of the string loop; three passes
constexpr int kPasses = 3;
constexpr int kLines = 100000;

// Opens the image as the run command does; false when it does not open.
bool OpenImage(const test::MacroAssembler& a, const std::string& name, std::filesystem::path& file) {
  file = std::filesystem::temp_directory_path() / name;
  a.Write(file.string());
  return evm_open(platform::FromNativePath(file.string()));
}

bool RunImage() {
  evm_setstack(0x10000);
  evm_setpc(0x100);
  int32_t menu = 0;
  evm_run(menu);
  return EvmRegs.evm_runstate == kEvmHalted;
}

// The string loop: i at 0x600, the real at 0x604, the number text at 0x700
// (room 81), the collecting text at 0x800 (room 40).
test::MacroAssembler StringImage() {
  test::MacroAssembler a;
  a.PushI(0).StAbs(2, 0x600);
  a.Label("loop");
  a.LdAbs(2, 0x600).Op("op_itor").PushR(0.25f).Op("op_mulr").StAbs(4, 0x604);
  a.PushB(0).StAbs(1, 0x800);
  for (int k = 0; k < kPasses; ++k) {
    a.LdAbs(4, 0x604).PushStr(0x700, 81).Op(113);               // cvrllst
    a.PushStr(0x800, 40).PushStr(0x700, 81).Op(100);           // strcat
  }
  a.LdAbs(2, 0x600).PushI(1).Op("op_addi").Op("op_dup").I16(2).StAbs(2, 0x600);
  a.PushI(kRounds).Op("op_lti").Jt("loop");
  a.Op("op_halt");
  return a;
}

std::string CppStrings() {
  std::string number, text;
  for (int16_t i = 0; i < kRounds; ++i) {
    const double r = static_cast<double>(static_cast<float>(static_cast<double>(i) * 0.25));
    text.clear();
    for (int k = 0; k < kPasses; ++k) {
      cvrllst(r, number, 81);
      strcat(text, 40, number);
    }
    benchmark::DoNotOptimize(text.data());
  }
  return text;
}

void BM_MacroStrings(benchmark::State& state) {
  ResetGlobalState();
  RegisterMacroBuiltins();
  std::filesystem::path file;
  if (!OpenImage(StringImage(), "krvn_macro_strings.kmc", file)) {
    state.SkipWithError("the image did not open");
    return;
  }
  double machine = 0, loop = 0;
  std::string expected;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ran = RunImage();
    const auto t1 = std::chrono::steady_clock::now();
    expected = CppStrings();
    const auto t2 = std::chrono::steady_clock::now();
    machine += std::chrono::duration<double>(t1 - t0).count();
    loop += std::chrono::duration<double>(t2 - t1).count();
    if (!ran) {
      state.SkipWithError("the image did not run to its halt");
      break;
    }
  }
  const uint8_t* m = EvmRegs.evm_memory;
  if (std::string(reinterpret_cast<const char*>(m + 0x801), m[0x800]) != expected)
    state.SkipWithError("the machine and the loop disagree");
  evm_close();
  std::filesystem::remove(file);
  state.counters["ratio_to_loop"] = loop > 0 ? machine / loop : 0;
}
BENCHMARK(BM_MacroStrings)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The walk: the mode at 0x3000, the entity at 0x2000, the address at 0x600,
// the count (16 bits, wrapping) at 0x604.
test::MacroAssembler WalkImage() {
  test::MacroAssembler a;
  a.PushI(0).StAbs(2, 0x604);
  a.PushA(0x3000).Op(188);                                  // mode_init
  a.PushA(0x3000).Op(185).StAbs(4, 0x600);                  // ent_first
  a.Label("loop").LdAbs(4, 0x600).Op(199).Jt("done");       // isnil
  a.PushA(0x2000).LdAbs(4, 0x600).Op(187).AdjSp(-1);       // ent_get
  a.LdAbs(2, 0x604).PushI(1).Op("op_addi").StAbs(2, 0x604);
  a.PushA(0x2000).PushA(0x3000).Op(186).StAbs(4, 0x600);   // ent_next
  a.Jmp("loop");
  a.Label("done").Op("op_halt");
  return a;
}

int64_t CppWalk() {
  ModeRecord m{};
  mode_init(m);
  m.walk = kWalkUnlocked + kWalkLayer;
  return bench::WalkEntities(m, [](const EntRecord&) { return true; });
}

bench::LineDrawing& WalkDrawing() {
  static bench::LineDrawing d;
  static bool ready = false;
  if (!ready) {
    ready = true;
    bench::MakeLineDrawing(d, "macrowalk", 1, kLines, [](EntRecord&, int) {});
  }
  return d;
}

void BM_MacroWalk(benchmark::State& state) {
  ResetGlobalState();
  RegisterMacroBuiltins();
  if (WalkDrawing().added != kLines) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  SetActiveAddrSpace(&WalkDrawing().space);
  SetSavevarCurrentLayer(WalkDrawing().layers[0]);
  std::filesystem::path file;
  if (!OpenImage(WalkImage(), "krvn_macro_walk.kmc", file)) {
    state.SkipWithError("the image did not open");
    return;
  }
  double machine = 0, loop = 0;
  int64_t visited = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ran = RunImage();
    const auto t1 = std::chrono::steady_clock::now();
    visited = CppWalk();
    const auto t2 = std::chrono::steady_clock::now();
    machine += std::chrono::duration<double>(t1 - t0).count();
    loop += std::chrono::duration<double>(t2 - t1).count();
    if (!ran) {
      state.SkipWithError("the image did not run to its halt");
      break;
    }
  }
  int16_t counted = 0;
  std::memcpy(&counted, EvmRegs.evm_memory + 0x604, 2);
  if (visited != kLines || counted != static_cast<int16_t>(kLines)) state.SkipWithError("a walk missed lines");
  evm_close();
  std::filesystem::remove(file);
  state.counters["ratio_to_loop"] = loop > 0 ? machine / loop : 0;
  state.counters["entities"] = static_cast<double>(visited);
}
BENCHMARK(BM_MacroWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
