// Previews of the open dialogs. A saved symbol file and a saved drawing of
// 100,000 lines each drawn into a 152 x 152 panel, against opening the same
// file and reading its entity chains without drawing: the target is at
// most two times the reading. A second thumbnail of a 4000 x 3000 JPEG, against the first
// (decoded and reduced): the target is at most 1/100 of the first.
// BM_DrawingPreviewRatio and BM_ThumbnailRatio time each pair in the same
// iterations and report both ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "files/drawing_preview.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/version_probe.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"
#include "controls/preview_open_dialog.h"
#include "display/raster_images.h"
#include "display/display_hooks.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "platform/paths.h"
#include "symbol_file_drawing.h"

namespace {

using namespace krvn;

constexpr int kPreviewLines = 100000;
constexpr int kPreviewPanel = 152;

struct PreviewFiles {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::string folder;
  std::string drawing;
  std::string jpeg;
  std::string kvd;
  bool ready = false;
  bool made = false;
};

// Made once, kept to the end of the process.
PreviewFiles& ThePreviewFiles() {
  static PreviewFiles& f = *new PreviewFiles;
  if (f.ready) return f;
  f.ready = true;
  SymRec def;
  const auto diagonal = [](int i, point& p1, point& p2) {
    const double t = static_cast<double>(i) / kPreviewLines;
    p1 = point{1000 * t, 0, 0};
    p2 = point{1000 - 1000 * t, 500, 0};
  };
  if (!bench::MakeSymbolOfLines(f.space, f.stream, "previewbench", "PREVIEW", point{1000, 500, 0}, kPreviewLines,
                                diagonal, def))
    return f;
  f.folder = bench::EmptyTempFolder("krvn-preview-bench");
  f.drawing = f.folder + "PLAN.ksf";
  if (SaveSymbolFile(def, f.drawing, false) != kSymFileOk) return f;
  // The same lines on the layer of a new drawing, saved as a user saves it.
  f.kvd = f.folder + "PLAN.kvd";
  if (!CreateNewDrawing(WorkFileName(f.kvd))) return f;
  for (int i = 0; i < kPreviewLines; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    const double t = static_cast<double>(i) / kPreviewLines;
    e.line.p1 = point{1000 * t, 0, 0};
    e.line.p2 = point{1000 - 1000 * t, 500, 0};
    if (!ent_add(e)) return f;
  }
  if (!FlushDrawing(false) || WriteDrawingFile(f.kvd, ActiveAddrSpace()->fileName, false) != 1) return f;
  QImage photo(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  f.jpeg = f.folder + "photo.jpg";
  if (!WriteRasterFile(photo, f.jpeg, RasterWriteOptions{})) return f;
  f.made = true;
  return f;
}

void BM_OpenAndReadChain(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  int64_t entities = 0;
  for (auto _ : state) {
    SymRec r;
    bool close = false;
    if (!LoadSymbolFile(f.drawing, r, close, 0)) {
      state.SkipWithError("cannot open");
      return;
    }
    TKVAddrSpace* space = AddrSpaceFromId(r.space);
    ChainWalkGuard guard;
    EntRecord e;
    for (lgl_addr at = r.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next)
      ++entities;
    if (close) SymFileSpaceClose(false);
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenAndReadChain)->Unit(benchmark::kMillisecond);

void BM_PreviewDrawingFile(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  int64_t entities = 0;
  for (auto _ : state) {
    QImage image;
    if (!PreviewDrawingFile(f.drawing, 0, image, kPreviewPanel, kPreviewPanel)) {
      state.SkipWithError("nothing drawn");
      return;
    }
    entities += kPreviewLines;
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewDrawingFile)->Unit(benchmark::kMillisecond);

// What the drawing's miniature cannot do without: the file unpacked when
// it is compressed, opened on a memory copy with its header read, and the
// chains of its layers read.
bool OpenAndReadDrawingChains(const PreviewFiles& f, int64_t& entities) {
  const std::string unpacked = f.folder + "unpacked.tmp";
  int32_t version = 0, code = 0;
  std::string paged = f.kvd;
  if (!ProbeDrawingVersion(f.kvd, version, kDrawingSignatureOffset)) {
    if (!GetFileCompressor().Extract(f.kvd, unpacked, code)) return false;
    paged = unpacked;
  }
  TKVMemoryStream stream;
  auto space = std::make_unique<TKVAddrSpace>();
  auto header = std::make_unique<XrefHeader>();
  const HeaderRecords recs{&header->savevar, &header->sv,    &header->selSets, &header->props, &header->scale,
                           &header->list1,   &header->list2, &header->list3,   &header->arch};
  if (addrSpcOpen(paged, space.get(), &stream) != 0 || !GetVarsInto(space.get(), recs)) return false;
  platform::DeleteFile(unpacked);
  for (const LyrRecord& l : Layers(space.get()))
    ForEachEntity(space.get(), l, [&](EntRecord&) {
      ++entities;
      return true;
    });
  addrSpcClose(space.get(), false, false);
  return true;
}

void BM_OpenAndReadDrawingChains(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  int64_t entities = 0;
  for (auto _ : state) {
    if (!OpenAndReadDrawingChains(f, entities)) {
      state.SkipWithError("cannot open");
      return;
    }
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenAndReadDrawingChains)->Unit(benchmark::kMillisecond);

void BM_PreviewDrawingOfDrawingFile(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  int64_t entities = 0;
  for (auto _ : state) {
    QImage image;
    if (!PreviewDrawingFile(f.kvd, 0, image, kPreviewPanel, kPreviewPanel)) {
      state.SkipWithError("nothing drawn");
      return;
    }
    entities += kPreviewLines;
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewDrawingOfDrawingFile)->Unit(benchmark::kMillisecond);

double PreviewBenchSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The miniature and the reading it is measured against, one after the
// other in each iteration, so that both meet the same load: ratio is the
// target's figure (at most 2).
void BM_DrawingPreviewRatio(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  double previewSeconds = 0, readSeconds = 0;
  int64_t entities = 0, read = 0;
  for (auto _ : state) {
    const double t0 = PreviewBenchSeconds();
    QImage image;
    if (!PreviewDrawingFile(f.kvd, 0, image, kPreviewPanel, kPreviewPanel)) {
      state.SkipWithError("nothing drawn");
      return;
    }
    benchmark::DoNotOptimize(image.constBits());
    const double t1 = PreviewBenchSeconds();
    if (!OpenAndReadDrawingChains(f, read)) {
      state.SkipWithError("cannot open");
      return;
    }
    const double t2 = PreviewBenchSeconds();
    entities += kPreviewLines;
    previewSeconds += t1 - t0;
    readSeconds += t2 - t1;
  }
  state.counters["entities_per_s"] = previewSeconds > 0 ? static_cast<double>(entities) / previewSeconds : 0;
  state.counters["ratio"] = readSeconds > 0 ? previewSeconds / readSeconds : 0;
}
BENCHMARK(BM_DrawingPreviewRatio)->Unit(benchmark::kMillisecond);

void BM_FirstThumbnail(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    // A name of its own each time: the cache never answers.
    state.PauseTiming();
    const std::string copy = f.folder + "first" + std::to_string(n++) + ".jpg";
    platform::CopyFile(f.jpeg, copy);
    state.ResumeTiming();
    QImage thumb;
    if (!TPreviewOpenDialog::LoadThumbnail(copy, thumb, nullptr, nullptr)) {
      state.SkipWithError("no thumbnail");
      return;
    }
    benchmark::DoNotOptimize(thumb.constBits());
  }
}
BENCHMARK(BM_FirstThumbnail)->Unit(benchmark::kMillisecond);

void BM_SecondThumbnail(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  QImage thumb;
  if (!f.made || !TPreviewOpenDialog::LoadThumbnail(f.jpeg, thumb, nullptr, nullptr)) {
    state.SkipWithError("no thumbnail");
    return;
  }
  for (auto _ : state) {
    TPreviewOpenDialog::LoadThumbnail(f.jpeg, thumb, nullptr, nullptr);
    benchmark::DoNotOptimize(thumb.constBits());
  }
}
BENCHMARK(BM_SecondThumbnail)->Unit(benchmark::kMicrosecond);

// A first thumbnail of a fresh copy and a second of the same copy in each
// iteration: ratio is the second's share of the first (target 1/100).
void BM_ThumbnailRatio(benchmark::State& state) {
  PreviewFiles& f = ThePreviewFiles();
  if (!f.made) {
    state.SkipWithError("files not made");
    return;
  }
  double firstSeconds = 0, secondSeconds = 0;
  // Across repetitions too: the cache keeps every name it has seen.
  static int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string copy = f.folder + "ratio" + std::to_string(n++) + ".jpg";
    platform::CopyFile(f.jpeg, copy);
    state.ResumeTiming();
    QImage thumb;
    const double t0 = PreviewBenchSeconds();
    const bool first = TPreviewOpenDialog::LoadThumbnail(copy, thumb, nullptr, nullptr);
    const double t1 = PreviewBenchSeconds();
    const bool second = TPreviewOpenDialog::LoadThumbnail(copy, thumb, nullptr, nullptr);
    const double t2 = PreviewBenchSeconds();
    if (!first || !second) {
      state.SkipWithError("no thumbnail");
      return;
    }
    benchmark::DoNotOptimize(thumb.constBits());
    firstSeconds += t1 - t0;
    secondSeconds += t2 - t1;
  }
  state.counters["ratio"] = firstSeconds > 0 ? secondSeconds / firstSeconds : 0;
}
BENCHMARK(BM_ThumbnailRatio)->Unit(benchmark::kMillisecond);

}  // namespace
