// The text style dialog and the font choosers under the offscreen platform:
// the controls driven as a user drives them, the records they hand back,
// the style files they write, and the answers taken from played-back keys.
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/distances.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/entity_text.h"
#include "draw2d/curve_fixture.h"
#include "platform/paths.h"
#include "support/real_window.h"
#include "text/choosers/font_chooser.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "database/font_properties.h"
#include "text/styles/font_dialog.h"
#include "display/text_attr.h"
#include "text/styles/text_style_files.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;

class FontDialogTest : public CurveFixture {
 protected:
  void SetUp() override {
    EnsureApplication();
    CurveFixture::SetUp();
    MessageTexts({{4776, ".kts"}, {4789, ".ttf"}, {4790, ".shx"}, {1325, ".chr"}, {3661, "Bad:"}, {3270, "height"},
                  {3640, "font"}, {3267, "aspect"}, {3266, "slant"}, {3265, "weight"}, {4778, "factor"}, {4780, "bad name"}, {4779, "exists"}, {4777, "(none)"}});
    Savevar.Set<double>(ts::kTextSize, 10.0);
    Savevar.Set<double>(ts::kTextAspect, 1.0);
    Savevar.Set<double>(ts::kTextSlant, 0.0);
    Savevar.Set<int32_t>(ts::kTextWeight, 1);
    Savevar.Set<uint8_t>(ts::kTextFontKind, kFontKindVector);
    SetSavevarFontName("RomanS");
    SetSavevarTextLineSpacing(1.5);
    SetSavevarUnitSystem(7);  // millimetres: heights read back as the field shows them
    keyqueue_clear();
    // The shipped vector font, as the program folder holds it.
    std::string shx;
    ASSERT_EQ(platform::ReadWholeFile(fixturePath("../../support/fonts/romans.shx"), shx), 0);
    ASSERT_EQ(platform::WriteWholeFile(FontsFolder() + "romans.shx", shx), 0);
    ClearFontNameLists();
  }
  void TearDown() override {
    keyqueue_clear();
    CurveFixture::TearDown();
  }
  static TextAttrRec TrueTypeRecord() {
    TextAttrRec r;
    InitTextAttr(r, 1, 1, false);
    r.fontKind = kFontKindTrueType;
    r.fontName.set("DejaVu Sans");
    return r;
  }
  static void Queue(const std::string& keys) {
    for (unsigned char c : keys) keyqueue_put(c);
  }
  static double Dist(const char* typed) {
    double v = 0;
    EXPECT_TRUE(todis(typed, v));
    return v;
  }
  static bool Same(const TextAttrRec& a, const TextAttrRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static bool Same(const TTFFillRec& a, const TTFFillRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(FontDialogTest, BoldItalicOfATrueTypeFontGivesSlantAndWeightWhateverTheVectorFieldsHold) {
  TFFontDlg dlg;
  TextAttrRec rec = TrueTypeRecord();
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgRecord, rec, fill);
  EXPECT_EQ(dlg.FrFonts->FontKind(), kFontKindTrueType);
  EXPECT_FALSE(dlg.GBSlant->isEnabled());
  EXPECT_TRUE(dlg.GBStyle->isEnabled());
  dlg.CBSlant->setText("nonsense");
  dlg.CBWeight->setText("-4");
  dlg.CBStyle->setCurrentIndex(3);
  ASSERT_TRUE(dlg.BtnOkClick()) << dlg.LastErrors();
  EXPECT_NEAR(Copy(rec.slant), 0.2618, 1e-12);
  EXPECT_EQ(Copy(rec.weight), 3);
  EXPECT_EQ(Copy(rec.slantFlag), 1);
  EXPECT_EQ(Copy(rec.weightFlag), 1);
  EXPECT_EQ(Copy(rec.accepted), 1);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(FontDialogTest, CancelAfterPickingColoursLeavesTheCallersRecords) {
  TFFontDlg dlg;
  dlg.PickColour = [](int, int32_t& colour) {
    colour = 9;
    return true;
  };
  TextAttrRec rec = TrueTypeRecord();
  TTFFillRec fill{};
  SetTTFFill(fill, 1, 1, 2, 3);
  const TextAttrRec recBefore = rec;
  const TTFFillRec fillBefore = fill;
  dlg.Prepare(kFontDlgRecord, rec, fill);
  dlg.BFillClr->click();
  dlg.BOutlineClr->click();
  dlg.ChkFillLyrClr->click();
  dlg.CBHAlignment->setCurrentIndex(2);
  EXPECT_EQ(TTFFillColour(dlg.WorkingFill()), -9);
  EXPECT_EQ(TTFOutlineColour(dlg.WorkingFill()), 9);
  dlg.BtnCancel->click();
  EXPECT_TRUE(Same(rec, recBefore));
  EXPECT_TRUE(Same(fill, fillBefore));
  // OK hands the chosen colours over.
  dlg.Prepare(kFontDlgRecord, rec, fill);
  dlg.BFillClr->click();
  ASSERT_TRUE(dlg.BtnOkClick()) << dlg.LastErrors();
  EXPECT_EQ(TTFFillColour(fill), 9);
}

TEST_F(FontDialogTest, AChangeWithEveryFieldEmptySetsNoGroup) {
  TFFontDlg dlg;
  TextAttrRec rec;
  InitTextAttr(rec, 0, 0, false);
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgChange, rec, fill);
  EXPECT_TRUE(dlg.CBHeight->text().isEmpty());
  EXPECT_EQ(dlg.CBTTFProp->currentIndex(), 3);  // unchanged
  EXPECT_FALSE(dlg.CBFactor->isEnabled());
  EXPECT_FALSE(dlg.ChkTextScale->isEnabled());
  ASSERT_TRUE(dlg.BtnOkClick()) << dlg.LastErrors();
  for (uint8_t flag : {rec.fontFlag, rec.heightFlag, rec.slantFlag, rec.aspectFlag, rec.weightFlag, rec.fillFlag,
                       rec.lineFactorFlag})
    EXPECT_EQ(flag, 0);
  EXPECT_EQ(Copy(rec.accepted), 1);
}

TEST_F(FontDialogTest, InvalidValuesKeepTheDialogOpenWithOneLinePerGroup) {
  TFFontDlg dlg;
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, false);
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgText, rec, fill);
  dlg.CBHeight->setText("0");
  EXPECT_FALSE(dlg.BtnOkClick());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Copy(dialogs[0].text), msg_get(3661) + "\r" + msg_get(3270));
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), 10.0);
  // A valid height goes to the text settings.
  dlg.CBHeight->setText("12");
  ASSERT_TRUE(dlg.BtnOkClick()) << dlg.LastErrors();
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), Dist("12"));
}

TEST_F(FontDialogTest, TheKindFiltersNeverLeaveTheListEmpty) {
  TFFontDlg dlg;
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, false);
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgText, rec, fill);
  dlg.ChkFontShx->setChecked(true);
  dlg.ChkFontTTF->setChecked(true);
  dlg.ChkFontTTF->click();  // only vector fonts
  EXPECT_FALSE(dlg.ChkFontAll->isChecked());
  EXPECT_FALSE(dlg.FrFonts->ShowsTrueType());
  dlg.ChkFontShx->click();  // neither: both again
  EXPECT_TRUE(dlg.ChkFontShx->isChecked());
  EXPECT_TRUE(dlg.ChkFontTTF->isChecked());
  EXPECT_TRUE(dlg.ChkFontAll->isChecked());
  EXPECT_FALSE(dlg.ChkFontAll->isEnabled());
  EXPECT_TRUE(dlg.FrFonts->ShowsVector() && dlg.FrFonts->ShowsTrueType());
}

TEST_F(FontDialogTest, StylesAreAddedByValidNamesOnlyAndPlayedBackByName) {
  TFFontDlg dlg;
  std::string answer;
  dlg.AskStyleName = [&](std::string& name) {
    name = answer;
    return true;
  };
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, false);
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgText, rec, fill);
  ASSERT_TRUE(dlg.BtnAddTextStyle->isEnabled());
  for (const char* bad : {"../escape", "..", "a\\b"}) {
    answer = bad;
    dialogs.clear();
    dlg.BtnAddTextStyleClick();
    ASSERT_EQ(dialogs.size(), 1u) << bad;
    EXPECT_EQ(Copy(dialogs[0].text), msg_get(kMsgInvalidStyleName)) << bad;
  }
  EXPECT_TRUE(TextStyleNames().empty());

  dlg.CBHeight->setText("20");
  answer = "Titles";
  dlg.BtnAddTextStyleClick();
  EXPECT_EQ(TextStyleNames(), std::vector<std::string>{"Titles"});
  EXPECT_EQ(dlg.CBTextStyles->currentText().toStdString(), "Titles");
  EXPECT_TRUE(dlg.BtnUpdateTextStyle->isEnabled());
  answer = "TITLES";
  dialogs.clear();
  dlg.BtnAddTextStyleClick();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Copy(dialogs[0].text), msg_get(kMsgStyleExists));

  // Played back: the style's file name and Enter apply it unseen.
  Queue("Titles.kts\r");
  InitTextAttr(rec, 1, 1, false);
  EXPECT_TRUE(dlg.Execute(kFontDlgText, rec, fill));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), Dist("20"));
  EXPECT_TRUE(keyqueue_empty());
  // A family name without extension selects that TrueType family.
  Queue("DejaVu Sans\r");
  EXPECT_TRUE(dlg.Execute(kFontDlgText, rec, fill));
  EXPECT_EQ(SavevarFontName(), "DejaVu Sans");
  EXPECT_EQ(Savevar.Get<uint8_t>(ts::kTextFontKind), kFontKindTrueType);
}

TEST_F(FontDialogTest, CopyAndPasteCarryTheWholeRecord) {
  TFFontDlg dlg;
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, false);
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgText, rec, fill);
  EXPECT_FALSE(dlg.BtnPasteTextStyle->isEnabled());
  dlg.CBHeight->setText("33");
  dlg.BtnCopyTextStyle->click();
  ASSERT_NE(TextStyleCopyBuffer(), nullptr);
  EXPECT_TRUE(dlg.BtnPasteTextStyle->isEnabled());
  dlg.CBHeight->setText("5");
  dlg.BtnPasteTextStyle->click();
  ASSERT_TRUE(dlg.BtnOkClick()) << dlg.LastErrors();
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSize), Dist("33"));
}

TEST_F(FontDialogTest, TheLayerColourBoxHidesTheSwatchAndThePreviewShowsBothKinds) {
  TFFontDlg dlg;
  TextAttrRec rec = TrueTypeRecord();
  TTFFillRec fill{};
  SetTTFFill(fill, 0, 1, 1, 5);
  dlg.Prepare(kFontDlgRecord, rec, fill);
  dlg.ChkFillLyrClr->click();
  EXPECT_TRUE(dlg.BFillClr->isHidden());
  EXPECT_EQ(TTFFillColour(dlg.WorkingFill()), -5);
  dlg.ChkFillLyrClr->click();
  EXPECT_EQ(TTFFillColour(dlg.WorkingFill()), 5);

  const auto ink = [](const QImage& img) {
    const QRgb bg = img.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
    return n;
  };
  EXPECT_GT(ink(dlg.PreviewImage()), 100);
  rec.fontKind = kFontKindVector;
  rec.fontName.set("RomanS");
  dlg.Prepare(kFontDlgRecord, rec, fill);
  EXPECT_GT(ink(dlg.PreviewImage()), 50);
  rec.fontName.set("NoSuchFont");
  dlg.Prepare(kFontDlgRecord, rec, fill);
  EXPECT_EQ(ink(dlg.PreviewImage()), 0);
}

TEST_F(FontDialogTest, TurningTextScaleOffKeepsTheTypedPaperHeight) {
  TFFontDlg dlg;
  SetSavevarTextScale(true);
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, false);
  TTFFillRec fill = TextFontProps;
  dlg.Prepare(kFontDlgText, rec, fill);
  ASSERT_TRUE(dlg.ChkTextScale->isChecked());
  dlg.CBHeight->setText("2");
  dlg.ChkTextScale->click();
  EXPECT_DOUBLE_EQ(Copy(dlg.Record().height), cvpaperdis(false, false, Dist("2")));
  EXPECT_FALSE(SavevarTextScale());
}

// ---- the font choosers ------------------------------------------------------------------------

TEST_F(FontDialogTest, TheChooserListsBothKindsSortedAndCompletesTypedNames) {
  TFrCBFonts frame;
  std::vector<std::pair<std::string, uint8_t>> changes;
  frame.OnFontChange = [&](const std::string& n, uint8_t k) { changes.emplace_back(n, k); };
  frame.Fill(true, true);
  const auto& keys = frame.Keys();
  ASSERT_FALSE(keys.empty());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return AnsiUpperCase(a) < AnsiUpperCase(b);
  }));
  int vector = -1, trueType = -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string name;
    const uint8_t kind = frame.KeyToFont(static_cast<int>(i), name);
    if (kind == kFontKindVector && SameTextIgnoringCase(name, "romans")) vector = static_cast<int>(i);
    if (kind == kFontKindTrueType && name == "Dejavu Sans") trueType = static_cast<int>(i);
  }
  ASSERT_GE(vector, 0);
  ASSERT_GE(trueType, 0);
  EXPECT_TRUE(frame.CBox()->itemIcon(vector).isNull());
  EXPECT_FALSE(frame.CBox()->itemIcon(trueType).isNull());
  std::string none;
  EXPECT_EQ(frame.KeyToFont(-1, none), kFontKindVector);
  EXPECT_TRUE(none.empty());

  // Typing the first letters completes the name and selects the rest.
  QLineEdit* edit = frame.CBox()->lineEdit();
  edit->setFocus();
  QTest::keyClicks(edit, "DejaVu Sans M");
  EXPECT_EQ(frame.FontName(), "Dejavu Sans Mono");
  EXPECT_EQ(frame.FontKind(), kFontKindTrueType);
  EXPECT_EQ(edit->selectedText().toStdString(), "ono");
  // After Backspace the search is exact: no completion.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text().toStdString(), "Dejavu Sans M");
  EXPECT_EQ(frame.FontName(), "Dejavu Sans M");
  EXPECT_EQ(frame.FontKind(), kFontKindVector);
  EXPECT_FALSE(changes.empty());
}

TEST_F(FontDialogTest, TheFontNameDialogKeepsVectorFontsShownAndTakesPlayedBackNames) {
  TFontNameDlg dlg;
  dlg.ChkFontShx->click();
  dlg.ChkFontTTF->click();
  EXPECT_TRUE(dlg.ChkFontShx->isChecked());
  EXPECT_TRUE(dlg.FrFonts->ShowsVector());

  struct Case {
    const char* keys;
    const char* name;
    uint8_t kind;
  };
  const Case cases[] = {{"c:\\fonts\\romans.shx\r", "romans", kFontKindVector},
                        {"DejaVu Serif\r", "DejaVu Serif", kFontKindTrueType},
                        {"x/y/Thing.ttf\r", "Thing", kFontKindTrueType},
                        {"NoSuchFont\r", "NoSuchFont", kFontKindVector}};
  for (const Case& c : cases) {
    Queue(c.keys);
    std::string name = "before";
    uint8_t kind = 7;
    EXPECT_TRUE(dlg.Execute(name, 80, kind)) << c.keys;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(kind, c.kind) << c.keys;
    EXPECT_FALSE(dlg.isVisible());
  }
}

}  // namespace
// Each dialog opens where the user last closed it.
TEST_F(FontDialogTest, BothDialogsReopenWhereTheyWereClosed) {
  {
    TFontNameDlg names;
    names.show();
    names.setGeometry(30, 40, 360, 240);
    QTest::mouseClick(names.BtnCancel, Qt::LeftButton);
  }
  TFontNameDlg names;
  names.show();
  EXPECT_EQ(names.geometry(), QRect(30, 40, 360, 240));
  QTest::mouseClick(names.BtnCancel, Qt::LeftButton);

  TextAttrRec rec = TrueTypeRecord();
  TTFFillRec fill = TextFontProps;
  {
    TFFontDlg styles;
    styles.Prepare(kFontDlgRecord, rec, fill);
    styles.show();
    // Wholly on the test screen: a form is kept on its screen when it opens.
    styles.setGeometry(20, 60, 760, 640);
    QTest::mouseClick(styles.BtnCancel, Qt::LeftButton);
  }
  TFFontDlg styles;
  styles.Prepare(kFontDlgRecord, rec, fill);
  styles.show();
  EXPECT_EQ(styles.geometry(), QRect(20, 60, 760, 640));
  QTest::mouseClick(styles.BtnCancel, Qt::LeftButton);
  EXPECT_FALSE(styles.isVisible());
}

}  // namespace krvn::test
