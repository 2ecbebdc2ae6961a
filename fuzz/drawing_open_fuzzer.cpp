// Opening a drawing file and saving it again.
//
// Input: a drawing file as it lies on disk, whole: a paged drawing (page 0
// the header with its signature at offset 64) or a compressed drawing file
// (the 255-byte text header, then one zlib stream of the paged drawing).
// Seeds: a new drawing with a line and a circle wall, saved by the program
// plainly and compressed.
//
// Checks: opening never crashes, hangs or lets an exception escape; the
// drawing file is never changed; a failed open leaves no working file; a
// drawing that opens saves again without a database error (opening refuses
// a drawing whose chains saving writes along are damaged), and the saved
// drawing opens again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/address_space.h"
#include "database/db_errors.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "platform/paths.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("new-plain.kvd", SavedNewDrawing("Plain.kvd", false));
    Seed("new-compressed.kvd", SavedNewDrawing("Compressed.kvd", true));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteCaseFile("In.kvd", bytes);
  const std::string file = CaseDir() + "In.kvd";
  const std::string work = WorkFileName(file);
  const bool opened = LoadDrawing(file, work, true, true);
  Check(ReadCaseFile("In.kvd") == bytes, "opening changed the drawing file");
  if (!opened) {
    Check(!platform::FileExists(work), "a failed open left its working file");
    ReleaseDrawings();
    FreeFileCompressor();
    return 0;
  }
  // A drawing that opened must save: a damaged chain found only now would
  // keep the user's work from being saved.
  const std::string saved = CaseDir() + "Saved.kvd";
  bool written = false;
  try {
    written = FlushDrawing(false) && WriteDrawingFile(saved, ActiveAddrSpace()->fileName, false) == 1;
  } catch (const EKorvaneInvalidOperation&) {
    Fail("a drawing that opened fails to save with a database error");
  }
  ReleaseDrawings();
  if (written) Check(LoadDrawing(saved, WorkFileName(saved), true, true), "a saved drawing does not open again");
  ReleaseDrawings();
  FreeFileCompressor();
  return 0;
}
