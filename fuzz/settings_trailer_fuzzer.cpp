// The settings trailer of layer set files, read into the current drawing.
//
// Input: byte 0 the trailer's offset in the file, then the layer set file
// whole (the trailer: start, Savevar length and bytes, Sv length and bytes,
// attribute count and records, palette length and table).
// Seeds: a 100-byte file with the trailer the program appends for a new
// drawing.
//
// Checks: a trailer that is refused changes nothing: Savevar, Sv, the
// palette and the header attributes are as before; no exception escapes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "files/drawing_names.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/settings_trailer.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

void NewCurrentDrawing() { Check(CreateNewDrawing(WorkFileName(CaseDir() + "Current.kvd")), "a new drawing"); }

std::string HeaderAttributes() {
  std::string out;
  AtrRecord r;
  int guard = 0;
  for (lgl_addr a = SavevarHeaderAtrFirst(); !isnil(a) && atr_get(r, a) && ++guard < 100000; a = r.next)
    out += AtrName(r) + "\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    NewCurrentDrawing();
    WriteCaseFile("layers.lyr", std::string(100, 'L'));
    Check(WriteSettingsTrailer(CaseDir() + "layers.lyr"), "writing a trailer");
    Seed("new-drawing-at-100.bin", std::string(1, char{100}) + ReadCaseFile("layers.lyr"));
    ReleaseDrawings();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  NewCurrentDrawing();
  WriteCaseFile("in.lyr", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const SavevarRecord savevar = Savevar;
  const SvRecord sv = Sv;
  const PaletteTable palette = Palette;
  const std::string attributes = HeaderAttributes();
  if (!ReadSettingsTrailer(CaseDir() + "in.lyr", data[0])) {
    Check(std::memcmp(Savevar.bytes, savevar.bytes, kSavevarSize) == 0, "a refused trailer changed Savevar");
    Check(std::memcmp(Sv.bytes, sv.bytes, kSvSize) == 0, "a refused trailer changed Sv");
    Check(std::memcmp(Palette.data(), palette.data(), sizeof palette) == 0, "a refused trailer changed the palette");
    Check(HeaderAttributes() == attributes, "a refused trailer changed the header attributes");
  }
  ReleaseDrawings();
  return 0;
}
