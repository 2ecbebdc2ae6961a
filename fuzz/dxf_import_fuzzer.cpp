// The whole DXF import: the file read, its layers made and both spaces'
// records converted into a new drawing, then the drawing saved and opened
// again.
//
// Input: a DXF file whole.
// Seeds: the hand-written DXF files of the tests.
//
// Checks: the import never crashes, hangs or lets an exception escape; the
// DXF file is never changed; a drawing that took an import saves without a
// database error, and the saved drawing opens again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_dwg_file.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] { SeedFilesOf(KRVN_FUZZ_SOURCE_DIR "/tests/fixtures/dxf"); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  // Nobody answers the import's options dialog.
  Write_Ini_Bool(dxf::kDxfSection, "Interactive", false);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteCaseFile("In.dxf", bytes);
  const std::string drawing = CaseDir() + "Drawing.kvd";
  Check(CreateNewDrawing(WorkFileName(drawing)), "a new drawing");
  (void)dxf::ImportDwgFile(CaseDir() + "In.dxf");
  Check(ReadCaseFile("In.dxf") == bytes, "importing changed the DXF file");
  bool written = false;
  try {
    written = FlushDrawing(false) && WriteDrawingFile(drawing, ActiveAddrSpace()->fileName, false) == 1;
  } catch (const EKorvaneInvalidOperation&) {
    Fail("a drawing that took an import fails to save with a database error");
  }
  ReleaseDrawings();
  if (written) Check(LoadDrawing(drawing, WorkFileName(drawing), true, true), "a drawing saved after an import does not open");
  ReleaseDrawings();
  FreeFileCompressor();
  return 0;
}
