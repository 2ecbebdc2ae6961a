// The symbol browser's folder pass: 500 symbol files of 50 lines each
// listed and drawn into a grid of 25 x 20 cells of one preview image,
// against loading the same 500 files' headers and definitions alone. The
// target: the pass costs at most three times the loading (no redraw of the
// whole panel per cell).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/symbol_preview.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "display/display_hooks.h"
#include "layers_symbols/symbol_browser_listing.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "symbol_file_drawing.h"

namespace {

using namespace krvn;

constexpr int kFiles = 500;
constexpr int kLinesPerSymbol = 50;

struct Library {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::string folder;
  std::vector<std::string> names;
  bool ready = false;
};

// Made once, kept to the end of the process.
Library& TheLibrary() {
  static Library& l = *new Library;
  if (l.ready) return l;
  l.ready = true;
  SymRec def;
  const auto fan = [](int i, point& p1, point& p2) {
    p1 = point{0.2 * i, 0, 0};
    p2 = point{10 - 0.2 * i, 10, 0};
  };
  if (!bench::MakeSymbolOfLines(l.space, l.stream, "browsebench", "BENCH", point{10, 10, 0}, kLinesPerSymbol, fan,
                                def))
    return l;
  l.folder = bench::EmptyTempFolder("krvn-browse-bench");
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = l.folder + "S" + std::to_string(i) + ".ksf";
    if (SaveSymbolFile(def, name, false) != kSymFileOk) return l;
    l.names.push_back(l.folder + "S" + std::to_string(i));
  }
  // The browser lists files, not the drawing's own definition.
  SetSymName(def, "BENCH-NOT-LISTED");
  sym_update(def);
  return l;
}

void BM_LoadHeadersAndDefinitions(benchmark::State& state) {
  Library& l = TheLibrary();
  if (static_cast<int>(l.names.size()) != kFiles) {
    state.SkipWithError("library not made");
    return;
  }
  for (auto _ : state) {
    int loaded = 0;
    for (const std::string& n : l.names) {
      SymRec r;
      bool close = false;
      if (LoadSymbolFile(n, r, close, 0)) ++loaded;
      if (close) SymFileSpaceClose(false);
    }
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadHeadersAndDefinitions)->Unit(benchmark::kMillisecond);

void BM_ListAndDrawFolder(benchmark::State& state) {
  Library& l = TheLibrary();
  if (static_cast<int>(l.names.size()) != kFiles) {
    state.SkipWithError("library not made");
    return;
  }
  TemplateWindowState.columns = 25;
  TemplateWindowState.rows = 20;
  for (auto _ : state) {
    std::string folder = l.folder;
    const std::vector<std::string> listing = SymbolFolderListing(folder);
    PreviewTarget target(1000, 800, 0xffffff);
    bool stop = false;
    for (size_t k = 0; k < listing.size(); ++k) DrawSymbolCell(listing[k], static_cast<int32_t>(k), stop, false, true);
    benchmark::DoNotOptimize(target.Image().constBits());
  }
}
BENCHMARK(BM_ListAndDrawFolder)->Unit(benchmark::kMillisecond);

}  // namespace
