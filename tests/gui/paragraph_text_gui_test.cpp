// Paragraph text in the real window: from the text command's Shift+F8 an
// origin is clicked, the editor (answered here) returns the text, and the
// paragraph is stored and shown.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cmath>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/entity_text.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/paragraph/para_command.h"
#include "text/paragraph/para_text.h"

namespace krvn::test {
namespace {

class ParagraphTextGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Paragraphs.kvd"), nullptr);
    gridSnapOff();
    ResetParaTextDefaults();
    SetParaEditorRunner([](ParaEditRequest& r) {
      r.text = "{Hello}";
      return true;
    });
  }
  void TearDown() override {
    SetParaEditorRunner(nullptr);
    RealWindowTest::TearDown();
  }
};

TEST_F(ParagraphTextGuiTest, AParagraphPlacedByAClickIsStoredAndShown) {
  // About 30 pixels of text height in the current view.
  const double perPixel = std::abs(drawingAt(QPoint(0, 30)).y - drawingAt(QPoint(0, 0)).y) / 30.0;
  Savevar.Set<double>(text_settings::kTextSize, 30 * perPixel);
  key(Qt::Key_F6, Qt::ShiftModifier);  // root key 16: Text
  key(Qt::Key_F8, Qt::ShiftModifier);  // Shift+F8: rich paragraph text
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage blank = screen();
  const QPoint at(200, 200);
  click(at);
  std::vector<EntRecord> placed;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntRtfText) placed.push_back(e);
  ASSERT_EQ(placed.size(), 1u);
  const TKVRTFText* obj = ParaTextOf(placed[0]);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetText(), "{Hello}");
  // The text hangs below the origin (top alignment), to its right.
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const QRect area(at.x(), at.y(), 120, 40);
  EXPECT_GT(inkCount(shown, area), inkCount(blank, area) + 20);
  // The exit key leaves the paragraph command, back in the text command.
  const int32_t depth = MState().mstate_depth;
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_LT(MState().mstate_depth, depth);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
