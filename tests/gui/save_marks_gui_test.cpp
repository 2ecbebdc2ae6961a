// What a save leaves behind in the real window: after Save As the drawing
// goes on under its new name with nothing unsaved, so File > Close asks no
// question; an export writes another program's file and leaves the
// drawing's own name and its changed mark alone, so Ctrl+S afterwards saves
// the drawing itself.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

#include <filesystem>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "exchange/dwg/dwg_exchange.h"
#include "files/drawing_names.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class SaveMarksGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    platform::SetMessageDialogHandler([this](const std::string& text, int, int buttons) {
      boxes_.push_back(text);
      return platform::HeadlessAnswer(buttons);
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    RealWindowTest::TearDown();
  }
  // A drawing in metres with a room's text typed into it, as an architect
  // starts one.
  void metreDrawingWithText(const std::string& fileName) {
    ASSERT_NE(newDrawing(fileName), nullptr);
    gridSnapOff();
    key(Qt::Key_F10, Qt::ShiftModifier);  // page 2
    key(Qt::Key_F10);                     // settings
    key(Qt::Key_F2);                      // units of distance
    key(Qt::Key_F7);                      // metres
    for (int i = 0; i < 3; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F6, Qt::ShiftModifier);  // text
    click(QPoint(200, 300));
    type("Living 34.8 m2");
    key(Qt::Key_Return);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(TextsOf(StoredEntities()).size(), 1u);
    ASSERT_TRUE(addrSpcModified(window()->Space()));
  }
  static std::vector<std::string> TextsOf(const std::vector<EntRecord>& entities) {
    std::vector<std::string> texts;
    for (const EntRecord& e : entities)
      if (e.kind == kEntText) texts.push_back(e.text.text.str());
    return texts;
  }
  // Answers the next file dialog with the native file, from the type list's
  // entry when one is given.
  void answer(const std::string& nativeFile, int entry = 0) {
    whenModalShows([this, nativeFile, entry](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      ++fileDialogs_;
      if (entry > 0) dialog->selectNameFilter(dialog->nameFilters()[entry - 1]);
      dialog->selectFile(QString::fromStdString(nativeFile));
      static_cast<QDialog*>(dialog)->accept();
    });
  }
  // Mouse over the canvas and the commit timer's runs leave the drawing as
  // its file has it: Close closes it without a question.
  void afterCommitsCloseAsksNothing() {
    TDrawform* w = window();
    moveTo(QPoint(300, 300));
    moveTo(QPoint(320, 310));
    QTest::qWait(3 * kCommitIntervalMs);
    EXPECT_FALSE(addrSpcModified(w->Space())) << "the drawing matches its file";
    menu("mClose");
    settle();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_TRUE(DrawingWindows().empty());
    boxes_.clear();
  }
  std::vector<std::string> boxes_;
  int fileDialogs_ = 0;
};

// The drawing comes into its window from its file, by Save As (which goes
// on from a fresh load of the file written) or by File > Open. Once the
// commit timer has written the working file's header, Close still asks
// nothing; a change typed afterwards is asked about.
TEST_F(SaveMarksGuiTest, CloseAfterSaveAsAsksNothing) {
  metreDrawingWithText("Draft.kvd");
  key(Qt::Key_F6, Qt::ShiftModifier);  // the next text waits for its point
  const std::string rooms = drawingFile("Rooms.kvd");
  answer(rooms);
  menu("mSaveAs");
  settle();
  ASSERT_EQ(fileDialogs_, 1);
  ASSERT_TRUE(platform::FileExists(platform::FromNativePath(rooms)));
  TDrawform* w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FileNameOf(w->Caption()), "Rooms.kvd");
  EXPECT_EQ(TextsOf(StoredEntities()), std::vector<std::string>{"Living 34.8 m2"});
  afterCommitsCloseAsksNothing();
}

TEST_F(SaveMarksGuiTest, CloseAfterOpenAsksNothingUntilAChange) {
  metreDrawingWithText("Rooms.kvd");
  menu("mSave");
  menu("mClose");
  settle();
  ASSERT_TRUE(boxes_.empty()) << boxes_.front();
  ASSERT_NE(openDrawing("Rooms.kvd"), nullptr);
  afterCommitsCloseAsksNothing();

  ASSERT_NE(openDrawing("Rooms.kvd"), nullptr);
  QTest::qWait(3 * kCommitIntervalMs);
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(QPoint(200, 400));
  type("Hall 12 m2");
  key(Qt::Key_Return);
  key(Qt::Key_F10, Qt::ShiftModifier);
  QTest::qWait(3 * kCommitIntervalMs);
  ASSERT_TRUE(addrSpcModified(window()->Space())) << "the typed text is unsaved";
  menu("mClose");  // answered No
  settle();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_.front().find("Rooms.kvd"), std::string::npos) << boxes_.front();
}

// The drawing was never saved: the export writes the DXF file only; Ctrl+S
// then writes the drawing under its own name, and no DXF file again.
TEST_F(SaveMarksGuiTest, CtrlSAfterAnExportSavesTheDrawing) {
  dxf::InstallDwgExchangeServices();
  metreDrawingWithText("Drawing1.kvd");
  TDrawform* w = window();
  const std::string caption = w->Caption();
  const std::string drawing = platform::FromNativePath(drawingFile("Drawing1.kvd"));
  ASSERT_FALSE(platform::FileExists(drawing));
  const std::string dxfFile = drawingFile("Drawing1.dxf");
  answer(dxfFile, 6);  // DXF 2000
  menu("mDxfAll");
  settle();
  ASSERT_EQ(fileDialogs_, 1);
  ASSERT_TRUE(fs::exists(dxfFile));
  EXPECT_EQ(window(), w);
  EXPECT_EQ(w->Caption(), caption) << "the export leaves the drawing's name";
  EXPECT_TRUE(addrSpcModified(w->Space())) << "an export saves nothing of the drawing";
  EXPECT_FALSE(platform::FileExists(drawing));

  const auto exported = fs::last_write_time(dxfFile);
  fs::last_write_time(dxfFile, exported - std::chrono::hours(1));
  const auto before = fs::last_write_time(dxfFile);
  ASSERT_TRUE(ShowActive(&mainWindow()));
  settle();
  key(Qt::Key_S, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(platform::FileExists(drawing)) << "Ctrl+S wrote the drawing";
  EXPECT_EQ(fs::last_write_time(dxfFile), before) << "and not the export again";
  EXPECT_FALSE(addrSpcModified(w->Space()));
  EXPECT_EQ(fileDialogs_, 1) << "the drawing has its name: no dialog";
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
}  // namespace krvn::test
