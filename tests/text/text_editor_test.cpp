// The paragraph text editor under the offscreen platform: what it shows for
// a code string, what it hands back, its height box and its key rules.
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>

#include <string>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "text/choosers/font_sample_delegate.h"
#include "text/editor/code_text.h"
#include "text/editor/text_editor.h"
#include "fonts/font_cache.h"
#include "text/paragraph/spell_check.h"
#include "fonts/default_fonts.h"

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
  // The spelling button stays hidden while the speller is switched off.
  Write_Ini_Bool("General", "SpellChecker", false);
  TKRVNSpeller::Free();
  TfTextEditor ed;
  ed.Prepare(1, 4811, 0, false, "{\\H1.5x;b}c", "DejaVu Sans", 8.0);
  TKRVNSpeller::Free();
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

// The pixel size the document shows for the character at pos.
int ShownPixels(const TfTextEditor& ed, int pos) {
  QTextCursor c(ed.Editor->document());
  c.setPosition(pos + 1);
  return c.charFormat().font().pixelSize();
}

TEST_F(TextEditorTest, ZoomScalesWhatIsShownAndEveryHeightStays) {
  TfTextEditor ed;
  // 1.37 x 8 is shown at 22 pixels, which by itself would stand for 11.
  ed.Prepare(1, 4811, 0, false, "{\\H1.37x;b}c", "DejaVu Sans", 8.0);
  const std::string loaded = ed.Result();
  ASSERT_EQ(loaded, "{\\H1.370000x;b\\H0.729927x;c}");
  for (const int zoom : {200, 33, 400, 25, 137, 100}) {
    ed.CurrentZoom->setValue(zoom);
    EXPECT_EQ(ed.Zoom(), zoom);
    EXPECT_EQ(ShownPixels(ed, 0), ZoomedPixels(22, zoom)) << zoom;
    EXPECT_EQ(ShownPixels(ed, 1), ZoomedPixels(16, zoom)) << zoom;
    EXPECT_EQ(ed.Result(), loaded) << zoom;
  }
  // A height set while zoomed stands for what the box says, and keeps it
  // through later zooms; typed characters take the height at the caret.
  ed.CurrentZoom->setValue(200);
  ed.Editor->selectAll();
  ASSERT_TRUE(ed.ApplyHeightText("12.7"));  // twice h0
  EXPECT_EQ(ShownPixels(ed, 0), 64);
  EXPECT_EQ(ed.Result(), "{\\H2.000000x;bc}");
  ed.CurrentZoom->setValue(33);
  ed.Editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(ed.Editor, "x");
  ed.CurrentZoom->setValue(100);
  EXPECT_EQ(ShownPixels(ed, 2), 32);
  EXPECT_EQ(ed.Result(), "{\\H2.000000x;bcx}");
}

TEST_F(TextEditorTest, PlainAndRawTextAreZoomedToo) {
  TfTextEditor ed;
  ed.Prepare(1, 4811, 0, true, "{ab}", "DejaVu Sans", 8.0);
  ed.CurrentZoom->setValue(250);
  EXPECT_EQ(ed.Editor->font().pixelSize(), 40);
  ed.CurrentZoom->setValue(30);
  ed.CurrentZoom->setValue(100);
  EXPECT_EQ(ed.Editor->font().pixelSize(), 16);
  EXPECT_EQ(ed.Result(), "{ab}");
}

TEST_F(TextEditorTest, PastedTextTakesThePalettesColoursAndKnownFaces) {
  const int32_t index = ColorToPaletteIndex(0x563412, false);
  TfTextEditor ed;
  ed.Prepare(1, 4811, 0, false, "{a}", "DejaVu Sans", 8.0);
  ed.show();
  auto* mime = new QMimeData;
  mime->setHtml(
      "<span style=\"font-family:'No Such Face Here'; color:#123456\">xy</span>"
      "<span style=\"font-family:'DejaVu Sans Mono'; color:#123456\">z</span>");
  QApplication::clipboard()->setMimeData(mime);
  ed.Editor->moveCursor(QTextCursor::End);
  ed.Editor->paste();
  ASSERT_EQ(ed.Editor->toPlainText().toStdString(), "axyz");
  const uint32_t rgb = ClrDisplayRGB(index);
  const QColor palette(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
  for (int pos = 1; pos <= 3; ++pos) {
    QTextCursor c(ed.Editor->document());
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    EXPECT_EQ(f.foreground().color().rgb(), palette.rgb()) << pos;
    const QStringList families = f.fontFamilies().toStringList();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.front().toStdString(), pos < 3 ? DefaultFonts.trueTypeFont : "DejaVu Sans Mono") << pos;
  }
  ed.reject();
}

TEST_F(TextEditorTest, TheFontListShowsEachFontsSampleBesideItsName) {
  TfTextEditor ed;
  ed.Prepare(1, 4811, 0, false, "{a}", "DejaVu Sans", 8.0);
  auto* list = dynamic_cast<FontSampleDelegate*>(ed.CBFontName->itemDelegate());
  ASSERT_NE(list, nullptr);
  EXPECT_GE(ed.CBFontName->view()->minimumWidth(), list->SampleLeft() + list->SampleWidth());
  int trueType = -1, vector = -1;
  for (int i = 0; i < ed.CBFontName->count(); ++i) {
    const int kind = ed.CBFontName->itemData(i, FontSampleDelegate::kKindRole).toInt();
    if (kind == kFontKindTrueType && trueType < 0) trueType = i;
    if (kind == kFontKindVector && vector < 0) vector = i;
  }
  ASSERT_GE(trueType, 0);
  std::vector<int> items{trueType};
  if (vector >= 0) items.push_back(vector);  // where the support tree lists vector fonts
  for (const int item : items) {
    QImage image(list->SampleLeft() + list->SampleWidth(), 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.initFrom(ed.CBFontName->view());
    option.rect = image.rect();
    option.state &= ~QStyle::State_Selected;
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    {
      QPainter p(&image);
      list->paint(&p, option, ed.CBFontName->model()->index(item, 0));
    }
    auto ink = [&](int from, int to) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x) n += qGray(image.pixel(x, y)) < 160;
      return n;
    };
    EXPECT_GT(ink(18, list->SampleLeft()), 10) << item;  // the name
    EXPECT_GT(ink(list->SampleLeft(), image.width()), 10) << item;  // the sample
    // The picture marks TrueType items only.
    EXPECT_EQ(ink(0, 16) > 0, item == trueType) << item;
  }
}

}  // namespace
}  // namespace krvn::test
