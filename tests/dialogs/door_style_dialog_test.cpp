// The door style dialog on the shared frame: the door's own rules, and the
// frame's commits, undo steps, names, files and closing keys.
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "architecture/opening_settings.h"
#include "core/distances.h"
#include "core/folders.h"
#include "dialogs/door_style_dialog.h"
#include "dialogs/style_dialog_fixture.h"
#include "platform/dialogs.h"

namespace krvn::test {
namespace {

class DoorStyleDialogTest : public StyleDialogTest {
 protected:
  void SetUp() override {
    StyleDialogTest::SetUp();
    if (HasFatalFailure()) return;
    setMessageTexts("KrvnWin3.Msg", {{1396, "Door name in use"}, {1397, "Replace door style?"},
                                     {1398, "Keep door changes?"}, {1538, ".kdr"}});
    AddStyle<TDoorStyleObj>(Lists().Doors(), "Oak", [](DoorStyleRecord& r) {
      r.doorType = 1;
      r.percentOpen2D = 150;
      r.percentOpen3D = 170;
      r.doorHeight = 2560.0;
      r.headHeight = 2560.0;
      r.sillHeight = 0.0;
    });
    SetSavevarDoorStyle("Oak");
  }
  void TearDown() override {
    dialog.reset();
    StyleDialogTest::TearDown();
  }
  TFSmartDoorStyle& Open() {
    dialog = std::make_unique<TFSmartDoorStyle>();
    dialog->AskName = [this](const std::string& c, const std::string& p, std::string& a) { return AnswerName(c, p, a); };
    dialog->show();
    return *dialog;
  }
  TDoorStyleObj& Stored(const std::string& name) {
    return *dynamic_cast<TDoorStyleObj*>(Lists().Doors().StyleAt(Lists().Doors().IndexOf(name)));
  }
  static void Type(TKVEditDistance* e, const std::string& text) {
    e->setText(QString::fromStdString(text));
    e->Leave();
  }

  std::unique_ptr<TFSmartDoorStyle> dialog;
};

TEST_F(DoorStyleDialogTest, OpensOnTheCurrentStyleWithItsValuesAndNothingToApply) {
  TFSmartDoorStyle& d = Open();
  ASSERT_NE(d.FListStyle, nullptr);
  EXPECT_EQ(d.ItemText(d.LBStyles->currentRow()), "Oak");
  EXPECT_EQ(d.CBDoorType->currentIndex(), 1);
  EXPECT_EQ(d.EPercentOpen2D->text(), "150");
  EXPECT_EQ(d.EPercentOpen3D->MaxRange(), 180);
  EXPECT_FALSE(d.BtnApply->isEnabled());
  EXPECT_FALSE(d.BtnLoad->isEnabled());
  EXPECT_TRUE(d.BtnSetActive->isEnabled());
}

TEST_F(DoorStyleDialogTest, TypeAboveOneCutsTheOpeningAnglesTo90AndBackLeavesThem) {
  TFSmartDoorStyle& d = Open();
  d.CBDoorType->setCurrentIndex(3);
  d.CBDoorTypeChange();
  EXPECT_EQ(Copy(d.Rec().percentOpen2D), 90);
  EXPECT_EQ(Copy(d.Rec().percentOpen3D), 90);
  EXPECT_EQ(d.EPercentOpen2D->text(), "90");
  d.EPercentOpen3D->setText("120");
  d.EPercentOpen3D->Leave();
  EXPECT_EQ(Copy(d.Rec().percentOpen3D), 90);

  d.CBDoorType->setCurrentIndex(0);
  d.CBDoorTypeChange();
  EXPECT_EQ(d.EPercentOpen2D->MaxRange(), 180);
  EXPECT_EQ(Copy(d.Rec().percentOpen2D), 90);
  EXPECT_TRUE(d.BtnApply->isEnabled());
}

TEST_F(DoorStyleDialogTest, TypeSixHidesTheTrimPageAndTheOpeningAngles) {
  TFSmartDoorStyle& d = Open();
  d.CBDoorType->setCurrentIndex(6);
  d.CBDoorTypeChange();
  EXPECT_FALSE(d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.TabTrim)));
  EXPECT_FALSE(d.EPercentOpen2D->isEnabled());
  d.CBDoorType->setCurrentIndex(5);
  d.CBDoorTypeChange();
  EXPECT_TRUE(d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.TabTrim)));
}

TEST_F(DoorStyleDialogTest, AWidthOrHeightOfZeroBecomesOneUnitShownAndStored) {
  TFSmartDoorStyle& d = Open();
  Type(d.EFixedWidth, "0");
  EXPECT_EQ(Copy(d.Rec().fixedWidth), 1.0);
  EXPECT_EQ(d.EFixedWidth->text().toStdString(), tostr(1.0, false));
  Type(d.EDoorHeight, "-5");
  EXPECT_EQ(Copy(d.Rec().doorHeight), 1.0);
  d.BtnApplyClick();
  EXPECT_EQ(Copy(Stored("Oak").Rec().fixedWidth), 1.0);
}

TEST_F(DoorStyleDialogTest, HeightsFollowEachOtherByTheSillSetting) {
  struct Case {
    bool bySill;
    const char* edit;  // "height" or "sill"
    double value, head, sill;
  };
  const Case cases[] = {{true, "height", 2400, 2400, 0}, {false, "height", 2400, 2560, 160},
                        {true, "sill", 100, 2660, 100}, {false, "sill", 100, 2660, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + (c.bySill ? " by sill" : " by head"));
    TFSmartDoorStyle& d = Open();
    d.BySill = c.bySill;
    Type(std::string(c.edit) == "height" ? d.EDoorHeight : d.ESillHeight, tostr(c.value, false));
    EXPECT_EQ(Copy(d.Rec().headHeight), c.head);
    EXPECT_EQ(Copy(d.Rec().sillHeight), c.sill);
    dialog.reset();
  }
}

TEST_F(DoorStyleDialogTest, DoorDimensionTakesHeaderSillAndInsideJambsOff) {
  auto* s = &Stored("Oak");
  s->Rec().doHeader = 1;
  s->Rec().headerThickness = 32;
  s->Rec().doSill = 1;
  s->Rec().sillThickness = 32;
  s->Rec().fixedWidth = 1152;
  s->Rec().doJamb = 1;
  s->Rec().doJambIn = 1;
  s->Rec().jambThickness = 32;
  TFSmartDoorStyle& d = Open();
  EXPECT_EQ(d.Label11->text().toStdString(),
            msg_get(kMsgDoorDimension) + tostr(2496.0, false) + " x " + tostr(1088.0, false));
}

TEST_F(DoorStyleDialogTest, FlushAndIncludeBoxesGovernTheirControls) {
  TFSmartDoorStyle& d = Open();
  if (!d.ChkDoDoor->isChecked()) d.ChkDoDoor->Click();
  if (d.ChkDoorFlush->isChecked()) d.ChkDoorFlush->Click();
  EXPECT_TRUE(d.EDoorOffset->isEnabled());
  d.ChkDoorFlush->Click();
  EXPECT_FALSE(d.EDoorOffset->isEnabled());
  d.ChkDoDoor->Click();
  EXPECT_FALSE(d.EDoorThickness->isEnabled());
  EXPECT_FALSE(d.GroupBox2DDoor->isEnabled());
  EXPECT_FALSE(d.ChkUser_Defined_Door->isEnabled());
}

// One apply is one step of the drawing's undo: Undo and Redo give the
// style lists back field for field.
TEST_F(DoorStyleDialogTest, ApplyIsOneUndoStep) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  const Everything before = State();
  TFSmartDoorStyle& d = Open();
  Type(d.EDoorThickness, tostr(70.0, false));
  d.CBDoorType->setCurrentIndex(2);
  d.CBDoorTypeChange();
  ASSERT_TRUE(d.BtnApply->isEnabled());
  d.BtnApplyClick();
  EXPECT_FALSE(d.BtnApply->isEnabled());
  const Everything after = State();
  ASSERT_NE(after, before);
  EXPECT_EQ(Copy(Stored("Oak").Rec().doorType), 2);

  buf.UndoStep();
  EXPECT_EQ(State(), before);
  buf.RedoStep();
  EXPECT_EQ(State(), after);
}

TEST_F(DoorStyleDialogTest, CancelLeavesTheListsByteIdentical) {
  const Everything before = State();
  TFSmartDoorStyle& d = Open();
  Type(d.EDoorThickness, tostr(70.0, false));
  d.ChkDoKnob->Click();
  d.BtnCancelClick();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(State(), before);
}

// Enter commits what is being typed, though the edit was never left.
TEST_F(DoorStyleDialogTest, EnterTakesTheTextOfTheEditItArrivesAt) {
  TFSmartDoorStyle& d = Open();
  d.EDoorThickness->setText(QString::fromStdString(tostr(77.0, false)));
  QTest::keyClick(d.EDoorThickness, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Copy(Stored("Oak").Rec().doorThickness), 77.0);
}

TEST_F(DoorStyleDialogTest, EscapeAndRightClickOutsideThePreviewCancel) {
  {
    TFSmartDoorStyle& d = Open();
    Type(d.EDoorThickness, tostr(70.0, false));
    QTest::keyClick(d.EDoorThickness, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  {
    TFSmartDoorStyle& d = Open();
    QTest::mouseClick(d.Panel1, Qt::RightButton);
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(d.BtnNew, Qt::RightButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  EXPECT_NE(Copy(Stored("Oak").Rec().doorThickness), 70.0);
}

TEST_F(DoorStyleDialogTest, ChangingTheSelectionAsksAndNoDropsTheChange) {
  AddStyle<TDoorStyleObj>(Lists().Doors(), "Pine", [](DoorStyleRecord&) {});
  TFSmartDoorStyle& d = Open();
  Type(d.EDoorThickness, tostr(70.0, false));
  dialogAnswers = {platform::kMrNo};
  d.LBStyles->setCurrentRow(d.LBStyles->currentRow() == 0 ? 1 : 0);
  d.LBStylesClick();
  EXPECT_TRUE(AskedWith(-1398));
  EXPECT_NE(Copy(Stored("Oak").Rec().doorThickness), 70.0);
}

TEST_F(DoorStyleDialogTest, NewRefusesBadAndUsedNamesThenAddsTheStyleAsCurrentInOneStep) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  TFSmartDoorStyle& d = Open();
  const Everything before = State();
  names = {"..\\evil", "a|b", "oak", "  Pine "};
  d.BtnNewClick();
  EXPECT_TRUE(AskedWith(kMsgStyleNameRefused));
  EXPECT_TRUE(AskedWith(-1396));
  ASSERT_GE(Lists().Doors().IndexOf("Pine"), 0);
  EXPECT_EQ(SavevarDoorStyle(), "Pine");
  EXPECT_EQ(d.ItemText(d.LBStyles->currentRow()), "Pine");
  EXPECT_EQ(Lists().Doors().IndexOf("..\\evil"), -1);

  buf.UndoStep();
  EXPECT_EQ(State(), before);

  names = {};
  EXPECT_NO_FATAL_FAILURE(d.BtnNewClick());  // cancelled: nothing happens
  QTest::keyClick(d.LBStyles, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

// A style file of the folder is shown but not editable until it is loaded;
// Load makes it a drawing style and the current one.
TEST_F(DoorStyleDialogTest, ExternalFileIsViewedThenLoaded) {
  {
    TDoorStyleObj file(&space);
    file.Rec().doorType = 4;
    file.Rec().doorThickness = 55.0;
    std::string path = GetPathFolder(PATH_DOORTYPES, true) + "Maple.kdr";
    ASSERT_TRUE(file.SaveToFile(path, false));
  }
  TFSmartDoorStyle& d = Open();
  int32_t maple = -1;
  for (int32_t i = 0; i < d.LBStyles->count(); ++i)
    if (d.ItemText(i) == "Maple") maple = i;
  ASSERT_GE(maple, 0);
  EXPECT_EQ(d.ItemStyle(maple), nullptr);
  d.LBStyles->setCurrentRow(maple);
  d.LBStylesClick();
  EXPECT_EQ(Copy(d.Rec().doorType), 4);
  EXPECT_TRUE(d.BtnLoad->isEnabled());
  EXPECT_FALSE(d.BtnSave->isEnabled());
  EXPECT_FALSE(d.BtnApply->isEnabled());
  EXPECT_FALSE(d.EDoorThickness->isEnabled());

  d.BtnLoadClick();
  ASSERT_GE(Lists().Doors().IndexOf("Maple"), 0);
  EXPECT_EQ(Copy(Stored("Maple").Rec().doorThickness), 55.0);
  EXPECT_EQ(SavevarDoorStyle(), "Maple");
  EXPECT_NE(d.FListStyle, nullptr);
}

TEST_F(DoorStyleDialogTest, SetActiveMakesTheSelectedDrawingStyleCurrent) {
  AddStyle<TDoorStyleObj>(Lists().Doors(), "Pine", [](DoorStyleRecord&) {});
  TFSmartDoorStyle& d = Open();
  for (int32_t i = 0; i < d.LBStyles->count(); ++i)
    if (d.ItemText(i) == "Pine") d.LBStyles->setCurrentRow(i);
  d.BtnSetActiveClick();
  EXPECT_EQ(SavevarDoorStyle(), "Pine");
  EXPECT_TRUE(d.LBStyles->currentItem()->font().bold());
}

// The current style that nothing uses is purged too; the default style's
// name becomes current, all in one step.
TEST_F(DoorStyleDialogTest, PurgeRemovesUnusedStylesAndFallsBackToTheDefault) {
  AddStyle<TDoorStyleObj>(Lists().Doors(), "Pine", [](DoorStyleRecord&) {});
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  TFSmartDoorStyle& d = Open();
  const Everything before = State();
  ASSERT_TRUE(d.BtnPurge->isEnabled());
  d.BtnPurgeClick();  // answered No
  EXPECT_EQ(State(), before);
  dialogAnswers = {platform::kMrYes};
  d.BtnPurgeClick();
  EXPECT_EQ(Lists().Doors().IndexOf("Oak"), -1);
  EXPECT_EQ(Lists().Doors().IndexOf("Pine"), -1);
  EXPECT_EQ(SavevarDoorStyle(), GetDefaultStyleFile(kStyleDoor, false));
  buf.UndoStep();
  EXPECT_EQ(State(), before);
}

// The sill reference comes from the object settings when the dialog shows.
TEST_F(DoorStyleDialogTest, TheSillReferenceIsReadFromTheObjectSettings) {
  for (const bool bySill : {true, false}) {
    SCOPED_TRACE(bySill);
    SetOpeningZAtSill(bySill);
    TFSmartDoorStyle& d = Open();
    EXPECT_EQ(d.BySill, bySill);
    Type(d.EDoorHeight, tostr(2400.0, false));
    EXPECT_EQ(Copy(d.Rec().headHeight), bySill ? 2400.0 : 2560.0);
    dialog.reset();
  }
}

// The list paints the current drawing style red and bold and puts the disk
// icon before a style file; the hint follows the item under the mouse.
TEST_F(DoorStyleDialogTest, TheListPaintsItsItemsAndHintsTheirNames) {
  AddStyle<TDoorStyleObj>(Lists().Doors(), "Pine", [](DoorStyleRecord&) {});
  {
    TDoorStyleObj file(&space);
    std::string path = GetPathFolder(PATH_DOORTYPES, true) + "Maple.kdr";
    ASSERT_TRUE(file.SaveToFile(path, false));
  }
  TFSmartDoorStyle& d = Open();
  auto row = [&](const std::string& name) {
    for (int32_t i = 0; i < d.LBStyles->count(); ++i)
      if (d.ItemText(i) == name) return i;
    return -1;
  };
  auto paint = [&](int32_t index) {
    QImage image(120, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    d.LBStylesDrawItem(p, image.rect(), index, false);
    return image;
  };
  auto count = [](const QImage& image, const QRect& area, auto test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += test(QColor(image.pixel(x, y)));
    return n;
  };
  auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
  const QColor base = d.LBStyles->palette().base().color();
  auto marked = [&](const QColor& c) { return c != base; };
  const QRect icon(0, 0, 16, 18);
  const QImage oak = paint(row("Oak")), pine = paint(row("Pine")), maple = paint(row("Maple"));
  EXPECT_GT(count(oak, oak.rect(), red), 0);
  EXPECT_EQ(count(pine, pine.rect(), red), 0);
  EXPECT_GT(count(pine, QRect(20, 0, 100, 18), marked), 0);
  EXPECT_EQ(count(pine, icon, marked), 0);
  EXPECT_GT(count(maple, icon, marked), 0);

  const QRect pineRect = d.LBStyles->visualItemRect(d.LBStyles->item(row("Pine")));
  d.LBStylesMouseMove(pineRect.center());
  EXPECT_EQ(d.FHintIndex, row("Pine"));
  EXPECT_EQ(d.LBStyles->toolTip(), "Pine");
  d.LBStylesMouseMove(QPoint(5, d.LBStyles->viewport()->height() + 50));
  EXPECT_EQ(d.FHintIndex, -1);
  EXPECT_TRUE(d.LBStyles->toolTip().isEmpty());
}

// Only the three bound kinds of control can be bound; another is refused
// with a message and nothing changes.
TEST_F(DoorStyleDialogTest, BindControlRefusesOtherControls) {
  TFSmartDoorStyle& d = Open();
  EXPECT_TRUE(d.BindControl(d.EDoorThickness, offsetof(DoorStyleRecord, doorThickness)));
  EXPECT_EQ(d.EDoorThickness->text().toStdString(), tostr(Copy(d.Rec().doorThickness), false));
  dialogs.clear();
  EXPECT_FALSE(d.BindControl(d.BtnNew, 0));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs.back().text, "Not yet implemented");
}

// The material Load button: a cancelled dialog changes nothing; a loaded
// material becomes the page component's material and is chosen in the list.
TEST_F(DoorStyleDialogTest, TheMaterialLoadButtonGivesTheComponentTheLoadedMaterial) {
  TFSmartDoorStyle& d = Open();
  std::vector<std::string> answer;
  d.LoadMaterialFiles = [&](std::vector<std::string>& chosen) {
    chosen = answer;
    if (!answer.empty()) materials.loaded = {"Brick", "Oak"};
    return !answer.empty();
  };
  d.PageControl1->setCurrentIndex(1);  // the casing
  ASSERT_TRUE(d.BtnMatLoad->isEnabled());
  d.BtnMatLoad->click();
  EXPECT_EQ(int{Copy(d.Rec().casing).material}, 0);
  EXPECT_FALSE(d.BtnApply->isEnabled());
  answer = {"/materials/oak.mat"};
  d.BtnMatLoad->click();
  EXPECT_EQ(int{Copy(d.Rec().casing).material}, 5);
  EXPECT_EQ(d.ComboMaterials->currentText(), "Oak");
  EXPECT_TRUE(d.BtnApply->isEnabled());
}

}  // namespace
}  // namespace krvn::test
