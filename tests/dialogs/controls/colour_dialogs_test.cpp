// The palette dialog and the colour picker under the offscreen platform:
// driven through their controls as a user does, the value handed back and
// the palette table checked.

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <array>
#include <cstring>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "controls/colour_palette_dialog.h"
#include "controls/colour_picker.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ColourDialogsTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    writeDrawingDefaults();
    UseDefaultProps();
    PaletteInit(Palette);
    Write_Ini_Bool("PaletteFile", "Store In Drawing", false);
    SetCurrentPaletteName("Office.pal");
    ASSERT_TRUE(PaletteWrite("Office.pal", false, false));
    StateRec.props.color = 7;
    ColorDialog().PickColour = [](uint32_t& c) {
      c = 0x00336699;
      return true;
    };
  }
  static bool SamePalette(const PaletteTable& a) { return std::memcmp(&a, &Palette, sizeof a) == 0; }
  // Answers the next modal dialog with fn.
  static void Answer(std::function<void(TfColorDlg&)> fn) {
    WhenModalShows([fn](QWidget* w) { fn(*static_cast<TfColorDlg*>(w)); });
  }
};

TEST_F(ColourDialogsTest, CellsNumberRowByRow) {
  struct Case {
    int n, column, row;
  };
  for (const Case& c : {Case{1, 0, 0}, {15, 14, 0}, {16, 0, 1}, {255, 14, 16}}) {
    int32_t col = 0, row = 0;
    ColourCell(c.n, col, row);
    EXPECT_EQ(col, c.column) << c.n;
    EXPECT_EQ(row, c.row) << c.n;
    EXPECT_EQ(CellColour(c.column, c.row), c.n);
  }
  EXPECT_EQ(CellColour(15, 0), 0);
  EXPECT_EQ(CellColour(0, 17), 0);
}

TEST_F(ColourDialogsTest, ATrueColourOpensWithoutASelectionAndComesBackUntouched) {
  int32_t value = 1005;
  Answer([](TfColorDlg& d) {
    EXPECT_EQ(d.Selected(), -1);
    EXPECT_EQ(d.Swatch(), 5u);
    EXPECT_EQ(d.RVal->text(), "5");
    EXPECT_TRUE(d.BtnAdjust->isEnabled());
    EXPECT_FALSE(d.ComboLoad->isEnabled());
    d.BtnOk->click();
  });
  ASSERT_TRUE(PickPaletteColor(kPickPaletteOrTrue, value));
  EXPECT_EQ(value, 1005);

  // The edit button picks a free colour: a true colour comes back.
  Answer([](TfColorDlg& d) {
    d.BtnAdjust->click();
    EXPECT_EQ(d.Selected(), -1);
    QTest::keyClick(d.RVal, Qt::Key_Return);  // Enter anywhere is OK
  });
  value = 3;
  ASSERT_TRUE(PickPaletteColor(kPickPaletteOrTrue, value));
  EXPECT_EQ(value, kTrueColorBase + 0x336699);
}

TEST_F(ColourDialogsTest, PaletteColoursStartOnTheDrawingColourOutsideTheRange) {
  for (int32_t start : {0, 300}) {
    int32_t value = start;
    Answer([](TfColorDlg& d) {
      EXPECT_EQ(d.Selected(), 7);
      EXPECT_FALSE(d.BtnAdjust->isEnabled());
      d.KVColorGridSelectCell(12);
      d.BtnOk->click();
    });
    ASSERT_TRUE(PickPaletteColor(kPickPaletteColour, value));
    EXPECT_EQ(value, 12);
  }
  int32_t index = 4;
  Answer([](TfColorDlg& d) { QTest::mouseClick(d.RVal, Qt::RightButton); });
  EXPECT_FALSE(GetColorIndex(&index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(GetColorIndex(nullptr));
}

TEST_F(ColourDialogsTest, CancelInAnyModeLeavesThePaletteAsBefore) {
  const PaletteTable before = Palette;
  for (int32_t mode = 0; mode <= 3; ++mode) {
    int32_t value = mode == 0 ? 0x102030 : 9;
    Answer([](TfColorDlg& d) {
      d.KVColorGridSelectCell(9);
      if (d.BtnAdjust->isEnabled()) d.BtnAdjust->click();
      if (d.EClrName->isEnabled()) {
        d.EClrName->setText("Renamed");
        d.EClrNameExit();
      }
      QTest::keyClick(d.RVal, Qt::Key_Escape);
    });
    EXPECT_FALSE(PickPaletteColor(mode, value)) << mode;
    EXPECT_EQ(value, mode == 0 ? 0x102030 : 9) << mode;
    EXPECT_TRUE(SamePalette(before)) << mode;
  }
}

TEST_F(ColourDialogsTest, EditsOfThePaletteStayInEffectOnOkWithoutStoringInTheDrawing) {
  const std::string fileBefore = readFile("Support Files/Color Palettes/Office.pal");
  int32_t value = 9;
  Answer([](TfColorDlg& d) {
    EXPECT_TRUE(d.ComboLoad->isEnabled());
    d.BtnAdjust->click();
    d.EClrName->setText("Sky");
    d.EClrNameExit();
    d.BtnOk->click();
  });
  ASSERT_TRUE(PickPaletteColor(kEditPalette, value));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(Palette[9].red, 0x99);
  EXPECT_EQ(Palette[9].green, 0x66);
  EXPECT_EQ(Palette[9].blue, 0x33);
  EXPECT_EQ(TrimBlanks(PaletteColorNameStr(9)), "Sky");
  EXPECT_EQ(readFile("Support Files/Color Palettes/Office.pal"), fileBefore) << "only Save writes the file";
}

TEST_F(ColourDialogsTest, SaveWritesIntoTheChosenFolder) {
  const std::string target = programDir() + "Elsewhere\\Mine";
  writeFile("Elsewhere/keep.txt", "x");
  int32_t value = 2;
  Answer([target](TfColorDlg& d) {
    d.SavePath = [target](std::string& path) {
      EXPECT_NE(path.find("Office.pal"), std::string::npos) << path;
      path = target;
      return true;
    };
    d.BtnSave->click();
    EXPECT_EQ(d.DialogPaletteName(), "Mine.pal");
    d.BtnCancel->click();
  });
  EXPECT_FALSE(PickPaletteColor(kEditPalette, value));
  EXPECT_EQ(readFile("Elsewhere/Mine.pal").size(), readFile("Support Files/Color Palettes/Office.pal").size());
}

TEST_F(ColourDialogsTest, PickerSynchronisesBarsAndEdits) {
  TFormHSV f;
  f.SetStartColour(0x000000FF);  // red
  EXPECT_EQ(f.TrackBarHue->value(), 0);
  EXPECT_EQ(f.TrackBarSaturation->value(), 255);
  EXPECT_EQ(f.TrackBarValue->value(), 255);
  f.TrackBarHue->setValue(120);
  EXPECT_EQ(f.NewColour(), 0x0000FF00u);
  EXPECT_EQ(f.EditGreen->text(), "255");

  f.EditHue->setText("999");
  f.EditChange(f.EditHue);
  EXPECT_EQ(f.TrackBarHue->value(), 360);
  EXPECT_EQ(f.EditHue->text(), "360");
  f.EditRed->setText("");
  f.EditChange(f.EditRed);
  EXPECT_EQ(f.TrackBarRed->value(), 255) << "an emptied edit: the value when shown";

  f.SetColour(0x00808080);  // grey: no hue
  EXPECT_EQ(f.TrackBarSaturation->value(), 0);
  EXPECT_EQ(f.EditHue->text(), "0");

  f.WheelPick(256, 128);  // right of the centre, a radius away
  EXPECT_EQ(f.TrackBarHue->value(), 360);
  EXPECT_EQ(f.TrackBarSaturation->value(), 255);

  f.RunEyeDropper = [](uint32_t& c) {
    c = 0x00010203;
    return true;
  };
  f.PanelEyeDropperClick();
  EXPECT_EQ(f.NewColour(), 0x00010203u);
  EXPECT_TRUE(f.PanelEyeDropper->isEnabled());
}

TEST_F(ColourDialogsTest, PickerGradientBarsFollowTheBars) {
  TFormHSV f;
  f.SetStartColour(0x000000FF);  // red: saturation and value 255
  const auto pixel = [](QLabel* l, int column) {
    const QColor c = l->pixmap().toImage().pixelColor(column, 0);
    return std::array<int, 3>{c.red(), c.green(), c.blue()};
  };
  using C = std::array<int, 3>;
  EXPECT_EQ(pixel(f.ImageHue, 85), (C{0, 255, 0}));
  EXPECT_EQ(pixel(f.ImageHue, 0), (C{255, 0, 0}));
  EXPECT_EQ(pixel(f.ImageHue, 255), (C{255, 0, 0}));
  EXPECT_EQ(pixel(f.ImageSaturation, 0), (C{255, 255, 255}));
  EXPECT_EQ(pixel(f.ImageValue, 0), (C{0, 0, 0}));
  EXPECT_EQ(pixel(f.ImageRed, 200), (C{200, 0, 0}));
  EXPECT_EQ(pixel(f.ImageBlue, 255), (C{0, 0, 255}));

  // A change of hue redraws the saturation and value bars in the new hue.
  f.TrackBarHue->setValue(240);
  EXPECT_EQ(pixel(f.ImageSaturation, 255), (C{0, 0, 255}));
  EXPECT_EQ(pixel(f.ImageValue, 255), (C{0, 0, 255}));
  EXPECT_EQ(f.LabelBlueValue->text(), "255");
  EXPECT_EQ(f.LabelMax[0]->text(), "360");
  EXPECT_EQ(f.LabelMax[3]->text(), "255");
  EXPECT_EQ(f.LabelMin[3]->text(), "0");

  // The up-down buttons step the bar they belong to.
  f.UpDownRed->Step(-1);
  EXPECT_EQ(f.TrackBarRed->value(), 0);
  f.UpDownGreen->Step(5);
  EXPECT_EQ(f.TrackBarGreen->value(), 5);
  EXPECT_EQ(f.UpDownGreen->Position(), 5);

  // The panel stays lowered while a pick runs, and a click then starts none.
  int picks = 0;
  f.RunEyeDropper = [&](uint32_t&) {
    ++picks;
    EXPECT_TRUE(f.PanelEyeDropper->isDown());
    f.PanelEyeDropperClick();
    return false;
  };
  f.PanelEyeDropperClick();
  EXPECT_EQ(picks, 1);
  EXPECT_FALSE(f.PanelEyeDropper->isDown());
}

// The eye dropper's zoom form over a grab: beside the cursor it holds the
// pixel beyond its corner; in zoom mode it is centred on the cursor, holds
// the pixel under it and shows the 16 x 16 block around it enlarged six
// times; switching back hides the block.
TEST_F(ColourDialogsTest, TheEyeDroppersZoomFormFollowsTheCursorInBothModes) {
  QImage shot(300, 200, QImage::Format_RGB32);
  shot.fill(Qt::white);
  shot.setPixelColor(100, 100, QColor(200, 10, 10));
  shot.setPixelColor(101, 101, QColor(10, 200, 10));
  shot.setPixelColor(92, 92, QColor(10, 10, 200));
  QWidget desk;
  desk.resize(shot.size());
  TEyeDropperForm form(shot, &desk);
  EXPECT_EQ(form.size(), QSize(128, 128));

  form.Follow(QPoint(100, 100));
  EXPECT_FALSE(form.Zoom());
  EXPECT_EQ(form.pos(), QPoint(100 - 127, 100 - 127)) << "its bottom-right pixel on the cursor";
  EXPECT_EQ(form.Colour(), 0x000AC80Au) << "the pixel beyond that corner";
  EXPECT_TRUE(form.ZoomImage().isNull());

  form.ToggleZoom();
  ASSERT_TRUE(form.Zoom());
  EXPECT_EQ(form.pos(), QPoint(100 - 64, 100 - 64)) << "centred on the cursor";
  EXPECT_EQ(form.Colour(), 0x000A0AC8u) << "the pixel under the cursor";
  const QImage zoom = form.ZoomImage();
  ASSERT_EQ(zoom.size(), QSize(96, 96));
  EXPECT_EQ(zoom.pixelColor(8 * 6 + 3, 8 * 6 + 3), QColor(200, 10, 10)) << "the cursor's pixel, six times";
  EXPECT_EQ(zoom.pixelColor(3, 3), QColor(10, 10, 200)) << "the block's first pixel";
  EXPECT_EQ(zoom.pixelColor(9 * 6 + 3, 9 * 6 + 3), QColor(10, 200, 10));

  form.Follow(QPoint(5, 5));  // near the edge: what lies outside the grab is black
  EXPECT_EQ(form.ZoomImage().pixelColor(3, 3), QColor(Qt::black));
  form.ToggleZoom();
  EXPECT_TRUE(form.ZoomImage().isNull());
  EXPECT_EQ(form.pos(), QPoint(5 - 127, 5 - 127));
}

TEST_F(ColourDialogsTest, PickerEnterAcceptsAndEscapeCancels) {
  uint32_t colour = 0x00123456;
  WhenModalShows([](QWidget* w) {
    auto& f = *static_cast<TFormHSV*>(w);
    f.TrackBarBlue->setValue(0);
    QTest::keyClick(f.EditRed, Qt::Key_Escape);
  });
  EXPECT_FALSE(PickColorHSV(colour));
  EXPECT_EQ(colour, 0x00123456u);
  WhenModalShows([](QWidget* w) {
    auto& f = *static_cast<TFormHSV*>(w);
    f.TrackBarBlue->setValue(0);
    QTest::keyClick(f.EditRed, Qt::Key_Return);
  });
  EXPECT_TRUE(PickColorHSV(colour));
  EXPECT_EQ(colour, 0x00003456u);
}

}  // namespace
}  // namespace krvn::test
