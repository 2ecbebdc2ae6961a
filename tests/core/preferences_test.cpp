#include "core/preferences.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class PreferencesTest : public test::KrvnTest {
 protected:
  void writeIni(const std::string& body) {
    writeFile("KRVNWIN.Ini", "[Paths]\r\nINSTALL_DIR=" + programDir() + "\r\n" + body);
  }
};

TEST_F(PreferencesTest, MissingKeysGiveTheDefaults) {
  LoadPreferences();
  const Preferences p = Prefs;
  EXPECT_TRUE(p.StrongPrinterChecks);
  EXPECT_FALSE(p.CreateSessionFiles);
  EXPECT_EQ(p.MaxVectors, 15000);
  EXPECT_EQ(p.MaxEntities, 1000);
  EXPECT_EQ(p.DynamicSnapType, 1);
  EXPECT_EQ(p.DynamicSnapDelay, 250);
  EXPECT_EQ(p.HintHideDelay, 2500);
  EXPECT_EQ(p.ScaleCorrectionPercentage, 100);
  EXPECT_DOUBLE_EQ(p.MaxZoom, 5000.0);
  EXPECT_EQ(p.WheelDirection, 1);
  EXPECT_FALSE(p.DrawEllipseAsArcInverted);
  EXPECT_FALSE(p.LeftRightMouseButtonPanningInverted);
  EXPECT_TRUE(p.SpacebarForDistanceInputInverted);
  EXPECT_TRUE(p.EntityContextMenuObeysLayerSearchInverted);
  EXPECT_TRUE(p.MetersShowLeadingZero);
  EXPECT_TRUE(p.SuperscriptedAreasAndVolumes);
  EXPECT_FALSE(p.SelectAllCharSet);
  EXPECT_EQ(p.ScrollKeyMode, 0);
  EXPECT_TRUE(p.AllowShowNesting);
  // The values before any loading are the same defaults.
  ResetGlobalState();
  EXPECT_EQ(Prefs.MaxVectors, 15000);
  EXPECT_TRUE(Prefs.SpacebarForDistanceInputInverted);
  LoadPreferences(true);
  EXPECT_DOUBLE_EQ(Prefs.MaxZoom, 500.0);
}

TEST_F(PreferencesTest, StoredValuesAndTheirTransformations) {
  writeIni(
      "[General]\r\nAuto Extract 2D=False\r\nAuto Extract 3D=false\r\nSelect All Character=a\r\n"
      "Reverse Scroll Wheel Zoom= TRUE \r\nDraw Ellipse As Arc=FALSE\r\nNo Scroll Keys=True\r\n"
      "Max Zoom=250\r\nMeters Show Leading Zero=yes\r\nCreate Session Files=DEFAULT\r\n"
      "PKeyRememberFreeZoom=TRUE\r\n"
      "[Display]\r\nMax Vectors=-5\r\nMax Entities=20\r\n"
      "[Hints]\r\nDelay=0\r\nDynamic Snap Type=3\r\n"
      "[Debug]\r\nInHouseTesting=TRUE\r\n");
  ReadStartupPreferences();
  ASSERT_NE(RememberKey(), nullptr);
  EXPECT_TRUE(RememberKey()->RememberFreeZoom);
  EXPECT_FALSE(RememberKey()->RememberPanScroll);
  EXPECT_TRUE(Prefs.AutoExtract2D);
  EXPECT_FALSE(Prefs.AutoExtract3D);
  EXPECT_TRUE(Prefs.SelectAllCharSet);
  EXPECT_EQ(Prefs.SelectAllChar, 'A');
  EXPECT_EQ(Prefs.WheelDirection, -1);
  EXPECT_TRUE(Prefs.DrawEllipseAsArcInverted);
  EXPECT_TRUE(Prefs.NoScrollKeys);
  EXPECT_EQ(Prefs.ScrollKeyMode, 2);
  EXPECT_DOUBLE_EQ(Prefs.MaxZoom, 250.0);
  EXPECT_FALSE(Prefs.MetersShowLeadingZero);  // any text but "TRUE" is false
  EXPECT_FALSE(Prefs.CreateSessionFiles);     // "DEFAULT" keeps the default
  EXPECT_EQ(Prefs.MaxVectors, 15000);
  EXPECT_EQ(Prefs.MaxEntities, 20);
  EXPECT_EQ(Prefs.HintDelay, 1);
  EXPECT_EQ(Prefs.DynamicSnapType, 3);
  EXPECT_TRUE(Prefs.InHouseTesting);
  EXPECT_EQ(posdef(5, 7), 5);
  EXPECT_EQ(posdef(0, 7), 7);
  EXPECT_EQ(posdef(-1, 7), 7);
}

TEST_F(PreferencesTest, PaperSizes) {
  SetScreenPixelSize(0.5);
  scale_setentry(ScaleTable, 3, 96.0);   // paper factor 1/3
  scale_setentry(ScaleTable, 5, 8.0);    // paper factor 4
  SetSavevarPlotScaleIndex(3);
  ScaleTable.currentIndex = 5;
  const double onPaper = cvpaperdis(false, true, 8.0);
  EXPECT_DOUBLE_EQ(onPaper, 8.0 * 32 / (32.0 / 96.0));
  EXPECT_DOUBLE_EQ(cvpaperdis(false, false, onPaper), 8.0);
  // The window's scale: with the flag, or while plotting commands work.
  EXPECT_DOUBLE_EQ(cvpaperdis(true, false, 32.0), 4.0);
  WindowScaleSwitch = true;
  EXPECT_DOUBLE_EQ(cvpaperdis(false, false, 32.0), 4.0);
  EXPECT_DOUBLE_EQ(cvpaperdis(false, true, 8.0), onPaper);  // to paper always at the plot scale
  WindowScaleSwitch = false;

  // No scale list: nothing to convert by, and no infinite sizes.
  SetSavevarPlotScaleIndex(0);
  EXPECT_DOUBLE_EQ(cvpaperdis(false, true, 8.0), 8.0);
}

}  // namespace
}  // namespace krvn
