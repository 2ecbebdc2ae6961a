// The fill dialog under the offscreen platform: its controls clicked and
// typed into as a user does, its record and its preview checked.

#include "controls/fill_dialog.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <cstring>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FillDialogTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    UseDefaultProps();
    FillSettingsDefaults(settings);
    settings.fillColour = 2;
    settings.patternColour = 4;
    settings.patternStyle = 5;
  }
  static bool Same(const FillSettings& a, const FillSettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static QRgb Rgb(uint32_t v) { return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
  FillSettings settings;
};

TEST_F(FillDialogTest, TheTwoKindsOfFillSwitchTheirGroups) {
  TFBmpFill d;
  d.Load(settings);
  EXPECT_TRUE(d.ChkFill->isChecked());
  EXPECT_FALSE(d.EImage->isEnabled());
  d.ChkImg->click();
  EXPECT_FALSE(d.ChkFill->isChecked());
  EXPECT_FALSE(d.ComboPattern->isEnabled());
  EXPECT_FALSE(d.PaintRefresh->isEnabled());
  EXPECT_TRUE(d.EImage->isEnabled());
  EXPECT_TRUE(d.BtnBrowse->isEnabled());
  EXPECT_EQ(d.Settings().bitmapFill, 1);
  d.ChkFill->click();
  EXPECT_TRUE(d.ComboPattern->isEnabled());
  EXPECT_FALSE(d.EImage->isEnabled());
  EXPECT_EQ(d.Settings().bitmapFill, 0);

  d.ComboPattern->setCurrentIndex(0);  // solid: no pattern colour
  EXPECT_FALSE(d.PPatternClr->isEnabled());
  EXPECT_FALSE(d.ChkPatternEntColor->isEnabled());
  EXPECT_FALSE(d.Label3->isEnabled());
  d.ComboPattern->setCurrentIndex(2);
  EXPECT_TRUE(d.PPatternClr->isEnabled());
}

TEST_F(FillDialogTest, ThePreviewShowsTheFillAndThePatternColours) {
  StateRec.props.color = 3;
  TFBmpFill d;
  d.resize(500, 300);
  d.Load(settings);
  d.ComboPattern->setCurrentIndex(0);
  d.show();
  QApplication::processEvents();
  QImage shot = d.PaintRefresh->grab().toImage();
  const QPoint mid(shot.width() / 2, shot.height() / 2);
  EXPECT_EQ(shot.pixel(mid), Rgb(ClrDisplayRGB(2)));

  d.ChkFillEntColor->click();  // the entity's colour, its panel hidden
  EXPECT_TRUE(d.PSolidClr->isHidden());
  EXPECT_EQ(d.PreviewFillColour(), ClrDisplayRGB(3) & 0xFFFFFF);
  shot = d.PaintRefresh->grab().toImage();
  EXPECT_EQ(shot.pixel(mid), Rgb(ClrDisplayRGB(3)));
  EXPECT_EQ(d.Settings().fillInEntityColour, 1);
  d.hide();
}

TEST_F(FillDialogTest, CancelInAnyFormLeavesTheCallersRecord) {
  const FillSettings before = settings;
  auto pickAndCancel = [](std::function<void(TFBmpFill&)> cancel) {
    WhenModalShows([cancel](QWidget* w) {
      auto& d = *static_cast<TFBmpFill*>(w);
      d.PickColour = [](int32_t& c) {
        c = kTrueColorBase + 0x00FF00;
        return true;
      };
      d.PSolidClr->click();
      EXPECT_EQ(d.Settings().fillColour, kTrueColorBase + 0x00FF00);
      cancel(d);
    });
  };
  pickAndCancel([](TFBmpFill& d) { d.BtnCancel->click(); });
  EXPECT_FALSE(EditFillSettings(settings));
  pickAndCancel([](TFBmpFill& d) { QTest::keyClick(d.ComboPattern, Qt::Key_Escape); });
  EXPECT_FALSE(EditFillSettings(settings));
  pickAndCancel([](TFBmpFill& d) { QTest::mouseClick(d.GrpFill, Qt::RightButton); });
  EXPECT_FALSE(EditFillSettings(settings));
  EXPECT_TRUE(Same(settings, before));
}

TEST_F(FillDialogTest, ConfirmingTakesTheControlsAndATypedImageName) {
  WhenModalShows([](QWidget* w) {
    auto& d = *static_cast<TFBmpFill*>(w);
    d.ChkImg->click();
    d.ChkImgAspect->setChecked(false);
    d.EImage->setText("/images/typed without browsing.jpg");
    QTest::keyClick(d.EImage, Qt::Key_Return);  // Enter anywhere confirms
  });
  ASSERT_TRUE(EditFillSettings(settings));
  EXPECT_EQ(settings.bitmapFill, 1);
  EXPECT_EQ(settings.keepAspect, 0);
  EXPECT_EQ(FillImageName(settings), "/images/typed without browsing.jpg");

  WhenModalShows([](QWidget* w) {
    auto& d = *static_cast<TFBmpFill*>(w);
    d.BrowseImage = [](std::string& name) {
      EXPECT_EQ(name, "/images/typed without browsing.jpg");  // starts from the edit
      name = "/images/chosen.png";
      return true;
    };
    d.BtnBrowse->click();
    d.ChkFill->click();
    d.ComboPattern->setCurrentIndex(6);
    QTest::mouseClick(d.GrpImage, Qt::MiddleButton);
  });
  ASSERT_TRUE(EditFillSettings(settings));
  EXPECT_EQ(settings.bitmapFill, 0);
  EXPECT_EQ(settings.patternStyle, 6);
  EXPECT_EQ(FillImageName(settings), "/images/chosen.png");
}

TEST_F(FillDialogTest, PatternItemsShowASwatchBesideTheirName) {
  TFBmpFill d;
  d.Load(settings);
  d.ComboPattern->setItemText(0, "Solid");
  const auto item = [&](int index) {
    QImage img(160, 23, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    d.ComboPatternDrawItem(p, index, img.rect());
    return img;
  };
  const auto black = [](const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 100;
    return n;
  };
  // The swatch: 15 x 15 at the left, 2 pixels in, centred in height.
  const QRect swatch(2, 4, 15, 15);
  const QImage solid = item(0);
  EXPECT_EQ(black(solid, swatch), 15 * 15) << "solid black";
  EXPECT_EQ(solid.pixel(0, 0), qRgb(255, 255, 255)) << "the item is white, not left as it was";
  EXPECT_EQ(solid.pixel(159, 22), qRgb(255, 255, 255));
  EXPECT_GT(black(solid, QRect(22, 2, 136, 19)), 0) << "the name in black";
  EXPECT_EQ(black(solid, QRect(17, 2, 5, 19)), 0) << "5 pixels between swatch and name";

  const QImage horizontal = item(1);
  const int inked = black(horizontal, swatch);
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, 15 * 15 / 2) << "lines, not a solid swatch";
  // Horizontal lines: every row of the swatch is either all ink or none.
  for (int y = swatch.top(); y <= swatch.bottom(); ++y) {
    const int row = black(horizontal, QRect(swatch.left(), y, 15, 1));
    EXPECT_TRUE(row == 0 || row == 15) << "row " << y;
  }
}

}  // namespace
}  // namespace krvn::test
