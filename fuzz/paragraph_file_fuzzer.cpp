// Text and rich-text files read into paragraph text (the commands that
// place the text of a file as a text object).
//
// Input: byte 0 picks the form (bit 0: a rich-text file, else a plain
// text file); the rest is the file whole.
// Seeds: a plain text file of three lines, one blank, and a small RTF file,
// by hand (no program file holds them).
//
// Checks: no file crashes, over-reads or hangs the reading or the text
// object made from it; a plain file gives its non-empty lines, each ended
// by the paragraph mark and none holding a line end, a rich-text file its
// bytes whole; the object is stored in a drawing and keeps that text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "text/paragraph/para_text.h"
#include "text/text_dialog_commands.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("plain.txt", std::string(1, '\0') + "First line\r\n\r\nSecond, with 3.5 mm\nlast");
    Seed("rich.rtf", std::string(1, '\1') + "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Wall \\b bold\\b0\\par next}");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const bool rich = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteCaseFile("In.txt", bytes);
  std::string text;
  const std::string file = CaseDir() + "In.txt";
  Check(rich ? ReadRichText(file, text) : ReadPlainText(file, text), "a file that is there does not read");
  if (rich) {
    Check(text == bytes, "a rich-text file does not read whole");
  } else {
    Check(text.find_first_of("\r\n") == std::string::npos, "a plain text read holds a line end");
    Check(text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\P") == 0),
          "a plain text read does not end with its paragraph mark");
  }

  Check(CreateNewDrawing(WorkFileName(CaseDir() + "Drawing.kvd")), "a new drawing");
  const int32_t kind = rich ? kEntRtfText : kEntPlainText;
  std::unique_ptr<TKVEntityObj> made = TKVRTFText::NewObject(nullptr, kind);
  auto* obj = dynamic_cast<TKVRTFText*>(made.get());
  Check(obj != nullptr, "no text object of the kind");
  obj->LoadDefaults();
  obj->SetText(text);
  obj->AddPoint(point{100, 200, 0});
  EntRecord e;
  EntInitDefault(e, kind, obj->Id());
  EntObjectPart part = e.obj;
  part.obj = obj->Id();
  e.obj = part;
  ent_setprops(StateRec.props, e);
  const bool added = ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  objent_free(made.release());
  if (added) {
    EntRecord stored;
    Check(ent_get(stored, e.addr, true), "a stored text object does not read");
    const TKVRTFText* back = ParaTextOf(stored);
    Check(back != nullptr && back->GetText() == text, "a stored text object lost its text");
  }
  ReleaseDrawings();
  return 0;
}
