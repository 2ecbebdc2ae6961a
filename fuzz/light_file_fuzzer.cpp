// The shader's light files: the lights, their distances in feet, inches and
// 32nds, and the shade settings stored beside them.
//
// Input: a light file whole.
// Seeds: the file the program writes for the default lights, and one with
// every distance form the reader takes.
//
// Checks: no file crashes, over-reads or hangs the reader; what a file reads
// as writes a file that reads back as the same (the writer's file is a fixed
// point of reading and writing).
#include <cstddef>
#include <cstdint>
#include <string>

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
  Check(WriteLightFile(CaseDir() + "Again.lgt", again, againSettings), "the lights read back do not write");
  Check(ReadCaseFile("Out.lgt") == ReadCaseFile("Again.lgt"), "a light file written reads back as other lights");
  return 0;
}
