// Saving and opening drawings of 100,000 and 1,000,000 lines on 100 layers,
// plain and compressed. A save is the flush of the header and the dirty
// pages, then the working file written over the drawing file (temporary
// file, fsync, rename); an open is the copy or unpacking into the working
// file, the page scan of opening it and the header read. The counters relate
// each to the floor it cannot beat: a plain write (with fsync) and a plain
// read of the working file's bytes, and zlib's own deflate and inflate of
// those bytes in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "line_drawing.h"
#include "temp_folder.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "files/atomic_file.h"
#include "files/drawing_header.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using krvn::bench::AddGridLines;
using krvn::bench::AddLayers;
using krvn::bench::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 100;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A drawing of n lines in its working file, made once per size.
struct Drawing {
  std::string work;
  std::string bytes;  // the working file after the flush
};

Drawing& TheDrawing(int lines) {
  static std::map<int, Drawing> drawings;
  Drawing& d = drawings[lines];
  if (!d.work.empty()) return d;
  d.work = TempFolder() + "lines" + std::to_string(lines) + ".kvw";
  // Set up as File > New sets up a drawing: the header's settings left by
  // the drawing made or opened before would otherwise carry into this one,
  // among them the places of that drawing's stored line types, which the
  // first save frees and writes over here, through this drawing's lines.
  if (!NewDrawingSpace() || CreateDrawingFile(d.work) != 0 || InitDrawingState(false) != 0) std::abort();
  ss_resetall(SelSetTable);
  entprops_init(StateRec.props);
  std::vector<lgl_addr> layers;
  if (!AddLayers(layers, kLayers)) std::abort();
  if (AddGridLines(layers, lines, [](const EntRecord&, int) {}) != lines) std::abort();
  if (!FlushDrawing(true)) std::abort();
  platform::ReadWholeFile(d.work, d.bytes, int64_t{4} << 30);
  return d;
}

double PlainWriteSeconds(const std::string& bytes) {
  const auto t0 = Clock::now();
  AtomicFileWriter out;
  if (out.Open(TempFolder() + "plain.bin") != 0 || out.Write(bytes.data(), static_cast<int64_t>(bytes.size())) != 0 ||
      out.Commit() != 0)
    std::abort();
  return Seconds(t0);
}

double PlainReadSeconds(const std::string& file) {
  const auto t0 = Clock::now();
  std::string bytes;
  platform::ReadWholeFile(file, bytes, int64_t{4} << 30);
  benchmark::DoNotOptimize(bytes.data());
  return Seconds(t0);
}

void SetCompression(bool on) {
  GetFileCompressor().compress = on;
}

void BM_Save(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool compressed = state.range(1) != 0;
  Drawing& d = TheDrawing(lines);
  SetCompression(compressed);
  const std::string target = TempFolder() + "saved.kvd";
  double total = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!FlushDrawing(true) || !GetFileCompressor().Compress(d.work, target, 0)) state.SkipWithError("save failed");
    total += Seconds(t0);
  }
  const double perSave = total / static_cast<double>(state.iterations());
  double floor = 0.0;
  if (compressed) {
    std::vector<Bytef> out(compressBound(static_cast<uLong>(d.bytes.size())));
    uLongf len = static_cast<uLongf>(out.size());
    const auto t0 = Clock::now();
    compress2(out.data(), &len, reinterpret_cast<const Bytef*>(d.bytes.data()), static_cast<uLong>(d.bytes.size()), 3);
    floor = Seconds(t0);
  } else {
    floor = PlainWriteSeconds(d.bytes);
  }
  state.counters["MB"] = static_cast<double>(d.bytes.size()) / 1e6;
  state.counters["vs_floor"] = floor / perSave;  // 1.0 is the floor itself; the target is 0.5 or more
}

void BM_Open(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool compressed = state.range(1) != 0;
  Drawing& d = TheDrawing(lines);
  TKVAddrSpace* made = ActiveAddrSpace();
  SetCompression(compressed);
  const std::string file = TempFolder() + (compressed ? "open_c.kvd" : "open_p.kvd");
  if (!GetFileCompressor().Compress(d.work, file, 0)) state.SkipWithError("save failed");
  const std::string work = TempFolder() + "opened.kvw";
  double total = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool ok = LoadDrawing(file, work, true, true);
    total += Seconds(t0);
    TKVAddrSpace* opened = ActiveAddrSpace();
    if (opened && opened != made) {
      addrSpcClose(opened, false, false);
      FreeDrawingSpace();
    }
    platform::DeleteFile(work);
    if (!ok) state.SkipWithError("open failed");
  }
  SetActiveAddrSpace(made);
  const double perOpen = total / static_cast<double>(state.iterations());
  double floor = 0.0;
  if (compressed) {
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(d.bytes.size())));
    uLongf len = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(d.bytes.data()), static_cast<uLong>(d.bytes.size()), 3);
    std::vector<Bytef> back(d.bytes.size());
    uLongf backLen = static_cast<uLongf>(back.size());
    const auto t0 = Clock::now();
    uncompress(back.data(), &backLen, packed.data(), len);
    floor = Seconds(t0);
  } else {
    floor = PlainReadSeconds(d.work);
  }
  state.counters["MB"] = static_cast<double>(d.bytes.size()) / 1e6;
  state.counters["vs_floor"] = floor / perOpen;
}

BENCHMARK(BM_Save)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
