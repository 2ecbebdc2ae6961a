#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "commands/command_state.h"
#include "shell/command_states.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/drawing_state.h"
#include "display/view_window.h"
#include "database/address_space.h"
#include "database/undo_buffer.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/lock_file.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/application.h"
#include "shell/classic_interface.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "shell/function_key_column.h"
#include "commands/drawing_context.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "controls/file_select_dialogs.h"
#include "controls/preview_open_dialog.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "dialogs/kv_timer.h"
#include "shell/drawing_windows.h"
#include "shell/file_commands.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

constexpr int32_t kWaitingCommand = 535;  // key 1 of the root's second page
constexpr int32_t kRootMenu = 3;  // the pick of the key wait (11) of the root

// A command that asks for a point with its prompt and waits; the exit key ends it.
int32_t WaitingCommand(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DrawAreaInput));
    return 0;
  }
  if (action == kActionCancel) return 0;
  if (action == kActionContinue) {
    DrawAreaInput in;
    std::memcpy(&in, *record, sizeof in);
    if (in.kind == kInputKey && in.value == kKeyExitCode) return 0;
  }
  wrtmsg("Pick the first point", false);
  MState().next_args = *record;
  return kResultWait;
}

// What a recording command received: kind, value, code.
struct Got {
  uint8_t kind;
  int32_t value;
  int32_t code;
  bool operator==(const Got& o) const { return kind == o.kind && value == o.value && code == o.code; }
};
std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << "{" << int(g.kind) << ", " << g.value << ", " << g.code << "}";
}
std::vector<Got> g_got;

// A command that waits for ever and logs every event it is given.
int32_t RecordingCommand(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DrawAreaInput));
    return 0;
  }
  if (action == kActionCancel) return 0;
  if (action == kActionContinue) {
    DrawAreaInput in;
    std::memcpy(&in, *record, sizeof in);
    g_got.push_back({in.kind, in.value, in.code});
  }
  MState().next_args = *record;
  return kResultWait;
}

class DrawingWindowTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetKeyInputTarget(nullptr);
    writeSupportFiles();
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    ASSERT_TRUE(RegisterStateProc(kWaitingCommand, &WaitingCommand));
    InstallDrawingWindowServices();
    main = std::make_unique<TfTalvex>();
    main->show();
  }
  void TearDown() override {
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    main.reset();
    RemoveDrawingWindowServices();
    FreeFileCompressor();
    ShellTest::TearDown();
  }

  // A saved empty drawing on disk, with no window.
  void MakeDrawingFile(const std::string& name) {
    ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
    TKVAddrSpace* space = ActiveAddrSpace();
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(name, space->fileName, false), 1);
    addrSpcClose(space, false, true);
    SetActiveAddrSpace(nullptr);
    delete space;
  }
  TDrawform* NewDrawing(const std::string& name) {
    OpenDrawing(name, "", true, false);
    return FindDrawingWindow(name);
  }
  // A new drawing with something written into it since it was made: its
  // close asks whether to save.
  TDrawform* ChangedDrawing(const std::string& name) {
    TDrawform* w = NewDrawing(name);
    if (w && w->Space()) addrSpcStamp(*w->Space(), 0);
    return w;
  }
  static std::string MessageLine() {
    return platform::CurrentMessageSink().panelText(platform::Panel::Message);
  }
  static void Deliver(int32_t code) { DispatchKey(code); }
  static void StartWaitingCommand() {
    Deliver(kKeyExitCode);  // the root's second page
    Deliver(315);           // F1
  }
  // A mouse event as Qt hands it to the drawing area.
  static void SendMouse(QWidget* canvas, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                        QPoint at = QPoint(40, 30)) {
    QMouseEvent e(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  }

  std::unique_ptr<TfTalvex> main;
};

TEST_F(DrawingWindowTest, TheProgramOpensAndClosesADrawingAndLeavesNoFilesBehind) {
  const std::string name = path("House.kvd");
  MakeDrawingFile(name);
  const std::string before = readFile("House.kvd");
  std::string work;
  int exitCode = -1;
  QTimer::singleShot(0, main.get(), [&] {
    OpenDrawing(name, "", false, false);
    TDrawform* w = FindDrawingWindow(name);
    EXPECT_NE(w, nullptr);
    if (!w) {
      for (const auto& d : dialogs) ADD_FAILURE() << d.text;
      QCoreApplication::exit(2);
      return;
    }
    EXPECT_EQ(w->WindowState(), kWindowReady);
    EXPECT_EQ(ActiveDrawingWindow(), w);
    EXPECT_EQ(MState().cur_menu, kRootMenu);
    work = w->Space()->fileName;
    EXPECT_TRUE(platform::FileExists(work));
    EXPECT_TRUE(platform::FileExists(LockFileName(name)));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(FindDrawingWindow(name), nullptr);
    QCoreApplication::exit(main->close() ? 0 : 1);
  });
  exitCode = QCoreApplication::exec();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_FALSE(work.empty());
  EXPECT_FALSE(platform::FileExists(work));
  EXPECT_FALSE(platform::FileExists(LockFileName(name)));
  EXPECT_EQ(readFile("House.kvd"), before);  // the close question was answered No
}

TEST_F(DrawingWindowTest, EachWindowKeepsItsWaitingCommandAcrossASwitch) {
  TDrawform* first = NewDrawing(path("First.kvd"));
  TDrawform* second = NewDrawing(path("Second.kvd"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ActiveDrawingWindow(), second);

  first->FormActivate();
  ASSERT_EQ(ActiveDrawingWindow(), first);
  StartWaitingCommand();
  ASSERT_EQ(MState().cur_menu, kWaitingCommand);
  const int32_t depth = MState().mstate_depth;
  void* const request = first->Surface().pending_request;
  ASSERT_NE(request, nullptr);
  EXPECT_NE(MessageLine().find("Pick the first point"), std::string::npos);

  second->FormActivate();
  EXPECT_EQ(ActiveAddrSpace(), second->Space());
  EXPECT_EQ(MState().cur_menu, kRootMenu);
  EXPECT_FALSE(first->close());  // only the active window closes on request
  EXPECT_EQ(DrawingWindows().size(), 2u);
  StartWaitingCommand();
  EXPECT_EQ(MState().cur_menu, kWaitingCommand);
  Deliver(kKeyExitCode);
  EXPECT_EQ(MState().cur_menu, kRootMenu);
  wrtmsg("Something else", false);

  first->FormActivate();
  EXPECT_EQ(ActiveAddrSpace(), first->Space());
  EXPECT_EQ(MState().cur_menu, kWaitingCommand);
  EXPECT_EQ(MState().mstate_depth, depth);
  EXPECT_EQ(first->Surface().pending_request, request);
  EXPECT_NE(MessageLine().find("Pick the first point"), std::string::npos);
  // The command still takes its input: the exit key ends it in this window.
  Deliver(kKeyExitCode);
  EXPECT_EQ(MState().cur_menu, kRootMenu);
}

TEST_F(DrawingWindowTest, YesToAllSavesTheOtherDrawingsWithoutAsking) {
  const std::vector<std::string> names = {path("A.kvd"), path("B.kvd"), path("C.kvd")};
  for (const std::string& n : names) ASSERT_NE(ChangedDrawing(n), nullptr);
  dialogs.clear();
  dialogAnswers = {platform::kMrYesToAll};
  EXPECT_TRUE(main->close());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].buttons & (platform::kMbYesToAll | platform::kMbNoToAll),
            platform::kMbYesToAll | platform::kMbNoToAll);
  EXPECT_TRUE(DrawingWindows().empty());
  for (const std::string& n : names) {
    EXPECT_TRUE(platform::FileExists(n)) << n;
    EXPECT_FALSE(platform::FileExists(LockFileName(n))) << n;
  }
  EXPECT_EQ(CloseAllState(), 4);
}

TEST_F(DrawingWindowTest, NoToAllClosesEveryDrawingUnsaved) {
  const std::vector<std::string> names = {path("A.kvd"), path("B.kvd")};
  for (const std::string& n : names) ASSERT_NE(ChangedDrawing(n), nullptr);
  dialogs.clear();
  dialogAnswers = {platform::kMrNoToAll};
  EXPECT_TRUE(main->close());
  EXPECT_EQ(dialogs.size(), 1u);
  for (const std::string& n : names) EXPECT_FALSE(platform::FileExists(n)) << n;
}

TEST_F(DrawingWindowTest, AnUnchangedDrawingClosesWithoutAQuestion) {
  ASSERT_NE(NewDrawing(path("Same.kvd")), nullptr);
  dialogs.clear();
  EXPECT_TRUE(main->close());
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(DrawingWindows().empty());
}

TEST_F(DrawingWindowTest, CancelKeepsTheWindowOpen) {
  TDrawform* w = ChangedDrawing(path("Keep.kvd"));
  ASSERT_NE(w, nullptr);
  dialogAnswers = {platform::kMrCancel};
  EXPECT_FALSE(main->close());
  EXPECT_EQ(DrawingWindows().size(), 1u);
  EXPECT_EQ(ActiveDrawingWindow(), w);
}

TEST_F(DrawingWindowTest, ADamagedFileOpensNoWindowAndStaysAsItWas) {
  writeFile("Damaged.kvd", std::string(40, 'x') + "not a drawing at all");
  const std::string before = readFile("Damaged.kvd");
  OpenDrawing(path("Damaged.kvd"), "", false, false);
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_EQ(ActiveDrawingWindow(), nullptr);
  EXPECT_FALSE(dialogs.empty());  // the damage is reported
  EXPECT_EQ(readFile("Damaged.kvd"), before);
  EXPECT_FALSE(platform::FileExists(LockFileName(path("Damaged.kvd"))));
  EXPECT_FALSE(platform::FileExists(WorkFileName(path("Damaged.kvd"))));
}

TEST_F(DrawingWindowTest, ADrawingSomeoneElseHasOpenIsNotOpened) {
  const std::string name = path("Shared.kvd");
  MakeDrawingFile(name);
  const std::string before = readFile("Shared.kvd");
  const std::string lock = LockFileName(name);
  writeFile("Shared.u$r", "[General]\r\nUser name=SOMEONE\r\nWorkstation name=ELSEWHERE\r\nVersion=21.03.08.00\r\n");
  platform::FileDescriptor held = OpenLockFile(lock, O_RDWR);
  ASSERT_TRUE(held.valid());
  dialogs.clear();
  dialogAnswers = {platform::kMrCancel};
  OpenDrawing(name, "", false, false);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].buttons, platform::kMbOK | platform::kMbCancel);
  EXPECT_NE(dialogs[0].text.find("SOMEONE"), std::string::npos);
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_EQ(readFile("Shared.kvd"), before);
  EXPECT_TRUE(platform::FileExists(lock));  // the other user's in-use file stays

  // OK opens a numbered copy, leaving the shared drawing alone.
  dialogAnswers = {platform::kMrOk};
  OpenDrawing(name, "", false, false);
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_NE(DrawingWindows()[0]->Caption(), name);
  EXPECT_EQ(readFile("Shared.kvd"), before);
}

TEST_F(DrawingWindowTest, AFailedSaveAsCopyClosesItsUndoStep) {
  TDrawform* w = NewDrawing(path("Copy.kvd"));
  ASSERT_NE(w, nullptr);
  int asked = 0;
  SetDrawingFileDialogHandler([&](const DrawingFileDialog&, std::vector<std::string>& names, int& index) {
    index = 1;
    if (++asked > 1) return false;  // cancelled the second time
    names = {path("No Such Folder/Copy2.kvd")};
    return true;
  });
  EXPECT_EQ(SaveDrawingAs(false, true), 2);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(GetCurrentUndoBuf()->TransactionInEffect());
  EXPECT_EQ(ActiveDrawingWindow(), w);
  EXPECT_EQ(w->Caption(), path("Copy.kvd"));
}

TEST_F(DrawingWindowTest, SaveAsContinuesUnderTheNewName) {
  ASSERT_NE(NewDrawing(path("Old.kvd")), nullptr);
  SetDrawingFileDialogHandler([&](const DrawingFileDialog& d, std::vector<std::string>& names, int& index) {
    EXPECT_TRUE(d.save);
    index = 1;
    names = {path("Renamed.d14")};  // the program forces its own extension
    return true;
  });
  SaveFamily(1);
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_EQ(ActiveDrawingWindow()->Caption(), path("Renamed.kvd"));
  EXPECT_TRUE(platform::FileExists(path("Renamed.kvd")));
  EXPECT_FALSE(platform::FileExists(LockFileName(path("Old.kvd"))));
}

TEST_F(DrawingWindowTest, AFailedFlushAtCloseKeepsTheWorkingFile) {
  TDrawform* w = NewDrawing(path("Flush.kvd"));
  ASSERT_NE(w, nullptr);
  TKVAddrSpace* space = w->Space();
  const std::string work = space->fileName;
  uint8_t* frame = nullptr;
  addrSpcLoadPage(space, 0, frame, true);  // a dirty page
  // The working file can no longer be written.
  const int readOnly = ::open(platform::ToNativePath(work).c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  ASSERT_GE(::dup2(readOnly, space->fileHandle), 0);
  ::close(readOnly);
  CloseDrawingWindow(w, true);
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_TRUE(platform::FileExists(work));
  EXPECT_FALSE(platform::FileExists(LockFileName(path("Flush.kvd"))));
  platform::DeleteFile(work);
}

TEST_F(DrawingWindowTest, TheAutosaveTimerFollowsTheSettingAndSavesBesideTheDrawing) {
  Write_Ini_Integer("General", "Autosave Interval", 7);
  TDrawform* w = NewDrawing(path("Auto.kvd"));
  ASSERT_NE(w, nullptr);
  w->ReadAutoSaveInterval();
  EXPECT_EQ(w->AutoSaveIntervalMs(), 7 * 60000);
  EXPECT_TRUE(w->AutoSaveEnabled());
  TDrawform* other = NewDrawing(path("Other.kvd"));
  ASSERT_NE(other, nullptr);
  // The inactive window saves in its own context; the active one is untouched.
  StartWaitingCommand();
  ASSERT_EQ(MState().cur_menu, kWaitingCommand);
  w->AutoSaveTimerTimer();
  EXPECT_TRUE(platform::FileExists(AutosaveFileName(path("Auto.kvd"))));
  EXPECT_EQ(ActiveDrawingWindow(), other);
  EXPECT_EQ(ActiveAddrSpace(), other->Space());
  EXPECT_EQ(MState().cur_menu, kWaitingCommand);
  EXPECT_FALSE(w->AutoSaveEnabled());
}

TEST_F(DrawingWindowTest, AutosaveWaitsWhileTheInputFieldShows) {
  Write_Ini_Integer("General", "Autosave Interval", 7);
  TDrawform* first = NewDrawing(path("First.kvd"));
  TDrawform* second = NewDrawing(path("Second.kvd"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->FormActivate();
  ASSERT_TRUE(first->AutoSaveEnabled());
  main->SetInputFieldMode(true);
  EXPECT_TRUE(first->AutoSaveTimer().Suspended());

  // The other drawing's timer runs while its window is active.
  second->FormActivate();
  EXPECT_TRUE(second->AutoSaveEnabled());
  EXPECT_FALSE(second->AutoSaveTimer().Suspended());
  EXPECT_FALSE(first->AutoSaveEnabled());
  main->SetInputFieldMode(true);
  EXPECT_TRUE(second->AutoSaveTimer().Suspended());

  // A timer switched on while the field shows waits as well; saving in
  // context leaves the suspension as it was.
  Write_Ini_Integer("General", "Autosave Interval", 0);
  second->ReadAutoSaveInterval();
  EXPECT_FALSE(second->AutoSaveEnabled());
  Write_Ini_Integer("General", "Autosave Interval", 5);
  second->ReadAutoSaveInterval();
  EXPECT_TRUE(second->AutoSaveEnabled());
  EXPECT_TRUE(second->AutoSaveTimer().Suspended());
  EXPECT_TRUE(second->SaveInContext(false, true));
  EXPECT_TRUE(second->AutoSaveTimer().Suspended());
  main->SetInputFieldMode(false);
  EXPECT_FALSE(second->AutoSaveTimer().Suspended());
  EXPECT_TRUE(second->AutoSaveEnabled());

  // A disabled interface holds the timers as the input field does.
  main->EnableUI(false);
  EXPECT_TRUE(second->AutoSaveTimer().Suspended());
  main->EnableUI(true);
  EXPECT_FALSE(second->AutoSaveTimer().Suspended());
}

TEST_F(DrawingWindowTest, TheDrawingLogGoesWithANormalClose) {
  SetLoggingLevel(1);
  TDrawform* w = NewDrawing(path("Logged.kvd"));
  ASSERT_NE(w, nullptr);
  const std::string log = ChangeFileExt(w->Space()->fileName, ".log");
  wrtmsg("Pick a corner", false);
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(log, text), 0);
  EXPECT_NE(text.find("Message line: Pick a corner"), std::string::npos);
  CloseDrawingWindow(w, true);
  EXPECT_FALSE(platform::FileExists(log));
}

TEST_F(DrawingWindowTest, AnAbandonedWindowLeavesItsWorkingFileForRecovery) {
  SetLoggingLevel(1);
  TDrawform* w = NewDrawing(path("Crash.kvd"));
  ASSERT_NE(w, nullptr);
  const std::string work = w->Space()->fileName;
  ASSERT_TRUE(w->SaveInContext(false, true));
  CloseDrawingWindow(w, false);
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_TRUE(platform::FileExists(work));
  EXPECT_TRUE(platform::FileExists(ChangeFileExt(work, ".log")));
  EXPECT_TRUE(platform::FileExists(AutosaveFileName(path("Crash.kvd"))));
  EXPECT_FALSE(platform::FileExists(LockFileName(path("Crash.kvd"))));
}

// An error no handler caught is shown; the drawing, with whatever the user
// has not saved yet, stays open.
TEST_F(DrawingWindowTest, AnExceptionInTheEventLoopIsShownAndTheActiveWindowStays) {
  TDrawform* w = NewDrawing(path("Thrown.kvd"));
  ASSERT_NE(w, nullptr);
  ShowApplicationException("Something failed.");
  QCoreApplication::processEvents();
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_EQ(ActiveDrawingWindow(), w);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().text, "Something failed.");
}

TEST_F(DrawingWindowTest, ANewerAutosaveIsRecoveredUnderTheDrawingsName) {
  const std::string name = path("Lost.kvd");
  MakeDrawingFile(name);
  TDrawform* w = nullptr;
  OpenDrawing(name, "", false, false);
  w = FindDrawingWindow(name);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->SaveInContext(false, true));
  CloseDrawingWindow(w, false);  // the session ended without a save
  // The autosave is newer than the drawing.
  const std::string autosave = AutosaveFileName(name);
  ASSERT_TRUE(platform::FileExists(autosave));
  std::filesystem::last_write_time(platform::ToNativePath(name),
                                    std::filesystem::last_write_time(platform::ToNativePath(autosave)) -
                                        std::chrono::minutes(5));
  dialogs.clear();
  OpenDrawing(name, "", false, false);
  ASSERT_EQ(dialogs.size(), 1u);  // the recovery notice
  ASSERT_NE(FindDrawingWindow(name), nullptr);
  const std::string recovery = GetPathFolder(PATH_RECOVERY, false);
  EXPECT_TRUE(platform::FileExists(recovery + "Lost" + msg_get(4113) + "01" + msg_get(4110) + msg_get(4118)));
}

TEST_F(DrawingWindowTest, TheOpenCommandAsksWithTheProgramsOpenDialog) {
  const std::string name = path("Picked.kvd");
  MakeDrawingFile(name);
  bool asked = false;
  QTimer::singleShot(0, main.get(), [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* d = dynamic_cast<TPreviewOpenDialog*>(modal);
    if (!d) {
      ADD_FAILURE() << "not the program's open dialog";
      if (modal) modal->close();
      return;
    }
    asked = true;
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(platform::QStringToCp1252(d->windowTitle()), msg_get(kMsgOpenTitle));
    d->selectFile(QString::fromStdString(platform::ToNativePath(name)));
    static_cast<QDialog*>(d)->accept();  // as the Open button does
  });
  OpenDrawingCommand(false, "", false);
  EXPECT_TRUE(asked);
  EXPECT_NE(FindDrawingWindow(name), nullptr);
}

TEST_F(DrawingWindowTest, HandedOverFilesOpenInDrawingWindows) {
  InstallFileHandoffTargets();
  const auto handOver = [](int32_t kind, const std::string& text) {
    CopyDataReceived(kind, text, static_cast<int32_t>(text.size()));
  };
  // An existing drawing opens; a name without a file becomes a new drawing.
  const std::string existing = path("Given.kvd");
  MakeDrawingFile(existing);
  handOver(kHandOverFile, existing);
  EXPECT_NE(FindDrawingWindow(NormalisePath(existing)), nullptr);
  handOver(kHandOverFile, path("Fresh.kvd"));
  EXPECT_NE(FindDrawingWindow(path("Fresh.kvd")), nullptr);
  EXPECT_EQ(DrawingWindows().size(), 2u);

  // A named temporary copy opens under its name and is gone afterwards.
  const std::string copy = GetPathFolder(PATH_TEMP, false) + "Handed.kvd";
  MakeDrawingFile(copy);
  ASSERT_TRUE(platform::FileExists(copy));
  handOver(kHandOverTempCopy, path("Named.kvd") + "=" + copy);
  EXPECT_NE(FindDrawingWindow(path("Named.kvd")), nullptr);
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_TRUE(PendingDrawingList().empty());
  SetFileHandoffTargets(nullptr);
}

TEST_F(DrawingWindowTest, RebuildingTheViewDrawsTheDrawingAgain) {
  InstallDisplayHooks();
  TDrawform* w = NewDrawing(path("Drawn.kvd"));
  ASSERT_NE(w, nullptr);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{view_window.min.x, view_window.min.y, 0};
  e.line.p2 = point{view_window.max.x, view_window.max.y, 0};
  e.color = 1;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  const auto inked = [&] {
    const QImage& image = w->Surface().BackBuffer();
    const QRgb background = image.pixel(image.width() - 1, 0);  // far from the diagonal
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
    return n;
  };
  w->Surface().BackDevice().FillRect(0, 0, w->Surface().Width() - 1, w->Surface().Height() - 1,
                                     window_background());
  ASSERT_EQ(inked(), 0);
  w->RebuildView();
  EXPECT_GT(inked(), std::min(w->Surface().Width(), w->Surface().Height()) / 2);
}

TEST_F(DrawingWindowTest, OpeningAnOpenOrMissingDrawing) {
  ASSERT_NE(NewDrawing(path("One.kvd")), nullptr);
  ASSERT_NE(NewDrawing(path("Two.kvd")), nullptr);
  dialogs.clear();
  OpenDrawing(path("ONE.KVD"), "", false, false);  // already open: nothing else opens
  EXPECT_EQ(DrawingWindows().size(), 2u);
  EXPECT_TRUE(dialogs.empty());

  // A missing file is asked about: No opens nothing, Yes makes a new drawing.
  dialogAnswers = {platform::kMrNo};
  OpenDrawing(path("Three.kvd"), "", false, false);
  EXPECT_EQ(DrawingWindows().size(), 2u);
  dialogAnswers = {platform::kMrYes};
  OpenDrawing(path("Three.kvd"), "", false, false);
  EXPECT_EQ(DrawingWindows().size(), 3u);
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_NE(FindDrawingWindow(path("three.kvd")), nullptr);
}

TEST_F(DrawingWindowTest, ResizingAnInactiveWindowKeepsTheActiveContext) {
  TDrawform* first = NewDrawing(path("First.kvd"));
  TDrawform* second = NewDrawing(path("Second.kvd"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  StartWaitingCommand();
  ASSERT_EQ(MState().cur_menu, kWaitingCommand);
  first->showNormal();
  first->resize(320, 240);
  QCoreApplication::processEvents();
  QWidget* canvas = first->widget();
  EXPECT_EQ(first->Surface().Width(), canvas->width());
  EXPECT_EQ(first->Surface().Height(), canvas->height());
  EXPECT_EQ(ActiveDrawingWindow(), second);
  EXPECT_EQ(ActiveSurface(), &second->Surface());
  EXPECT_EQ(ActiveAddrSpace(), second->Space());
  EXPECT_EQ(MState().cur_menu, kWaitingCommand);
}

TEST_F(DrawingWindowTest, FreeingAnInactiveWindowLeavesTheActiveOneAsItWas) {
  TDrawform* first = NewDrawing(path("First.kvd"));
  TDrawform* second = NewDrawing(path("Second.kvd"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  StartWaitingCommand();
  const std::string firstWork = first->Space()->fileName;
  CloseDrawingWindow(first, true);
  EXPECT_FALSE(platform::FileExists(firstWork));
  EXPECT_EQ(ActiveDrawingWindow(), second);
  EXPECT_EQ(ActiveAddrSpace(), second->Space());
  EXPECT_EQ(MState().cur_menu, kWaitingCommand);
}

TEST_F(DrawingWindowTest, TimeAwayFromADrawingIsNotEditingTime) {
  TDrawform* first = NewDrawing(path("First.kvd"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(NewDrawing(path("Second.kvd")), nullptr);
  EXPECT_EQ(StateRec.paused, 0);  // the new drawing's clock runs
  first->FormActivate();
  EXPECT_EQ(StateRec.paused, 0);
  EXPECT_GE(StateRec.pausedMinutes, 0);
}

TEST_F(DrawingWindowTest, TheFileMenuMakesSavesAndClosesDrawings) {
  std::vector<DrawingFileDialog> asked;
  std::vector<std::string> answers = {path("Made.kvd"), path("Second")};
  SetDrawingFileDialogHandler([&](const DrawingFileDialog& d, std::vector<std::string>& names, int& index) {
    asked.push_back(d);
    index = 1;
    names = {answers.front()};
    answers.erase(answers.begin());
    return true;
  });
  main->FindMenuItem("mStartNew", false)->trigger();
  ASSERT_EQ(asked.size(), 1u);
  // New asks in the open dialog with the default-drawing row, for a name
  // that need not exist yet.
  EXPECT_FALSE(asked[0].save);
  EXPECT_TRUE(asked[0].newDrawing);
  EXPECT_EQ(asked[0].fileName, msg_get(kMsgNewName) + "1");  // the first free name is proposed
  ASSERT_NE(FindDrawingWindow(path("Made.kvd")), nullptr);
  EXPECT_EQ(main->MenuMode(), kMenuModeDrawing);
  main->FindMenuItem("mNew", false)->trigger();
  ASSERT_NE(FindDrawingWindow(path("Second.kvd")), nullptr);  // the extension is the program's

  // Save All writes the inactive drawing too, in its own context.
  StartWaitingCommand();
  main->FindMenuItem("mSaveAll", false)->trigger();
  EXPECT_TRUE(platform::FileExists(path("Made.kvd")));
  EXPECT_TRUE(platform::FileExists(path("Second.kvd")));
  EXPECT_EQ(ActiveDrawingWindow(), FindDrawingWindow(path("Second.kvd")));
  EXPECT_EQ(MState().cur_menu, kWaitingCommand);

  main->FindMenuItem("mClose", false)->trigger();
  EXPECT_EQ(FindDrawingWindow(path("Second.kvd")), nullptr);
  EXPECT_EQ(ActiveDrawingWindow(), FindDrawingWindow(path("Made.kvd")));
  main->FindMenuItem("mCloseall", false)->trigger();
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_EQ(main->MenuMode(), kMenuModeStartup);
}

TEST_F(DrawingWindowTest, ARightClickWithTheLeftButtonHeldExitsOnceAndPansUntilTheRelease) {
  TDrawform* w = NewDrawing(path("Pan.kvd"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(RegisterStateProc(kWaitingCommand, &RecordingCommand));
  StartWaitingCommand();
  ASSERT_EQ(MState().cur_menu, kWaitingCommand);
  g_got.clear();
  QWidget* canvas = w->widget();
  SendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
  SendMouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(g_got, (std::vector<Got>{{kInputPoint, 0, kEvClick}}));
  SendMouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  EXPECT_EQ(g_got, (std::vector<Got>{{kInputPoint, 0, kEvClick}, {kInputKey, kKeyExitCode, kEvCommand}}));
  EXPECT_TRUE(w->Mouse().Panning());
  EXPECT_EQ(canvas->cursor().shape(), Qt::SizeAllCursor);

  // Moving while panning delivers nothing.
  SendMouse(canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, QPoint(60, 50));
  EXPECT_EQ(g_got.size(), 2u);
  SendMouse(canvas, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton);
  ASSERT_EQ(g_got.size(), 3u);
  EXPECT_EQ(g_got.back(), (Got{kInputKey, kCodeRefresh, kEvCommand}));
  EXPECT_FALSE(w->Mouse().Panning());
  EXPECT_EQ(canvas->cursor().shape(), Qt::BlankCursor);  // the window draws its own cross-hair
  SendMouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(g_got.size(), 3u);
}

TEST_F(DrawingWindowTest, TheMouseTracksTheCursorOnlyInTheActiveReadyWindow) {
  TDrawform* first = NewDrawing(path("First.kvd"));
  TDrawform* second = NewDrawing(path("Second.kvd"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(RegisterStateProc(kWaitingCommand, &RecordingCommand));
  StartWaitingCommand();
  g_got.clear();
  // A click on the inactive window is not the active drawing's.
  SendMouse(first->widget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  SendMouse(first->widget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(g_got.empty());
  // The pixel position is the drawing area's: the raw cursor is its drawing
  // point, which the new drawing's grid snap then moves.
  SendMouse(second->widget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(17, 23));
  // The device counts rows up from the bottom one.
  double x = 0.0, y = 0.0;
  view_pix_to_dwg(x, y, 17, second->widget()->height() - 1 - 23);
  EXPECT_DOUBLE_EQ(cursor_point_raw.x, x);
  EXPECT_DOUBLE_EQ(cursor_point_raw.y, y);
}

TEST_F(DrawingWindowTest, TheWindowDrawsItsOwnCrossHairOnTheWindowImageOnly) {
  TDrawform* w = NewDrawing(path("Cross.kvd"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(RegisterStateProc(kWaitingCommand, &RecordingCommand));
  StartWaitingCommand();
  DrawingSurface& s = w->Surface();
  const QImage back = s.BackBuffer().copy();
  const QImage before = s.WindowImage().copy();
  SendMouse(w->widget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(40, 30));
  EXPECT_TRUE(CursorShown());
  EXPECT_NE(s.WindowImage(), back);
  EXPECT_EQ(s.BackBuffer(), back);
  // The next move takes it off where it was and draws it at the new place.
  SendMouse(w->widget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(80, 60));
  EXPECT_TRUE(CursorShown());
  cursor_toggle(w->Mouse().LastCursor());
  EXPECT_EQ(s.WindowImage(), before);
}

TEST_F(DrawingWindowTest, ADrawingWindowThatOpensOrBecomesActiveRefreshesTheClassicReadouts) {
  Write_Ini_Bool("Classic Interface", "Status", true);
  main->FunctionKeys()->fkey_column_build();
  TClassicInterface* classic = main->FunctionKeys()->Classic();
  ASSERT_NE(classic, nullptr);
  ASSERT_NE(classic->ScaleLabel(), nullptr);
  EXPECT_TRUE(classic->ScaleLabel()->text().isEmpty());
  ASSERT_NE(NewDrawing(path("Readouts.kvd")), nullptr);
  const int32_t index = ScaleTable.currentIndex;
  ASSERT_GT(index, 0);

  EXPECT_EQ(classic->ScaleLabel()->text().toStdString(), std::string(ScaleTable.names[index - 1], kScaleNameWidth));

  TDrawform* second = NewDrawing(path("Second.kvd"));
  ASSERT_NE(second, nullptr);
  classic->ClearLabels();
  TDrawform* first = FindDrawingWindow(path("Readouts.kvd"));
  ASSERT_NE(first, nullptr);
  first->FormActivate();
  EXPECT_FALSE(classic->ScaleLabel()->text().isEmpty());
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// A copy of the clean image over the window image, whole or in part, keeps
// the cross-hair whole and in step with its shown flag: taking it off later
// leaves no stray lines.
TEST_F(DrawingWindowTest, CopyingTheCleanImageBackKeepsTheCrossHairInStep) {
  TDrawform* w = NewDrawing(path("CrossCopy.kvd"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(RegisterStateProc(kWaitingCommand, &RecordingCommand));
  StartWaitingCommand();
  DrawingSurface& s = w->Surface();
  SendMouse(w->widget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(40, 30));
  ASSERT_TRUE(CursorShown());
  const point at = w->Mouse().LastCursor();

  // Whole: what remains after taking the cross-hair off is the clean image.
  MyBitBlast();
  cursor_toggle(at);
  EXPECT_EQ(s.WindowImage(), s.BackBuffer());
  cursor_toggle(at);

  // In part: inside the copied rectangle the clean image, outside it what
  // was there before, each without the cross-hair.
  cursor_toggle(at);
  const QImage without = s.WindowImage().copy();
  cursor_toggle(at);
  const DevRect part{10, 5, 60, 50};
  MyBitBlast(&part);
  cursor_toggle(at);
  const QImage& now = s.WindowImage();
  int wrong = 0;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x) {
      // Device rows count up from the bottom of the image.
      const int dy = now.height() - 1 - y;
      const bool inside = x >= part.left && x < part.right && dy >= part.top && dy < part.bottom;
      wrong += now.pixel(x, y) != (inside ? s.BackBuffer().pixel(x, y) : without.pixel(x, y));
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace krvn
