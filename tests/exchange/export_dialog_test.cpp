#include "exchange/dwg/export_dialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::dxf {
namespace {

class ExportDialogTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    DrawingTest::SetUp();
  }
  template <typename T>
  static T* Find(TAcadExportDialog& d, const char* name) {
    return d.Frame()->findChild<T*>(name);
  }
};

// The unit item a drawing's unit type starts the dialog with, and the unit
// type each item hands back.
TEST_F(ExportDialogTest, UnitItemsFollowTheUnitTypes) {
  struct Case {
    int32_t unitType;
    bool as1100AsMm;
    int32_t item;
  };
  const Case cases[] = {{0, true, 0}, {4, true, 0}, {1, true, 1}, {2, true, 1}, {5, true, 1}, {6, true, 3},
                        {7, true, 2}, {10, true, 2}, {10, false, 0}, {3, true, 4}, {8, true, 4}};
  for (const Case& c : cases) EXPECT_EQ(ExportUnitItemOf(c.unitType, c.as1100AsMm), c.item) << c.unitType;
  const int32_t types[] = {0, 1, 7, 6, 3};
  for (int32_t item = 0; item < 5; ++item) EXPECT_EQ(ExportUnitTypeOfItem(item), types[item]);
}

// The boxes start from their keys ("Custom Lines" the other way round),
// "Self Xrefs Only" is enabled only with the binding choice and written when
// the panel goes; the answers carry every box and the unit type, and the
// options set from them make line types continuous.
TEST_F(ExportDialogTest, PanelStartsFromTheKeysAndAnswersEveryBox) {
  Write_Ini_Bool(kDxfSection, "Custom Lines", true);
  Write_Ini_Bool(kDxfSection, "Explode 3D", true);
  Write_Ini_Bool(kDxfSection, "Bind XRefs to Symbols", true);
  Write_Ini_Bool(kDxfSection, "Self Xrefs Only", false);
  Write_Ini_Bool(kDxfSection, "AS 1100 Exports As mm", false);
  SetSavevarUnitSystem(10);
  {
    TAcadExportDialog d(false);
    QCheckBox* custom = Find<QCheckBox>(d, "ChkCustomLines");
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(custom->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(d, "ChkExplode3D")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(d, "RBXref2")->isChecked());
    QCheckBox* self = Find<QCheckBox>(d, "ChkSelfXrefsOnly");
    EXPECT_TRUE(self->isEnabled());
    Find<QRadioButton>(d, "RBXref0")->setChecked(true);
    EXPECT_FALSE(self->isEnabled());
    Find<QRadioButton>(d, "RBXref2")->setChecked(true);
    self->setChecked(true);
    EXPECT_TRUE(Find<QRadioButton>(d, "RBUnit0")->isChecked());
    Find<QRadioButton>(d, "RBUnit2")->setChecked(true);
    custom->setChecked(true);

    DrawingExportOptions o;
    d.Answers(o);
    EXPECT_FALSE(o.customLines);
    EXPECT_TRUE(o.explode3D);
    EXPECT_EQ(o.xrefChoice, 2);
    EXPECT_TRUE(o.selfXrefsOnly);
    EXPECT_EQ(o.unitType, 7);
    DwgExportAnswers a;
    a.customLines = o.customLines;
    a.xrefChoice = o.xrefChoice;
    DwgExportSetOptions(a);
    EXPECT_TRUE(DwgExportSettings().explodeLineTypes);
    EXPECT_TRUE(DwgExportSettings().bindXrefs);
    EXPECT_FALSE(DwgExportSettings().exportXrefs);
  }
  EXPECT_TRUE(Read_Ini_Bool(kDxfSection, "Self Xrefs Only", false));
  DwgExportSettings() = DwgExportSettingsRec{};

  // The DWF form: the heading, the colour-table box and the units only.
  TAcadExportDialog dwf(true);
  EXPECT_FALSE(Find<QCheckBox>(dwf, "ChkExplode3D")->isVisibleTo(dwf.Frame()));
  EXPECT_FALSE(Find<QGroupBox>(dwf, "RGXref")->isVisibleTo(dwf.Frame()));
  EXPECT_TRUE(Find<QCheckBox>(dwf, "ChkClrTbl")->isVisibleTo(dwf.Frame()));
  EXPECT_TRUE(Find<QGroupBox>(dwf, "RGUnits")->isVisibleTo(dwf.Frame()));
}

}  // namespace
}  // namespace krvn::dxf
