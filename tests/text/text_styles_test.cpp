// The text attribute record, text style files and the font name lists:
// records read from and applied to stored entities, styles written and read
// back (damaged values included), and the default TrueType family.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/preferences.h"
#include "platform/paths.h"
#include "database/entity_init.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "draw2d/curve_fixture.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "database/font_properties.h"
#include "fonts/default_fonts.h"
#include "display/text_attr.h"
#include "text/styles/text_style_files.h"
#include "fonts/ttf_fonts.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;

class TextStylesTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    MessageTexts({{4776, ".kts"}, {4789, ".ttf"}, {4790, ".shx"}, {1325, ".chr"}});
    Savevar.Set<double>(ts::kTextSize, 10.0);
    Savevar.Set<double>(ts::kTextAspect, 1.0);
    Savevar.Set<double>(ts::kTextSlant, 0.0);
    Savevar.Set<int32_t>(ts::kTextWeight, 1);
    SetSavevarFontName("RomanS");
  }
  // A text stored on the current layer with the text settings.
  EntRecord AddText(const std::string& text) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{0, 0, 0};
    e.text.p2 = point{0, 0, 0};
    e.text.text.set(text);
    calctext(e, kTextKindPlain);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e;
  }
  static EntRecord Reread(const EntRecord& e) {
    EntRecord r;
    EXPECT_TRUE(ent_get(r, Copy(e.addr), false));
    return r;
  }
  std::string StyleFile(const std::string& name) { return TextStyleFileName(name); }
  void WriteStyle(const std::string& name, const std::string& body) {
    ASSERT_EQ(platform::WriteWholeFile(StyleFile(name), "[Text Style]\r\n" + body), 0);
  }
  std::string ReadStyle(const std::string& name) {
    std::string bytes;
    platform::ReadWholeFile(StyleFile(name), bytes);
    return bytes;
  }
};

TEST_F(TextStylesTest, RecordsFromEntitiesCarryTheirGroupsAndOtherKindsNone) {
  EntRecord line;
  ent_init(line, kEntLine);
  TextAttrRec r;
  TTFFillRec fill{};
  TextAttrFromEntity(line, r, fill);
  for (uint8_t flag : {r.fontFlag, r.heightFlag, r.slantFlag, r.aspectFlag, r.weightFlag, r.fillFlag,
                       r.lineFactorFlag, r.accepted})
    EXPECT_EQ(flag, 0);

  Savevar.Set<double>(ts::kTextSize, 7.0);
  EntRecord t = AddText("abc");
  t.text.slant = 0.1;
  TextAttrFromEntity(t, r, fill);
  EXPECT_EQ(Copy(r.fontFlag), 1);
  EXPECT_DOUBLE_EQ(Copy(r.height), 7.0);
  EXPECT_DOUBLE_EQ(Copy(r.slant), 0.1);
  EXPECT_EQ(r.fontName.str(), "RomanS");
  EXPECT_EQ(Copy(r.fontKind), kFontKindVector);
  EXPECT_EQ(Copy(r.textScale), 0);

  // A paper height comes back in drawing units, with text scale on.
  t.scaledep = 1;
  t.text.size = 2.0;
  TextAttrFromEntity(t, r, fill);
  EXPECT_DOUBLE_EQ(Copy(r.height), cvpaperdis(false, false, 2.0));
  EXPECT_EQ(Copy(r.textScale), 1);
}

TEST_F(TextStylesTest, ApplyingWritesTheSetGroupsAndTheJustificationAloneStaysInMemory) {
  const EntRecord stored = AddText("abc");
  TextAttrRec r;
  InitTextAttr(r, 0, 0, false);
  TTFFillRec fill = TextFontProps;

  // No group set: the justification changes in memory only.
  EntRecord e = stored;
  TextJustifyRec j{0, 0, 2, 3};
  r.justify = j;
  EXPECT_FALSE(ApplyTextAttrToEntity(r, fill, e, false));
  EXPECT_EQ(Copy(e.text.halign), 2);
  EXPECT_EQ(Reread(stored).text.halign, stored.text.halign);

  // Only the height: the stored text gets it and the justification; its
  // font stays.
  r.heightFlag = 1;
  r.height = 25.0;
  r.fontName.set("Other");
  e = stored;
  EXPECT_TRUE(ApplyTextAttrToEntity(r, fill, e, false));
  const EntRecord back = Reread(stored);
  EXPECT_DOUBLE_EQ(Copy(back.text.size), 25.0);
  EXPECT_EQ(Copy(back.text.halign), 2);
  EXPECT_EQ(Copy(back.text.valign), 3);
  EXPECT_EQ(back.text.font.str(), "RomanS");
  EXPECT_EQ(back.text.text.str(), "abc");

  // A mirrored justification turns into the signs of size and aspect.
  r.justify = TextJustifyRec{1, 0, 0, 1};
  e = stored;
  ApplyTextAttrToEntity(r, fill, e, false);
  EXPECT_GT(Copy(e.text.size), 0);
  EXPECT_LT(Copy(e.text.aspect), 0);
  TextAttrRec again;
  TextAttrFromEntity(e, again, fill);
  EXPECT_EQ(Copy(again.justify.backwards), 1);
  EXPECT_EQ(Copy(again.justify.upside_down), 0);
}

TEST_F(TextStylesTest, ChangingTheFontKindConvertsTheDegreeSignAndAHeightLeavesIt) {
  // The degree sign in its vector form, and the form TrueType fonts use.
  std::string vectorForm = "90\xB0", trueTypeForm = vectorForm;
  txtmapdeg(trueTypeForm, 255, true);
  ASSERT_NE(trueTypeForm, vectorForm);
  const EntRecord stored = AddText(vectorForm);
  TextAttrRec r;
  InitTextAttr(r, 0, 0, false);
  TTFFillRec fill = TextFontProps;
  r.heightFlag = 1;
  r.height = 12;
  EntRecord e = stored;
  ApplyTextAttrToEntity(r, fill, e, false);
  EXPECT_EQ(Reread(stored).text.text.str(), vectorForm);

  r.fontFlag = 1;
  r.fontKind = kFontKindTrueType;
  r.fontName.set("DejaVu Sans");
  e = stored;
  ApplyTextAttrToEntity(r, fill, e, false);
  const EntRecord back = Reread(stored);
  EXPECT_EQ(back.text.text.str(), trueTypeForm);
  EXPECT_EQ(Copy(back.text.fontkind), kFontKindTrueType);
}

TEST_F(TextStylesTest, StyleNamesHoldingAFolderOrDotsAreRefused) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {{"Titles", true}, {"a b-c_1", true}, {"", false},          {"..", false},
                        {".", false},      {"../x", false},   {"..\\x", false},     {"a/b", false},
                        {"a\\b", false},   {"c:x", false},    {"a*b", false},       {"x\ty", false}};
  TextAttrRec r;
  InitTextAttr(r, 1, 1, false);
  for (const Case& c : cases) {
    EXPECT_EQ(ValidStyleName(c.name), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_FALSE(WriteTextStyle(r, TextFontProps, c.name)) << c.name;
    }
  }
  EXPECT_FALSE(platform::FileExists(TextStylesFolder() + "..\\x.kts"));
}

TEST_F(TextStylesTest, AStyleWrittenReadsBackAndKeepsTheFileOtherSections) {
  TextAttrRec r;
  InitTextAttr(r, 1, 1, false);
  r.height = 18.5;
  r.aspect = 1.25;
  r.slant = 0.2;
  r.weight = 2;
  r.lineFactor = 1.75;
  r.knockOut = 1;
  r.allCaps = 1;
  r.fontKind = kFontKindTrueType;
  r.fontName.set("DejaVu Sans");
  TTFFillRec fill{};
  SetTTFFill(fill, 1, 1, 4, -7);
  WriteStyle("Notes", "Height=1\r\n[Other]\r\nKeep=yes\r\n");
  ASSERT_TRUE(WriteTextStyle(r, fill, "Notes"));
  const std::string text = ReadStyle("Notes");
  EXPECT_NE(text.find("Keep=yes"), std::string::npos);
  EXPECT_NE(text.find("FontName=DejaVu Sans.ttf"), std::string::npos);
  EXPECT_EQ(text.find("Text Plot Scale"), std::string::npos);  // not available, not written
  EXPECT_FALSE(platform::FileExists(StyleFile("Notes") + "$"));

  TextAttrRec back;
  InitTextAttr(back, 0, 0, false);
  TTFFillRec fillBack{};
  ReadTextStyle(StyleFile("Notes"), true, back, fillBack);
  EXPECT_EQ(back.fontName.str(), "DejaVu Sans");
  EXPECT_EQ(Copy(back.fontKind), kFontKindTrueType);
  EXPECT_EQ(Copy(back.fontFlag), 1);
  EXPECT_EQ(Copy(back.heightFlag), 0);  // reading changes no other flag
  EXPECT_DOUBLE_EQ(Copy(back.height), 18.5);
  EXPECT_DOUBLE_EQ(Copy(back.aspect), 1.25);
  EXPECT_DOUBLE_EQ(Copy(back.slant), 0.2);
  EXPECT_EQ(Copy(back.weight), 2);
  EXPECT_DOUBLE_EQ(Copy(back.lineFactor), 1.75);
  EXPECT_EQ(Copy(back.knockOut), 1);
  EXPECT_EQ(Copy(back.allCaps), 1);
  EXPECT_EQ(FillStyleOf(fillBack), 2);
  EXPECT_EQ(TTFOutlineColour(fillBack), 4);
  EXPECT_EQ(TTFFillColour(fillBack), -7);
  EXPECT_EQ(TextStyleNames(), std::vector<std::string>{"Notes"});
}

TEST_F(TextStylesTest, DamagedStyleValuesKeepThePreviousValues) {
  WriteStyle("Bad",
             "FontName=RomanS.shx\r\nHeight=abc\r\nAspect=1e400\r\nSlant=10\r\nWeight=99999\r\n"
             "Line Factor=-2\r\nTTF Fill Style=7\r\n");
  TextAttrRec r;
  InitTextAttr(r, 0, 0, false);
  r.height = 3;
  r.aspect = 2;
  r.slant = 0.1;
  r.weight = 4;
  r.lineFactor = 1.5;
  TTFFillRec fill{};
  FontValue fv;
  ReadTextStyle(StyleFile("Bad"), false, r, fill, &fv);
  EXPECT_EQ(Copy(fv.what), FontValue::kFont);
  EXPECT_EQ(Copy(r.fontKind), kFontKindVector);  // the suffix decides, whatever families exist
  EXPECT_DOUBLE_EQ(Copy(r.height), 3);
  EXPECT_DOUBLE_EQ(Copy(r.aspect), 2);
  EXPECT_DOUBLE_EQ(Copy(r.slant), 0.1);
  EXPECT_EQ(Copy(r.weight), 4);
  EXPECT_DOUBLE_EQ(Copy(r.lineFactor), 1.5);

  // A TrueType style with a fill style out of range fills.
  WriteStyle("Odd", "FontName=DejaVu Sans.ttf\r\nTTF Fill Style=7\r\nTTF Fill Color=-2147483648\r\n");
  SetTTFFill(fill, 1, 0, 3, 3);
  ReadTextStyle(StyleFile("Odd"), false, r, fill);
  EXPECT_EQ(FillStyleOf(fill), 0);
  EXPECT_EQ(TTFFillFlag(fill), 1);
  EXPECT_EQ(TTFFillColour(fill), 3);

  // A missing file reads as empty: values stay, booleans read false.
  r.knockOut = 1;
  ReadTextStyle(StyleFile("Missing"), false, r, fill);
  EXPECT_EQ(Copy(r.knockOut), 0);
  EXPECT_DOUBLE_EQ(Copy(r.height), 3);
}

TEST_F(TextStylesTest, FontValuesFindTheirKind) {
  struct Case {
    const char* value;
    bool playback;
    FontValue::Kind what;
    const char* name;
    uint8_t kind;
  };
  const Case cases[] = {
      {"RomanS.shx", false, FontValue::kFont, "RomanS", kFontKindVector},
      {" DejaVu Sans.TTF ", false, FontValue::kFont, "DejaVu Sans", kFontKindTrueType},
      {"DejaVu Sans", false, FontValue::kFont, "DejaVu Sans", kFontKindTrueType},
      {"NoSuchFont", false, FontValue::kFont, "NoSuchFont", kFontKindVector},
      {"Titles.kts", true, FontValue::kStyle, "Titles", 0},
      {"Titles.kts", false, FontValue::kFont, "Titles", kFontKindVector},
      {"  ", false, FontValue::kNothing, "", 0},
  };
  for (const Case& c : cases) {
    const FontValue fv = ParseFontValue(c.value, c.playback);
    EXPECT_EQ(Copy(fv.what), c.what) << c.value;
    EXPECT_EQ(Copy(fv.name), c.name) << c.value;
    if (c.what == FontValue::kFont) {
      EXPECT_EQ(Copy(fv.kind), c.kind) << c.value;
    }
  }
}

TEST_F(TextStylesTest, TheDefaultTrueTypeFamilyIsSettledAndWrittenInCapitals) {
  Write_Ini_String("General", "FONTNAME_TTF", "");
  BuildFontNameLists();
  const auto& families = LoadableFontNames(kFontKindTrueType);
  ASSERT_FALSE(families.empty());
  const std::string expected = AnsiUpperCase(FontKnown(families, "Arial") ? "Arial" : families.front());
  EXPECT_EQ(Copy(DefaultFonts.trueTypeFont), expected);
  EXPECT_EQ(Read_Ini_String("General", "FONTNAME_TTF"), expected);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
    return AnsiUpperCase(a) < AnsiUpperCase(b);
  }));

  // A known family stays as the INI gives it.
  Write_Ini_String("General", "FONTNAME_TTF", "dejavu serif");
  BuildFontNameLists();
  EXPECT_EQ(Copy(DefaultFonts.trueTypeFont), "DEJAVU SERIF");
  EXPECT_EQ(Read_Ini_String("General", "FONTNAME_TTF"), "dejavu serif");
  EXPECT_TRUE(FontKnown(families, "DEJAVU SANS"));
  EXPECT_EQ(capwords("dejaVU sans\\x"), "Dejavu Sans\\X");
}

}  // namespace
}  // namespace krvn::test
