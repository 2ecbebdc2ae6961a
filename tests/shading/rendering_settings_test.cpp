// The sun-shading plug-in's rendering parameters: the record that crosses
// into the plug-in, byte for byte, the rows of the entity-kind filter, the
// size threshold of a percentage of the model, and the dialog that edits
// them with the object viewer's settings.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>

#include <cstring>
#include <vector>

#include "commands/function_labels.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "platform/qt_text.h"
#include "shading/lumbrix_nx/rendering_parameters.h"
#include "shading/lumbrix_nx/rendering_settings_dialog.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

TEST(LumbrixParameters, TheRecordOfTheDefaultsIsTheGoldenBytes) {
  TLumbrixNXParameters p;
  std::vector<uint8_t> kinds;
  const lumbrix::ILumbrixNXParameters r = BuildParameters(p, kinds);
  const uint8_t golden[32] = {
      0x01, 0x00, 0x00, 0x00,                          // materials by layer
      0x01, 0x00, 0x00, 0x00,                          // external references bound
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00,              // last view, smart 2D/3D, symbols 2D/3D, kind filter
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no kinds: a null address
      0x00, 0x00,                                      // count, size filter
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x40,  // 160.0
  };
  ASSERT_EQ(sizeof r, sizeof golden);
  EXPECT_EQ(std::memcmp(&r, golden, sizeof golden), 0);
}

TEST(LumbrixParameters, TheKindsTravelAsACopyTheCallerKeeps) {
  TLumbrixNXParameters p;
  p.MaterialAssignment = 0x80;  // only the low seven bits cross
  p.EntityTypeFilterOn = true;
  p.SetEntityTypes({1, 34});
  p.SetSmallerThanSize(1e-7);
  EXPECT_EQ(p.SmallerThanSize(), 160.0);
  std::vector<uint8_t> kinds;
  const lumbrix::ILumbrixNXParameters r = BuildParameters(p, kinds);
  const uint8_t* at = r.excludedTypes;
  ASSERT_EQ(at, kinds.data());
  EXPECT_EQ(r.excludedTypeCount, 2);
  EXPECT_EQ(at[0], 1);
  EXPECT_EQ(at[1], 34);
  EXPECT_EQ(r.materialsByLayer, 0);
  EXPECT_EQ(r.typeFilterOn, 1);
}

TEST(LumbrixParameters, RowsMapToKindsAndLabels) {
  struct Case {
    int32_t row;
    uint8_t kind;
    int32_t label;
  } cases[] = {{0, 1, 1236}, {25, 26, 1261}, {26, 31, 1432}, {27, 32, 1433}, {28, 34, 1434}, {30, 36, 1436},
               {31, 255, 0}, {-1, 255, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RowToKind(c.row), c.kind) << c.row;
    EXPECT_EQ(RowLabel(c.row), c.label) << c.row;
    if (c.kind != 255) {
      EXPECT_EQ(KindToRow(c.kind), c.row);
    }
  }
  EXPECT_EQ(KindToRow(33), -1);
  EXPECT_EQ(KindToRow(27), -1);
}

TEST(LumbrixParameters, APercentOfTheModelSizeIsTheThreshold) {
  EXPECT_DOUBLE_EQ(PercentThreshold(9000, 25), 2250);
  EXPECT_DOUBLE_EQ(PercentThreshold(9000, 1), 90);
  EXPECT_DOUBLE_EQ(PercentThreshold(9000, 7), 180) << "any other entry counts as 2 %";
  EXPECT_DOUBLE_EQ(PercentThreshold(0, 25), 160) << "an empty model gives the default";
}

class RenderingSettingsTest : public DrawingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
  }
  void AddLine(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
  }
  LyrRecord layer;
};

TEST_F(RenderingSettingsTest, TwentyFivePercentOfAModel4000By3000By9000Is2250) {
  AddLine(point{0, 0, 0}, point{4000, 3000, 9000});
  ModeRecord mode;
  mode_init(mode);
  EXPECT_DOUBLE_EQ(ModelSize(mode), 9000);
  TRenderingSettingsDlg dialog;
  dialog.LoadControls();
  EXPECT_TRUE(dialog.RBPercent->isChecked()) << "the first showing switches to percent";
  dialog.ChkSmallerThan->setChecked(true);
  dialog.CBPercent->setCurrentIndex(4);  // 25
  TLumbrixNXParameters p;
  dialog.StoreParameters(p);
  EXPECT_TRUE(p.SmallerThanFilterOn);
  EXPECT_DOUBLE_EQ(p.SmallerThanSize(), 2250);
}

TEST_F(RenderingSettingsTest, CheckedRowsGiveTheirKindsInRowOrderAndTheIndicatorTheirCaptions) {
  TRenderingSettingsDlg dialog;
  dialog.LoadControls();
  dialog.ChkEntityType->setChecked(true);
  dialog.TypeList->item(28)->setCheckState(Qt::Checked);  // Wall
  dialog.TypeList->item(0)->setCheckState(Qt::Checked);   // Line
  EXPECT_EQ(dialog.CheckedKinds(), (std::vector<uint8_t>{1, 34}));
  const QString want = platform::Cp1252ToQString(lbl_caption(1236) + ", " + lbl_caption(1434));
  EXPECT_EQ(dialog.TypeIndicator->text(), want);
  EXPECT_TRUE(dialog.TypeList->isEnabled());
  dialog.ChkEntityType->setChecked(false);
  EXPECT_TRUE(dialog.TypeIndicator->text().isEmpty());
  EXPECT_FALSE(dialog.TypeList->isEnabled());
}

TEST_F(RenderingSettingsTest, AnAbsoluteSizeOfZeroReadsBackAsAThousandthAndCancelKeepsTheEdits) {
  TRenderingSettingsDlg dialog;
  dialog.LoadControls();
  dialog.ChkSmallerThan->setChecked(true);
  dialog.RBAbsolute->setChecked(true);
  EXPECT_TRUE(dialog.EAbsolute->isEnabled());
  EXPECT_FALSE(dialog.CBPercent->isEnabled());
  dialog.EAbsolute->setText(QStringLiteral("0"));
  dialog.AbsoluteExit();
  TLumbrixNXParameters absolute;
  dialog.StoreParameters(absolute);
  EXPECT_DOUBLE_EQ(absolute.SmallerThanSize(), 0.001);
  dialog.RBMaterialsByColor->setChecked(true);
  dialog.ChkGroundPlane->setChecked(true);
  dialog.CancelBtnClick();
  EXPECT_EQ(SvViewerObjectsBy(), 1);
  EXPECT_TRUE(SvViewerGroundPlane());
  const TLumbrixNXParameters& p = dialog.GetParameters();
  EXPECT_EQ(p.MaterialAssignment, 0);
  EXPECT_TRUE(p.SmallerThanFilterOn);
}

TEST_F(RenderingSettingsTest, NeverShownTheParametersAreTheDefaultsWithTheViewersTwoChoices) {
  SetSvViewerObjectsBy(1);
  SetSvViewerRememberLastView(true);
  TRenderingSettingsDlg dialog;
  const TLumbrixNXParameters& p = dialog.GetParameters();
  EXPECT_EQ(p.MaterialAssignment, 0);
  EXPECT_TRUE(p.RememberLastView);
  EXPECT_EQ(p.XRefHandling, 1);
  EXPECT_TRUE(p.SmartEntityExtract3D);
  EXPECT_FALSE(p.SmartEntityExtract2D);
  EXPECT_FALSE(p.EntityTypeFilterOn);
  EXPECT_TRUE(p.EntityTypes().empty());
  EXPECT_FALSE(p.SmallerThanFilterOn);
}

TEST_F(RenderingSettingsTest, TheGroundPlaneSwitchEnablesItsControls) {
  TRenderingSettingsDlg dialog;
  dialog.LoadControls();
  dialog.ChkGroundPlane->setChecked(false);
  EXPECT_FALSE(dialog.EEnlarge->isEnabled());
  EXPECT_FALSE(dialog.EFixedHeight->isEnabled());
  dialog.ChkGroundPlane->setChecked(true);
  dialog.ChkAtBase->setChecked(true);
  EXPECT_TRUE(dialog.EEnlarge->isEnabled());
  EXPECT_FALSE(dialog.EFixedHeight->isEnabled());
  dialog.ChkAtBase->setChecked(false);
  EXPECT_TRUE(dialog.EFixedHeight->isEnabled());
}

}  // namespace
}  // namespace krvn::test
