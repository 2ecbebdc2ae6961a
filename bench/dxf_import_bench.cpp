// The whole DXF import (ImportDwgFile: the open with its checking parse,
// the layers, the block table, both spaces record by record through the
// entity conversion into a new drawing in memory, the tidy-up) against a
// bare pass of the group-code reader over the same file's bytes.
//
// A generated 2000 file of N mixed entities in equal shares: lines, arcs,
// circles, texts, LWPOLYLINEs of eight vertices, solid HATCHes of a square
// and INSERTs with two ATTRIBs, on ten layers; N = 100,000 and 1,000,000.
// Beside it a plan's mix (PlanMix: four records in ten lines, two in ten
// LWPOLYLINEs of 4 to 12 vertices, arcs, texts, inserts of five blocks
// turned and mirrored, solid and pattern hatches, linear dimensions with
// their anonymous blocks, on twenty layers; handles, owners and subclass
// markers in every record) of the same counts.
// The file is read from memory-backed storage when the system has it. The
// target is a ratio of at most 5 on both mixes. Processor time of this thread, the two
// timed turn about; the benchmark reports the ratio and the entities per
// second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/dxf_mixed_file.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/settings_defaults.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/streams.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_dwg_file.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using namespace krvn::dxf;

double ImportBenchSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

enum MixKind { kEqualShares = 0, kPlan = 1 };

std::string MakeFile(int entities, int mix) {
  return mix == kPlan ? test::dxf_file::PlanMix{}.File(entities) : test::dxf_file::Mix{}.File(entities);
}

size_t BarePass(const std::string& bytes) {
  DxfGroupReader in(bytes);
  DxfGroup g;
  size_t n = 0;
  while (in.Next(g)) n += static_cast<size_t>(g.code);
  return n;
}

std::string Folder() {
  static const std::string folder = [] {
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
    std::string f = base + "krvn_dxf_import_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(f);
    // Memory-backed storage outlives the process: take the folder away at exit.
    static const struct Remover {
      std::string path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{f};
    return f;
  }();
  return folder;
}

// The program's folder with settings that ask nothing: the import reads its
// assignments from the table and takes millimetres.
void Environment() {
  ResetGlobalState();
  std::ofstream(Folder() + "/KRVNWIN.Ini").flush();
  SetProgramFolder(platform::FromNativePath(Folder()) + "\\");
  StartupFolders();
  Write_Ini_Bool(kDxfSection, "Interactive", false);
  Write_Ini_String(kDxfSection, "Settings File", "ASSIGN.INI");
  platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=3\r\nENLARGEMENT=1\r\n");
}

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  bool Open(int entities) {
    stream.Reserve(static_cast<int64_t>(entities) * 2048);
    if (!addrSpcCreate("importbench", &space, &stream)) return false;
    SetActiveAddrSpace(&space);
    SavevarApplyDefaults(Savevar, ScaleTable);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord layer;
    if (lyr_new(layer) != 0) return false;
    SetSavevarCurrentLayer(layer.addr);
    return true;
  }
  ~Drawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }
};

void BM_DxfImportDriver(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  Environment();
  const std::string bytes = MakeFile(entities, static_cast<int>(state.range(1)));
  const std::string file = Folder() + "/mixed.dxf";
  state.SetLabel(state.range(1) == kPlan ? "plan" : "equal shares");
  if (platform::WriteWholeFile(file, bytes) != 0) {
    state.SkipWithError("cannot write the file");
    return;
  }
  double importSeconds = 0, readerSeconds = 0, openSeconds = 0, deliverSeconds = 0;
  size_t sum = 0;
  for (auto _ : state) {
    {
      Drawing d;
      if (!d.Open(entities)) {
        state.SkipWithError("no drawing");
        return;
      }
      const double t0 = ImportBenchSeconds();
      const bool ok = ImportDwgFile(platform::FromNativePath(file));
      importSeconds += ImportBenchSeconds() - t0;
      if (!ok) {
        state.SkipWithError("the import failed");
        return;
      }
    }
    // The open alone (the file read and checked) and the records delivered
    // without their conversion: the reader's share of the import.
    {
      const double t0 = ImportBenchSeconds();
      DxfDwgRec rec;
      InitAcadR(platform::FromNativePath(file), std::string(), rec);
      const double t1 = ImportBenchSeconds();
      ReadSpace("*MODEL_SPACE", rec);
      int32_t status = 0;
      size_t n = 0;
      while (GetEntity(status)) ++n;
      CloseAllR(rec);
      openSeconds += t1 - t0;
      deliverSeconds += ImportBenchSeconds() - t1;
      sum += n;
    }
    // The reader's pass over the file as the import reads it: from storage.
    const double t0 = ImportBenchSeconds();
    std::string again;
    platform::ReadWholeFile(file, again, int64_t{4} << 30);
    sum += BarePass(again);
    readerSeconds += ImportBenchSeconds() - t0;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["entities_per_s"] =
      importSeconds > 0 ? static_cast<double>(entities) * static_cast<double>(state.iterations()) / importSeconds : 0;
  state.counters["ratio"] = readerSeconds > 0 ? importSeconds / readerSeconds : 0;
  state.counters["open_ratio"] = readerSeconds > 0 ? openSeconds / readerSeconds : 0;
  state.counters["deliver_ratio"] = readerSeconds > 0 ? deliverSeconds / readerSeconds : 0;
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_DxfImportDriver)
    ->ArgsProduct({{100000, 1000000}, {kEqualShares, kPlan}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
