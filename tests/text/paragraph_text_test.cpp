// Paragraph text objects: their stream and its versions, the conversion of
// colour and height codes, the editor's result, and the layout of the code
// string into pieces, bars and a frame.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "database/entity_init.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "core/preferences.h"
#include "database/text_object_fields.h"
#include "display/entity_flags.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "text/paragraph/para_layout.h"
#include "text/paragraph/para_text.h"
#include "fonts/default_fonts.h"

namespace krvn::test {
namespace {

class ParagraphTextTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    savedFont_ = DefaultFonts.trueTypeFont;
    DefaultFonts.trueTypeFont = "DejaVu Sans";
    ResetParaTextDefaults();
    SetParaEditorRunner(nullptr);
    ResetParaConversion();
  }
  void TearDown() override {
    SetParaEditorRunner(nullptr);
    DefaultFonts.trueTypeFont = savedFont_;
    DrawingTest::TearDown();
  }

  // A layout of TrueType text in DejaVu Sans of height 10, top left.
  static ParaLayoutInput Input(const std::string& text) {
    ParaLayoutInput in;
    in.block1 = ParaTextDefaults;
    in.block1.VAlign = 3;
    in.block1.LineSpacing = 1.0;
    in.block2.TextHeight = 10;
    in.block2.Aspect = 1;
    in.block2.Weight = 1;
    in.block2.FontKind = 1;
    in.fontName = "DejaVu Sans";
    in.text = text;
    return in;
  }
  static ParaLayout Lay(const ParaLayoutInput& in) {
    ParaLayout out;
    EXPECT_TRUE(ParaLayoutCompute(in, out));
    return out;
  }

  std::string savedFont_;
};

std::vector<uint8_t> Item(const TKVEntityObj& obj, int32_t index) {
  TKVStream s;
  obj.streamList.Items(index)->WriteToStream(s);
  return s.Bytes();
}

TEST_F(ParagraphTextTest, TheStreamHoldsItsItemsInOrderAndReadsBackWhole) {
  TKVRTFText a(nullptr, kEntRtfText);
  EXPECT_EQ(Copy(a.header.format), 4);
  EXPECT_EQ(Copy(a.Block1.IsPlain), 0);
  a.AddPoint(point{1, 2, 3});
  a.Block1.FrameOn = 1;
  a.Block1.Margin = 2.5;
  a.Block1.Angle = 0.25;
  a.Block2.TextHeight = 12;
  a.Block2.FontKind = 1;
  a.SetText("{\\H2x;Hi}");
  a.SetFontName("DejaVu Sans");
  a.WrapWidth = 300;
  ASSERT_EQ(a.streamList.Count(), para_fields::kItemCount);
  // Each block as int32 length then its bytes; texts without a terminator.
  const std::vector<uint8_t> b1 = Item(a, para_fields::kItemBlock1);
  ASSERT_EQ(b1.size(), 4u + 97u);
  EXPECT_EQ(b1[0], 97);
  double margin;
  std::memcpy(&margin, b1.data() + 4 + 8, 8);
  EXPECT_EQ(margin, 2.5);
  EXPECT_EQ(b1[4 + 0], 1);  // FrameOn
  const std::vector<uint8_t> b2 = Item(a, para_fields::kItemBlock2);
  ASSERT_EQ(b2.size(), 4u + 40u);
  EXPECT_EQ(b2[4 + 28], 1);  // FontKind
  const std::vector<uint8_t> t = Item(a, para_fields::kItemText);
  EXPECT_EQ(std::string(t.begin() + 4, t.end()), "{\\H2x;Hi}");
  EXPECT_EQ(Item(a, para_fields::kItemWrapWidth).size(), 12u);

  const std::vector<uint8_t> all = a.StreamToBuffer();
  TKVPlainText b(nullptr);
  TKVStream s(all.data(), static_cast<int64_t>(all.size()));
  StreamListRead(b.streamList, s);
  EXPECT_EQ(b.StreamToBuffer(), all);
  EXPECT_EQ(b.GetText(), "{\\H2x;Hi}");
  EXPECT_EQ(b.WrapWidth, 300.0);
  std::string text, font;
  uint8_t kind = 0;
  double height = 0;
  ASSERT_TRUE(ParaObjectFields(b, text, font, kind, height));
  EXPECT_EQ(font, "DejaVu Sans");
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(height, 12.0);
}

TEST_F(ParagraphTextTest, ShortAndMissingBlocksKeepTheConstructorsValues) {
  TKVRTFText full(nullptr, kEntRtfText);
  full.AddPoint(point{0, 0, 0});
  full.Block1.FrameProps.factor = 7.0;
  // The frame properties' tail: the last 7 bytes of the block among them.
  std::memset(full.Block1.FrameProps.reserved, 0xee, sizeof full.Block1.FrameProps.reserved);
  full.Block2.TextHeight = 5;
  // The first block stored with 90 bytes, then nothing more: an older object.
  TKVStream s;
  full.points.WriteToStream(s);
  s.WriteInt32(90);
  s.Write(&full.Block1, 90);
  s.Seek(0);
  TKVRTFText b(nullptr, kEntRtfText);
  const ParaBlock1 ctor = b.Block1;
  const ParaBlock2 ctor2 = b.Block2;
  StreamListRead(b.streamList, s);
  EXPECT_EQ(std::memcmp(&b.Block1, &full.Block1, 90), 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&b.Block1) + 90, reinterpret_cast<const uint8_t*>(&ctor) + 90, 7),
            0);
  EXPECT_EQ(std::memcmp(&b.Block2, &ctor2, sizeof ctor2), 0);
  EXPECT_EQ(b.GetText(), "");
  EXPECT_EQ(b.WrapWidth, 0.0);
  EXPECT_EQ(b.points.Count(), 1);
}

TEST_F(ParagraphTextTest, ALevelOneObjectWithTwoPointsTakesWidthAndAngleFromThem) {
  for (const bool wrap : {true, false}) {
    TKVRTFText a(nullptr, kEntRtfText);
    a.header.format = 1;
    a.Block1.WrapOn = wrap ? 1 : 0;
    a.Block1.VAlign = 1;
    a.AddPoint(point{10, 10, 0});
    a.points.AddPoint(point{40, 50, 0});
    EntRecord e;
    ent_init(e, kEntRtfText);
    e.color = 5;
    a.UpdateEntity(e);
    EXPECT_EQ(a.points.Count(), 1);
    EXPECT_NEAR(a.WrapWidth, wrap ? 50.0 : 0.0, 1e-12);
    EXPECT_NEAR(Copy(a.Block1.Angle), std::atan2(40.0, 30.0), 1e-12);
    EXPECT_EQ(Copy(a.Block1.VAlign), 3);
    EXPECT_EQ(Copy(a.Block1.FrameProps.color), 5);
    EXPECT_EQ(Copy(a.header.format), 4);
  }
  // Level 4 is never rewritten, whatever its points.
  TKVRTFText c(nullptr, kEntRtfText);
  c.AddPoint(point{0, 0, 0});
  c.points.AddPoint(point{10, 0, 0});
  const std::vector<uint8_t> before = c.StreamToBuffer();
  EntRecord e;
  ent_init(e, kEntRtfText);
  c.UpdateEntity(e);
  EXPECT_EQ(c.StreamToBuffer(), before);
}

TEST_F(ParagraphTextTest, AStoredFontKindOutsideZeroAndOneLoadsAsVector) {
  UseDefaultProps();
  const LyrRecord lyr = UseLayer();
  auto made = TKVRTFText::NewObject(nullptr, kEntRtfText);
  auto* obj = static_cast<TKVRTFText*>(made.get());
  obj->AddPoint(point{0, 0, 0});
  obj->Block2.FontKind = 7;
  obj->SetText("x");
  EntRecord e;
  EntInitDefault(e, kEntRtfText, obj->Id());
  AddEntity(e, lyr.addr);
  EntRecord back = ReadEntity(e.addr);
  TKVEntityObj* fresh = objent_attach(back, kEntRtfText, false, true);
  auto* loaded = dynamic_cast<TKVRTFText*>(fresh);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetText(), "x");
  EXPECT_EQ(Copy(loaded->Block2.FontKind), 0);
  objent_free(fresh);
}

TEST_F(ParagraphTextTest, ColourAndAbsoluteHeightCodesConvert) {
  ParaColourMap[5] = 17;
  ParaUnitFactor = 2.0;
  struct Case {
    const char* in;
    int direction;
    const char* out;
  };
  const Case cases[] = {
      {"\\C5;x", 1, "\\C17;x"},
      {"\\\\C5;x", 1, "\\\\C5;x"},          // an escaped backslash and the text C5;
      {"\\\\\\C5;x", 1, "\\\\\\C17;x"},     // a backslash and the colour code
      {"\\C;x", 1, "\\C0;x"},               // an empty value reads as 0
      {"\\H3;a", 1, "\\H6;a"},
      {"\\H3;a", 0, "\\H1.5;a"},
      {"\\H1.5x;a", 1, "\\H1.5x;a"},        // relative heights stay
      {"\\H1.5X;a", 1, "\\H1.5X;a"},
      {"\\Habc;a", 1, "\\Habc;a"},          // a value that does not read stays
      {"\\C999;a", 1, "\\C999;a"},
      {"\\H3", 1, "\\H3"},                  // no closing semicolon
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertParaCodes(c.in, c.direction), c.out) << c.in;
  TKVRTFText a(nullptr, kEntRtfText);
  std::string t = "\\H4;z";
  a.ConvertCodes(0, t);
  EXPECT_EQ(a.GetText(), "\\H2;z");
}

TEST_F(ParagraphTextTest, TheEditorsResultLosesAClosingBreakAndAnEmptyOneCancels) {
  TKVRTFText a(nullptr, kEntRtfText);
  std::string answer;
  ParaEditRequest seen;
  SetParaEditorRunner([&](ParaEditRequest& r) {
    seen = r;
    r.text = answer;
    return true;
  });
  a.SetText("{old}");
  answer = "{Hello\\P}";
  EXPECT_TRUE(a.Edit(true, false, 0));
  EXPECT_EQ(a.GetText(), "{Hello}");
  EXPECT_EQ(seen.text, "{old}");
  EXPECT_EQ(seen.caption, 4690);
  answer = "";
  EXPECT_FALSE(a.Edit(true, false, 0));
  EXPECT_EQ(a.GetText(), "{Hello}");
  EXPECT_FALSE(a.Edit(false, false, 0));
  TKVRTFText empty(nullptr, kEntPlainText);
  EXPECT_FALSE(empty.EditIfText());
}

// ---- layout ----------------------------------------------------------------------------------

TEST_F(ParagraphTextTest, RelativeHeightCodesScaleAndOutOfRangeAbsoluteOnesAreIgnored) {
  const ParaLayout l = Lay(Input("{\\H2x;ab}\\H100;cd"));
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_EQ(l.pieces[0].text, "ab");
  EXPECT_DOUBLE_EQ(l.pieces[0].height, 20.0);
  EXPECT_EQ(l.pieces[1].text, "cd");
  EXPECT_DOUBLE_EQ(l.pieces[1].height, 10.0);
  // One line: both on one baseline, the taller run's height below the top.
  EXPECT_DOUBLE_EQ(l.pieces[0].y, -20.0);
  EXPECT_DOUBLE_EQ(l.pieces[1].y, -20.0);
  EXPECT_NEAR(l.pieces[1].x, l.pieces[0].x + l.pieces[0].width, 1e-9);
}

TEST_F(ParagraphTextTest, ALongRunIsCutIntoPiecesOf255Characters) {
  const ParaLayout l = Lay(Input(std::string(300, 'x')));
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_EQ(l.pieces[0].text.size(), 255u);
  EXPECT_EQ(l.pieces[1].text.size(), 45u);
  EXPECT_EQ(l.lines, 1);
  EXPECT_NEAR(l.pieces[1].x, l.pieces[0].x + l.pieces[0].width, 1e-9);
}

TEST_F(ParagraphTextTest, WithoutWrappingTheFrameIsTheLineAndTwiceTheMargin) {
  ParaLayoutInput in = Input("Hello world");
  in.block1.Margin = 5;
  const ParaLayout l = Lay(in);
  ASSERT_EQ(l.pieces.size(), 1u);
  const ParaPiece& p = l.pieces[0];
  EXPECT_DOUBLE_EQ(p.x, 5.0);
  EXPECT_NEAR(l.frame[1].x - l.frame[0].x, p.width + 10.0, 1e-9);
  EXPECT_DOUBLE_EQ(l.frame[0].y, 0.0);
  EXPECT_DOUBLE_EQ(l.frame[2].y, -10.0 - 5.0);  // one line of 10 and the bottom margin
  EXPECT_DOUBLE_EQ(p.y, -10.0);
}

TEST_F(ParagraphTextTest, WordsWrapAtTheWidthAndALongWordOverflows) {
  // The width of "aaaa " decides where the lines break.
  const ParaLayout one = Lay(Input("aaaa"));
  ASSERT_EQ(one.pieces.size(), 1u);
  const double w = one.pieces[0].width;
  ParaLayoutInput in = Input("aaaa aaaa aaaa");
  in.wrapWidth = w * 1.5;
  const ParaLayout l = Lay(in);
  ASSERT_EQ(l.pieces.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l.pieces[i].text, "aaaa");
    EXPECT_DOUBLE_EQ(l.pieces[i].x, 0.0);
    EXPECT_EQ(l.pieces[i].line, static_cast<int32_t>(i));
  }
  EXPECT_DOUBLE_EQ(l.pieces[1].y - l.pieces[2].y, 10.0);
  // A word wider than the width on an empty line stays whole.
  ParaLayoutInput narrow = Input("aaaaaaaa");
  narrow.wrapWidth = w / 2;
  const ParaLayout n = Lay(narrow);
  ASSERT_EQ(n.pieces.size(), 1u);
  EXPECT_EQ(n.pieces[0].text, "aaaaaaaa");
  // Wrapping on with no width does not wrap (and does not hang).
  ParaLayoutInput zero = Input("aaaa aaaa");
  zero.block1.WrapOn = 1;
  zero.wrapWidth = 0;
  EXPECT_EQ(Lay(zero).lines, 1);
}

// A non-breaking space, typed (0xA0) or as the code "\\~", holds its two
// words on one line where a blank would let them part, and is drawn as a
// blank; a wrapped line still breaks at the blank before them.
TEST_F(ParagraphTextTest, ANonBreakingSpaceKeepsItsNeighboursOnOneLine) {
  const double w = Lay(Input("aaaa")).pieces[0].width;
  const double joinedWidth = Lay(Input("aaaa aaaa")).pieces[0].width;
  for (const std::string joined : {"aaaa\xA0" "aaaa", "aaaa\\~aaaa"}) {
    SCOPED_TRACE(joined);
    ParaLayoutInput in = Input(joined);
    in.wrapWidth = w * 1.5;
    const ParaLayout l = Lay(in);
    ASSERT_EQ(l.pieces.size(), 1u);
    EXPECT_EQ(l.pieces[0].text, "aaaa aaaa");
    EXPECT_NEAR(l.pieces[0].width, joinedWidth, 1e-9);
    EXPECT_EQ(l.lines, 1);
    ParaLayoutInput after = Input("aaaa " + joined);
    after.wrapWidth = w * 1.5;
    const ParaLayout a = Lay(after);
    ASSERT_EQ(a.pieces.size(), 2u);
    EXPECT_EQ(a.pieces[0].text, "aaaa");
    EXPECT_EQ(a.pieces[1].text, "aaaa aaaa");
    EXPECT_EQ(a.pieces[1].line, 1);
  }
}

TEST_F(ParagraphTextTest, TheReversedPassLaysOutLinesFromTheLast) {
  const double w = Lay(Input("aaaa")).pieces[0].width;
  // A wrapped run: its lines come last to first.
  ParaLayoutInput in = Input("aaaa bbbb cccc");
  in.wrapWidth = w * 1.5;
  in.reversed = true;
  const ParaLayout l = Lay(in);
  ASSERT_EQ(l.pieces.size(), 3u);
  const char* order[] = {"cccc", "bbbb", "aaaa"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l.pieces[i].text, order[i]);
    EXPECT_DOUBLE_EQ(l.pieces[i].x, 0.0);  // each measured again from the line's start
    EXPECT_EQ(l.pieces[i].line, static_cast<int32_t>(i));
  }
  // Runs are taken from the last: two paragraphs swap their lines and stay
  // two lines.
  ParaLayoutInput two = Input("one\\Ptwo");
  two.reversed = true;
  const ParaLayout t = Lay(two);
  ASSERT_EQ(t.pieces.size(), 2u);
  EXPECT_EQ(t.pieces[0].text, "two");
  EXPECT_EQ(t.pieces[1].text, "one");
  EXPECT_GT(t.pieces[0].y, t.pieces[1].y);
  ParaLayoutInput same = Input("one\\Ptwo");
  EXPECT_EQ(Lay(same).lines, t.lines);
}

TEST_F(ParagraphTextTest, KeptReadableTextReversesWhenItReadsLeftwards) {
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  mat4 plan;
  setident(plan);
  mat4 flipped = plan;  // the view seen from below: y mirrored
  flipped[1][1] = -1;
  mat4 mirrored = plan;  // x mirrored
  mirrored[0][0] = -1;
  struct Case {
    bool readable;
    const mat4* view;
    double angle;
    bool reversed;
  };
  const Case cases[] = {
      {false, &plan, 180, false}, {true, &plan, 0, false},     {true, &plan, 90.5, false},
      {true, &plan, 92, true},    {true, &plan, 180, true},    {true, &plan, 270.5, true},
      {true, &plan, 272, false},  {true, &flipped, 0, true},   {true, &flipped, 90, false},
      {true, &mirrored, 180, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParaReadsReversed(c.readable, *c.view, c.angle * kDeg), c.reversed)
        << c.readable << " " << c.angle;
}

TEST_F(ParagraphTextTest, LineSpacingFeedsByTheHeightTimesTheFactor) {
  ParaLayoutInput in = Input("one\\Ptwo");
  in.block1.LineSpacing = 1.5;
  in.lineFeedIsHeight = true;
  const ParaLayout l = Lay(in);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_NEAR(l.pieces[0].y - l.pieces[1].y, 15.0, 1e-9);
}

TEST_F(ParagraphTextTest, FractionsStackWithTheirBars) {
  struct Case {
    const char* text;
    size_t bars;
    bool diagonal;
  };
  const Case cases[] = {{"1\\S3/4;", 1, false}, {"1\\S3#4;", 1, true}, {"1\\S3^4;", 0, false}};
  for (const Case& c : cases) {
    const ParaLayout l = Lay(Input(c.text));
    ASSERT_EQ(l.pieces.size(), 3u) << c.text;
    const ParaPiece &p = l.pieces[0], &num = l.pieces[1], &den = l.pieces[2];
    EXPECT_EQ(num.text, "3");
    EXPECT_EQ(den.text, "4");
    // The line doubles: the numerator one height above the baseline.
    EXPECT_DOUBLE_EQ(p.y, -20.0) << c.text;
    EXPECT_DOUBLE_EQ(num.y, -10.0) << c.text;
    EXPECT_DOUBLE_EQ(den.y, -20.0) << c.text;
    ASSERT_EQ(l.bars.size(), c.bars) << c.text;
    if (c.bars == 0) continue;
    const ParaBar& b = l.bars[0];
    if (c.diagonal) {
      const double angle = std::atan2(b.a.y - b.b.y, b.a.x - b.b.x) * 180 / M_PI;
      EXPECT_NEAR(angle, 55.0, 1e-9);
      EXPECT_GT(den.x, num.x);
    } else {
      EXPECT_DOUBLE_EQ(b.a.y, -20.0 + 9.0);
      EXPECT_DOUBLE_EQ(b.b.y, b.a.y);
      EXPECT_DOUBLE_EQ(num.x, den.x);
    }
  }
  // No separator: the text after the code.
  const ParaLayout none = Lay(Input("1\\S34;"));
  ASSERT_EQ(none.pieces.size(), 1u);
  EXPECT_EQ(none.pieces[0].text, "134");
}

TEST_F(ParagraphTextTest, AlignmentMovesLinesAndTheBlock) {
  const double w = Lay(Input("aaaa")).pieces[0].width;
  ParaLayoutInput in = Input("aaaa\\Paa");
  in.wrapWidth = 100;
  in.block1.HAlign = 2;
  in.block1.VAlign = 1;
  const ParaLayout l = Lay(in);
  ASSERT_EQ(l.pieces.size(), 2u);
  // Right: each line ends at the right edge, the block left of the origin.
  EXPECT_NEAR(l.pieces[0].x + l.pieces[0].width, 0.0, 1e-9);
  EXPECT_NEAR(l.pieces[1].x + l.pieces[1].width, 0.0, 1e-9);
  EXPECT_NEAR(l.pieces[0].x, -w, 1e-9);
  // Bottom: the frame sits on the origin.
  EXPECT_DOUBLE_EQ(l.frame[2].y, 0.0);
  EXPECT_DOUBLE_EQ(l.frame[0].y, 20.0);
  EXPECT_DOUBLE_EQ(l.frame[0].x, -100.0);
  // Centred text takes the width as its half.
  in.block1.HAlign = 1;
  const ParaLayout c = Lay(in);
  EXPECT_DOUBLE_EQ(c.frame[0].x, -100.0);
  EXPECT_DOUBLE_EQ(c.frame[1].x, 100.0);
  EXPECT_NEAR(c.pieces[0].x + c.pieces[0].width / 2, 0.0, 1e-9);
}

TEST_F(ParagraphTextTest, AParagraphBeyondTheListsLimitsIsRefusedWhole) {
  std::string text;
  for (int32_t i = 0; i <= kParaMaxLines; ++i) text += "a\\P";
  ParaLayout l;
  EXPECT_FALSE(ParaLayoutCompute(Input(text), l));
  EXPECT_TRUE(l.tooLarge);
  EXPECT_TRUE(l.pieces.empty());
}

TEST_F(ParagraphTextTest, PaperSizesOfATextObjectBecomeDrawingSizes) {
  UseDefaultProps();
  const LyrRecord lyr = UseLayer();
  auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVRTFText*>(made.release());
  obj->AddPoint(point{0, 0, 0});
  obj->Block2.TextHeight = 2;
  obj->WrapWidth = 50;
  obj->Block1.Margin = 1;
  EntRecord e;
  EntInitDefault(e, kEntPlainText, obj->Id());
  AddEntity(e, lyr.addr);
  objent_free(obj);
  EntRecord stored = ReadEntity(e.addr);
  ASSERT_TRUE(ent_hasobj(stored));
  auto* live = ParaTextOf(stored);
  ASSERT_NE(live, nullptr);
  const double f = cvpaperdis(false, false, 1.0);
  EXPECT_FALSE(ent_fixpaperscale(stored, false));  // not scale-dependent
  stored.scaledep = 1;
  EXPECT_TRUE(ent_fixpaperscale(stored, false));
  EXPECT_EQ(stored.scaledep, 0);
  EXPECT_NEAR(Copy(live->Block2.TextHeight), 2 * f, 1e-12);
  EXPECT_NEAR(live->WrapWidth, 50 * f, 1e-12);
  EXPECT_NEAR(Copy(live->Block1.Margin), 1 * f, 1e-12);  // the margin follows by default
}

TEST_F(ParagraphTextTest, AKeptReadableParagraphTurnedOverIsBuiltFromItsLastLine) {
  UseDefaultProps();
  const LyrRecord lyr = UseLayer();
  // The texts the paragraph generates, in the order it made them.
  auto built = [&](uint8_t readable, double angle) {
    auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
    auto* obj = static_cast<TKVRTFText*>(made.release());
    obj->AddPoint(point{0, 0, 0});
    obj->Block2.TextHeight = 2;
    obj->Block1.Angle = angle;
    obj->SetText("one\\Ptwo");
    EntRecord e;
    EntInitDefault(e, kEntPlainText, obj->Id());
    e.readable = readable;
    AddEntity(e, lyr.addr);
    objent_free(obj);
    const EntRecord stored = ReadEntity(e.addr);
    TKVRTFText* live = ParaTextOf(stored);
    std::vector<std::string> texts;
    if (!live) return texts;
    live->ClearEntities(false, true);
    ObjDrawContext ctx;
    ctx.callback = [&](const EntRecord& g, ObjDrawContext&) {
      if (g.kind == kEntText) texts.push_back(g.text.text.str());
    };
    live->Draw(stored, ctx, 0);
    return texts;
  };
  constexpr double kHalfTurn = 3.14159265358979323846;
  EXPECT_EQ(built(0, kHalfTurn), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(built(1, 0.0), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(built(1, kHalfTurn), (std::vector<std::string>{"two", "one"}));
}

// In a 3D plane view a paragraph placed in the plane lies in it: every piece
// and frame corner goes through the view's plane matrix, turned back about
// the origin by the plane's plan rotation first. A paragraph not placed in
// the plane, or drawn in a plain view, stays in plan.
TEST_F(ParagraphTextTest, AParagraphPlacedInAPlaneViewLiesInThePlane) {
  UseDefaultProps();
  const LyrRecord lyr = UseLayer();
  const point origin{100, 50, 0};
  constexpr double kTurn = 3.14159265358979323846 / 6;  // the plane's plan rotation, 30 degrees
  // A vertical plane: plan y goes up, the plane turned 30 degrees in plan
  // and moved away from the drawing's origin.
  mat4 plane, turn, move;
  setrotate(plane, 3.14159265358979323846 / 2, 0);
  setrotate(turn, kTurn, 2);
  catmat(plane, turn);
  settran(move, 400, -200, 30);
  catmat(plane, move);

  struct Built {
    std::vector<point> texts;
    std::vector<uint8_t> inPlane;
    point frame[4];
  };
  auto built = [&](bool flagged, bool planeView) {
    auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
    auto* obj = static_cast<TKVRTFText*>(made.release());
    obj->AddPoint(origin);
    obj->Block2.TextHeight = 10;
    obj->Block2.Aspect = 1;
    obj->Block2.FontKind = 1;
    obj->SetFontName("DejaVu Sans");
    obj->Block1.LineSpacing = 1.0;
    obj->Block1.FrameOn = 1;
    obj->SetText("one\\Ptwo");
    EntRecord e;
    EntInitDefault(e, kEntPlainText, obj->Id());
    ent_set_in_plane(e, flagged);
    AddEntity(e, lyr.addr);
    objent_free(obj);
    const EntRecord stored = ReadEntity(e.addr);
    TKVRTFText* live = ParaTextOf(stored);
    Built b{};
    if (!live) return b;
    live->ClearEntities(false, true);
    ObjDrawContext ctx;
    ctx.planeView = planeView;
    ctx.plane = plane;
    ctx.callback = [&](const EntRecord& g, ObjDrawContext&) {
      if (g.kind != kEntText) return;
      b.texts.push_back(point{g.text.p1});
      b.inPlane.push_back(ent_in_plane(g) ? 1 : 0);
    };
    live->Draw(stored, ctx, 0);
    for (int i = 0; i < 4; ++i) b.frame[i] = point{live->FrameCorners[i]};
    return b;
  };

  const Built flat = built(false, true);
  ASSERT_EQ(flat.texts.size(), 2u);
  EXPECT_EQ(flat.inPlane, (std::vector<uint8_t>{0, 0}));
  for (const point& p : flat.texts) EXPECT_DOUBLE_EQ(p.z, origin.z);
  EXPECT_LT(flat.texts[1].y, flat.texts[0].y) << "the second line lies below the first in plan";

  // The plane turned back about the origin, then the plane itself.
  mat4 expected;
  setrotabout(expected, origin, 2, -kTurn);
  catmat(expected, plane);
  const Built upright = built(true, true);
  ASSERT_EQ(upright.texts.size(), 2u);
  EXPECT_EQ(upright.inPlane, (std::vector<uint8_t>{1, 1}));
  for (size_t i = 0; i < 2; ++i) {
    point want;
    pnt_xform(flat.texts[i], want, expected);
    EXPECT_NEAR(upright.texts[i].x, want.x, 1e-9) << i;
    EXPECT_NEAR(upright.texts[i].y, want.y, 1e-9) << i;
    EXPECT_NEAR(upright.texts[i].z, want.z, 1e-9) << i;
  }
  for (int i = 0; i < 4; ++i) {
    point want;
    pnt_xform(point{flat.frame[i].x, flat.frame[i].y, origin.z}, want, expected);
    EXPECT_NEAR(upright.frame[i].x, want.x, 1e-9) << i;
    EXPECT_NEAR(upright.frame[i].y, want.y, 1e-9) << i;
  }
  // Standing in the vertical plane, the second line is below the first.
  EXPECT_LT(upright.texts[1].z, upright.texts[0].z - 5);

  // In a plain view the flag alone changes nothing.
  const Built plain = built(true, false);
  ASSERT_EQ(plain.texts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(plain.texts[i].x, flat.texts[i].x);
    EXPECT_DOUBLE_EQ(plain.texts[i].y, flat.texts[i].y);
    EXPECT_DOUBLE_EQ(plain.texts[i].z, flat.texts[i].z);
  }
}

}  // namespace
}  // namespace krvn::test
