#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "database/undo_buffer.h"
#include "dialogs/undo_address_changes_window.h"
#include "dialogs/undo_history_window.h"
#include "platform/dialogs.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

using platform::Panel;

// A record that only notes how it was applied, so a test sees which records
// a step walked over and in which direction.
std::vector<std::string>* g_applied = nullptr;

class NoteRec : public TKVUndoRecBase {
 public:
  NoteRec(TKVUndoBuf* owner, std::string label) : TKVUndoRecBase(owner), label_(std::move(label)) {}
  void Apply(bool redo) override {
    if (g_applied) g_applied->push_back((redo ? "redo " : "undo ") + label_);
  }
  std::string Describe() const override { return "Note " + label_; }

 private:
  std::string label_;
};

std::vector<int32_t>* g_commands = nullptr;
void RecordCommand(int32_t n) {
  if (g_commands) g_commands->push_back(n);
}

using krvn::test::EnsureApplication;

class UndoWindowsTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    InstallDialogHooks();
    EnsureApplication();
    g_applied = &applied;
    g_commands = &commands;
    buf = std::make_unique<TKVUndoBuf>();
    SetCurrentUndoBuf(buf.get());
    addr = std::make_unique<TfUndoAddressChanges>();
    hist = std::make_unique<TfUndoHistory>(addr.get());
    buf->AddStop();  // the first wait for input starts recording
  }
  void TearDown() override {
    SetUndoMenuCommandRunner(nullptr);
    hist.reset();
    addr.reset();
    buf.reset();
    g_applied = nullptr;
    g_commands = nullptr;
    KrvnTest::TearDown();
  }

  // One step: its records, then the stop a command places at its end.
  void Step(const std::string& name, const std::vector<std::string>& labels, TKVUndoBuf* b = nullptr) {
    if (!b) b = buf.get();
    b->SetStepName(name);
    for (const auto& l : labels) ASSERT_TRUE(b->AddRecord(new NoteRec(b, l)));
    UndoSetStopPoint(b);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < hist->UndoHistory->count(); ++i)
      out.push_back(hist->UndoHistory->item(i)->text().toStdString());
    return out;
  }
  std::vector<std::string> Expected(const TKVUndoBuf& b) const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < b.Count(); ++i) out.push_back(std::to_string(i) + ": " + b.At(i)->Describe());
    return out;
  }
  int Selected() const { return hist->UndoHistory->currentRow(); }

  std::vector<std::string> applied;
  std::vector<int32_t> commands;
  std::unique_ptr<TKVUndoBuf> buf;
  std::unique_ptr<TfUndoAddressChanges> addr;
  std::unique_ptr<TfUndoHistory> hist;
};

TEST_F(UndoWindowsTest, ListsRecordsOnlyWhileShownAndSelectsThePosition) {
  Step("FIRST", {"a", "b"});
  Step("SECOND", {"c"});
  // Hidden: appending writes nothing.
  EXPECT_EQ(hist->UndoHistory->count(), 0);

  hist->show();
  EXPECT_EQ(hist->shownBuffer, buf.get());
  EXPECT_EQ(Lines(), Expected(*buf));
  EXPECT_EQ(Lines()[1], "1: Note a");
  EXPECT_EQ(Selected(), buf->position);
  EXPECT_EQ(buf->position, buf->Count() - 1);

  // Shown: new records appear as they are appended.
  Step("THIRD", {"d"});
  EXPECT_EQ(Lines(), Expected(*buf));
  EXPECT_EQ(Selected(), buf->Count() - 1);

  // Closing only hides; showing again catches up with what was added meanwhile.
  hist->CloseButton->click();
  EXPECT_FALSE(hist->isVisible());
  Step("FOURTH", {"e"});
  EXPECT_NE(hist->UndoHistory->count(), buf->Count());
  hist->show();
  EXPECT_EQ(Lines(), Expected(*buf));

  // Refresh rebuilds a list that went out of step.
  hist->UndoHistory->item(1)->setText("stale");
  hist->UndoHistory->addItem("extra");
  hist->bRefreshHistory->click();
  EXPECT_EQ(Lines(), Expected(*buf));
}

TEST_F(UndoWindowsTest, BackAndForwardStepLikeTheUndoAndRedoCommands) {
  Step("FIRST", {"a"});
  Step("SECOND", {"b", "c"});
  hist->show();
  const int32_t end = buf->position;
  const int32_t firstStop = end - 3;  // stop, b, c, stop

  hist->bBack->click();
  EXPECT_EQ(applied, (std::vector<std::string>{"undo c", "undo b"}));
  EXPECT_EQ(buf->position, firstStop);
  EXPECT_TRUE(buf->Current()->IsStop());
  // The selected line is the stop at which the walk ended.
  EXPECT_EQ(Selected(), firstStop);
  // The result message names the step, as the Undo command's does.
  EXPECT_NE(sink.line(Panel::Error).find("SECOND"), std::string::npos);

  applied.clear();
  hist->bForward->click();
  EXPECT_EQ(applied, (std::vector<std::string>{"redo b", "redo c"}));
  EXPECT_EQ(buf->position, end);
  EXPECT_EQ(Selected(), end);
  EXPECT_EQ(Lines(), Expected(*buf));
}

TEST_F(UndoWindowsTest, BackAndForwardGoThroughTheInstalledCommandRunner) {
  Step("FIRST", {"a"});
  SetUndoMenuCommandRunner(&RecordCommand);
  hist->bBack->click();
  hist->bForward->click();
  EXPECT_EQ(commands, (std::vector<int32_t>{kMenuUndo, kMenuRedo}));
  EXPECT_TRUE(applied.empty());
}

TEST_F(UndoWindowsTest, ClearHistoryEmptiesAtOnceAndClearBufferAsksFirst) {
  Step("FIRST", {"a", "b"});
  hist->show();

  // "Clear Undo Buffer" asks even with almost nothing recorded; No keeps all.
  const int32_t before = buf->Count();
  hist->ClearBufferButton->click();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].buttons, 3);
  EXPECT_EQ(buf->Count(), before);

  dialogAnswers.push_back(platform::kMrYes);
  hist->ClearBufferButton->click();
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(buf->Count(), 1);  // the new stop point
  EXPECT_EQ(Lines(), Expected(*buf));

  // "ClearHistory" empties without a question.
  Step("SECOND", {"c"});
  hist->bClearHistory->click();
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(buf->Count(), 1);
  EXPECT_TRUE(buf->At(0)->IsStop());
  EXPECT_EQ(Lines(), Expected(*buf));
  EXPECT_EQ(Selected(), 0);
}

TEST_F(UndoWindowsTest, ActivatingAnotherDrawingRefillsTheList) {
  Step("FIRST", {"a"});
  hist->show();
  // The other drawing's buffer holds as many records, so only the buffer
  // the list was filled from tells the two apart.
  TKVUndoBuf other;
  SetCurrentUndoBuf(&other);
  other.AddStop();
  Step("OTHER", {"x"}, &other);
  ASSERT_EQ(other.Count(), buf->Count());
  other.Refresh();
  EXPECT_EQ(hist->shownBuffer, &other);
  EXPECT_EQ(Lines(), Expected(other));

  SetCurrentUndoBuf(buf.get());
  buf->Refresh();
  EXPECT_EQ(hist->shownBuffer, buf.get());
  EXPECT_EQ(Lines(), Expected(*buf));
  EXPECT_EQ(Selected(), buf->position);
}

TEST_F(UndoWindowsTest, DestroyedWindowIsNoLongerWrittenTo) {
  hist->show();
  EXPECT_EQ(Dialogs().UndoHistoryList(), hist.get());
  hist.reset();
  EXPECT_EQ(Dialogs().UndoHistoryList(), nullptr);
  Step("AFTER", {"a"});  // must not reach the freed list
  EXPECT_EQ(buf->Count(), 3);
}

TEST_F(UndoWindowsTest, AddressChangeWindowShowsTheLogAndTheShortenedCount) {
  // A fresh drawing: no lines, and the count 0.
  hist->bAddressChanges->click();
  EXPECT_TRUE(addr->isVisible());
  EXPECT_EQ(addr->AddressChanges->count(), 0);
  EXPECT_EQ(addr->Label1->text().toStdString(), "0 Life-Shortened Address Changes");
  addr->hide();

  // Two changes made by undo and redo; the one made by a redo is shortened.
  buf->addrChanges.Add(lgl_addr{1, 64}, lgl_addr{2, 128}, false, 0, 3);
  buf->addrChanges.Add(lgl_addr{1, 192}, lgl_addr{3, 0}, true, 5, 2);
  addr->show();
  const std::vector<std::string> expected = buf->addrChanges.ShowIn();
  ASSERT_EQ(addr->AddressChanges->count(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(addr->AddressChanges->item(static_cast<int>(i))->text().toStdString(), expected[i]);
  EXPECT_EQ(addr->Label1->text().toStdString(),
            std::to_string(buf->addrChanges.shortenedCount) + " Life-Shortened Address Changes");
  EXPECT_EQ(buf->addrChanges.shortenedCount, 1);
}

TEST_F(UndoWindowsTest, WindowsWithoutAnActiveDrawingStayEmpty) {
  SetCurrentUndoBuf(nullptr);
  SetActiveAddrSpace(nullptr);
  ASSERT_EQ(GetCurrentUndoBuf(), nullptr);
  hist->show();
  hist->bRefreshHistory->click();
  hist->bBack->click();
  hist->bForward->click();
  hist->bClearHistory->click();
  hist->ClearBufferButton->click();
  EXPECT_EQ(hist->UndoHistory->count(), 0);
  EXPECT_TRUE(dialogs.empty());
  addr->show();
  EXPECT_EQ(addr->AddressChanges->count(), 0);
  EXPECT_EQ(addr->Label1->text().toStdString(), "0 Life-Shortened Address Changes");
}

}  // namespace
}  // namespace krvn
