// The shader's light files: the lights, their distances in feet, inches and
// 32nds, and the shade settings stored beside them.
//
// Input: a light file whole.
// Seeds: the file the program writes for the default lights, and one with
// every distance form the reader takes.
//
// Checks: no file crashes, over-reads or hangs the reader; the lights and
// settings a file reads as, written and read again, are those read from the
// input: names (but one holding a line break, which no INI value holds
// whole), colours, switches and settings the same, and positions the same
// to the file's resolution, whole 32nds of an inch.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "shading/settings/gl_setting_dialog.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(
      [] {
        GLLights lights;
        GLShadeSettings settings;
        ReadLightFile(CaseDir() + "Missing.lgt", lights, settings);
        Check(WriteLightFile(CaseDir() + "Default.lgt", lights, settings), "the default lights write");
        const std::string written = ReadCaseFile("Default.lgt");
        Seed("default.lgt", written);
        std::string odd = written;
        for (const char* form : {"5.6.1.2", "3,4", "12' 6\"", "-0.0.0.31", ""}) odd += "\r\nDistance=" + std::string(form);
        Seed("distances.lgt", odd);
      },
      true);
  return 0;
}

namespace {

// Positions are written rounded to whole 32nds; beyond this they are no
// positions of a light in a drawing.
constexpr double kFarthest = 1e12;

bool SameLights(const GLLights& read, const GLShadeSettings& rs, const GLLights& back, const GLShadeSettings& bs) {
  if (rs.ambient != bs.ambient || rs.sunPos != bs.sunPos || rs.sunIntensity != bs.sunIntensity || rs.sunOn != bs.sunOn)
    return false;
  for (size_t i = 0; i < read.size(); ++i) {
    const GLLightRec &a = read[i], &b = back[i];
    // A name holding a line break cannot stand whole in an INI value (the
    // file writes every value up to its first break): it is not compared.
    const std::string name = GLLightRecName(a);
    const bool oneLine = name.find_first_of("\r\n") == std::string::npos;
    if ((oneLine && name != GLLightRecName(b)) || a.colour != b.colour || a.on != b.on ||
        a.castsShadow != b.castsShadow)
      return false;
    for (const auto& [x, y] : {std::pair{a.position.x, b.position.x}, std::pair{a.position.y, b.position.y},
                               std::pair{a.position.z, b.position.z}})
      if (std::fabs(x) < kFarthest && std::nearbyint(x) != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.lgt", std::string(reinterpret_cast<const char*>(data), size));
  GLLights lights;
  GLShadeSettings settings;
  ReadLightFile(CaseDir() + "In.lgt", lights, settings);
  Check(WriteLightFile(CaseDir() + "Out.lgt", lights, settings), "the lights read do not write");
  GLLights again;
  GLShadeSettings againSettings;
  ReadLightFile(CaseDir() + "Out.lgt", again, againSettings);
  Check(SameLights(lights, settings, again, againSettings), "lights written read back other than the file's");
  return 0;
}
