// The smart wall style dialog's own rules on the shared frame: lines and
// cavities, the comparison behind Apply, the covers buttons, the hatch
// enabling, and Apply as one undo step.
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include "dialogs/style_dialog_fixture.h"
#include "dialogs/wall_style_dialog.h"
#include "platform/qt_colour.h"
#include "attributes/properties/property_rows.h"
#include "core/distances.h"
#include "core/folders.h"
#include "core/palette.h"
#include "display/hatch_patterns.h"
#include "architecture/walls.h"
#include "database/entity_init.h"

namespace krvn::test {
namespace {

class WallStyleDialogTest : public StyleDialogTest {
 protected:
  void SetUp() override {
    StyleDialogTest::SetUp();
    if (HasFatalFailure()) return;
    brick = Wall("Brick");
    ASSERT_NE(brick, nullptr);
    brick->SetLineCount(2);
    brick->LineRec(1).inheritFromEntity = 0;
    SetSavevarWallStyle("Brick");
  }
  void TearDown() override {
    dialog.reset();
    StyleDialogTest::TearDown();
  }
  TWallStyleObj* Wall(const std::string& name) {
    std::string n = name;
    return dynamic_cast<TWallStyleObj*>(Lists().Walls().GetStyle(n));
  }
  TfSmartWallStyle& Open() {
    dialog = std::make_unique<TfSmartWallStyle>();
    dialog->show();
    return *dialog;
  }
  void SetLines(int32_t n) {
    dialog->CBNWall->setCurrentIndex(n - 2);
    dialog->CBNWallChange(true);
  }
  void Select(const std::string& name) {
    QListWidget* list = dialog->LBStyles;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
        list->setCurrentRow(i);
        dialog->LBStylesClick();
        return;
      }
    ADD_FAILURE() << "no item " << name;
  }

  void ChooseLine(int32_t n) {
    dialog->CBNLine->setCurrentIndex(n - 1);
    dialog->CBNLineChange(dialog->CBNLine);
  }
  static void Type(QLineEdit* e, const std::string& text) {
    e->setText(QString::fromStdString(text));
    if (auto* d = dynamic_cast<TKVEditDistance*>(e)) d->Leave();
    if (auto* i = dynamic_cast<TKVEditInteger*>(e)) i->Leave();
  }
  // Colours 12, 14 and 40 shown in three screen colours apart from each
  // other and from the background.
  static void DistinctColours() {
    const std::pair<int32_t, uint32_t> shown[] = {{12, 0x0000e0}, {14, 0x00e000}, {40, 0xe00000}};
    for (const auto& [c, rgb] : shown) {
      TPaletteEntry& e = Palette[static_cast<size_t>(c)];
      e.red = rgb & 0xff;
      e.green = (rgb >> 8) & 0xff;
      e.blue = (rgb >> 16) & 0xff;
      e.displayColor = rgb;
    }
  }
  // How many pixels of the image have the colour's screen colour.
  static int Pixels(const QImage& image, int32_t colour) {
    const QRgb want = platform::ToQColor(ClrDisplayRGB(colour)).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xffffff) == (want & 0xffffff);
    return n;
  }
  template <typename Paint>
  static QImage Painted(Paint paint, int w = 120, int h = 80) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p, QRect(0, 0, w, h));
    return image;
  }

  TWallStyleObj* brick = nullptr;
  std::unique_ptr<TfSmartWallStyle> dialog;
};

TEST_F(WallStyleDialogTest, TheLineCountSetsTheCavitiesControlChoicesAndWallLineBoxes) {
  TfSmartWallStyle& d = Open();
  EXPECT_EQ(d.Edit().LineCount(), 2);
  struct Case {
    int32_t lines, cavities, choices;
  };
  for (const Case& c : {Case{2, 1, 4}, Case{3, 2, 5}, Case{4, 3, 5}}) {
    SCOPED_TRACE(c.lines);
    SetLines(c.lines);
    EXPECT_EQ(d.Edit().LineCount(), c.lines);
    EXPECT_EQ(d.CBNHatchFillCavity->count(), c.cavities);
    for (const auto& f : d.Faces) EXPECT_EQ(f.cavity->count(), c.cavities);
    EXPECT_EQ(d.CBControl->count(), c.choices);
    EXPECT_EQ(d.CBNLine->count(), c.lines);
  }
  // The wall-line boxes: cavity 1 reads the last line, then lines 1 and 2.
  EXPECT_EQ(CavityWallLine(1, 2), 2);
  EXPECT_EQ(CavityWallLine(1, 3), 3);
  EXPECT_EQ(CavityWallLine(2, 3), 1);
  EXPECT_EQ(CavityWallLine(3, 4), 2);
  d.CBNHatchFillCavity->setCurrentIndex(1);
  d.CBNHatchFillCavityChange(nullptr);
  EXPECT_TRUE(d.HatchEntColorChk->text().endsWith("1"));
}

TEST_F(WallStyleDialogTest, RaisingTheLineCountResetsTheNewCavitiesAndLoweringKeepsTheRest) {
  TfSmartWallStyle& d = Open();
  d.Edit().LineRec(0).doHatch = 1;  // cavity 1, in use
  d.Edit().LineRec(1).doHatch = 1;  // the last line: no cavity yet
  d.Edit().LineRec(1).doFill = 1;
  SetLines(4);
  EXPECT_EQ(d.Edit().LineRec(0).doHatch, 1);
  EXPECT_EQ(d.Edit().LineRec(1).doHatch, 0);
  EXPECT_EQ(d.Edit().LineRec(1).doFill, 0);
  d.Edit().LineRec(0).doFill = 1;
  SetLines(2);
  EXPECT_EQ(d.Edit().LineRec(0).doHatch, 1);
  EXPECT_EQ(d.Edit().LineRec(0).doFill, 1);
}

// Apply follows what the walls use: the last line's cavity fields and the
// properties of a line that takes the current settings are not compared.
TEST_F(WallStyleDialogTest, ApplyIsEnabledOnlyByFieldsTheWallsUse) {
  TfSmartWallStyle& d = Open();
  ASSERT_FALSE(d.BtnApply->isEnabled());
  struct Case {
    const char* name;
    std::function<void(TWallStyleObj&)> change;
    bool differs;
  };
  const std::vector<Case> cases = {
      {"last line's cavity", [](TWallStyleObj& w) { w.LineRec(1).doHatch = 1; }, false},
      {"inheriting line's colour", [](TWallStyleObj& w) { w.LineRec(0).props.color = 77; }, false},
      {"own line's colour", [](TWallStyleObj& w) { w.LineRec(1).props.color = 77; }, true},
      {"first cavity's hatch", [](TWallStyleObj& w) { w.LineRec(0).hatchScale = 3.0; }, true},
      {"offset", [](TWallStyleObj& w) { w.LineRec(1).offsetDistance = 7.0; }, true},
      {"caps flag", [](TWallStyleObj& w) { w.Settings().capsInheritInside ^= 1; }, true},
      {"opening material", [](TWallStyleObj& w) { w.LineRec(1).openingMaterial = 3; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.BtnRevertClick();
    c.change(d.Edit());
    d.RefreshState();
    EXPECT_EQ(d.BtnApply->isEnabled(), c.differs);
    EXPECT_EQ(!WallStylesEqual(*brick, d.Edit()), c.differs);
  }
}

TEST_F(WallStyleDialogTest, TheInheritBoxShowsTheSelectedStylesLine) {
  TWallStyleObj* plain = Wall("Plain");
  ASSERT_NE(plain, nullptr);
  plain->SetLineCount(2);
  plain->LineRec(1).inheritFromEntity = 1;
  plain->LineRec(0).inheritFromEntity = 0;
  TfSmartWallStyle& d = Open();
  d.CBNLine->setCurrentIndex(1);
  d.CBNLineChange(d.CBNLine);
  EXPECT_FALSE(d.ChkInherit->isChecked());  // Brick's line 2 has its own settings
  Select("Plain");
  EXPECT_EQ(d.CBNLine->currentIndex(), 0);
  EXPECT_FALSE(d.ChkInherit->isChecked()) << "Plain's line 1, not a flag left from Brick";
  d.CBNLine->setCurrentIndex(1);
  d.CBNLineChange(d.CBNLine);
  EXPECT_TRUE(d.ChkInherit->isChecked());
  // The box edits the working copy's line.
  d.ChkInherit->setChecked(false);
  d.CBNLineChange(d.ChkInherit);
  EXPECT_EQ(d.Edit().LineRec(1).inheritFromEntity, 0);
  EXPECT_TRUE(d.BtnApply->isEnabled());
}

TEST_F(WallStyleDialogTest, TheCoversButtonsSetTheFlagsAndEnableTheCavityChoice) {
  TfSmartWallStyle& d = Open();
  auto& caps = d.Faces[1];
  caps.assigned->click();
  EXPECT_EQ(d.Edit().Settings().capsInheritInside, 0);
  EXPECT_EQ(d.Edit().Settings().capsInheritOutside, 0);
  EXPECT_TRUE(caps.cavity->isEnabled());
  EXPECT_TRUE(caps.material->isEnabled());
  EXPECT_TRUE(caps.assigned->isChecked());
  caps.outside->click();
  EXPECT_EQ(d.Edit().Settings().capsInheritInside, 0);
  EXPECT_EQ(d.Edit().Settings().capsInheritOutside, 1);
  EXPECT_FALSE(caps.cavity->isEnabled());
  EXPECT_FALSE(caps.material->isEnabled());
  EXPECT_FALSE(caps.assigned->isChecked());
  EXPECT_TRUE(caps.outside->isChecked());
  EXPECT_FALSE(caps.inside->isChecked());
}

TEST_F(WallStyleDialogTest, HatchingOffDisablesItsSettingsAndMatchingTheWallDisablesTheAngle) {
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  d.Edit().LineRec(0).doHatch = 0;
  d.CBNHatchFillCavityChange(nullptr);
  EXPECT_FALSE(d.HatchScale->isEnabled());
  EXPECT_FALSE(d.HatchAngle->isEnabled());
  d.ChkHatch->Click();
  EXPECT_EQ(d.Edit().LineRec(0).doHatch, 1);
  EXPECT_TRUE(d.HatchScale->isEnabled());
  EXPECT_EQ(d.HatchAngle->isEnabled(), d.Edit().LineRec(0).matchWallAngle == 0);
  if (d.Edit().LineRec(0).matchWallAngle) d.MatchWallAngleChk->Click();
  EXPECT_TRUE(d.HatchAngle->isEnabled());
  d.MatchWallAngleChk->Click();
  EXPECT_FALSE(d.HatchAngle->isEnabled());
  EXPECT_TRUE(d.HatchScale->isEnabled());
  // A pattern name is cut to 31 characters.
  d.HatchComboBox->setEditText(QString(40, 'P'));
  d.CBNHatchFillCavityChange(d.HatchComboBox);
  EXPECT_EQ(d.Edit().LineRec(0).patternName.str(), std::string(31, 'P'));
}

TEST_F(WallStyleDialogTest, ApplyIsOneUndoStep) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  const Everything before = State();
  TfSmartWallStyle& d = Open();
  SetLines(3);
  d.BtnApplyClick();
  const Everything after = State();
  ASSERT_NE(after, before);
  EXPECT_EQ(brick->LineCount(), 3);
  d.BtnCancelClick();
  EXPECT_EQ(State(), after);
  buf.UndoStep();
  EXPECT_EQ(State(), before);
  buf.RedoStep();
  EXPECT_EQ(State(), after);
}

// The pattern list holds the drawing's stored patterns among the files of
// the hatch folder; a cavity's pattern shows as the chosen entry.
TEST_F(WallStyleDialogTest, ThePatternListNamesTheStoredPatterns) {
  THatchHeader h;
  h.space = &space;
  h.name = "BRICKWORK";
  ASSERT_TRUE(AppendHatchHeader(&space, h));
  TfSmartWallStyle& d = Open();
  const int at = d.HatchComboBox->findText("BRICKWORK", Qt::MatchFixedString);
  EXPECT_GE(at, 0);
  for (int i = 1; i < d.HatchComboBox->count(); ++i)
    EXPECT_LE(d.HatchComboBox->itemText(i - 1).compare(d.HatchComboBox->itemText(i), Qt::CaseInsensitive), 0);
}

// The colour panels edit the cavity's colours in the working copy (Apply
// then turns on) and hide while their wall-line box takes the line's colour;
// a cancelled choice changes nothing.
TEST_F(WallStyleDialogTest, TheColourPanelsEditTheCavityColours) {
  brick->LineRec(0).doHatch = 1;
  brick->LineRec(0).doFill = 1;
  brick->LineRec(0).doEntHatchClr = 0;
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  d.CBNHatchFillCavityChange(nullptr);
  int32_t answer = 0;
  d.AskColour = [&](int32_t& colour) {
    if (answer == 0) return false;
    colour = answer;
    return true;
  };
  const int32_t before = d.Edit().LineRec(0).hatchColor;
  d.PHatchColor->click();
  EXPECT_EQ(d.Edit().LineRec(0).hatchColor, before);
  EXPECT_FALSE(d.BtnApply->isEnabled());
  struct Case {
    QPushButton* panel;
    int32_t WallLineRecord::*field;
    int32_t colour;
  };
  const Case cases[] = {{d.PHatchColor, &WallLineRecord::hatchColor, 42},
                        {d.PSolidClr, &WallLineRecord::fillColor, 43},
                        {d.PPatternClr, &WallLineRecord::patternColor, 44}};
  for (const Case& c : cases) {
    answer = c.colour;
    c.panel->click();
    const int32_t got = d.Edit().LineRec(0).*c.field;
    EXPECT_EQ(got, c.colour);
  }
  EXPECT_TRUE(d.BtnApply->isEnabled());
  EXPECT_FALSE(d.PHatchColor->isHidden());
  d.HatchEntColorChk->Click();
  EXPECT_TRUE(d.PHatchColor->isHidden());
}

// The attribute group edits the line chosen on the wall page: each control's
// handler stores into that line; a line that takes the current settings
// keeps its own properties.
TEST_F(WallStyleDialogTest, TheLinePropertyHandlersStoreIntoTheChosenLine) {
  brick->LineRec(0).inheritFromEntity = 1;
  TfSmartWallStyle& d = Open();
  ChooseLine(2);
  ASSERT_TRUE(d.GroupBox1->isEnabled());
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<bool(const WallLineRecord&)> stored;
  };
  const std::vector<Case> cases = {
      {"colour", [&] { d.CBColor->SetColor(77); d.CBColorChange(); },
       [](const WallLineRecord& r) { return Copy(r.props).color == 77; }},
      {"weight", [&] { Type(d.EWeight, "6"); }, [](const WallLineRecord& r) { return Copy(r.props).weight == 6; }},
      {"spacing", [&] { Type(d.ESpacing, tostr(96.0, false)); },
       [](const WallLineRecord& r) { return Copy(r.props).spacing == 96.0; }},
      {"pen spacing", [&] { Type(d.EWinSpacing, tostr(64.0, false)); },
       [](const WallLineRecord& r) { return Copy(r.props).factor == 64.0; }},
      {"offset", [&] { Type(d.EWallDis, tostr(200.0, false)); },
       [](const WallLineRecord& r) { return Copy(r.offsetDistance) == 200.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.BtnRevertClick();
    ChooseLine(2);
    ASSERT_FALSE(d.BtnApply->isEnabled());
    c.act();
    EXPECT_TRUE(c.stored(d.Edit().LineRec(1)));
    EXPECT_TRUE(d.BtnApply->isEnabled());
  }
  // The first line takes the current settings: its group is shut and a
  // stray call stores nothing.
  d.BtnRevertClick();
  ChooseLine(1);
  EXPECT_FALSE(d.GroupBox1->isEnabled());
  const EntProps before = d.Edit().LineRec(0).props;
  d.CBColor->SetColor(99);
  d.CBColorChange();
  const EntProps after = d.Edit().LineRec(0).props;
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_FALSE(d.BtnApply->isEnabled());
}

TEST_F(WallStyleDialogTest, ALineTypeChosenForTheLineIsStoredByNumber) {
  TfSmartWallStyle& d = Open();
  ChooseLine(2);
  const int at = d.CBLineType->findData(2);
  ASSERT_GT(at, -1);
  d.CBLineType->setCurrentIndex(at);
  d.CBLineTypeChange();
  EXPECT_EQ(Copy(d.Edit().LineRec(1).props).ltype, 2);
  EXPECT_TRUE(d.BtnApply->isEnabled());
}

// Each box of the cavity stores its own field and shows the cavity again:
// the wall-line colour box hides its colour panel.
TEST_F(WallStyleDialogTest, TheCavityBoxesStoreTheirFieldsAndShowTheCavityAgain) {
  brick->LineRec(0).doHatch = 1;
  brick->LineRec(0).doFill = 1;
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  struct Case {
    TStyleCheckBox* box;
    uint8_t WallLineRecord::*field;
  };
  const Case cases[] = {{d.ChkHatch, &WallLineRecord::doHatch},
                        {d.ChkFill, &WallLineRecord::doFill},
                        {d.MatchWallAngleChk, &WallLineRecord::matchWallAngle},
                        {d.FixedOriginChk, &WallLineRecord::fixedOrigin},
                        {d.HatchEntColorChk, &WallLineRecord::doEntHatchClr},
                        {d.ChkFillEntColor, &WallLineRecord::doEntFillClr},
                        {d.ChkPatternEntColor, &WallLineRecord::doEntPatternClr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->text().toStdString());
    d.BtnRevertClick();
    d.PageControl1->setCurrentIndex(1);
    const uint8_t before = d.Edit().LineRec(0).*c.field;
    c.box->Click();
    EXPECT_EQ(d.Edit().LineRec(0).*c.field, before ? 0 : 1);
    EXPECT_TRUE(d.BtnApply->isEnabled());
  }
  d.BtnRevertClick();
  d.PageControl1->setCurrentIndex(1);
  if (d.Edit().LineRec(0).doEntHatchClr) d.HatchEntColorChk->Click();
  EXPECT_FALSE(d.PHatchColor->isHidden());
  d.HatchEntColorChk->Click();
  EXPECT_TRUE(d.PHatchColor->isHidden());
  // Hatching off hides the hatch preview.
  d.ChkHatch->Click();
  EXPECT_TRUE(d.PanelHatch->isHidden());
}

// The wall dialog has no Count menu: a right click released over the style
// list cancels as anywhere else, but either preview keeps its buttons.
TEST_F(WallStyleDialogTest, ARightClickCancelsEverywhereButOverEitherPreview) {
  TfSmartWallStyle& d = Open();
  QTest::mouseClick(d.Panel2, Qt::RightButton);
  EXPECT_TRUE(d.isVisible());
  d.PageControl1->setCurrentIndex(2);
  QTest::mouseClick(d.Panel5, Qt::RightButton);
  EXPECT_TRUE(d.isVisible());
  SetLines(3);
  QTest::mouseClick(d.LBStyles->viewport(), Qt::RightButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(brick->LineCount(), 2);
}

// The Load buttons: the file's material is taken by the list of the button
// clicked; every other list still shows the material it stands for.
TEST_F(WallStyleDialogTest, AMaterialLoadFillsTheListsAndTheButtonsListTakesIt) {
  materials.loaded = {"Brick"};
  brick->LineRec(0).coverMaterial = 3;
  brick->Settings().capsInheritInside = 0;
  brick->Settings().capsInheritOutside = 0;
  TfSmartWallStyle& d = Open();
  int calls = 0;
  d.LoadMaterialFiles = [&](std::vector<std::string>& chosen) {
    ++calls;
    if (calls == 1) return false;  // cancelled
    if (std::find(materials.loaded.begin(), materials.loaded.end(), "Oak") == materials.loaded.end())
      materials.loaded.push_back("Oak");
    chosen = {"/materials/Oak.mat"};
    return true;
  };
  d.PageControl1->setCurrentIndex(2);
  auto& caps = d.Faces[1];
  ASSERT_TRUE(caps.load->isEnabled());
  caps.load->click();
  EXPECT_EQ(Copy(d.Edit().LineRec(0).capMaterial), 0);
  EXPECT_FALSE(d.BtnApply->isEnabled());
  caps.load->click();
  EXPECT_EQ(Copy(d.Edit().LineRec(0).capMaterial), 5);
  EXPECT_EQ(caps.material->currentText(), "Oak");
  EXPECT_EQ(d.Faces[0].material->currentText(), "Brick");
  EXPECT_EQ(Copy(d.Edit().LineRec(0).coverMaterial), 3);
  EXPECT_TRUE(d.BtnApply->isEnabled());
  // The wall page's button gives the chosen line its material.
  d.PageControl1->setCurrentIndex(0);
  ChooseLine(2);
  d.BtnMatLoad->click();
  EXPECT_EQ(int{Copy(d.Edit().LineRec(1).props).material}, 5);
  EXPECT_EQ(d.ComboMaterials->currentText(), "Oak");
  // With the caps inheriting, their Load button is shut.
  d.PageControl1->setCurrentIndex(2);
  caps.inside->click();
  EXPECT_FALSE(caps.load->isEnabled());
}

// The hatch preview draws the cavity's pattern from its file in the hatch
// colour, or the wall line's when its box is checked.
TEST_F(WallStyleDialogTest, TheHatchPreviewDrawsTheCavityPatternInItsColour) {
  setMessageTexts("KrvnWin.Msg", {{kMsgPatternExtension, ".khp"}});
  writeFile("Support Files/Hatch Patterns/Rows.khp",
            "[Header]\r\nScale=2\r\nAngle=0\r\nDisplay Scale=1\r\nSegments=1\r\n[Segments]\r\n001=0,0,0,0,0,0,10\r\n");
  UseDefaultProps();
  DistinctColours();
  brick->LineRec(0).doHatch = 1;
  brick->LineRec(0).patternName.set("Rows");
  brick->LineRec(0).hatchScale = 1.0;
  brick->LineRec(0).hatchColor = 12;
  brick->LineRec(0).doEntHatchClr = 0;
  EntProps own = brick->LineRec(1).props;
  own.color = 40;
  brick->LineRec(1).props = own;
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  const QImage hatch = Painted([&](QPainter& p, const QRect& r) { d.PanelHatchPaint(p, r); }, 200, 200);
  EXPECT_GT(Pixels(hatch, 12), 100);
  d.HatchEntColorChk->Click();  // cavity 1 takes the colour of line 2
  const QImage line = Painted([&](QPainter& p, const QRect& r) { d.PanelHatchPaint(p, r); }, 200, 200);
  EXPECT_EQ(Pixels(line, 12), 0);
  EXPECT_GT(Pixels(line, 40), 100);
  d.ChkHatch->Click();  // off: the panel is only cleared
  const QImage off = Painted([&](QPainter& p, const QRect& r) { d.PanelHatchPaint(p, r); }, 200, 200);
  EXPECT_EQ(Pixels(off, 40), 0);
}

// The fill preview: pattern 0 solid in the fill colour, the others a brush
// hatch in the pattern colour over it; the wall-line boxes take the line's.
TEST_F(WallStyleDialogTest, TheFillPreviewPaintsSolidOrBrushHatches) {
  DistinctColours();
  brick->LineRec(0).doFill = 1;
  brick->LineRec(0).fillColor = 12;
  brick->LineRec(0).patternColor = 14;
  EntProps own = brick->LineRec(1).props;
  own.color = 40;
  brick->LineRec(1).props = own;
  struct Case {
    int32_t pattern;
    uint8_t entFill, entPattern;
    int32_t fill, ink;  // ink 0: none
  };
  const Case cases[] = {{0, 0, 0, 12, 0}, {1, 0, 0, 12, 14}, {5, 0, 0, 12, 14}, {6, 1, 0, 40, 14}, {3, 0, 1, 12, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    brick->LineRec(0).fillPattern = c.pattern;
    brick->LineRec(0).doEntFillClr = c.entFill;
    brick->LineRec(0).doEntPatternClr = c.entPattern;
    TfSmartWallStyle& d = Open();
    const QImage image = Painted([&](QPainter& p, const QRect& r) { d.PaintRefreshPaint(p, r); });
    const int inner = (120 - 4) * (80 - 4);
    if (c.ink == 0) {
      EXPECT_EQ(Pixels(image, c.fill), inner);
    } else {
      EXPECT_GT(Pixels(image, c.fill), inner / 3);
      EXPECT_GT(Pixels(image, c.ink), inner / 20);
    }
    dialog.reset();
  }
}

// The fill pattern list draws a black sample before each name: solid for
// item 0, a hatch with white between its lines for the others.
TEST_F(WallStyleDialogTest, ThePatternListDrawsASampleBeforeEachName) {
  TfSmartWallStyle& d = Open();
  ASSERT_EQ(d.ComboPattern->count(), 7);
  auto black = [](const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += (image.pixel(x, y) & 0xffffff) == 0;
    return n;
  };
  const QRect sample(2, 2, 15, 15);
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const QImage item = Painted([&](QPainter& p, const QRect& r) { d.ComboPatternDrawItem(p, i, r); }, 140, 19);
    const int ink = black(item, sample);
    if (i == 0) {
      EXPECT_EQ(ink, 15 * 15);
    } else {
      EXPECT_GT(ink, 0);
      EXPECT_LT(ink, 15 * 15);
    }
    EXPECT_EQ(black(item, QRect(0, 0, 2, 19)), 0);
  }
}

// Set Active, and a style file loaded and applied, switch walls and smart
// walls on; Load shows the first cavity again.
TEST_F(WallStyleDialogTest, SetActiveAndLoadSwitchSmartWallsOn) {
  {
    TWallStyleObj file(&space);
    file.SetDefaults();
    file.SetLineCount(3);
    std::string path = GetPathFolder(PATH_WALLTYPES, true) + "Stone" + WallStyleExt();
    ASSERT_TRUE(file.SaveToFile(path, false));
  }
  TfSmartWallStyle& d = Open();
  SetSavevarWallsOn(0);
  SetSavevarSmartWalls(false);
  d.BtnSetActiveClick();
  EXPECT_EQ(SavevarWallsOn(), 1);
  EXPECT_TRUE(SavevarSmartWalls());
  SetSavevarWallsOn(0);
  SetSavevarSmartWalls(false);
  Select("Stone");
  ASSERT_EQ(d.FListStyle, nullptr);
  d.CBNHatchFillCavity->setCurrentIndex(1);
  d.BtnLoadClick();
  EXPECT_EQ(SavevarWallsOn(), 1);
  EXPECT_TRUE(SavevarSmartWalls());
  EXPECT_EQ(d.CBNHatchFillCavity->currentIndex(), 0);
  ASSERT_NE(Wall("Stone"), nullptr);
  EXPECT_EQ(Wall("Stone")->LineCount(), 3);
  EXPECT_EQ(SavevarWallStyle(), "Stone");
}


// A hatch and a fill ticked for the first cavity and applied reach a
// two-line wall of that style.
TEST_F(WallStyleDialogTest, ACavityHatchAppliedInTheDialogReachesATwoLineWall) {
  InstallArchitecture();
  brick->LineRec(0).doHatch = 0;
  brick->LineRec(0).doFill = 0;
  TfSmartWallStyle& d = Open();
  d.PageControl1->setCurrentIndex(1);
  d.CBNHatchFillCavity->setCurrentIndex(0);
  d.CBNHatchFillCavityChange(nullptr);
  d.ChkHatch->Click();
  d.BtnApplyClick();
  d.BtnCancelClick();
  ASSERT_EQ(brick->CavityRec(1).doHatch, 1);

  UseDefaultProps();
  const LyrRecord layer = UseLayer();
  TKVWalls made(nullptr, kEntWall);
  made.AddPointEx({0, 0, 0}, true, 8, false, true);
  made.AddPointEx({1000, 0, 0}, true, 8, false, true);
  EntRecord w;
  EntInitDefault(w, kEntWall, made.Id());
  AddEntity(w, layer.addr);
  EXPECT_TRUE(WallHasCavityPattern(ReadEntity(w.addr)));
}

}  // namespace
}  // namespace krvn::test
