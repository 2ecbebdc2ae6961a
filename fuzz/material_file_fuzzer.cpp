// Material files (the scene export's INI materials).
//
// Input: a material file whole.
// Seeds: a material written by the program, with a texture, refraction and
// every switch on.
//
// Checks: a file that reads writes back and reads again with every value it
// held (colours, fractions, switches, refraction, texture and its scale,
// smoothing); only a texture name with a line break in it cannot be kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "o2c/materials/material_files.h"
#include "database/material_record.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    MaterialRec m = MatZero();
    MatDefaultOfColour("", 3, m);
    m.refraction = 12;
    m.textureOn = m.textureMask = m.selfIllum = m.textureMixed = m.bothFaces = m.textureReflect = 1;
    MatOptionsToWord(m);
    m.textureScale = 2.5;
    SetMatTexture(m, CaseDir() + "brick.bmp");
    Check(MatWriteIniFile(CaseDir() + "Seed.ini", "Seed", m), "a material writes");
    Seed("seed.ini", ReadCaseFile("Seed.ini"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.ini", std::string(reinterpret_cast<const char*>(data), size));
  MaterialRec read = MatZero();
  if (!MatReadIniFile(CaseDir() + "In.ini", read)) return 0;
  Check(MatWriteIniFile(CaseDir() + "Out.ini", "Out", read), "a material read does not write");
  MaterialRec again = MatZero();
  Check(MatReadIniFile(CaseDir() + "Out.ini", again), "a material written does not read back");
  Check(std::memcmp(&read, &again, offsetof(MaterialRec, texture)) == 0, "a material written back reads other values");
  // A line break cannot stand inside an INI value: such a texture name
  // (only a damaged file holds one) is not kept.
  if (MatTexture(read).find_first_of("\r\n") == std::string::npos)
    Check(MatTexture(read) == MatTexture(again), "a material written back reads another texture");
  return 0;
}
