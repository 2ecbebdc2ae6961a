// The small support files: palette, message, label, in-use and article
// files.
//
// Input: byte 0 chooses the reader (its value modulo 5: 0 palette file,
// 1 message file, 2 function-key label file, 3 in-use file, 4 article file),
// then the file whole.
// Seeds: the files as the program writes or ships them: a palette written by
// the palette writer, the frozen message and label files, an in-use file
// made for a drawing, an article file of two lines.
//
// Checks: no reader crashes, over-reads or hangs; a palette's colour names
// survive being stored in the drawing and read back, each in its place; the
// in-use file's values are single lines.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/function_labels.h"
#include "core/folders.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "files/drawing_names.h"
#include "files/lock_file.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "platform/paths.h"
#include "style_tables/colours/palette_files.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

const char* const kMessagesFolder = "Support Files\\Messages and Labels\\";

std::string ReadProgramFile(const std::string& relative) {
  std::string bytes;
  platform::ReadWholeFile(ProgramDir() + relative, bytes);
  return bytes;
}

// The names the drawing keeps: entries 1 to 255, 80 characters each.
std::string Names() {
  std::string out;
  for (int n = 1; n < kPaletteEntries; ++n) out += PaletteEntryName(Palette[static_cast<size_t>(n)]).substr(0, 80) + "\n";
  return out;
}

void PaletteFile(const std::string& bytes) {
  Check(CreateNewDrawing(WorkFileName(CaseDir() + "Current.kvd")), "a new drawing");
  platform::WriteWholeFile(GetPathFolder(PATH_PALETTES, false) + "In.pal", bytes);
  if (PaletteLoad("In.pal", false, false, true, false)) {
    const std::string loaded = Names();
    Check(PaletteReadFromDrawing(false), "a stored palette does not read back");
    Check(Names() == loaded, "a colour name changed on its way through the drawing");
  }
  ReleaseDrawings();
}

// A message or label file in place of the shipped one, then loaded and read.
void MessageFile(const char* name, const std::string& bytes, bool labels) {
  const std::string relative = std::string(kMessagesFolder) + name;
  const std::string shipped = ReadProgramFile(relative);
  platform::WriteWholeFile(ProgramDir() + relative, bytes);
  if (labels) {
    lbl_files_load();
    for (int32_t n : {0, 1, 2, 100, 4095, 65535, -1}) (void)lbl_caption(n);
  } else {
    (void)msg_load(nullptr);
    for (int32_t n : {0, 1, 29, 4573, 7301, 1 << 20, -5}) (void)msg_get(n);
  }
  platform::WriteWholeFile(ProgramDir() + relative, shipped);
  (void)msg_load(nullptr);  // the next input meets the shipped texts
  lbl_files_load();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Check(CreateNewDrawing(WorkFileName(CaseDir() + "Current.kvd")), "a new drawing");
    SetPaletteEntryName(Palette[7], "Brick red");
    Check(PaletteWrite("Seed.pal", false, false), "writing a palette");
    std::string palette;
    platform::ReadWholeFile(GetPathFolder(PATH_PALETTES, false) + "Seed.pal", palette);
    Seed("palette.bin", std::string(1, '\0') + palette);
    ReleaseDrawings();
    Seed("messages.bin", std::string(1, '\1') + ReadProgramFile(std::string(kMessagesFolder) + "KrvnWin.Msg"));
    Seed("labels.bin", std::string(1, '\2') + ReadProgramFile(std::string(kMessagesFolder) + "KRVNWIN.LBL"));
    {
      platform::FileDescriptor held = CreateLockFile(CaseDir() + "House.kvd");
    }
    Seed("in-use.bin", std::string(1, '\3') + ReadCaseFile("House.u$r"));
    Seed("articles.bin", std::string(1, '\4') + "A100 Door leaf, oak\r\nB200 Window frame\r\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      PaletteFile(bytes);
      break;
    case 1:
      MessageFile("KrvnWin.Msg", bytes, false);
      break;
    case 2:
      MessageFile("KRVNWIN.LBL", bytes, true);
      break;
    case 3: {
      WriteCaseFile("House.u$r", bytes);
      const auto lines = ReadLockFile(CaseDir() + "House.kvd");
      for (const char* key : {"User name", "Workstation name", "Version", "Date opened", "Time opened"})
        Check(LockFileValue(lines, key).find_first_of("\r\n") == std::string::npos, "an in-use value spans lines");
      (void)IsOwnLock(CaseDir() + "House.kvd");
      break;
    }
    default: {
      std::string path;
      ArticleFileName(path);
      platform::WriteWholeFile(path, bytes);
      std::string description;
      for (const char* key : {"A100", "B200", "", "x"}) (void)ArticleLookup(key, description, 80);
      platform::DeleteFile(path);
      break;
    }
  }
  return 0;
}
