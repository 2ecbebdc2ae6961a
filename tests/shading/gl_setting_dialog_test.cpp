// The shading settings dialog and its light files: the written distance
// form and reading it back whatever the locale writes, the defaults of a
// missing section or key and the clamps of bad values, a file saved and
// loaded again, and Apply, Cancel and "Shade Current View" on the drawing.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <string>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "shading/settings/gl_setting_dialog.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

TEST(LightFileDistance, TheWrittenFormIsFeetInchesAndAFractionAfterPoints) {
  struct Case {
    double inches;
    const char* text;
  } cases[] = {
      {66.5, "5.6.1.2"}, {-18, "-1.6"}, {0, "0"}, {30.5, "2.6.1.2"}, {24, "2"},
      {6, "0.6"},       {0.5, "0.0.1.2"}, {12.03125, "1.0.1.32"}, {-0.25, "-0.0.1.4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LightFileDistToText(c.inches * 32), c.text) << c.inches;
    EXPECT_DOUBLE_EQ(LightFileTextToDist(c.text), c.inches * 32) << c.text;
  }
  // Parts of a unit round to whole units.
  EXPECT_EQ(LightFileDistToText(32.4), "0.1");
  // A comma separates as well; other distance texts read as distances;
  // nothing readable is 0.
  EXPECT_DOUBLE_EQ(LightFileTextToDist(" 5,6,1,2 "), 66.5 * 32);
  double parsed = 0;
  ASSERT_TRUE(todis_unit("1.2.3", 0, parsed));
  EXPECT_DOUBLE_EQ(LightFileTextToDist("1.2.3"), parsed);
  for (const char* bad : {"", "   ", "abc", "--1"}) EXPECT_EQ(LightFileTextToDist(bad), 0) << bad;
}

class GlSettingDialogTest : public DrawingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
    UseUndo();
    ReadGLShadeSettings(lights, settings);
  }
  GLLights lights{};
  GLShadeSettings settings;
};

TEST_F(GlSettingDialogTest, AnEmptyLightOneSectionLoadsTheDefaults) {
  writeFile("only.lgt", "[LIGHT_1]\r\n");
  GLLights l{};
  GLShadeSettings s;
  ReadLightFile(path("only.lgt"), l, s);
  EXPECT_EQ(s.ambient, 50);
  EXPECT_EQ(s.sunOn, 0);
  EXPECT_EQ(s.sunPos, 0);
  EXPECT_EQ(s.sunIntensity, 10);
  EXPECT_EQ(s.edgeType, 0);
  EXPECT_EQ(s.highlight, 0);
  EXPECT_EQ(s.scale, 100);
  EXPECT_EQ(s.showLights, 1);
  for (int n = 1; n <= kGLLightCount; ++n) {
    const GLLightRec& x = l[static_cast<size_t>(n - 1)];
    EXPECT_EQ(GLLightRecName(x), "LIGHT_" + std::to_string(n));
    EXPECT_EQ(x.position.x, 0);
    EXPECT_EQ(x.position.y, 0);
    EXPECT_EQ(x.position.z, 0);
    EXPECT_EQ(x.colour, 25);
    EXPECT_EQ(x.on, 0);
    EXPECT_EQ(x.castsShadow, n == 1 ? 1 : 0) << n;
  }
  // A file that is not there loads the same.
  GLLights m{};
  ReadLightFile(path("missing.lgt"), m, s);
  EXPECT_EQ(GLLightRecName(m[6]), "LIGHT_7");
  EXPECT_EQ(s.ambient, 50);
}

TEST_F(GlSettingDialogTest, BadValuesTakeTheDefaultsAndTheClamps) {
  writeFile("bad.lgt",
            "[AMBIENT]\r\nIntensity=150\r\n[SUN]\r\nPosition=9\r\nIntensity=-4\r\nON=yes\r\n"
            "[LIGHT_2]\r\nName=A very long name\r\nPositionX=feet\r\nPositionY=1.6\r\nIntensity=16777216\r\n"
            "IsOn=1\r\nCastShadow=x\r\n[LIGHT_3]\r\nIntensity=-1\r\n");
  GLLights l{};
  GLShadeSettings s;
  ReadLightFile(path("bad.lgt"), l, s);
  EXPECT_EQ(s.ambient, 100);
  EXPECT_EQ(s.sunPos, 0);
  EXPECT_EQ(s.sunIntensity, 0);
  EXPECT_EQ(s.sunOn, 0);
  EXPECT_EQ(GLLightRecName(l[1]), "A very lo");
  EXPECT_EQ(l[1].position.x, 0);
  EXPECT_EQ(l[1].position.y, 18 * 32);
  EXPECT_EQ(l[1].colour, 25);
  EXPECT_EQ(l[1].on, 1);
  EXPECT_EQ(l[1].castsShadow, 0);
  EXPECT_EQ(l[2].colour, 25);
}

TEST_F(GlSettingDialogTest, ALightFileSavedFromTheDialogLoadsBackTheSame) {
  TFGlSetting dialog;
  GLLights l = lights;
  l[0].position = point{-18 * 32, 0, 30.5 * 32};
  l[0].on = 1;
  l[0].colour = 0x123456;
  SetGLLightRecName(l[2], "Porch");
  GLShadeSettings s = settings;
  s.ambient = 40;
  s.sunPos = 5;
  s.sunOn = 0;
  dialog.LoadSettings(l, s);
  dialog.BtnSaveClick(path("saved.lgt"));
  const std::string text = readFile("saved.lgt");
  EXPECT_NE(text.find("PositionX=-1.6"), std::string::npos) << text;
  EXPECT_NE(text.find("PositionY=0"), std::string::npos);
  EXPECT_NE(text.find("PositionZ=2.6.1.2"), std::string::npos);

  TFGlSetting other;
  other.LoadSettings(lights, settings);
  other.BtnLoadClick(path("saved.lgt"));
  const GLLightRec& back = other.LightCopy()[0];
  EXPECT_DOUBLE_EQ(back.position.x, -18 * 32);
  EXPECT_DOUBLE_EQ(back.position.z, 30.5 * 32);
  EXPECT_EQ(back.colour, 0x123456);
  EXPECT_EQ(back.on, 1);
  EXPECT_EQ(GLLightRecName(other.LightCopy()[2]), "Porch");
  GLShadeSettings read;
  other.ReadSettings(read);
  EXPECT_EQ(read.ambient, 40);
  EXPECT_EQ(read.sunPos, 5);
  EXPECT_EQ(read.sunOn, 0);
  EXPECT_EQ(read.showLights, 1);
  EXPECT_EQ(read.scale, 100);
}

TEST_F(GlSettingDialogTest, CancelLeavesTheDrawingAndApplyWritesItKeepingZModeAndCursor) {
  SetGLShadeInt("glZmode1", 3);
  SetGLShadeInt("glCursor3D", 1);
  {
    TFGlSetting dialog;
    dialog.LoadSettings(lights, settings);
    dialog.AmbInt->setValue(77);
    dialog.LtOn->click();
    dialog.BtnCancelClick();
    EXPECT_EQ(dialog.Result(), GlSettingResult::Cancel);
  }
  EXPECT_EQ(GetGLShadeInt("glAmbInt", 25), 25);
  EXPECT_FALSE(GetGLLightOn(1));

  TFGlSetting dialog;
  dialog.LoadSettings(lights, settings);
  dialog.AmbInt->setValue(77);
  dialog.BmpSize->setValue(250);
  dialog.RBShowEdge->setChecked(true);
  dialog.LtOn->click();
  dialog.LtShdw->setChecked(false);
  dialog.LtShdw->click();  // on again
  dialog.PosZ->setText(QStringLiteral("96"));
  double z = 0;
  ASSERT_TRUE(todis("96", z));
  dialog.ChkShadow->setChecked(true);
  dialog.OSLength->setText(QStringLiteral("-3"));
  dialog.OSEntColor->setChecked(true);
  dialog.BtnShadeClick();
  EXPECT_EQ(dialog.Result(), GlSettingResult::Shade);
  EXPECT_EQ(GetGLShadeInt("glAmbInt", 0), 77);
  EXPECT_EQ(GetGLShadeInt("glScale", 0), 250);
  EXPECT_EQ(GetGLShadeInt("glEdgTyp", 0), 1);
  EXPECT_EQ(GetGLShadeInt("glZmode1", 0), 3);
  EXPECT_EQ(GetGLShadeInt("glCursor3D", 0), 1);
  EXPECT_TRUE(GetGLLightOn(1));
  EXPECT_TRUE(GetGLLightShadow(1));
  EXPECT_DOUBLE_EQ(GetGLLightPos(1).z, z);
  GLMiscRec m{};
  ReadGLMisc(m);
  EXPECT_EQ(m.shadows, 1);
  const float overshoot = m.overshoot;
  const int32_t edgeColour = m.edgeColour;
  EXPECT_EQ(overshoot, 0.0f) << "a negative overshoot becomes 0";
  EXPECT_EQ(edgeColour, -1);
}

TEST_F(GlSettingDialogTest, ExpressionsAndBadTextsInDistanceFieldsAreShownAsTheirValue) {
  QLineEdit edit;
  edit.setText(QStringLiteral("=2*3"));
  TFGlSetting::ValidateDistanceEdit(&edit);
  EXPECT_NE(edit.text(), QStringLiteral("=2*3"));
  double v = -1;
  ASSERT_TRUE(todis(edit.text().toStdString(), v));
  EXPECT_GT(v, 0);
  edit.setText(QStringLiteral("nonsense"));
  TFGlSetting::ValidateDistanceEdit(&edit);
  ASSERT_TRUE(todis(edit.text().toStdString(), v));
  EXPECT_EQ(v, 0);
  edit.setText(QStringLiteral("-2"));
  TFGlSetting::ValidateDistanceEdit(&edit, true);
  ASSERT_TRUE(todis(edit.text().toStdString(), v));
  EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace krvn::test
