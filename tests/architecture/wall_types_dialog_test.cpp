// The wall types file of the classic walls, the applying of a type and
// the dialog's naming rules.
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "core/distances.h"
#include "core/key_queue.h"
#include "database/layers.h"
#include "dialogs/style_dialog_fixture.h"
#include "architecture/wall_types_dialog.h"
#include "platform/dialogs.h"
#include "controls/form_dpi.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn::test {
namespace {

class WallTypesTest : public StyleDialogTest {
 protected:
  void SetUp() override {
    StyleDialogTest::SetUp();
    if (HasFatalFailure()) return;
    setMessageTexts("KrvnWin.Msg", {{2506, "Full"}, {2510, "KRVNWALL.TYP"}, {2512, "In use: "}, {2513, "!"},
                                    {3044, "Star"}, {3046, "Empty"}});
    layer = UseLayer();
  }
  // One kind-1 entry as the file holds it.
  static std::string KindOne(const std::string& name, const std::string& width = "144") {
    return "*" + name + "\r\n1\r\n384\r\n3\r\n1\r\n>Solid\r\n" + width + "\r\n1\r\n0\r\n15\r\n2\r\n>Solid\r\n";
  }
  static std::vector<std::string> Names(const std::vector<WallTypeEntry>& entries) {
    std::vector<std::string> n;
    for (const auto& e : entries) n.push_back(e.name);
    return n;
  }
  LyrRecord layer;
};

TEST_F(WallTypesTest, AFileOfMoreThanSixtyEntriesReadsTheFirstSixty) {
  std::string text;
  for (int i = 0; i < 62; ++i) text += KindOne("T" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  const auto entries = ReadWallTypes(text, CurrentWallType());
  ASSERT_EQ(entries.size(), 60u);
  EXPECT_EQ(entries.back().name, "T59");
}

TEST_F(WallTypesTest, OnlyNeighbouringDuplicatesMergeAndNamesSortByBytes) {
  const std::string text = KindOne("ABC") + KindOne("abc") + KindOne("Q") + KindOne("alpha") + KindOne("Q", "200") +
                           KindOne("Zeta") + KindOne("LongerThanNine");
  const auto entries = ReadWallTypes(text, CurrentWallType());
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"LongerTha", "Q", "Q", "Zeta", "abc", "alpha"}));
}

// An entry whose values stop early must not apply widths of zero: what it
// lacks keeps the current settings.
TEST_F(WallTypesTest, AnEntryThatStopsEarlyKeepsTheCurrentSettingsForWhatItLacks) {
  SetSavevarWallWidth(200.0);
  SetSavevarWallLineset(1);
  const std::string text = "*Broken\r\n1\r\n384\r\n3\r\n1\r\n>Solid\r\nwide\r\n" + KindOne("Good");
  const auto entries = ReadWallTypes(text, CurrentWallType());
  ASSERT_EQ(Names(entries), (std::vector<std::string>{"Broken", "Good"}));
  EXPECT_EQ(entries[0].kind, 1);
  EXPECT_EQ(entries[0].lineColour, 3);
  EXPECT_EQ(entries[0].wallWidth, 200.0);
  ApplyWallType(entries[0]);
  EXPECT_EQ(SavevarWallWidth(), 200.0);
  EXPECT_EQ(entries[1].wallWidth, 144.0);
}

TEST_F(WallTypesTest, OlderLineTypeNumbersReadAsNames) {
  const std::string type1 = ReadWallTypes(KindOne("A"), CurrentWallType())[0].lineType;
  auto lineTypeOf = [](const std::string& line) {
    const std::string text = "*A\r\n1\r\n384\r\n3\r\n1\r\n" + line + "\r\n144\r\n";
    return ReadWallTypes(text, CurrentWallType())[0];
  };
  EXPECT_EQ(lineTypeOf("3").lineType, BuiltinLineTypeName(3));
  EXPECT_EQ(lineTypeOf("200").lineType, BuiltinLineTypeName(1));
  EXPECT_EQ(lineTypeOf(">  Dashed ").lineType, "Dashed");
  SetSavevarWallWidth(7.0);
  const WallTypeEntry word = lineTypeOf("dashed");  // no number: the entry ends
  EXPECT_EQ(word.wallWidth, 7.0);
  EXPECT_EQ(type1, "Solid");
}

TEST_F(WallTypesTest, WrittenEntriesReadBackAsTheyWere) {
  std::vector<WallTypeEntry> entries(3);
  for (int k = 0; k < 3; ++k) {
    WallTypeEntry& e = entries[static_cast<size_t>(k)];
    e.name = "K" + std::to_string(k + 1);
    WallTypeDefaults(e);
    e.kind = k + 1;
    e.lineSpacing = 12.5;
    e.hiliteOn = true;
  }
  // Fields a kind does not store come back as the current settings have
  // them: compare what each kind stores.
  const auto back = ReadWallTypes(WriteWallTypes(entries), entries[0]);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], entries[0]);
  EXPECT_EQ(back[1].centreSpacing, entries[1].centreSpacing);
  EXPECT_EQ(back[1].centreColour, entries[1].centreColour);
  EXPECT_EQ(back[2].cavityWidth, entries[2].cavityWidth);
  EXPECT_EQ(back[2].outsideWidth, entries[2].outsideWidth);
  EXPECT_TRUE(back[2].hiliteOn);
  EXPECT_EQ(WriteWallTypes(back), WriteWallTypes(entries));
}

TEST_F(WallTypesTest, ApplyingAKindOneTypeKeepsCentreAndCavityAndColoursTheLayer) {
  SetSavevarCentreColour(9);
  SetSavevarWallBandMiddle(77.0);
  WallTypeEntry e;
  WallTypeDefaults(e);
  e.lineColour = 5;
  e.wallWidth = 99.0;
  ApplyWallType(e);
  EXPECT_EQ(SavevarWallsOn(), 1);
  EXPECT_EQ(SavevarWallLineset(), 1);
  EXPECT_EQ(SavevarWallWidth(), 99.0);
  EXPECT_EQ(SavevarCentreColour(), 9);
  EXPECT_EQ(SavevarWallBandMiddle(), 77.0);
  EXPECT_EQ(Copy(CurrentState()->props.color), 5);
  EXPECT_EQ(Copy(ReadLayer(layer.addr).color), 5);
}

TEST_F(WallTypesTest, AMissingFileIsMadeOnlyWhenTheUserAgrees) {
  TFWallStyl d;
  dialogAnswers = {platform::kMrNo};
  EXPECT_FALSE(d.LoadWallTypes());
  EXPECT_FALSE(platform::FileExists(WallTypesFileName()));
  dialogAnswers = {platform::kMrYes};
  EXPECT_TRUE(d.LoadWallTypes());
  EXPECT_TRUE(platform::FileExists(WallTypesFileName()));
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.entries[0].name, "*");
}

TEST_F(WallTypesTest, SaveAsRefusesBadNamesAndStoresTheNameAsTyped) {
  ASSERT_EQ(platform::WriteWholeFile(WallTypesFileName(), KindOne("ABC") + KindOne("Zeta")), 0);
  TFWallStyl d;
  ASSERT_TRUE(d.LoadWallTypes());
  d.ShowWallType(true, 0);
  std::deque<std::string> typed = {"  ", "*", "abc", " new"};
  d.AskName = [&](std::string& answer) {
    if (typed.empty()) return false;
    answer = typed.front();
    typed.pop_front();
    return true;
  };
  d.BtnSaveClick(false);  // Save on the current settings asks for a name too
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgWallTypeEmpty));
  EXPECT_EQ(dialogs[1].text, msg_get(kMsgWallTypeStar));
  EXPECT_EQ(dialogs[2].text, msg_get(kMsgWallTypeInUse1) + "abc" + msg_get(kMsgWallTypeInUse2));
  EXPECT_EQ(Names(d.entries), (std::vector<std::string>{"*", " new", "ABC", "Zeta"}));
  EXPECT_EQ(d.current, 1);
  std::string file;
  platform::ReadWholeFile(WallTypesFileName(), file);
  EXPECT_EQ(Names(ReadWallTypes(file, CurrentWallType())), (std::vector<std::string>{" new", "ABC", "Zeta"}));
}

TEST_F(WallTypesTest, SaveAsWithSixtyTypesReportsTheFileFull) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += KindOne("T" + std::to_string(100 + i));
  ASSERT_EQ(platform::WriteWholeFile(WallTypesFileName(), text), 0);
  TFWallStyl d;
  ASSERT_TRUE(d.LoadWallTypes());
  d.ShowWallType(true, 0);
  d.BtnSaveClick(true);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgWallTypesFull));
  EXPECT_EQ(d.Count(), 60);
}

TEST_F(WallTypesTest, DeletingTheLastTypeShowsTheCurrentSettings) {
  ASSERT_EQ(platform::WriteWholeFile(WallTypesFileName(), KindOne("ABC") + KindOne("Zeta")), 0);
  TFWallStyl d;
  ASSERT_TRUE(d.LoadWallTypes());
  d.ShowWallType(false, 2);
  dialogAnswers = {platform::kMrYes};
  d.BtnDeleteClick();
  EXPECT_EQ(d.current, 0);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_FALSE(d.BtnDelete->isEnabled());
}

// During macro playback the queued name, in any case, is applied without
// the dialog; an unknown name or the exit key applies nothing.
TEST_F(WallTypesTest, MacroPlaybackAppliesTheNamedTypeWithoutWritingTheFile) {
  const std::string text = KindOne("Brick", "300");
  ASSERT_EQ(platform::WriteWholeFile(WallTypesFileName(), text), 0);
  auto play = [](const std::string& keys) {
    for (char c : keys) keyqueue_put(static_cast<unsigned char>(c));
  };
  SetSavevarWallWidth(5.0);
  play("nothing\r");
  ShowWallTypesDialog();
  EXPECT_EQ(SavevarWallWidth(), 5.0);
  play("bri");
  keyqueue_put(kKeyExit);
  ShowWallTypesDialog();
  EXPECT_EQ(SavevarWallWidth(), 5.0);
  keyqueue_clear();
  play("BRICK\r");
  ShowWallTypesDialog();
  EXPECT_EQ(SavevarWallWidth(), 300.0);
  std::string after;
  platform::ReadWholeFile(WallTypesFileName(), after);
  EXPECT_EQ(after, text);
}

// Enter in the type chooser selects the typed name, in any case, and is
// swallowed: the text never becomes a new item, and an unknown name leaves
// the type shown as it was.
TEST_F(WallTypesTest, EnterInTheChooserSelectsTheTypedType) {
  ASSERT_EQ(platform::WriteWholeFile(WallTypesFileName(), KindOne("ABC") + KindOne("Zeta", "300")), 0);
  TFWallStyl d;
  ASSERT_TRUE(d.LoadWallTypes());
  d.ShowWallType(true, 0);
  d.show();
  const int items = d.ComboBox1->count();
  d.ComboBox1->setEditText("zeta");
  QTest::keyClick(d.ComboBox1->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(d.current, 2);
  EXPECT_EQ(d.Edit4->text().toStdString(), tostr(300.0, false));
  d.ComboBox1->setEditText("nothing");
  EXPECT_TRUE(d.ComboBox1KeyPress(Qt::Key_Enter));
  EXPECT_EQ(d.current, 2);
  EXPECT_EQ(d.ComboBox1->count(), items);
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.ComboBox1KeyPress(Qt::Key_A));
}

// Leaving a weight edit with no integer in it shows 1. The form's names
// reach the same edits.
TEST_F(WallTypesTest, AWeightEditLeftWithoutAnIntegerShowsOne) {
  TFWallStyl d;
  ASSERT_EQ(d.Edit9, d.Weight[2]);
  ASSERT_EQ(d.Edit10, d.Spacing[2]);
  ASSERT_EQ(d.Clr4, d.Clr[3]);
  for (QLineEdit* w : {d.Edit1, d.Edit2, d.Edit8, d.Edit9}) {
    w->setText("x7");
    d.VerifyInteger(w);
    EXPECT_EQ(w->text(), "1");
    w->setText("7");
    d.VerifyInteger(w);
    EXPECT_EQ(w->text(), "7");
  }
}

// When the window lands on another monitor its scaling record follows: the
// window's DPI and scale, then the monitor it is on.
TEST_F(WallTypesTest, TheScalingRecordFollowsTheWindowsMonitor) {
  TFWallStyl d;
  d.show();
  FormDpi& dpi = const_cast<FormDpi&>(d.Dpi());
  dpi.WindowPPI = 1;
  dpi.ScaleFactor = 0.0;
  dpi.MonitorNum = 99;
  d.FormDpiEnterSizeMove();
  EXPECT_EQ(dpi.WindowPPI, DpiOfWindow(&d));
  EXPECT_DOUBLE_EQ(dpi.ScaleFactor, dpi.ScaledPPI / 96.0);
  EXPECT_EQ(dpi.MonitorNum, 99);
  d.FormDpiExitSizeMove();
  EXPECT_EQ(MonitorAt(dpi.MonitorNum), d.screen());
}

}  // namespace
}  // namespace krvn::test
