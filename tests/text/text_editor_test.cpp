// The paragraph text editor under the offscreen platform: what it shows for
// a code string, what it hands back, its height box and its key rules.
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>

#include <string>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "text/editor/text_editor.h"

namespace krvn::test {
namespace {

class TextEditorTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
    SetSavevarUnitSystem(7);
    setMessageTexts("KrvnWin.Msg", {{4713, "low "}, {4714, "high "}});
  }
};

TEST_F(TextEditorTest, RichTextComesBackAsTheCodeStringItWasLoadedFrom) {
  TfTextEditor ed;
  ed.Prepare(1, 4811, 0, false, "{\\H1.5x;b}c", "DejaVu Sans", 8.0);
  EXPECT_EQ(ed.Editor->toPlainText().toStdString(), "bc");
  EXPECT_FALSE(ed.BtnSpellCheck->isVisible());
  EXPECT_FALSE(ed.BtnSpellCheck->isVisibleTo(&ed));
  EXPECT_EQ(ed.Result(), "{\\H1.500000x;b\\H0.666667x;c}");
  // A backslash typed in rich text is stored escaped.
  ed.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(ed.Editor, "\\");
  EXPECT_EQ(ed.Result(), "{\\H1.500000x;b\\H0.666667x;c\\\\}");
}

TEST_F(TextEditorTest, RawAndPlainModesStoreWhatWasTyped) {
  TfTextEditor raw;
  raw.Prepare(1, 4811, 1, false, "{a\\Pb}", "DejaVu Sans", 8.0);
  EXPECT_EQ(raw.Editor->toPlainText().toStdString(), "a\nb");
  raw.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(raw.Editor, "\\");
  EXPECT_EQ(raw.Result(), "{a\\Pb\\}");

  TfTextEditor plain;
  plain.Prepare(1, 4811, 0, true, "{x}", "DejaVu Sans", 8.0);
  EXPECT_FALSE(plain.Panel1->isVisibleTo(&plain));
  plain.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(plain.Editor, "\\");
  EXPECT_EQ(plain.Result(), "{x\\\\}");
}

TEST_F(TextEditorTest, HeightsOutsideAQuarterToEightTimesTheBaseAreRefused) {
  TfTextEditor ed;
  const double h0 = 8.0;  // 6.35 mm
  ed.Prepare(1, 4811, 0, false, "{ab}", "DejaVu Sans", h0);
  ed.Editor->selectAll();
  const std::string before = ed.CBFontHeight->currentText().toStdString();
  EXPECT_FALSE(ed.ApplyHeightText("57.15"));  // 9 x h0 in millimetres
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.rfind(msg_get(4714), 0), 0u);
  EXPECT_EQ(ed.CBFontHeight->currentText().toStdString(), before);
  EXPECT_FALSE(ed.ApplyHeightText("0.635"));
  EXPECT_EQ(dialogs.back().text.rfind(msg_get(4713), 0), 0u);
  EXPECT_TRUE(ed.ApplyHeightText("12.7"));
  EXPECT_EQ(ed.Result(), "{\\H2.000000x;ab}");
}

TEST_F(TextEditorTest, AnEmptyTextKeepsOkOffAndCtrlEnterDoesNothing) {
  TfTextEditor ed;
  ed.Prepare(1, 4811, 0, false, "{}", "DejaVu Sans", 8.0);
  EXPECT_FALSE(ed.BtnOk->isEnabled());
  ed.show();
  QTest::keyClick(ed.Editor, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(ed.isVisible());
  QTest::keyClicks(ed.Editor, "a");
  EXPECT_TRUE(ed.BtnOk->isEnabled());
  QTest::keyClick(ed.Editor, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(ed.isVisible());
  EXPECT_EQ(ed.result(), QDialog::Accepted);
}

TEST_F(TextEditorTest, TheStringEditorKeepsOneLine) {
  TfTextEditor ed;
  ed.WantReturns = false;
  ed.Prepare(1, 4811, 0, true, "{ab}", "DejaVu Sans", 10.0);
  ed.Editor->setPlainText("one\ntwo");
  EXPECT_EQ(ed.Editor->document()->blockCount(), 1);
  EXPECT_EQ(ed.Result(), "onetwo");
}

TEST_F(TextEditorTest, ItReopensWhereItWasClosedWithItsZoomAndAClickOnTheLabelResetsTheZoom) {
  {
    TfTextEditor ed;
    ed.Prepare(1, 4811, 0, false, "{ab}", "DejaVu Sans", 10.0);
    ed.show();
    ed.setGeometry(60, 70, 420, 260);
    ed.CurrentZoom->setValue(150);
    QTest::mouseClick(ed.BtnOk, Qt::LeftButton);
  }
  TfTextEditor again;
  again.Prepare(1, 4811, 0, false, "{ab}", "DejaVu Sans", 10.0);
  again.show();
  EXPECT_EQ(again.geometry(), QRect(60, 70, 420, 260));
  EXPECT_EQ(again.CurrentZoom->value(), 150);
  QTest::mouseClick(again.ZoomLabel, Qt::LeftButton);
  EXPECT_EQ(again.CurrentZoom->value(), 100);
  QTest::mouseClick(again.BtnCancel, Qt::LeftButton);
  EXPECT_FALSE(again.isVisible());
}

}  // namespace
}  // namespace krvn::test
