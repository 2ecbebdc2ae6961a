// The configuration dialog's Misc. and Drawing pages without the main
// window: what they show for the keys the file holds, what OK, Apply and
// Reset write, and which running switches follow.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <filesystem>
#include <optional>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/folders.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/drawing_page.h"
#include "display/instance_draw.h"
#include "dialogs/config/dxf_page.h"
#include "dialogs/config/menus_page.h"
#include "dialogs/config/misc_page.h"
#include "dialogs/config/paths_page.h"
#include "controls/small_controls.h"
#include "platform/dialogs.h"
#include "plotting/stamps/plot_stamper.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "fonts/default_fonts.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

const char* const kPrintKeys[kPrintRows] = {"Print Text",   "Print Hatch",          "Print Line Types",
                                            "Print Line Weight", "Print Associative Dimensions", "Print Fills",
                                            "Print Bitmaps", "Print KnockOuts",     "Print Smart Wall Hatch",
                                            "Print Smart Wall Fill"};

class ConfigPagesTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
    std::map<int, std::string> texts = {{2695, "Reset?"}, {4068, "kvd"}};
    for (int i = 0; i < kPrintRows; ++i) texts[6498 + i] = kPrintKeys[i];
    setMessageTexts("KrvnWin.Msg", texts);
  }
  void reset(TfConfig& d, int page) {
    d.PageControl->setCurrentIndex(page);
    dialogAnswers.push_back(platform::kMrYes);
    d.BtnResetClick();
  }
};

TEST_F(ConfigPagesTest, TrimModeDefaultDrawingAndSessionCountAsStored) {
  struct Case {
    std::optional<std::string> stored;
    int item;
  };
  const Case cases[] = {{std::nullopt, kTrimByEntity}, {"X", kTrimLastUsed}, {"no", kTrimTwoPoints},
                        {"TRUE", kTrimByEntity}, {"", kTrimLastUsed}};
  for (const Case& c : cases) {
    if (c.stored) Write_Ini_String("General", "1LineTrim By Entity", *c.stored);
    else Ini_DeleteKey("General", "1LineTrim By Entity");
    TfConfig dialog;
    EXPECT_EQ(dialog.MiscPage->TrimItem(), c.item) << c.stored.value_or("(missing)");
  }
  // The exact text only; the sessions count never shows 0.
  Write_Ini_String("General", "USE_DFLT_DWG", "true");
  Write_Ini_Integer("General", "Drawing Sessions", 0);
  TfConfig dialog;
  TMiscPage& page = *dialog.MiscPage;
  EXPECT_FALSE(page.ChkDefaultDwg->isChecked());
  EXPECT_FALSE(page.CDefaultDrawing->isEnabled());
  EXPECT_EQ(page.SessionsSpin->value(), 1);
  page.SetTrimItem(kTrimLastUsed);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_String("General", "USE_DFLT_DWG"), "FALSE");
  EXPECT_EQ(Read_Ini_Integer("General", "Drawing Sessions", 0), 1);
  EXPECT_TRUE(Ini_KeyExists("General", "1LineTrim By Entity"));
  EXPECT_EQ(Read_Ini_String("General", "1LineTrim By Entity"), "");
  page.SetTrimItem(kTrimTwoPoints);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_String("General", "1LineTrim By Entity"), "FALSE");
}

TEST_F(ConfigPagesTest, PrintRowsReadTheThreeFormsAndWriteThem) {
  Write_Ini_String("Printer", "Print Text", "default");
  Write_Ini_String("Printer", "Print Hatch", "yes");
  Write_Ini_String("Printer", "Print Fills", "true");
  TfConfig dialog;
  TMiscPage& page = *dialog.MiscPage;
  EXPECT_EQ(page.PrintRow(0), kPrintAsDisplayed);
  EXPECT_EQ(page.PrintRow(1), kPrintNever);
  EXPECT_EQ(page.PrintRow(2), kPrintAsDisplayed);  // missing
  EXPECT_EQ(page.PrintRow(5), kPrintAlways);
  page.SetPrintRow(0, kPrintNever);
  page.SetPrintRow(9, kPrintAlways);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_String("Printer", "Print Text"), "FALSE");
  EXPECT_EQ(Read_Ini_String("Printer", "Print Hatch"), "FALSE");
  EXPECT_EQ(Read_Ini_String("Printer", "Print Line Types"), "DEFAULT");
  EXPECT_EQ(Read_Ini_String("Printer", "Print Fills"), "TRUE");
  EXPECT_EQ(Read_Ini_String("Printer", "Print Smart Wall Fill"), "TRUE");
}

TEST_F(ConfigPagesTest, MiscStoreSetsTheRunningProgram) {
  TfConfig dialog;
  TMiscPage& page = *dialog.MiscPage;
  page.ChkCapsLock->setChecked(!Prefs.CapsLock);
  page.ChkShiftImpMatch->setChecked(true);
  page.ChkShiftImpDeSel->setChecked(true);
  page.ChkNoTimerPause->setChecked(true);
  page.PltScaleWithView->setChecked(true);
  page.ChkClipbrdExpandStamps->setChecked(true);
  page.AutosaveSpin->setValue(0);
  const bool caps = page.ChkCapsLock->isChecked();
  page.CDefaultChr->setEditText(QString(100, QLatin1Char('R')));
  dialog.BtnApplyClick();
  EXPECT_EQ(Prefs.CapsLock, caps);
  EXPECT_TRUE(Prefs.ShiftForImpliedMatch);
  EXPECT_TRUE(Prefs.ShiftForImpliedDeselect);
  EXPECT_TRUE(Prefs.NoTimerPause);
  EXPECT_TRUE(Prefs.SaveCurrentPlotScaleWithView);
  EXPECT_EQ(SavevarAutosaveInterval(), 0);
  EXPECT_EQ(Read_Ini_Integer("General", "Autosave Interval", -1), 0);
  EXPECT_TRUE(GetPlotStamper().ClipboardExpand());
  EXPECT_EQ(Read_Ini_String("Stamp", "ClipboardExpand"), "TRUE");
  EXPECT_EQ(DefaultFonts.vectorFont, std::string(80, 'R'));
  EXPECT_EQ(Read_Ini_String("General", "FONTNAME"), std::string(80, 'R'));
  GetPlotStamper().SetClipboardExpand(false, nullptr);
}

TEST_F(ConfigPagesTest, MiscResetSetsOnlyTheControls) {
  Write_Ini_Integer("General", "Autosave Interval", 30);
  TfConfig dialog;
  TMiscPage& page = *dialog.MiscPage;
  page.SetPrintRow(3, kPrintNever);
  reset(dialog, kTabMisc);
  EXPECT_EQ(page.SessionsSpin->value(), 3);
  EXPECT_TRUE(page.PltScaleWithView->isChecked());
  EXPECT_EQ(page.AutosaveSpin->value(), 15);
  EXPECT_EQ(page.TrimItem(), kTrimByEntity);
  EXPECT_EQ(page.PrintRow(3), kPrintAsDisplayed);
  EXPECT_FALSE(Prefs.SaveCurrentPlotScaleWithView);
  dialog.BtnCancelClick();
  EXPECT_EQ(Read_Ini_Integer("General", "Autosave Interval", 0), 30);
  EXPECT_FALSE(Ini_KeyExists("General", "Drawing Sessions"));
}

TEST_F(ConfigPagesTest, SessionFolderIsCheckedWhenTheEditIsLeftNotWhileTyping) {
  fs::create_directories(nativePath("Sess/Old"));
  Write_Ini_String("Paths", "PATH_SESSIONS", path("Sess/Old/"));
  TfConfig dialog;
  TMiscPage& page = *dialog.MiscPage;
  TPathsPage& paths = *dialog.PathsPage;
  const int row = paths.RowOfEntry(PATH_SESSIONS);
  const QString fixed = page.SessionPathEdit->text();
  EXPECT_EQ(fixed.toStdString(), path("Sess/Old/"));
  // On the way to a folder that exists the text passes through ones that do not.
  page.SessionPathEdit->setText(QString::fromStdString(path("Sess/Ne")));
  EXPECT_EQ(page.SessionPathEdit->text().toStdString(), path("Sess/Ne"));
  Q_EMIT page.SessionPathEdit->editingFinished();
  EXPECT_EQ(page.SessionPathEdit->text(), fixed);
  fs::create_directories(nativePath("Sess/New"));
  page.SessionPathEdit->setText(QString::fromStdString(path("Sess/New/")));
  Q_EMIT page.SessionPathEdit->editingFinished();
  EXPECT_EQ(page.SessionPathEdit->text().toStdString(), path("Sess/New/"));
  EXPECT_EQ(paths.RowValue(row), path("Sess/New/"));
  // And the other way: the Paths page's row reaches the edit.
  paths.SetRowValue(row, path("Sess/Old/"));
  paths.SessionFolderFollows(paths.RowValue(row));
  EXPECT_EQ(page.SessionPathEdit->text().toStdString(), path("Sess/Old/"));
}

TEST_F(ConfigPagesTest, DrawingPageKeysAndRunningSwitches) {
  TfConfig dialog;
  TDrawingPage& page = *dialog.DrawingPage;
  // Loading keeps the exact delays: 250 ms is bar position 2, not 200 ms.
  EXPECT_EQ(page.TipDelayBar->value(), 2);
  page.TipHideDelayBar->setValue(10);
  page.Check("chkHKComma")->setChecked(true);
  page.Check("chkHKSpacebar")->setChecked(false);
  page.Check("ChkLRBtnPan")->setChecked(false);
  page.ChkRevWheel->setChecked(true);
  page.Check("ChkTxtScale")->setChecked(false);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_Integer("Hints", "Dynamic Snap Delay", 0), 250);
  EXPECT_EQ(Read_Ini_Integer("Hints", "Dynamic Snap Hide Delay", 0), 2000);
  EXPECT_EQ(Prefs.DynamicSnapHideDelay, 2000);
  EXPECT_EQ(Read_Ini_String("General", "CommaKeyErasesLastEntity"), "FALSE");
  EXPECT_FALSE(Prefs.CommaKeyErasesLastEntity);
  EXPECT_EQ(Read_Ini_String("General", "Spacebar For Distance Input"), "TRUE");
  EXPECT_FALSE(Prefs.SpacebarForDistanceInputInverted);
  EXPECT_EQ(Read_Ini_String("General", "Left+Right Mouse Button Panning"), "FALSE");
  EXPECT_TRUE(Prefs.LeftRightMouseButtonPanningInverted);
  EXPECT_EQ(Prefs.WheelDirection, -1);
  EXPECT_EQ(Read_Ini_String("General", "TXTSCALE"), "FALSE");
}

TEST_F(ConfigPagesTest, OnlyAPlausibleCalibrationIsWritten) {
  TfConfig dialog;
  TDrawingPage& page = *dialog.DrawingPage;
  ScreenCalibrationRecord rec;
  rec.Calibrated = true;
  rec.CalLineWidth = 5.0;
  rec.CalLineHeight = 4.0;
  rec.CalLineWidthPixels = 0;  // nothing measured across
  rec.CalLineHeightPixels = 400;
  page.CalibrationRecord = rec;
  dialog.BtnApplyClick();
  EXPECT_FALSE(Ini_SectionExists("Screen Calibration"));
  rec.CalLineWidthPixels = 500;
  page.CalibrationRecord = rec;
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_Integer("Screen Calibration", "CalLineWidthPixels", 0), 500);
  EXPECT_EQ(Read_Ini_String("Screen Calibration", "Calibrated"), "TRUE");
}

TEST_F(ConfigPagesTest, DrawingResetChangesNothingBeforeOkOrApply) {
  SetXrefDisplayNesting(true);
  Write_Ini_String("XRefs", "Display Nesting", "TRUE");
  {
    TfConfig dialog;
    EXPECT_TRUE(dialog.DrawingPage->DoNestingChk->isChecked());
    reset(dialog, kTabDrawing);
    EXPECT_FALSE(dialog.DrawingPage->DoNestingChk->isChecked());
    EXPECT_EQ(dialog.DrawingPage->TipPauseMs, 250);
    dialog.BtnCancelClick();
  }
  EXPECT_TRUE(XrefDisplayNesting());
  EXPECT_EQ(Read_Ini_String("XRefs", "Display Nesting"), "TRUE");
  TfConfig dialog;
  reset(dialog, kTabDrawing);
  dialog.BtnApplyClick();
  EXPECT_FALSE(XrefDisplayNesting());
  EXPECT_EQ(Read_Ini_String("XRefs", "Display Nesting"), "FALSE");
}

TEST_F(ConfigPagesTest, MenusStoreWritesAndReloadsLabelsOnlyForShortLabels) {
  TfConfig dialog;
  TMenusPage& page = *dialog.MenusPage;
  page.ChkClassicStyle->setChecked(!page.ChkClassicStyle->isChecked());
  page.HintDelayBar->setValue(1);
  page.Check("ViewDependant2D")->setChecked(false);
  page.Frame("FrNTextClr")->SetColorMessage(10 | 20 << 8 | 30 << 16, 3940);
  dialog.BtnApplyClick();
  EXPECT_EQ(page.LabelReloads(), 0);
  EXPECT_EQ(Read_Ini_Integer("Hints", "Delay", 0), 100);
  EXPECT_EQ(Prefs.HintDelay, 100);
  EXPECT_EQ(Read_Ini_String("General", "EditForceTo2D"), "TRUE");
  EXPECT_TRUE(Prefs.EditForceTo2D);
  EXPECT_EQ(Read_Ini_String("MenuTextColor", "NormalButton"), "10 20 30");
  page.ChkClassicLabel->setChecked(!page.ChkClassicLabel->isChecked());
  dialog.BtnApplyClick();
  EXPECT_EQ(page.LabelReloads(), 1);
  dialog.BtnApplyClick();  // stored now: no second reload
  EXPECT_EQ(page.LabelReloads(), 1);
}

class ConfigDxfPageTest : public ConfigPagesTest {
 protected:
  void SetUp() override {
    ConfigPagesTest::SetUp();
    Write_Ini_String("Paths", "PATH_SUPPORT", path("Support/"));
    writeFile("Support/Other.ini", "[Materials]\r\nA=1\r\n");
  }
  void translator(const std::string& enlargement, const std::string& unit) {
    writeFile("Support/Trans.ini", "[DEFAULTS]\r\nFONTNAME=romans\r\nLINETYPE=dashed\r\nBASE UNIT=" + unit +
                                       "\r\nENLARGEMENT=" + enlargement + "\r\nKEEP=me\r\n");
    Write_Ini_String("DXF_DWG", "Settings File", "Trans.INI");
  }
};

TEST_F(ConfigDxfPageTest, TranslatorDefaultsAreReadAsPositiveRealsAndKnownUnits) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {{"-2", "1"}, {"2.5", "2.5"}, {"", "1"}, {"abc", "1"}, {"0", "1"}};
  for (const Case& c : cases) {
    translator(c.stored, "9");
    TfConfig dialog;
    EXPECT_EQ(dialog.DxfPage->EDxfMult->text().toStdString(), c.shown) << c.stored;
  }
  translator("3", "4");
  TfConfig dialog;
  TDxfPage& page = *dialog.DxfPage;
  EXPECT_EQ(page.CDxfIni->findText(QStringLiteral("TRANS")), page.CDxfIni->currentIndex());
  EXPECT_EQ(page.CDxfIni->findText(QStringLiteral("OTHER")), -1);  // no DEFAULTS section
  EXPECT_EQ(page.CDxfLine->currentText(), QStringLiteral("DASHED"));
  EXPECT_EQ(page.CDxfFont->currentText(), QStringLiteral("ROMANS"));
  EXPECT_EQ(page.CDxfBase->currentIndex(), 4);
  // Only digits, backspace and the decimal separator are typed.
  page.EDxfMult->setFocus();
  page.EDxfMult->end(false);
  QTest::keyClicks(page.EDxfMult, QStringLiteral("a5x"));
  EXPECT_EQ(page.EDxfMult->text(), QStringLiteral("35"));
  page.CDxfBase->setCurrentIndex(2);
  dialog.BtnApplyClick();
  const TKVIniFile stored(path("Support/Trans.INI"));
  EXPECT_EQ(stored.ReadString("DEFAULTS", "ENLARGEMENT", ""), "35");
  EXPECT_EQ(stored.ReadInteger("DEFAULTS", "BASE UNIT", -1), 2);
  EXPECT_EQ(stored.ReadString("DEFAULTS", "LINETYPE", ""), "DASHED");
  EXPECT_EQ(stored.ReadString("DEFAULTS", "KEEP", ""), "me");
  EXPECT_EQ(Read_Ini_String("DXF_DWG", "Settings File"), "TRANS.INI");
}

TEST_F(ConfigDxfPageTest, MissingTranslatorFileGivesEmptyDefaultsAndWritesNothingBeforeOk) {
  Write_Ini_String("DXF_DWG", "Settings File", "Gone.INI");
  TfConfig dialog;
  TDxfPage& page = *dialog.DxfPage;
  EXPECT_EQ(page.CDxfLine->currentText(), QString());
  EXPECT_EQ(page.CDxfBase->currentIndex(), 0);
  EXPECT_EQ(page.EDxfMult->text(), QStringLiteral("1"));
  dialog.BtnCancelClick();
  EXPECT_FALSE(fs::exists(nativePath("Support/Gone.INI")));
}

TEST_F(ConfigDxfPageTest, ReferenceExportLineTypesAndReset) {
  Write_Ini_String("DXF_DWG", "Xref Export", "TRUE");
  Write_Ini_String("DXF_DWG", "Bind XRefs to Symbols", "TRUE");
  TfConfig dialog;
  TDxfPage& page = *dialog.DxfPage;
  EXPECT_EQ(page.XRefRadioGroup->checkedId(), 1);
  page.ChkDefaultLtype->setChecked(true);
  page.Check("Extract3DChk")->setChecked(true);
  page.ChkDxfStamp->setChecked(true);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_String("DXF_DWG", "Xref Export"), "TRUE");
  EXPECT_EQ(Read_Ini_String("DXF_DWG", "Bind XRefs to Symbols"), "FALSE");
  EXPECT_EQ(Read_Ini_String("DXF_DWG", "Custom Lines"), "FALSE");
  EXPECT_TRUE(Prefs.AutoExtract3D);
  EXPECT_TRUE(GetPlotStamper().DwgExpand());
  EXPECT_EQ(Read_Ini_String("Stamp", "DWGExpand"), "TRUE");
  GetPlotStamper().SetDwgExpand(false, nullptr);
  // Reset takes the stroke font the Misc. page shows, stored or not.
  dialog.MiscPage->CDefaultChr->setEditText(QStringLiteral("SIMPLEX"));
  reset(dialog, kTabDxf);
  EXPECT_EQ(page.CDxfFont->currentText(), QStringLiteral("SIMPLEX"));
  EXPECT_EQ(page.XRefRadioGroup->checkedId(), 0);
  EXPECT_EQ(page.EDxfMult->text(), QStringLiteral("1"));
  EXPECT_FALSE(page.ChkDefaultLtype->isChecked());
}

}  // namespace
}  // namespace krvn::test
