// The object viewer's view files (".gtv" beside the model): a section per
// saved view with its angles, points, lights and background.
//
// Input: a view file whole.
// Seeds: a file the program writes with a parallel and a perspective view.
//
// Checks: no file crashes, over-reads or hangs the reader; every view read,
// written under its name as the view manager saves it and read again, is the
// view read from the input (the tile offsets only for a tiled background,
// which alone uses them; a text holding a line break, which no INI value
// holds whole, is not compared).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ini_file.h"
#include "fuzz_support.h"
#include "o2c/viewer/view_manager.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(
      [] {
        TKVIniFile ini(CaseDir() + "Seed.gtv");
        SavedViewRec v;
        v.name = "Front";
        v.xRot = 15;
        v.zRot = 30;
        v.zoom = 1.5f;
        v.focal = {1, 2, 3};
        v.eye = {10, 20, 30};
        v.tanHalf = 0.5f;
        v.lights = 5;
        v.parallel = 1;
        v.backColor = 0x336699;
        WriteViewSection(ini, v.name, v);
        v.name = "Corner";
        v.parallel = 0;
        v.tiled = 1;
        v.backImage = CaseDir() + "sky.bmp";
        WriteViewSection(ini, v.name, v);
        WriteViewSection(ini, kLastViewSection, v);
        Seed("seed.gtv", ReadCaseFile("Seed.gtv"));
      },
      true);
  return 0;
}

namespace {

// A text holding a line break cannot stand whole in an INI value (the file
// writes every value up to its first break): such a text is not compared.
bool SameText(const std::string& read, const std::string& back) {
  return read.find_first_of("\r\n") != std::string::npos || read == back;
}

bool SameView(const SavedViewRec& a, const SavedViewRec& b) {
  return a.name == b.name && SameText(a.scheme, b.scheme) && SameText(a.backImage, b.backImage) &&
         (a.backColor & 0xFFFFFF) == (b.backColor & 0xFFFFFF) && a.xRot == b.xRot && a.zRot == b.zRot &&
         a.zoom == b.zoom && a.focal == b.focal && a.eye == b.eye && a.tanHalf == b.tanHalf && a.lights == b.lights &&
         (a.parallel != 0) == (b.parallel != 0) && (a.tiled != 0) == (b.tiled != 0) &&
         (!a.tiled || (a.offsetX == b.offsetX && a.offsetY == b.offsetY));
}

// A name an INI section can carry: the view manager refuses others.
bool SectionName(const std::string& n) {
  return !n.empty() && n.find_first_of("[]\r\n") == std::string::npos && n.front() != ' ' && n.back() != ' ' &&
         n.front() != ';';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.gtv", std::string(reinterpret_cast<const char*>(data), size));
  const TKVIniFile in(CaseDir() + "In.gtv");
  int32_t views = 0;
  for (const std::string& section : in.ReadSections()) {
    if (++views > 16) break;
    SavedViewRec v;
    if (!ReadViewSection(in, section, v) || !SectionName(v.name)) continue;
    // One file a view: two names equal but for case are one section.
    WriteCaseFile("Out.gtv", "");
    {
      TKVIniFile out(CaseDir() + "Out.gtv");
      WriteViewSection(out, v.name, v);
    }
    const TKVIniFile out(CaseDir() + "Out.gtv");
    SavedViewRec back;
    Check(ReadViewSection(out, v.name, back), "a view written does not read back");
    Check(SameView(v, back), "a view written reads back other than the file's");
  }
  return 0;
}
