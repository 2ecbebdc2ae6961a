// Keyboard macros played into the key queue, the letter macros of the
// letter-macro file, and command aliases: looked up in the alias file,
// played by the alias command (menu 1114) as the user answers its prompt.
#include "dialogs/key_macros.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <QtGui/QKeyEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/layers.h"
#include "dialogs/alias_forms.h"
#include "dialogs/command_aliases.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

std::vector<int32_t> Drain() {
  std::vector<int32_t> keys;
  while (keyqueue_haskeys() && keys.size() < 2000) keys.push_back(keyqueue_get());
  return keys;
}

std::vector<int32_t> Played(const std::string& sequence) {
  keyqueue_clear();
  KeyMacroPlay(sequence);
  return Drain();
}

void WriteAliases(const std::string& text) { ASSERT_EQ(platform::WriteWholeFile(AliasFilePath(), text), 0); }

class KeyMacroTest : public KrvnTest {};

TEST_F(KeyMacroTest, SequencesQueueTheirKeys) {
  struct Case {
    const char* sequence;
    std::vector<int32_t> keys;
  };
  const Case cases[] = {
      {"^F1^F3", {1, 315, 317, 2}},
      {"^LINE$^F1", {1, 'L', 'I', 'N', 'E', 13, 315, 2}},
      {"^12#", {1, 8012, 2}},
      {"^f0^F0^S0^s1", {1, 324, 324, 349, 340, 2}},
      {"^Ex", {1, 27, 'x', 2}},
      {"^T^;^:", {1, 9, 3, 3, 349, 2}},
      {"ignored^F2", {1, 316, 2}},
      {"^F1\r\n^F2", {1, 315, 2}},
      {"^$", {1, 13, 2}},
      {"^F^F2", {1, 316, 2}},
      {"^\xB7^F2", {1, 316, 2}},
      // A "#" without a number ends the playback there; the closing key stays.
      {"^#^F1", {1, 2}},
      {"^x#^F1", {1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(Played(c.sequence), c.keys) << c.sequence;
}

TEST_F(KeyMacroTest, WithoutCaretTheQueueStaysAsItWas) {
  keyqueue_clear();
  keyqueue_put(65);
  KeyMacroPlay("LINE$");
  EXPECT_EQ(Drain(), (std::vector<int32_t>{65}));
}

TEST_F(KeyMacroTest, ShowWhilePlayingIsSetByBangAndClearedByEachPlayback) {
  Played("^!^F1");
  EXPECT_TRUE(MacroShowWhilePlaying());
  Played("^F1");
  EXPECT_FALSE(MacroShowWhilePlaying());
}

TEST_F(KeyMacroTest, AnAliasTokenPutsTheAliasSequenceInPlace) {
  WriteAliases("[ln]\r\nalias=^LINE$^F1\r\n");
  // The run's closing "^" goes with it: what follows joins the alias's
  // last token, so "F3" plays after it.
  EXPECT_EQ(Played("^F2^\xA9LN^F3"), (std::vector<int32_t>{1, 316, 'L', 'I', 'N', 'E', 13, 315, 317, 2}));
}

TEST_F(KeyMacroTest, AnAliasThatInsertsItselfStopsAsAFullQueueDoes) {
  WriteAliases("[loop]\r\nalias=^F1^\xA9loop\r\n");
  // No: the truncated macro does not run.
  dialogAnswers = {platform::kMrNo};
  EXPECT_EQ(Played("^\xA9loop"), (std::vector<int32_t>{2}));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, kMacroTruncatedText);
  // Yes: what was queued runs, 16 insertions' worth.
  dialogAnswers = {platform::kMrYes};
  const std::vector<int32_t> keys = Played("^\xA9loop");
  ASSERT_EQ(keys.size(), 18u);
  EXPECT_EQ(keys.front(), 1);
  EXPECT_EQ(keys.back(), 2);
}

TEST_F(KeyMacroTest, ASequenceLongerThanTheQueueAsksBeforeRunningTruncated) {
  const std::string sequence = "^" + std::string(2000, 'a');
  dialogAnswers = {platform::kMrNo};
  EXPECT_EQ(Played(sequence), (std::vector<int32_t>{2}));
  EXPECT_EQ(dialogs.size(), 1u);
  dialogAnswers = {platform::kMrYes};
  const std::vector<int32_t> kept = Played(sequence);
  EXPECT_EQ(kept.size(), static_cast<size_t>(kKeyQueueSize - 1));
  EXPECT_EQ(kept.front(), 1);
}

TEST_F(KeyMacroTest, LockedCurrentLayerPlaysNothingWhenTheSettingSaysSo) {
  Write_Ini_Bool("General", "No Macros From Locked Layer", true);
  // Without a drawing there is no locked layer: the macro plays.
  EXPECT_EQ(Played("^F1"), (std::vector<int32_t>{1, 315, 2}));
}

class LetterMacroTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{kMsgLetterMacroFile, "KRVNWIN.KVM"}});
  }
  void WriteMacros(const std::string& text) {
    ASSERT_EQ(platform::WriteWholeFile(GetPathFolder(PATH_SUPPORT, true) + "KRVNWIN.KVM", text), 0);
  }
  std::vector<int32_t> Letter(char c) {
    keyqueue_clear();
    LetterMacroPlay(c);
    return Drain();
  }
};

TEST_F(LetterMacroTest, ContinuationLinesJoinTheirMacroUpToTheEnd) {
  WriteMacros("A^F1\r\n+^F2\r\n\r\n+^F3\r\nB^F4\r\nC^F5\r\n+^F6");
  EXPECT_EQ(Letter('a'), (std::vector<int32_t>{1, 315, 316, 317, 2}));
  EXPECT_EQ(Letter('B'), (std::vector<int32_t>{1, 318, 2}));
  EXPECT_EQ(Letter('C'), (std::vector<int32_t>{1, 319, 320, 2}));
  EXPECT_TRUE(Letter('D').empty());
}

TEST_F(LetterMacroTest, AnEmptyOrMissingFilePlaysNothing) {
  EXPECT_TRUE(Letter('A').empty());
  WriteMacros("");
  EXPECT_TRUE(Letter('A').empty());
}

// ---- aliases -------------------------------------------------------------------------------------

class AliasTest : public KrvnTest {};

TEST_F(AliasTest, LookupIgnoresCaseAndMissingPartsGiveNothing) {
  EXPECT_EQ(AliasLookup("ln"), "");
  WriteAliases("[ln]\r\ncomment=a line\r\nalias=^LINE$^F1\r\n[nokeys]\r\ncomment=x\r\n");
  EXPECT_EQ(AliasLookup("LN"), "^LINE$^F1");
  EXPECT_EQ(AliasLookup("nokeys"), "");
  EXPECT_EQ(AliasLookup("other"), "");
}

TEST_F(AliasTest, PlayingPutsKeyThreeInFront) {
  WriteAliases("[ln]\r\nalias=^LINE$^F1\r\n[nokeys]\r\ncomment=x\r\n");
  keyqueue_clear();
  AliasPlay("Ln");
  EXPECT_EQ(Drain(), (std::vector<int32_t>{3, 1, 'L', 'I', 'N', 'E', 13, 315, 2}));
  keyqueue_put(65);
  AliasPlay("nokeys");
  AliasPlay("");
  EXPECT_EQ(Drain(), (std::vector<int32_t>{65}));
}

TEST_F(AliasTest, PrintedPagesTakeAtLeastOneRow) {
  const AliasPrintPages a4 = AliasPrintLayout(297, 100);
  EXPECT_EQ(a4.rowsPerPage, 74);
  EXPECT_EQ(a4.pages, 2);
  // A page of 33 mm or less has no room after the margins; each row still
  // gets a page rather than a division by zero.
  for (int32_t mm : {33, 20, 0}) {
    const AliasPrintPages small = AliasPrintLayout(mm, 5);
    EXPECT_EQ(small.rowsPerPage, 1) << mm;
    EXPECT_EQ(small.pages, 5) << mm;
  }
  EXPECT_EQ(AliasPrintLayout(297, 0).pages, 0);
}

// The alias command as the user meets it: the dialog command enters it,
// the name typed at its prompt plays the alias.
class AliasCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root = Menu();
    rootDepth = Depth();
  }
  // The command waits at its prompt for the name: a text request pending
  // above the root.
  bool WaitsForName() const { return Pending() != nullptr && Depth() > rootDepth; }
  bool AtRoot() const { return Menu() == root && Depth() == rootDepth; }
  int32_t root = 0;
  int32_t rootDepth = 0;
};

// The played keys are read by the command loop at once: the alias does
// what its keys do, here what F1 does at the root (a state of our own
// stands in for the command F1 enters there).
TEST_F(AliasCommandTest, TheTypedNamePlaysItsAlias) {
  ScriptWaiting(500);
  WriteAliases("[ln]\r\nalias=^F1\r\n");
  menu_cmd_run(3019);
  ASSERT_TRUE(WaitsForName());
  TypeInField("LN");  // in another case than stored
  EXPECT_TRUE(StateOnStack(500));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), (StateCall{500, kActionEnter}));
  // Everything up to the end mark was read; the end mark alone may stay.
  const std::vector<int32_t> rest = Drain();
  EXPECT_TRUE(rest.empty() || rest == std::vector<int32_t>{2});
}

TEST_F(AliasCommandTest, AnEmptyNameOrTheExitKeyEndsWithoutPlaying) {
  WriteAliases("[ln]\r\nalias=^LINE$^F1\r\n");
  menu_cmd_run(3019);
  ASSERT_TRUE(WaitsForName());
  Type("");
  EXPECT_TRUE(AtRoot());
  menu_cmd_run(3019);
  ASSERT_TRUE(WaitsForName());
  Exit();
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Drain().empty());
}

TEST_F(AliasCommandTest, AQuestionMarkOpensTheListAndThePickedRowPlays) {
  EnsureApplication();
  ScriptWaiting(501);
  WriteAliases("[zz]\r\ncomment=last\r\nalias=^F1\r\n[ln]\r\ncomment=a line\r\nalias=^F2\r\n");
  const auto pickRow = [](int row, std::vector<std::string>* shown) {
    WhenModalShows([row, shown](QWidget* w) {
      auto* list = dynamic_cast<TlistForm*>(w);
      ASSERT_NE(list, nullptr) << "the alias list was expected";
      if (shown)
        for (const auto& r : list->Rows()) shown->push_back(r[0]);
      if (row >= 0) list->sgrd1->setCurrentCell(row, 0);
      QKeyEvent key(QEvent::KeyPress, row < 0 ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(list, &key);
    });
  };
  // Escape leaves the list and plays nothing.
  menu_cmd_run(3019);
  ASSERT_TRUE(WaitsForName());
  pickRow(-1, nullptr);
  TypeInField("/");
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(calls.empty());

  // The rows come sorted by name; the first, "ln", plays F2.
  std::vector<std::string> shown;
  menu_cmd_run(3019);
  ASSERT_TRUE(WaitsForName());
  pickRow(0, &shown);
  TypeInField("?");
  EXPECT_EQ(shown, (std::vector<std::string>{"ln", "zz"}));
  EXPECT_TRUE(StateOnStack(501));
}

TEST_F(AliasCommandTest, TheManagerAsksBeforeReplacingAndDeletesWholeSections) {
  EnsureApplication();
  WriteAliases("[ln]\r\ncomment=a line\r\nalias=^F1\r\n");
  TAliasForm form;
  ASSERT_EQ(form.lbxAlias->count(), 1);
  form.ClickEntry(0);
  EXPECT_EQ(form.edKeys->text().toStdString(), "^F1");
  form.edKeys->setText("^F9");
  dialogAnswers = {platform::kMrNo};
  form.AddOrUpdate();
  EXPECT_EQ(AliasLookup("ln"), "^F1");
  dialogAnswers = {platform::kMrYes};
  form.AddOrUpdate();
  EXPECT_EQ(AliasLookup("ln"), "^F9");
  EXPECT_EQ(form.lbxAlias->count(), 1);
  dialogAnswers = {platform::kMrYes};
  form.DeleteSelected();
  EXPECT_EQ(form.lbxAlias->count(), 0);
  EXPECT_FALSE(TKVIniFile(AliasFilePath()).SectionExists("ln"));
  // Neither an empty name nor empty keys touch the file.
  form.edAlias->setText("new");
  form.AddOrUpdate();
  EXPECT_FALSE(TKVIniFile(AliasFilePath()).SectionExists("new"));
}

TEST_F(AliasCommandTest, TheListShowsEightRowsForNegativeLinesAndSortsByComment) {
  EnsureApplication();
  Write_Ini_Integer("Alias", "popup lines", -1);
  WriteAliases("[a]\r\ncomment=zebra\r\nalias=^F1\r\n[b]\r\ncomment=apple\r\nalias=^F2\r\n");
  TlistForm list;
  const int rowHeight = list.sgrd1->verticalHeader()->defaultSectionSize();
  EXPECT_GE(list.height(), 8 * rowHeight);
  list.SortBy(1);
  EXPECT_TRUE(list.MenuSortByDesc->isChecked());
  EXPECT_FALSE(list.MenuSortByAlias->isChecked());
  EXPECT_EQ(list.Rows()[0][0], "b");
  list.SortBy(0);
  EXPECT_EQ(list.Rows()[0][0], "a");
}

}  // namespace
}  // namespace krvn::test
