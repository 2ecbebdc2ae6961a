// Autosave recovery: the autosave file beside a drawing, opened in place of
// the drawing as the user recovers the work of a session that ended.
//
// Input: an autosave file as it lies on disk (a copy of the working file:
// a paged drawing).
// Seeds: the working file of a new drawing with a line and a circle wall,
// as the autosave copies it.
//
// Checks: opening never crashes, hangs or lets an exception escape; neither
// the autosave file nor the drawing beside it (nor its backup) is changed
// by the attempt; a failed open leaves no working file; an autosave that
// opens saves as the drawing it recovers and that drawing opens again.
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

namespace {

// The drawing beside the autosave: made by the program once.
const std::string& Drawing() {
  static const std::string bytes = SavedNewDrawing("Made.kvd", false);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] { Seed("autosave", SavedNewDrawing("Auto.kvd", false)); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string drawingBytes = Drawing();
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string drawing = CaseDir() + "Plan.kvd";
  Check(platform::WriteWholeFile(drawing, drawingBytes) == 0, "the drawing writes");
  const std::string autosave = AutosaveFileName(drawing);
  Check(platform::WriteWholeFile(autosave, bytes) == 0, "the autosave writes");
  const std::string backup = BackupFileName(drawing);
  Check(platform::WriteWholeFile(backup, drawingBytes) == 0, "the backup writes");
  const std::string work = WorkFileName(drawing);
  const bool opened = LoadDrawing(autosave, work, true, true);
  std::string now;
  Check(platform::ReadWholeFile(autosave, now) == 0 && now == bytes, "recovering changed the autosave file");
  Check(platform::ReadWholeFile(drawing, now) == 0 && now == drawingBytes, "recovering changed the drawing");
  Check(platform::ReadWholeFile(backup, now) == 0 && now == drawingBytes, "recovering changed the backup");
  if (!opened) {
    Check(!platform::FileExists(work), "a failed recovery left its working file");
    ReleaseDrawings();
    FreeFileCompressor();
    return 0;
  }
  const std::string saved = CaseDir() + "Recovered.kvd";
  bool written = false;
  try {
    written = FlushDrawing(false) && WriteDrawingFile(saved, ActiveAddrSpace()->fileName, false) == 1;
  } catch (const EKorvaneInvalidOperation&) {
    Fail("a recovered drawing fails to save with a database error");
  }
  ReleaseDrawings();
  if (written) Check(LoadDrawing(saved, WorkFileName(saved), true, true), "a recovered drawing does not open again");
  ReleaseDrawings();
  FreeFileCompressor();
  return 0;
}
