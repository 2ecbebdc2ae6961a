#include "exchange/dwg/import_text_codes.h"

#include <string>

#include <gtest/gtest.h>

#include "support/krvn_test.h"

namespace krvn::dxf {
namespace {

class ImportTextCodesTest : public test::KrvnTest {};

TEST_F(ImportTextCodesTest, CodesBecomeTheProgramsCharacters) {
  const std::string dia(1, static_cast<char>(216)), deg(1, static_cast<char>(176)), pm(1, static_cast<char>(177));
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      // A caret letter is the letter's code minus 64: ^I is a tab, ^J a line feed.
      {"a^Ib^Jc", "a\tb\nc"},
      {"^@x", "@x"},
      {"x ^ y", "x ^y"},
      {"end^", "end^"},
      {"%%c25", dia + "25"},
      {"%%C%%d%%P", dia + deg + pm},
      {"%%065BC", "ABC"},
      {"%%9x", "\tx"},
      {"%%300", std::string(1, static_cast<char>(30)) + "0"},
      {"100%%%", "100%"},
      {"%%uunder%%U%%oover%%O", "underover"},
      {"%%?", "?"},
      {"%%", "%%"},
      {"\\U+2205\\u+00b0\\U+00B1", dia + deg + pm},
      {"\\U+20AC stays", "\\U+20AC stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportTextCodes(c.in), c.out) << c.in;
}

// Multi-line text codes in the forms the rich text reads: column breaks
// and line feeds are paragraph breaks, the codes it cannot show are
// dropped, escaped characters and every other code pass whole.
TEST(ImportMtextCodes, BreaksBecomeParagraphsAndUnusedCodesGo) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"LIVING ROOM\\P20x12", "LIVING ROOM\\P20x12"},
      {"ONE\\NTWO", "ONE\\PTWO"},
      {"ONE\nTWO", "ONE\\PTWO"},
      {"ONE\r\nTWO", "ONE\\PTWO"},
      {"\\pxi-3,l3;LIST", "LIST"},
      {"\\KSTRUCK\\k", "STRUCK"},
      {"A\\\\NB", "A\\\\NB"},
      {"{\\H2x;BIG}\\~\\{", "{\\H2x;BIG}\\~\\{"},
      {"END\\", "END\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportMtextCodes(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace krvn::dxf
