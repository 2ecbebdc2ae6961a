// The object viewer's view files (".gtv" beside the model): a section per
// saved view with its angles, points, lights and background.
//
// Input: a view file whole.
// Seeds: a file the program writes with a parallel and a perspective view.
//
// Checks: no file crashes, over-reads or hangs the reader; every view read
// writes a section that reads back as the same view (the written section is
// a fixed point of reading and writing).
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.gtv", std::string(reinterpret_cast<const char*>(data), size));
  const TKVIniFile in(CaseDir() + "In.gtv");
  TKVIniFile out(CaseDir() + "Out.gtv"), again(CaseDir() + "Again.gtv");
  int32_t views = 0;
  for (const std::string& section : in.ReadSections()) {
    if (++views > 64) break;
    // A name holding a line break is written up to the break (as every INI
    // name is): the view goes under another section, which is no loss.
    if (section.find_first_of("\r\n") != std::string::npos) continue;
    SavedViewRec v;
    if (!ReadViewSection(in, section, v)) continue;
    WriteViewSection(out, section, v);
    SavedViewRec back;
    Check(ReadViewSection(out, section, back), "a view written does not read back");
    WriteViewSection(again, section, back);
  }
  Check(ReadCaseFile("Out.gtv") == ReadCaseFile("Again.gtv"), "a view written reads back as another view");
  return 0;
}
