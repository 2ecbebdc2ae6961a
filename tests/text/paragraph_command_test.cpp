// The paragraph text command run through the driver: an origin, the text
// from the editor (answered here), a width dragged or not, the stored
// object undone and redone; the settings kept for the next paragraph, the
// drawing's text angle and alignment restored on leaving, and exploding.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_text.h"
#include "draw2d/curve_fixture.h"
#include "commands/selection.h"
#include "platform/message_sink.h"
#include "core/messages.h"
#include "text/paragraph/para_command.h"
#include "text/paragraph/para_settings.h"
#include "text/paragraph/para_text.h"
#include "fonts/default_fonts.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;

class ParagraphCommandTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    savedFont_ = DefaultFonts.trueTypeFont;
    DefaultFonts.trueTypeFont = "DejaVu Sans";
    Savevar.Set<double>(ts::kTextSize, 10.0);
    Savevar.Set<double>(ts::kTextAspect, 1.0);
    Savevar.Set<int32_t>(ts::kTextWeight, 1);
    ResetParaTextDefaults();
    SetParaEditorRunner([this](ParaEditRequest& r) {
      ++editorRuns;
      r.text = answer;
      return accept;
    });
  }
  void TearDown() override {
    SetParaEditorRunner(nullptr);
    DefaultFonts.trueTypeFont = savedFont_;
    CurveFixture::TearDown();
  }
  // The paragraphs with their texts, widths and origins, then the drawing.
  std::string Paragraphs() {
    std::ostringstream out;
    for (EntRecord e : Stored()) {
      if (!ent_istext(e)) continue;
      const TKVRTFText* obj = ParaTextOf(e);
      if (!obj) {
        out << "no object\n";
        continue;
      }
      point o{0, 0, 0};
      obj->points.GetPoint(0, o);
      out << int{e.kind} << " '" << obj->GetText() << "' w" << obj->WrapWidth << " at " << o.x << "," << o.y
          << " frame " << int{obj->Block1.FrameOn} << "\n";
    }
    // The records' bytes hold the object's blob addresses, which a redo
    // may move: the objects are compared by what they hold.
    return out.str() + "entities " + std::to_string(Stored().size());
  }
  static std::vector<EntRecord> Kind(int32_t kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  std::string answer = "Hello";
  bool accept = true;
  int editorRuns = 0;
  std::string savedFont_;
};

TEST_F(ParagraphCommandTest, WithoutWrappingTheParagraphIsPlacedWhenTheEditorReturns) {
  Savevar.Set<double>(ts::kTextAngle, 0.3);
  SetSavevarTextAlignWord(0x01020000);
  ParaTextDefaults.Angle = 1.0;
  ParaTextDefaults.HAlign = 2;
  undo->AddStop();
  const std::string before = Paragraphs();
  menu_enter(kMenuRichPara);
  // While it runs the drawing's text angle and alignment are the paragraph's.
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAngle), 1.0);
  EXPECT_EQ(SavevarTextHAlign(), 2);
  Pick(10, 20);
  EXPECT_EQ(editorRuns, 1);
  const std::vector<EntRecord> placed = Kind(kEntRtfText);
  ASSERT_EQ(placed.size(), 1u);
  const TKVRTFText* obj = ParaTextOf(placed[0]);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetText(), "Hello");
  EXPECT_EQ(obj->WrapWidth, 0.0);
  EXPECT_EQ(Copy(obj->Block1.IsPlain), 0);
  EXPECT_EQ(Copy(obj->Block2.FontKind), 1);  // rich text starts in the TrueType face
  undo->AddStop();
  const std::string after = Paragraphs();
  EXPECT_NE(after, before);
  undo->UndoStep();
  EXPECT_EQ(Paragraphs(), before);
  undo->RedoStep();
  EXPECT_EQ(Paragraphs(), after);
  Exit();
  EXPECT_NE(Menu(), kMenuRichPara);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAngle), 0.3);
  EXPECT_EQ(SavevarTextAlignWord(), 0x01020000u);
}

TEST_F(ParagraphCommandTest, WithWrappingTheSecondPointGivesTheWidth) {
  ParaTextDefaults.WrapOn = 1;
  menu_enter(kMenuPlainPara);
  Pick(0, 0);
  EXPECT_TRUE(Kind(kEntPlainText).empty());
  Pick(120, 35);  // projected onto the text direction
  std::vector<EntRecord> placed = Kind(kEntPlainText);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(ParaTextOf(placed[0])->WrapWidth, 120.0, 1e-9);
  // F6 while the next width is dragged places it without a width.
  Pick(0, -100);
  FnKey(6);
  placed = Kind(kEntPlainText);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(ParaTextOf(placed[1])->WrapWidth, 0.0);
  Exit();
}

TEST_F(ParagraphCommandTest, ACancelledEditorForgetsTheOrigin) {
  accept = false;
  menu_enter(kMenuRichPara);
  Pick(5, 5);
  EXPECT_TRUE(Kind(kEntRtfText).empty());
  accept = true;
  Pick(50, 60);
  EXPECT_EQ(editorRuns, 2);
  const std::vector<EntRecord> placed = Kind(kEntRtfText);
  ASSERT_EQ(placed.size(), 1u);
  point o;
  ParaTextOf(placed[0])->points.GetPoint(0, o);
  EXPECT_DOUBLE_EQ(o.x, 50.0);
  Exit();
}

TEST_F(ParagraphCommandTest, KeysSetTheNextParagraphAndTheNextRun) {
  menu_enter(kMenuRichPara);
  FnKey(4);  // frame on
  Pick(0, 0);
  Exit();
  EXPECT_EQ(ParaTextDefaults.FrameOn, 1);
  menu_enter(kMenuRichPara);
  Pick(0, 50);
  Exit();
  const std::vector<EntRecord> placed = Kind(kEntRtfText);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(ParaTextOf(placed[0])->Block1.FrameOn, 1);
  EXPECT_EQ(ParaTextOf(placed[1])->Block1.FrameOn, 1);
  // The frame is generated with the text: a polygon among the pieces.
  const TKVRTFText* obj = ParaTextOf(placed[1]);
  ASSERT_NE(obj, nullptr);
  EXPECT_GT(obj->FrameCorners[1].x, obj->FrameCorners[0].x);
}

TEST_F(ParagraphCommandTest, TheFrameKeyEditsTheFramesPropertiesThroughTheirMenu) {
  menu_enter(kMenuRichPara);
  const int32_t depth = Depth();
  FnKey(4);  // frame on
  FnKey(5);  // the frame's properties
  EXPECT_GT(Depth(), depth);
  FnKey(2);  // its weight
  TypeInField("5");
  EXPECT_EQ(Depth(), depth);  // back in the command after one value
  EXPECT_EQ(Copy(ParaTextDefaults.FrameProps.weight), 5);
  Pick(0, 0);
  Exit();
  const std::vector<EntRecord> placed = Kind(kEntRtfText);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(Copy(ParaTextOf(placed[0])->Block1.FrameProps.weight), 5);
}

TEST_F(ParagraphCommandTest, ExplodingParagraphsLeavesTheirPiecesAndCountsThem) {
  menu_enter(kMenuRichPara);
  for (int i = 0; i < 3; ++i) Pick(0, -30.0 * i);
  ASSERT_EQ(Kind(kEntRtfText).size(), 3u);
  FnKey(17);  // Shift+F7
  SetSavevarSelMode(kSelEntity);
  for (int i = 0; i < 3; ++i) Click(3, -30.0 * i - 3);
  EXPECT_TRUE(Kind(kEntRtfText).empty());
  const std::vector<EntRecord> texts = Kind(kEntText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text.text.str(), "Hello");
  // One pick explodes one paragraph: each says it counted one.
  int counts = 0;
  for (const PanelWrite& w : sink.writes)
    if (w.panel == platform::Panel::Error &&
        w.text.substr(std::min(w.text.find_first_not_of(' '), w.text.size())) == "1" + msg_get(kMsgParaExploded))
      ++counts;
  EXPECT_EQ(counts, 3);
  Exit();
  Exit();
}

}  // namespace
}  // namespace krvn::test
