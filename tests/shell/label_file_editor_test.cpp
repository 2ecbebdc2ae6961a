// The label-file editor over small label files of known lines: finding a
// label by number in either file, editing it in memory, on the keys and in
// both lists, saving, the field widths, sorting, the question at the
// program's close, and the window opened on a label.
#include "shell/label_file_editor.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <cstdio>

#include "commands/function_labels.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "commands/key_input.h"
#include "core/message_files.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"

namespace krvn::test {
namespace {

const std::string kLabels = "Support Files/Messages and Labels/";
const std::string kFirst = kLabels + "KRVNWIN.LBL";
const std::string kSecond = kLabels + "KRVNWIN3.LBL";
constexpr int32_t kMsgLabelFileMissing = 7289;

// Field widths 5 and 14, taken from line 2 of the first file.
const std::string kFirstLines =
    "One  |First one     |Hint one\r\n"
    "Two  |Second two    |Hint two\r\n"
    "Three|Third three   |Hint three\r\n"
    "Four |Fourth        |\r\n";
const std::string kSecondLines =
    "m1   |Minus one     |h-1\r\n"
    "m2   |Minus two     |h-2\r\n"
    "m3   |Minus three   |h-3\r\n";

class LabelFileEditorTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeFile(kFirst, kFirstLines);
    writeFile(kSecond, kSecondLines);
    lbl_files_load();
    SetLabelSink(&keys);
  }
  void TearDown() override {
    SetLabelSink(nullptr);
    ShellTest::TearDown();
  }
  static void EnableEditor() { Write_Ini_Bool("Debug", "LabelFileEditor", true); }
  // A new run: the editor is made again and reads its switches anew.
  void restart() {
    ResetGlobalState();
    msg_load();
    SetLabelSink(&keys);
  }
  // The second file's save fails: a folder stands where it goes.
  void BlockSecondFile() {
    std::remove(nativePath(kSecond).c_str());
    writeFile(kSecond + "/blocker", "x");
  }
  // Label -2 edited and updated in memory, not saved.
  void UpdateLabelMinusTwo(LabelEditorModel& model) {
    model.FillAll();
    ASSERT_TRUE(model.Select(LabelEditorModel::kAll, -2));
    model.wide = "Changed";
    model.EditsChanged();
    model.Update();
  }

  RecordingLabelSink keys;
};

std::vector<int32_t> Numbers(const std::vector<LabelEditorItem>& items) {
  std::vector<int32_t> n;
  for (const LabelEditorItem& i : items) n.push_back(i.number);
  return n;
}

TEST_F(LabelFileEditorTest, FindsEveryLabelOfBothFilesByItsNumber) {
  LabelEditorModel model;
  model.FillAll();
  EXPECT_EQ(Numbers(model.Items(LabelEditorModel::kAll)), (std::vector<int32_t>{1, 2, 3, 4, -1, -2, -3}));

  // Label -3 is line 3 of the second file, label 3 line 3 of the first.
  ASSERT_TRUE(model.Select(LabelEditorModel::kAll, -3));
  EXPECT_EQ(model.SelectedNumber(), -3);
  EXPECT_EQ(model.classic, "m3");
  EXPECT_EQ(model.wide, "Minus three");
  EXPECT_EQ(model.hint, "h-3");
  ASSERT_TRUE(model.Select(LabelEditorModel::kAll, 3));
  EXPECT_EQ(model.classic, "Three");
  EXPECT_EQ(model.wide, "Third three");
  EXPECT_FALSE(model.UpdateEnabled());

  // A number beyond its file selects nothing and empties the edits.
  EXPECT_FALSE(model.Select(LabelEditorModel::kAll, -4));
  EXPECT_FALSE(model.HasSelection());
  EXPECT_EQ(model.classic, "");
  EXPECT_EQ(model.wide, "");

  // The in-use list: the current menu's label, then the keys' labels.
  Lblsinit();
  Lblseti(3, 2);
  lblson1();
  wrtlvli(-1);
  model.FillInUse();
  const auto& inUse = model.Items(LabelEditorModel::kInUse);
  ASSERT_EQ(Numbers(inUse), (std::vector<int32_t>{-1, 2, kExitLabel}));
  EXPECT_EQ(inUse[1].wide, "Second two");
  EXPECT_EQ(inUse[1].menu, "Minus one");
}

TEST_F(LabelFileEditorTest, UpdateRewritesTheLabelEverywhereAndSaveWritesBothFiles) {
  Lblsinit();
  Lblseti(2, -2);
  lblson1();
  wrtlvli(-2);
  LabelEditorModel model;
  model.FillAll();
  model.FillInUse();
  ASSERT_TRUE(model.Select(LabelEditorModel::kInUse, -2));
  EXPECT_FALSE(model.UpdateEnabled());
  model.wide = "Changed";
  model.hint = "new hint";
  model.EditsChanged();
  EXPECT_TRUE(model.UpdateEnabled());
  EXPECT_FALSE(model.SaveEnabled());

  model.Update();
  EXPECT_FALSE(model.UpdateEnabled());
  EXPECT_TRUE(model.SaveEnabled());
  EXPECT_EQ(lbl_field(-2, 1), "Changed");
  EXPECT_EQ(keys.shownCaption(2), "Changed");
  EXPECT_EQ(keys.button(2).hint, "new hint");
  EXPECT_EQ(keys.level, "Changed");
  for (auto list : {LabelEditorModel::kAll, LabelEditorModel::kInUse}) {
    const LabelEditorItem& item = model.Items(list)[static_cast<size_t>(model.Find(list, -2))];
    EXPECT_EQ(item.wide, "Changed") << list;
    EXPECT_EQ(item.hint, "new hint") << list;
  }
  EXPECT_EQ(readFile(kSecond), kSecondLines);  // in memory only

  ASSERT_TRUE(model.Save());
  EXPECT_FALSE(model.SaveEnabled());
  EXPECT_EQ(readFile(kSecond), "m1   |Minus one     |h-1\r\nm2   |Changed       |new hint\r\nm3   |Minus three   |h-3\r\n");
  EXPECT_EQ(readFile(kFirst), kFirstLines);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtInformation);
  EXPECT_EQ(dialogs[1].kind, platform::kMtInformation);

  // A text wider than its field is cut to it: the later fields keep their
  // columns and their texts.
  model.classic = "TooLongText";
  model.EditsChanged();
  model.Update();
  EXPECT_EQ(lbl_field(-2, 0), "TooLo");
  EXPECT_EQ(lbl_field(-2, 1), "Changed");
  EXPECT_EQ(lbl_field(-2, 2), "new hint");

  // A failed write is reported and Save stays enabled for another try.
  BlockSecondFile();
  EXPECT_FALSE(model.Save());
  EXPECT_TRUE(model.SaveEnabled());
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[3].kind, platform::kMtError);
  EXPECT_EQ(lbl_field(-2, 0), "TooLo");
}

TEST_F(LabelFileEditorTest, SortingByNumberListsPositivesBeforeNegatives) {
  LabelEditorModel model;
  model.FillAll();
  model.SortBy(3);  // by hint: "", "Hint one", ... "h-1", ...
  EXPECT_EQ(Numbers(model.Items(LabelEditorModel::kAll)), (std::vector<int32_t>{4, 1, 3, 2, -1, -2, -3}));
  model.SortBy(0);
  EXPECT_EQ(Numbers(model.Items(LabelEditorModel::kAll)), (std::vector<int32_t>{1, 2, 3, 4, -1, -2, -3}));
  // The sort holds when the list is filled again.
  model.SortBy(1);
  model.FillAll();
  EXPECT_EQ(model.Items(LabelEditorModel::kAll).front().number, 4);  // "Four" before "One"

  struct Case {
    int32_t a, b;
    std::string ta, tb;
    int column;
    bool less;
  };
  const Case cases[] = {
      {1, -1, "", "", 0, true},    {-1, 1, "", "", 0, false},   {2, 10, "", "", 0, true},
      {-2, -10, "", "", 0, true},  {-10, -2, "", "", 0, false}, {5, 5, "", "", 0, false},
      {1, 2, "B", "a", 1, true},   {1, 2, "a", "B", 1, false},  {1, 2, "a", "a", 1, false},
      {1, 2, "x", "y", 2, true},   {1, 2, "y", "x", 3, false},  {1, 2, "a", "b", -1, false},
      // Only the first 255 characters count.
      {1, 2, std::string(255, 'a') + "z", std::string(255, 'a') + "b", 1, false},
  };
  for (const Case& c : cases) {
    LabelEditorItem a, b;
    a.number = c.a;
    b.number = c.b;
    a.classic = a.wide = a.hint = c.ta;
    b.classic = b.wide = b.hint = c.tb;
    EXPECT_EQ(LabelEditorModel::Less(a, b, c.column), c.less) << c.a << " " << c.b << " column " << c.column;
  }
}

TEST_F(LabelFileEditorTest, LoweringAWidthAsksAndNoLeavesEveryLabel) {
  LabelEditorModel model;
  model.FillAll();
  ASSERT_TRUE(model.Select(LabelEditorModel::kAll, -3));

  dialogAnswers = {platform::kMrNo};
  EXPECT_FALSE(model.SetFieldWidth(1, 10));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Are you sure you want to trim the length of fields?");
  EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(lbl_field_width(1), 14);
  EXPECT_EQ(lbl_field(-3, 1), "Minus three");
  EXPECT_FALSE(model.UpdateEnabled());

  dialogAnswers = {platform::kMrYes};
  EXPECT_TRUE(model.SetFieldWidth(1, 10));
  EXPECT_EQ(lbl_field_width(1), 10);
  EXPECT_EQ(lbl_field(-3, 1), "Minus thre");
  EXPECT_EQ(lbl_field(-3, 2), "h-3");
  EXPECT_EQ(model.wide, "Minus thre");
  EXPECT_EQ(model.Items(LabelEditorModel::kAll)[6].wide, "Minus thre");
  EXPECT_TRUE(model.UpdateEnabled());

  // Widening asks nothing; the same width changes nothing.
  EXPECT_TRUE(model.SetFieldWidth(0, 8));
  EXPECT_FALSE(model.SetFieldWidth(0, 8));
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(lbl_field(3, 0), "Three");
  EXPECT_EQ(lbl_field(3, 1), "Third thre");
}

TEST_F(LabelFileEditorTest, TheCloseQuestionSavesOnYesOnlyAndIsAskedOnce) {
  struct Case {
    const char* name;
    bool pending;     // labels updated, not saved
    int answer;
    bool failSave;
    bool mayClose;
    bool asked;
    bool saved;
  };
  const Case cases[] = {
      {"nothing to save", false, platform::kMrYes, false, true, false, false},
      {"yes", true, platform::kMrYes, false, true, true, true},
      {"no", true, platform::kMrNo, false, true, true, false},
      {"box closed", true, platform::kMrCancel, false, true, true, false},
      // The edits are not lost to a failed save: the program stays open.
      {"yes, save fails", true, platform::kMrYes, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(kSecond, kSecondLines);
    lbl_files_load();
    dialogs.clear();
    LabelEditorModel model;
    if (c.pending) UpdateLabelMinusTwo(model);
    if (c.failSave) BlockSecondFile();
    dialogAnswers = {c.answer};
    EXPECT_EQ(model.CloseQuery(), c.mayClose);
    const bool asked = !dialogs.empty() && dialogs[0].buttons == platform::kMbYesNo;
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      EXPECT_EQ(dialogs[0].text,
                "You made changes to the label file, but did not save the changes. Do you want to save the file now?");
    }
    if (!c.failSave) {
      EXPECT_EQ(readFile(kSecond) != kSecondLines, c.saved);
    }
    EXPECT_EQ(model.SaveEnabled(), c.failSave);
    // Once answered, a second close asks nothing more.
    if (!c.failSave) {
      const size_t before = dialogs.size();
      EXPECT_TRUE(model.CloseQuery());
      EXPECT_EQ(dialogs.size(), before);
    }
    std::remove(nativePath(kSecond + "/blocker").c_str());
    std::remove(nativePath(kSecond).c_str());
  }
}

TEST_F(LabelFileEditorTest, SwitchedOffTheEditorOpensNowhere) {
  TKVLabelFileEditor& editor = GetLabelFileEditor();
  EXPECT_FALSE(editor.Enabled());
  editor.EditLabel(3);
  editor.RefreshInUse();
  EXPECT_EQ(editor.FormIfMade(), nullptr);
  EXPECT_FALSE(LabelEditorCommandHandler(nullptr, "mLabelFileEditor"));
  EXPECT_TRUE(editor.CloseQuery());

  // "InHouseTesting" switches it on as well, read when the editor is made.
  restart();
  Write_Ini_Bool("Debug", "InHouseTesting", true);
  EXPECT_TRUE(GetLabelFileEditor().Enabled());
  EXPECT_TRUE(LabelEditorCommandHandler(nullptr, "mLabelFileEditor"));
  EXPECT_FALSE(LabelEditorCommandHandler(nullptr, "mReloadMessages"));
}

TEST_F(LabelFileEditorTest, TheWindowOpensOnALabelAndEditsIt) {
  EnableEditor();
  Lblsinit();
  Lblseti(1, 3);
  lblson1();
  wrtlvli(1);
  TKVLabelFileEditor& editor = GetLabelFileEditor();
  editor.EditLabel(-3);
  TSupFileEditorForm* form = editor.FormIfMade();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Label File Editor");
  EXPECT_TRUE(dialogs.empty());
  // -3 is on no key: the window shows it among all labels.
  EXPECT_EQ(form->PageControl1->currentWidget(), form->AllSheet);
  EXPECT_EQ(form->LBLList->currentItem()->text(0), "-3");
  EXPECT_EQ(form->LBLNumText->text(), "-3");
  EXPECT_EQ(form->ClassicTextEdit->text(), "m3");
  EXPECT_EQ(form->TextEdit->text(), "Minus three");
  EXPECT_EQ(form->HintEdit->text(), "h-3");
  EXPECT_TRUE(form->Panel2->isEnabled());
  EXPECT_EQ(form->SpinClassic->value(), 5);
  EXPECT_EQ(form->SpinWide->value(), 14);
  EXPECT_EQ(form->TextEdit->maxLength(), 14);
  ASSERT_EQ(form->LBLListInUse->topLevelItemCount(), 3);  // the menu's label 1, keys 1 and 20
  EXPECT_EQ(form->LBLListInUse->topLevelItem(1)->text(4), "First one");

  // A label on a key is found in the in-use list as well.
  form->PageControl1->setCurrentWidget(form->InUseSheet);
  editor.EditLabel(3);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->InUseSheet);
  EXPECT_EQ(form->LBLListInUse->currentItem()->text(0), "3");
  EXPECT_EQ(form->LBLList->currentItem()->text(0), "3");

  // Typing enables Update; Update shows the text on the key and enables Save.
  EXPECT_FALSE(form->UpdateButton->isEnabled());
  form->TextEdit->setFocus();
  form->TextEdit->selectAll();
  QTest::keyClicks(form->TextEdit, "Renamed");
  EXPECT_TRUE(form->UpdateButton->isEnabled());
  form->UpdateButton->click();
  EXPECT_FALSE(form->UpdateButton->isEnabled());
  EXPECT_TRUE(form->SaveButton->isEnabled());
  EXPECT_EQ(keys.shownCaption(1), "Renamed");
  EXPECT_EQ(form->LBLList->currentItem()->text(2), "Renamed");
  EXPECT_EQ(form->LBLListInUse->currentItem()->text(2), "Renamed");
  form->SaveButton->click();
  EXPECT_FALSE(form->SaveButton->isEnabled());
  EXPECT_NE(readFile(kFirst).find("Three|Renamed       |Hint three\r\n"), std::string::npos);

  // A lowered width answered No puts the spin box back.
  dialogAnswers = {platform::kMrNo};
  form->SpinWide->setValue(6);
  Q_EMIT form->SpinWide->editingFinished();
  EXPECT_EQ(form->SpinWide->value(), 14);
  EXPECT_EQ(lbl_field_width(1), 14);

  // Clicking the number column sorts the all-labels list by number.
  form->LBLListColumnClick(2);
  form->LBLListColumnClick(0);
  EXPECT_EQ(form->LBLList->topLevelItem(4)->text(0), "-1");
  EXPECT_EQ(form->Model().SortColumn(), 0);
}

TEST_F(LabelFileEditorTest, AMissingLabelFileIsReportedAndTheWindowStaysUsable) {
  EnableEditor();
  std::remove(nativePath(kSecond).c_str());
  lbl_files_load();
  TKVLabelFileEditor& editor = GetLabelFileEditor();
  editor.EditLabel(2);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtWarning);
  EXPECT_EQ(dialogs[0].text.rfind(msg_get(kMsgLabelFileMissing) + " ", 0), 0u);
  EXPECT_NE(dialogs[0].text.find("KRVNWIN3.LBL"), std::string::npos);

  // The first file's labels are listed and edited as ever.
  TSupFileEditorForm* form = editor.FormIfMade();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->LBLList->topLevelItemCount(), 4);
  EXPECT_EQ(form->TextEdit->text(), "Second two");
  LabelEditorModel& model = form->Model();
  model.wide = "Other";
  model.EditsChanged();
  model.Update();
  EXPECT_EQ(lbl_field(2, 1), "Other");
  EXPECT_EQ(readFile(kFirst), kFirstLines);

  // Without the first file the columns are unknown: nothing is written into
  // a line, and there is nothing to save.
  restart();
  EnableEditor();
  dialogs.clear();
  writeFile(kSecond, kSecondLines);
  std::remove(nativePath(kFirst).c_str());
  lbl_files_load();
  GetLabelFileEditor().EditLabel(-1);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find("KRVNWIN.LBL"), std::string::npos);
  LabelEditorModel& second = GetLabelFileEditor().FormIfMade()->Model();
  ASSERT_EQ(second.SelectedNumber(), -1);
  second.wide = "Other";
  second.EditsChanged();
  EXPECT_FALSE(second.UpdateEnabled());
  second.Update();
  EXPECT_FALSE(second.SaveEnabled());
  EXPECT_EQ(GetLabelFileEditor().FormIfMade()->Model().Items(LabelEditorModel::kAll).size(), 3u);
}

TEST_F(LabelFileEditorTest, AKeyLabelledPastItsFileHasNoLineToUpdate) {
  Lblsinit();
  Lblseti(1, 9);  // the first file has four lines
  lblson1();
  LabelEditorModel model;
  model.FillAll();
  model.FillInUse();
  ASSERT_TRUE(model.Select(LabelEditorModel::kInUse, 9));
  EXPECT_EQ(model.wide, kMissingLabel);
  model.wide = "Nine";
  model.EditsChanged();
  EXPECT_FALSE(model.UpdateEnabled());
  model.Update();
  EXPECT_FALSE(model.SaveEnabled());
  EXPECT_EQ(model.Items(LabelEditorModel::kInUse)[0].wide, kMissingLabel);
  EXPECT_EQ(keys.shownCaption(1), kMissingLabel);
}

TEST_F(LabelFileEditorTest, TheMenuItemIsThereOnlyWhenSwitchedOn) {
  for (bool on : {false, true}) {
    restart();
    Write_Ini_Bool("Debug", "LabelFileEditor", on);
    TfTalvex main;
    QAction* item = main.FindMenuItem("mLabelFileEditor", false);
    ASSERT_EQ(item != nullptr, on);
    if (!on) continue;
    EXPECT_EQ(item->text(), "Label File Editor");
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_NE(GetLabelFileEditor().FormIfMade(), nullptr);
    EXPECT_TRUE(GetLabelFileEditor().FormIfMade()->isVisible());
  }
}

TEST_F(LabelFileEditorTest, KeysReachTheEditorWhileItIsTheActiveWindow) {
  EnableEditor();
  SetAppMessageHook(true);
  GetLabelFileEditor().Open();
  TSupFileEditorForm* form = GetLabelFileEditor().FormIfMade();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(form, &activate);
  EXPECT_EQ(AppMessageHookMode(), 0);
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(form, &deactivate);
  EXPECT_EQ(AppMessageHookMode(), 1);
  RemoveAppMessageHook();
}

}  // namespace
}  // namespace krvn::test
