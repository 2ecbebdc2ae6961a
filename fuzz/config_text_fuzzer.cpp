// The configuration pages' readers of text: the "key=value" lists of their
// combos, the font sections of the settings, the enlargement of the DXF
// page, and the colour text of the drawing page.
//
// Input: three parts separated by NUL bytes: the lines of a list, an INI
// text holding a section "Font", and an enlargement as typed.
// Seeds: by hand (the settings' own forms).
//
// Checks: no text crashes, over-reads or hangs the readers; a list keeps
// its lines without "=", gives the value of every other and drops empty
// values; a font section read, written and read again gives the same font
// (its name up to a line break, as every INI value is written);
// an enlargement is a positive finite number that its text reads back as;
// a colour's text is its three components.
#include <QFont>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/text_helpers.h"
#include "dialogs/config/config_routines.h"
#include "dialogs/config/drawing_page.h"
#include "dialogs/config/dxf_page.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(
      [] {
        Seed("pages", std::string("1=Inches\r\nplain\r\n2=\r\n") + '\0' +
                          "[Font]\r\nFONTNAME=DejaVu Sans\r\nPOINT_SIZE=11\r\nSTYLE=BOLD ITALIC\r\n" + '\0' + "2,5");
      },
      true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t a = in.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : in.find('\0', a + 1);
  const std::string listText = in.substr(0, a);
  const std::string iniText = a == std::string::npos ? std::string() : in.substr(a + 1, b - a - 1);
  const std::string real = b == std::string::npos ? std::string() : in.substr(b + 1);

  std::vector<std::string> list = SplitTextLines(listText);
  std::vector<std::string> expected;
  for (const std::string& l : list) {
    const size_t eq = l.find('=');
    if (eq == std::string::npos) expected.push_back(l);
    else if (eq + 1 < l.size()) expected.push_back(l.substr(eq + 1));
  }
  IniValuesOnly(list);
  Check(list == expected, "a list of settings keeps other lines than its values");

  WriteCaseFile("In.ini", iniText);
  const QFont def("DejaVu Sans", 10);
  const QFont read = ReadFontSection(TKVIniFile(CaseDir() + "In.ini"), "Font", def);
  {
    TKVIniFile out(CaseDir() + "Out.ini");
    WriteFontSection(out, "Font", read);
  }
  const QFont back = ReadFontSection(TKVIniFile(CaseDir() + "Out.ini"), "Font", def);
  // A name holding a line break is written up to it, as every INI value.
  const bool oneLine = !read.family().contains(QChar('\r')) && !read.family().contains(QChar('\n'));
  Check((!oneLine || back.family() == read.family()) && back.pointSize() == read.pointSize() &&
            back.bold() == read.bold() && back.italic() == read.italic(),
        "a font section written reads back as another font");

  const double v = ReadPositiveReal(real);
  Check(std::isfinite(v) && v > 0, "an enlargement that is no positive number");
  const double again = ReadPositiveReal(PositiveRealText(v));
  Check(std::fabs(again - v) <= 1e-14 * v, "an enlargement's text reads back as another");

  const uint32_t colour = size >= 3 ? data[0] | (data[1] << 8) | (data[2] << 16) : 0;
  Check(ColorRefToIniText(colour) == std::to_string(colour & 0xFF) + " " + std::to_string((colour >> 8) & 0xFF) + " " +
                                         std::to_string((colour >> 16) & 0xFF),
        "a colour's text is not its three components");
  return 0;
}
