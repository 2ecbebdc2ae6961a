// INI files with Windows semantics.
//
// Input: the INI file whole.
// Seeds: the program's INI file as the test fixtures freeze it, and one the
// INI writer makes from nothing.
//
// Checks: every section and key the reader lists reads without a crash; a
// value written into the damaged file reads back as written, and every
// other section keeps its keys.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ini_file.h"
#include "fuzz_support.h"
#include "platform/paths.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    std::string shipped;
    platform::ReadWholeFile(ProgramDir() + "KRVNWIN.Ini", shipped);
    Seed("shipped.ini", shipped);
    TKVIniFile ini(CaseDir() + "new.ini");
    ini.WriteString("General", "Logging", "1");
    ini.WriteBool("PakNGo", "Current Folder", true);
    ini.WriteFloat("Sizes", "Text", 2.5);
    Seed("written.ini", ReadCaseFile("new.ini"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("in.ini", std::string(reinterpret_cast<const char*>(data), size));
  TKVIniFile ini(CaseDir() + "in.ini");
  const std::vector<std::string> sections = ini.ReadSections();
  size_t keys = 0;
  for (const std::string& s : sections)
    for (const std::string& k : ini.ReadSection(s)) {
      (void)ini.ReadString(s, k, "");
      (void)ini.ReadInteger(s, k, 0);
      (void)ini.ReadFloat(s, k, 0.0);
      ++keys;
    }
  ini.WriteString("Fuzz", "Written", "value = kept");
  Check(ini.ReadString("Fuzz", "Written", "") == "value = kept", "a written value does not read back");
  size_t after = 0;
  for (const std::string& s : sections) after += ini.ReadSection(s).size();
  Check(after >= keys, "writing one key lost others");
  return 0;
}
