// Pen tables: a pen-assignment file read into the table, and an older
// line-based pen file converted.
//
// Input: the file whole, read once as a pen-assignment file ("In.KPF") and
// once as an older pen file ("Old.pen").
// Seeds: the default table as the program writes it, one with mapped pens,
// and an older pen file.
//
// Checks: a refused table is left as it was, and nothing else is written;
// a table read and saved reads back with the same pens, assignments, order
// and fill switch; a conversion never changes the older file. Saving and
// converting write every key through the INI file, hundreds of synced
// rewrites: each runs for one input in eight, so that reading is fuzzed at
// speed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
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

void NewDrawing() { Check(CreateNewDrawing(WorkFileName(CaseDir() + "Drawing.kvd")), "a new drawing"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    NewDrawing();
    LoadPenTable(CaseDir() + "Missing.KPF");
    Check(SavePenAssignmentFile(CaseDir() + "Default.KPF"), "the default table saves");
    Seed("default.KPF", ReadCaseFile("Default.KPF"));
    SetPenColor(3, true, "clRed");
    SetPenThickness(2, "0,7");
    SetPenDensity(4 + kPenCount, "35");
    PenTable.order = 2;
    Check(SavePenAssignmentFile(CaseDir() + "Mapped.KPF"), "a mapped table saves");
    Seed("mapped.KPF", ReadCaseFile("Mapped.KPF"));
    std::string old = "1 0.5;-50:clRed\r\n2 0.35;\r\n3 0.7;40\r\n";
    for (int p = 4; p <= 15; ++p) old += std::to_string(p) + " 0.25;100\r\n";
    for (int c = 1; c <= 255; ++c) old += "Colour " + std::to_string(c) + " [ " + std::to_string(c % 16) + "]\r\n";
    old += "2\r\nMapFillColors=1\r\n";
    Seed("old.pen", old);
    ReleaseDrawings();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  NewDrawing();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteCaseFile("In.KPF", bytes);
  const std::string files = FilesBelowProgramDir();
  const size_t slowCheck = std::hash<std::string>{}(bytes) % 8;
  // Reading a table without a version converts it first.
  if (IsOldPenFile(CaseDir() + "In.KPF") && slowCheck > 1) {
    ReleaseDrawings();
    return 0;
  }
  if (!ReadPenAssignmentFile(CaseDir() + "In.KPF")) {
    Check(ReadCaseFile("In.KPF") == bytes, "a refused pen table was changed");
    Check(FilesBelowProgramDir() == files, "a refused pen table left files behind");
  } else if (slowCheck == 0) {
    const TableShot read = Shot();
    Check(SavePenAssignmentFile(CaseDir() + "Out.KPF"), "a table read does not save");
    Check(ReadPenAssignmentFile(CaseDir() + "Out.KPF"), "a saved table does not read back");
    Check(Same(read, Shot()), "a table saved reads back different");
  }
  if (slowCheck != 1) {
    ReleaseDrawings();
    return 0;
  }
  WriteCaseFile("Old.pen", bytes);
  std::string converted = CaseDir() + "Old.pen";
  (void)WritePenAssignmentFile(converted, 255);
  Check(ReadCaseFile("Old.pen") == bytes, "converting an older pen file changed it");
  ReleaseDrawings();
  return 0;
}
