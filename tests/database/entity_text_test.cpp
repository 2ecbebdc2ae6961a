#include "database/entity_text.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "support/drawing_test.h"
#include "text/font_test_bytes.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

namespace ts = text_settings;

class EntityTextTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // A vector font whose cell is 20 units high with blanks 5 units wide.
    EnsureMessage(4790, ".shx");
    writeFile("Fonts/cell.shx",
              test::ShapesFile({{0, test::FontInfo(20, 5)}, {32, test::Shape(test::Bytes({2, 0x50}))}}));
    ClearFontCache();
  }
  // A file-format text the font lookup needs; the frozen message file may
  // not carry it.
  void EnsureMessage(int n, const std::string& text) {
    if (msg_get(n).empty()) setMessageTexts("KrvnWin.Msg", {{n, text}});
  }
  // Plain text (and the third style): size 96, weight 3, slant 0.1, aspect
  // 2; dimension text: size 48, weight 4, slant 0.2, aspect 0.5.
  void SetTextSettings(uint8_t kind0, uint8_t kind1, uint8_t kind2) {
    Savevar.Set<double>(ts::kTextSize, 96.0);
    Savevar.Set<int32_t>(ts::kTextWeight, 3);
    Savevar.Set<double>(ts::kTextSlant, 0.1);
    Savevar.Set<double>(ts::kTextAspect, 2.0);
    Savevar.Set<double>(ts::kDimTextSize, 48.0);
    Savevar.Set<int32_t>(ts::kDimTextWeight, 4);
    Savevar.Set<double>(ts::kDimTextSlant, 0.2);
    Savevar.Set<double>(ts::kDimTextAspect, 0.5);
    Savevar.Set<double>(ts::kTextAngle, 0.5);
    Savevar.Set<uint8_t>(ts::kTextFontKind, kind0);
    Savevar.Set<uint8_t>(ts::kDimFontKind, kind1);
    Savevar.Set<uint8_t>(ts::kThirdFontKind, kind2);
    SetSavevarFontName("cell");
    SetSavevarFontName2("cell");
    SetSavevarFontName3("cell");
    SetSavevarZBase(12.0);
    SetSavevarZHeight(30.0);
    TextFontProps = TTFFillRec{1, 0, 7, 9};
  }
  EntRecord Text(const std::string& s) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{100, 200, 0};
    e.text.text.set(s);
    return e;
  }
};

TEST_F(EntityTextTest, CalctextTakesTheSettingsOfTheTextKind) {
  SetTextSettings(0, 0, 1);
  const struct {
    int32_t textKind;
    double size, slant, aspect;
    int weight;
    uint8_t fontkind;
  } cases[] = {{0, 96, 0.1, 2.0, 3, 0}, {1, 48, 0.2, 0.5, 4, 0}, {2, 96, 0.1, 2.0, 3, 1}, {7, 96, 0.1, 2.0, 3, 0}};
  for (const auto& c : cases) {
    EntRecord e = Text("x");
    calctext(e, c.textKind);
    EXPECT_DOUBLE_EQ(Copy(e.text.size), c.size) << c.textKind;
    EXPECT_DOUBLE_EQ(Copy(e.text.slant), c.slant) << c.textKind;
    EXPECT_DOUBLE_EQ(Copy(e.text.aspect), c.aspect) << c.textKind;
    EXPECT_EQ(Copy(e.weight), c.weight) << c.textKind;
    EXPECT_EQ(Copy(e.text.fontkind), c.fontkind) << c.textKind;
    EXPECT_EQ(e.text.font.str(), "cell") << c.textKind;
    EXPECT_EQ(Copy(e.text.fontidx), GetFontIndex("cell", c.fontkind)) << c.textKind;
    EXPECT_DOUBLE_EQ(Copy(e.text.angle), 0.5) << c.textKind;
    EXPECT_DOUBLE_EQ(Copy(e.text.z1), 12.0) << c.textKind;
    EXPECT_DOUBLE_EQ(Copy(e.text.z2), 30.0) << c.textKind;
    const TTFFillRec f = e.text.ttf;
    EXPECT_EQ(Copy(f.fillColor), 7);
    EXPECT_EQ(Copy(f.outlineColor), 9);
  }
}

TEST_F(EntityTextTest, CalctextBlanksAndTheInsertionPoint) {
  // One blank moves the point by size x 5 / 20 / aspect: 96 / 4 / 2 = 12
  // for plain text; 48 / 4 / 0.5 = 24 for dimension text.
  SetTextSettings(0, 0, 0);
  const struct {
    int32_t textKind;
    uint8_t fontkind;
    const char* in;
    const char* out;
    double shift;  // along the text angle
  } cases[] = {
      {0, 0, "  ab ", "ab", 24},        // two leading, one trailing blank
      {2, 0, "  ab ", "ab", 24},
      {1, 0, "  ab ", "  ab", 0},       // dimension text keeps its leading blanks
      {0, 1, "  ab ", "  ab", 0},       // TrueType: only trailing blanks go
      {2, 1, " a b  ", " a b", 0},
      {0, 0, "a b", "a b", 0},
      {0, 0, "   ", "", 36},
      {0, 1, "   ", "", 0},
  };
  for (const auto& c : cases) {
    Savevar.Set<uint8_t>(ts::kTextFontKind, c.fontkind);
    Savevar.Set<uint8_t>(ts::kDimFontKind, c.fontkind);
    Savevar.Set<uint8_t>(ts::kThirdFontKind, c.fontkind);
    EntRecord e = Text(c.in);
    calctext(e, c.textKind);
    EXPECT_EQ(e.text.text.str(), c.out) << c.in << " kind " << c.textKind;
    const point p = e.text.p1;
    EXPECT_NEAR(p.x, 100 + c.shift * std::cos(0.5), 1e-9) << c.in << " kind " << c.textKind;
    EXPECT_NEAR(p.y, 200 + c.shift * std::sin(0.5), 1e-9) << c.in << " kind " << c.textKind;
  }
}

TEST_F(EntityTextTest, CalctextWithAZeroAspectDropsTheBlanksWithoutMoving) {
  SetTextSettings(0, 0, 0);
  Savevar.Set<double>(ts::kTextAspect, 0.0);
  EntRecord e = Text("  ab");
  calctext(e, 0);
  EXPECT_EQ(e.text.text.str(), "ab");
  const point p = e.text.p1;
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
}

TEST_F(EntityTextTest, CalctextLeavesOtherKindsAlone) {
  SetTextSettings(0, 0, 0);
  EntRecord line;
  ent_init(line, kEntLine);
  const EntRecord before = line;
  calctext(line, 0);
  EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);

  EntRecord at;
  ent_init(at, kEntAtrText);
  calctext(at, 0);
  EXPECT_DOUBLE_EQ(at.atext.size, 96.0);
  EXPECT_EQ(at.atext.font.str(), "cell");
}

class ArrowTest : public EntityTextTest {
 protected:
  // A record of the kind carrying an arrow attribute with the style and
  // head flag in its display area.
  EntRecord WithArrow(int32_t kind, int32_t style, uint8_t head) {
    EntRecord e;
    ent_init(e, kind);
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, "*KV-ARROW");
    a.positioned = 1;
    uint8_t area[56] = {};
    std::memcpy(area + kArrowStyleOffset, &style, sizeof style);
    area[kArrowHeadOffset] = head;
    std::memcpy(reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispPnt), area, sizeof area);
    EXPECT_TRUE(atr_link2ent(a, e));
    return e;
  }
};

TEST_F(ArrowTest, HeadAndStyleFiveFromTheStoredArrowRecord) {
  const struct {
    int32_t style;
    uint8_t head;
    bool hasHead, style5;
  } cases[] = {{1, 1, true, false}, {3, 1, true, false}, {1, 0, false, false}, {2, 1, false, false},
               {4, 1, false, false}, {5, 1, false, true}, {5, 0, false, true}, {0, 0, false, false}};
  for (const auto& c : cases) {
    const EntRecord e = WithArrow(kEntPolyline, c.style, c.head);
    EXPECT_EQ(ArrowHasHead(e), c.hasHead) << c.style << "/" << int{c.head};
    EXPECT_EQ(ent_arrowstyle5(e), c.style5) << c.style << "/" << int{c.head};
  }
  // Only polylines are arrows.
  const EntRecord line = WithArrow(kEntLine, 1, 1);
  EXPECT_FALSE(ArrowHasHead(line));
  EXPECT_FALSE(ent_arrowstyle5(WithArrow(kEntLine, 5, 0)));
  EntRecord plain;
  ent_init(plain, kEntPolyline);
  EXPECT_FALSE(ArrowHasHead(plain));
  EXPECT_FALSE(ent_arrowstyle5(plain));
}

TEST_F(EntityTextTest, HasVisibleAttributeLooksAtEveryAttribute) {
  EntRecord e;
  ent_init(e, kEntLine);
  EXPECT_FALSE(ent_hasvisatr(e));
  for (const char* name : {"A", "B"}) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    ASSERT_TRUE(atr_link2ent(a, e));
  }
  EXPECT_FALSE(ent_hasvisatr(e));
  AtrRecord shown;
  atr_init(shown, kAtrString);
  SetAtrName(shown, "C");
  SetAtrString(shown, "shown");
  shown.visible = 1;
  ASSERT_TRUE(atr_link2ent(shown, e));
  EXPECT_TRUE(ent_hasvisatr(e));
}

}  // namespace
}  // namespace krvn
