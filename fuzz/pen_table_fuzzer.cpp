// Pen tables as the program loads them (LoadPenTable: at start-up, in the
// pen-table editor and after every plot), older forms included: the
// drawing's default table, a named pen-assignment file and an older
// line-based pen file converted the first time it is met.
//
// Input: the first byte picks the form (0 the default table in the
// pen-table folder, 1 a named ".KPF" file, 2 an older ".pen" file); the rest
// is the file whole.
// Seeds: the default table as the program writes it, one with mapped pens,
// and an older pen file.
//
// Checks: the file loaded is never changed, the default table above all (a
// refused one stays as it is); an older file converts beside itself; after
// any load the table in force is one a plot can use: every colour on a pen
// 0..16, thicknesses and densities in their normal form, the order 0..2. A
// table read and saved reads back with the same pens, assignments, order
// and fill switch (one input in eight: saving writes every key through the
// INI file).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/plot_settings.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "platform/paths.h"
#include "plotting/setup/pen_table.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

struct TableShot {
  std::array<PenSettings, kPenCount> pens;
  std::array<std::string, kColourCount> lines;
  int32_t order;
  bool mapFill;
  bool colourPrinting;
};

TableShot Shot() {
  TableShot s{PenTable.pens, PenTable.lines, PenTable.order, PenTable.mapFillColors, SavevarColourPrinting() != 0};
  // An unmapped pen's colour is not written.
  for (PenSettings& p : s.pens)
    if (!p.mapped) p.colour = 0;
  return s;
}

bool Same(const TableShot& a, const TableShot& b) {
  for (int32_t p = 0; p < kPenCount; ++p) {
    const PenSettings &x = a.pens[static_cast<size_t>(p)], &y = b.pens[static_cast<size_t>(p)];
    if (x.thickness != y.thickness || x.density != y.density || x.mapped != y.mapped || x.colour != y.colour)
      return false;
  }
  return a.lines == b.lines && a.order == b.order && a.mapFill == b.mapFill && a.colourPrinting == b.colourPrinting;
}

// The frozen message files leave the default table's name and the pen
// files' extension empty.
void PenTableNames() { SetMessageTexts({{2618, "KRVNWIN.KPF"}, {4217, "KPF"}}); }

void NewDrawing() { Check(CreateNewDrawing(WorkFileName(CaseDir() + "Drawing.kvd")), "a new drawing"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    PenTableNames();
    NewDrawing();
    LoadPenTable(CaseDir() + "Missing.KPF");
    Check(SavePenAssignmentFile(CaseDir() + "Default.KPF"), "the default table saves");
    Seed("default.KPF", std::string(1, '\0') + ReadCaseFile("Default.KPF"));
    SetPenColor(3, true, "clRed");
    SetPenThickness(2, "0,7");
    SetPenDensity(4 + kPenCount, "35");
    PenTable.order = 2;
    Check(SavePenAssignmentFile(CaseDir() + "Mapped.KPF"), "a mapped table saves");
    Seed("mapped.KPF", std::string(1, '\1') + ReadCaseFile("Mapped.KPF"));
    std::string old = "1 0.5;-50:clRed\r\n2 0.35;\r\n3 0.7;40\r\n";
    for (int p = 4; p <= 15; ++p) old += std::to_string(p) + " 0.25;100\r\n";
    for (int c = 1; c <= 255; ++c) old += "Colour " + std::to_string(c) + " [ " + std::to_string(c % 16) + "]\r\n";
    old += "2\r\nMapFillColors=1\r\n";
    Seed("old.pen", std::string(1, '\2') + old);
    ReleaseDrawings();
  });
  PenTableNames();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ResetCase();
  NewDrawing();
  const int form = data[0] % 3;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  GetPathFolder(PATH_PENTABLE, true);
  const std::string def = PathInFolder(PATH_PENTABLE, DefaultPenTableName());
  std::string file;
  if (form == 0) {
    file = def;
  } else {
    file = CaseDir() + (form == 1 ? "In.KPF" : "In.pen");
    // The drawing's default table is there and good: made by the program
    // once, then put back as bytes.
    static std::string good;
    if (good.empty()) {
      LoadPenTable(CaseDir() + "Missing.KPF");
      Check(SavePenAssignmentFile(CaseDir() + "Good.KPF"), "the default pens save");
      good = ReadCaseFile("Good.KPF");
    }
    Check(platform::WriteWholeFile(def, good) == 0, "the default table writes");
  }
  Check(platform::WriteWholeFile(file, bytes) == 0, "the input writes");
  std::string defBefore;
  const bool hadDefault = platform::ReadWholeFile(def, defBefore) == 0;
  const size_t slowCheck = std::hash<std::string>{}(bytes) % 8;
  // Converting an older file writes every key: one input in eight.
  if (IsOldPenFile(file) && slowCheck != 1) {
    ReleaseDrawings();
    return 0;
  }
  LoadPenTable(file);
  std::string now;
  Check(platform::ReadWholeFile(file, now) == 0 && now == bytes, "loading a pen table changed it");
  if (hadDefault) {
    Check(platform::ReadWholeFile(def, now) == 0 && now == defBefore, "loading a pen table replaced the default one");
  }
  Check(AssignmentsFromLines(), "a loaded table has a colour without a pen");
  for (const PenSettings& p : PenTable.pens) {
    Check(NormalizeThickness(p.thickness) == p.thickness, "a loaded pen's thickness is not in its normal form");
    Check(NormalizeDensity(p.density) == p.density, "a loaded pen's density is not in its normal form");
  }
  Check(PenTable.order >= 0 && PenTable.order <= 2, "a loaded table's order is out of range");
  if (slowCheck == 0 && ReadPenAssignmentFile(file)) {
    const TableShot read = Shot();
    Check(SavePenAssignmentFile(CaseDir() + "Out.KPF"), "a table read does not save");
    Check(ReadPenAssignmentFile(CaseDir() + "Out.KPF"), "a saved table does not read back");
    Check(Same(read, Shot()), "a table saved reads back different");
  }
  ReleaseDrawings();
  return 0;
}
