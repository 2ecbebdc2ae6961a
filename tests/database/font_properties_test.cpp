#include "database/font_properties.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/undo_records.h"
#include "database/upcalls.h"
#include "support/drawing_test.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

std::string Value10(uint8_t outlineFlag, uint8_t fillFlag, int32_t outline, int32_t fill) {
  TTFFillRec f;
  SetTTFFill(f, outlineFlag, fillFlag, outline, fill);
  return TTFPropBytes(f);
}

std::string Value8(uint8_t outlineFlag, uint8_t fillFlag, int16_t outline, int32_t fill) {
  std::string s(8, '\0');
  s[0] = static_cast<char>(outlineFlag);
  s[1] = static_cast<char>(fillFlag);
  std::memcpy(s.data() + 2, &outline, 2);
  std::memcpy(s.data() + 4, &fill, 4);
  return s;
}

TEST(TTFFill, LayoutAndDefault) {
  TTFFillRec f;
  InitTTFFill(f);
  EXPECT_EQ(TTFPropBytes(f), Value10(0, 1, -1, -1));
  SetTTFFill(f, 1, 0, 5, 1300);
  const std::string b = TTFPropBytes(f);
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 5);  // the outline colour at byte 2
  int32_t fill;
  std::memcpy(&fill, b.data() + 6, 4);
  EXPECT_EQ(fill, 1300);
}

TEST(TTFFill, DecodingMakesTheRecordSound) {
  TTFFillRec fallback;
  SetTTFFill(fallback, 1, 1, 7, 8);
  constexpr int32_t R = 250;  // the replacement colour
  struct Case {
    const char* what;
    std::string value;
    std::string expected;
    bool upgraded;
  } cases[] = {
      {"sound record", Value10(1, 0, 5, 1300), Value10(1, 0, 5, 1300), false},
      {"both flags off turn the fill on", Value10(0, 0, 5, 6), Value10(0, 1, 5, 6), false},
      {"outline 300", Value10(1, 1, 300, 6), Value10(1, 1, R, 6), false},
      {"outline 0", Value10(1, 1, 0, 6), Value10(1, 1, R, 6), false},
      {"fill 0", Value10(1, 1, 5, 0), Value10(1, 1, 5, R), false},
      {"fill 500", Value10(1, 1, 5, 500), Value10(1, 1, 5, R), false},
      {"fill white", Value10(1, 1, 5, 16778215), Value10(1, 1, 5, 16778215), false},
      {"fill above white", Value10(1, 1, 5, 16778216), Value10(1, 1, 5, R), false},
      {"negative colours stay", Value10(1, 1, -1, -3), Value10(1, 1, -1, -3), false},
      {"older 8-byte form", Value8(1, 1, -1, 1500), Value10(1, 1, -1, 1500), true},
      {"other length", "abc", Value10(1, 1, 7, 8), false},
  };
  for (const Case& c : cases) {
    bool upgraded = !c.upgraded;
    const TTFFillRec f = DecodeTTFPropValue(c.value, fallback, R, upgraded);
    EXPECT_EQ(TTFPropBytes(f), c.expected) << c.what;
    EXPECT_EQ(upgraded, c.upgraded) << c.what;
  }
}

TEST(TTFFill, SetStr80TakesShortRunsOnly) {
  std::string s = "old";
  SetStr80(s, std::string(80, 'a').data(), 80);
  EXPECT_EQ(s, std::string(80, 'a'));
  SetStr80(s, std::string(81, 'b').data(), 81);
  EXPECT_EQ(s, std::string(80, 'a'));
}

class FontPropertiesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    std::memset(&text, 0, sizeof text);
    text.kind = 7;
    text.color = 3;
    text.space = AddrSpaceIdOf(&space);
    text.atrfirst = lgl_addr{-1, 0};
    text.atrlast = lgl_addr{-1, 0};
  }
  void TearDown() override {
    SetStyleHooks(nullptr);
    DrawingTest::TearDown();
  }

  std::vector<std::string> Names(lgl_addr first) {
    std::vector<std::string> names;
    AtrRecord r;
    for (lgl_addr a = first; !isnil(a) && names.size() < 100; a = r.next) {
      if (!ReadAttribRecord(r, &space, a)) break;
      names.push_back(AtrName(r));
    }
    return names;
  }
  std::string Value(lgl_addr first, const char* name) {
    AtrRecord r;
    return atr_findin(&space, first, name, r) ? AtrString(r) : std::string("<none>");
  }
  void AddString(const char* name, const std::string& value) {
    AtrRecord r;
    atr_init(r, kAtrString);
    SetAtrName(r, name);
    SetAtrString(r, value);
    lgl_addr first = text.atrfirst, last = text.atrlast;
    ASSERT_TRUE(atr_linkin(&space, r, first, last));
    text.atrfirst = first;
    text.atrlast = last;
  }
  void AddReal(const char* name, double v) {
    AtrRecord r;
    atr_init(r, kAtrReal);
    SetAtrName(r, name);
    r.value.realVal = v;
    lgl_addr first = text.atrfirst, last = text.atrlast;
    ASSERT_TRUE(atr_linkin(&space, r, first, last));
    text.atrfirst = first;
    text.atrlast = last;
  }

  EntRecord text;
};

TEST_F(FontPropertiesTest, WritingSwitchesTheFontAttributes) {
  TTFFillRec fill;
  SetTTFFill(fill, 1, 1, 4, 1300);
  AddString("Other", "x");
  WriteTextFont(text, "Arial", kFontKindTrueType, fill);
  EXPECT_EQ(Names(text.atrfirst), (std::vector<std::string>{"Other", "WFFontName", "TTFProp"}));
  EXPECT_EQ(Value(text.atrfirst, "TTFProp"), TTFPropBytes(fill));

  std::string name = "Arial";
  uint8_t kind = 1;
  TTFFillRec back;
  ReadTextFont(text, name, kind, back);
  EXPECT_EQ(kind, kFontKindTrueType);
  EXPECT_EQ(name, "Arial");
  EXPECT_EQ(TTFPropBytes(back), TTFPropBytes(fill));

  // Back to a vector font: both TrueType attributes go, one ShxFontName stays.
  AddString("ShxFontName", "stale");
  const std::string longName(90, 'n');
  WriteTextFont(text, longName, kFontKindVector, fill);
  EXPECT_EQ(Names(text.atrfirst), (std::vector<std::string>{"Other", "ShxFontName"}));
  EXPECT_EQ(Value(text.atrfirst, "ShxFontName"), std::string(80, 'n'));
  name = "romans";
  kind = 1;  // stored as TrueType, but without "WFFontName"
  ReadTextFont(text, name, kind, back);
  EXPECT_EQ(kind, kFontKindVector);
  EXPECT_EQ(name, std::string(80, 'n'));
  EXPECT_EQ(TTFPropBytes(back), Value10(0, 1, -1, -1));

  // The undo buffer re-creating an entity brings its attributes along.
  UndoReAdding = true;
  WriteTextFont(text, "Arial", kFontKindTrueType, fill);
  UndoReAdding = false;
  EXPECT_EQ(Names(text.atrfirst), (std::vector<std::string>{"Other", "ShxFontName"}));
}

TEST_F(FontPropertiesTest, SetEntStrAttrKeepsOneOfTheName) {
  AddString("ShxFontName", "a");
  AddString("Other", "x");
  AddString("SHXFONTNAME", "b");
  AddString("shxfontname", "c");
  SetEntStrAttr(text, "ShxFontName", "romans");
  EXPECT_EQ(Names(text.atrfirst), (std::vector<std::string>{"ShxFontName", "Other"}));
  EXPECT_EQ(Value(text.atrfirst, "ShxFontName"), "romans");
  // A name longer than 12 characters is cut.
  SetEntStrAttr(text, "ABCDEFGHIJKLMNOP", "v");
  EXPECT_EQ(Names(text.atrfirst).back(), "ABCDEFGHIJKL");
}

TEST_F(FontPropertiesTest, OlderFillRecordIsUpgradedOnFirstRead) {
  AddString("TTFProp", Value8(0, 0, 300, 6));
  // The damaged outline colour takes the palette entry nearest to the
  // inverse of the background: white on black.
  SetSessionBackgroundColor(0x000000);
  const int32_t white = ColorToPaletteIndex(0xFFFFFF, false);
  TTFFillRec fill;
  ReadTTFProp(text, fill);
  EXPECT_EQ(TTFPropBytes(fill), Value10(0, 1, white, 6));
  // Stored in the 10-byte form as it was converted, before the repairs.
  EXPECT_EQ(Value(text.atrfirst, "TTFProp"), Value10(0, 0, 300, 6));
}

TEST_F(FontPropertiesTest, CharacterSpacingIsClamped) {
  EXPECT_EQ(GetTTFChSpace(text), 1.0);
  AddReal("TTFChSpace", 0.5);
  EXPECT_EQ(GetTTFChSpace(text), 0.75);
  text.atrfirst = text.atrlast = lgl_addr{-1, 0};
  AddReal("TTFChSpace", 10);
  AddReal("TTFChSpace", 2.5);  // the first of the name counts
  EXPECT_EQ(GetTTFChSpace(text), 4.0);
  text.atrfirst = text.atrlast = lgl_addr{-1, 0};
  AddString("TTFChSpace", "2");  // not a real
  EXPECT_EQ(GetTTFChSpace(text), 1.0);
}

TEST_F(FontPropertiesTest, DrawnFillTakesTheEntityColour) {
  TTFFillRec f;
  SetTTFFill(f, 1, 1, -1, 0);
  text.text.ttf = f;
  GetTTFFill(text, f);
  EXPECT_EQ(TTFPropBytes(f), Value10(1, 1, 3, 3));

  EntRecord dim = text;
  dim.kind = 10;
  SetTTFFill(f, 0, 1, -1, 1300);
  dim.dim.ttf = f;
  dim.dim.dimtxtclr = 9;
  GetTTFFill(dim, f);
  EXPECT_EQ(TTFPropBytes(f), Value10(0, 1, 9, 1300));

  EntRecord line = text;
  line.kind = 1;
  GetTTFFill(line, f);
  EXPECT_EQ(TTFPropBytes(f), Value10(0, 1, 3, 3));
}

TEST_F(FontPropertiesTest, DrawingHeaderFonts) {
  StateRec.props.color = 5;
  SetSavevarFontName("Arial");
  SetSavevarFontName2("romans");
  SetSavevarFontName3("Verdana");
  SetTTFFill(TextFontProps, 1, 0, 2, 1300);
  WriteDrawingFonts({1, 0, 1});
  auto names = Names(SavevarHeaderAtrFirst());
  EXPECT_EQ(names, (std::vector<std::string>{"WFFontName", "WFFFontName", "TTFProp"}));
  EXPECT_EQ(Value(SavevarHeaderAtrFirst(), "WFFFontName"), "Verdana");

  // A vector text font leaves no "WFFontName" behind.
  WriteDrawingFonts({0, 0, 1});
  names = Names(SavevarHeaderAtrFirst());
  EXPECT_EQ(names, (std::vector<std::string>{"WFFFontName", "TTFProp"}));

  SetSavevarFontName3("other");
  SetTTFFill(TextFontProps, 0, 0, 0, 0);
  DrawingFontKinds kinds;
  ReadDrawingFonts(kinds);
  EXPECT_EQ(Copy(kinds.text), 0);
  EXPECT_EQ(Copy(kinds.third), 1);
  EXPECT_EQ(SavevarFontName3(), "Verdana");
  EXPECT_EQ(TTFPropBytes(TextFontProps), Value10(1, 0, 2, 1300));

  // Without "TTFProp": outline and fill on, in the current colour.
  AtrRecord r;
  ASSERT_TRUE(atr_findin(&space, SavevarHeaderAtrFirst(), "TTFProp", r));
  atr_unlinksys(r);
  ReadDrawingTTFProp();
  EXPECT_EQ(TTFPropBytes(TextFontProps), Value10(1, 1, -5, -5));
}

}  // namespace
}  // namespace krvn
