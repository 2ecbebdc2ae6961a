#include <QtCore/QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/key_queue.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "shell/file_handoff.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"

namespace krvn::test {
namespace {

using platform::kModAlt;
using platform::kModCtrl;

// The drawing-window side of the hand-over: records every call.
class RecordingTargets : public FileHandoffTargets {
 public:
  bool DrawingWindowActive() override { return drawingWindow; }
  bool OpenIfExists(const std::string& file, bool, bool) override {
    log.push_back("open " + file);
    if (onOpen) onOpen();
    return true;
  }
  bool OpenDrawing(const std::string& file, const std::string& templateFile, bool create, bool useTemplate) override {
    log.push_back("new " + file + (create ? " create" : "") + (useTemplate ? " from " + templateFile : ""));
    return true;
  }
  bool OpenDrawingWindow(const std::string& source, const std::string& name, bool, bool) override {
    log.push_back("window " + name + "=" + source);
    return windowOpens;
  }
  void OpenFileCrunch(const std::string& file) override { log.push_back("crunch " + file); }
  void RunDialogCommand(int32_t n, const std::string& file, bool insertion) override {
    log.push_back("command " + std::to_string(n) + " " + file + (insertion ? " +ins" : ""));
  }

  bool drawingWindow = false;
  bool windowOpens = true;
  std::function<void()> onOpen;
  std::vector<std::string> log;
};

class FileHandoffTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetFileHandoffTargets(&targets);
    Write_Ini_String(kPathsSection, PathKeyName(PATH_TEMP), programDir() + "Temp");
    platform::MakeFolder(programDir() + "Temp");
    temp = GetPathFolder(PATH_TEMP, false);
  }
  void TearDown() override {
    SetFileHandoffTargets(nullptr);
    ShellTest::TearDown();
  }
  // A file below the program folder; its program path.
  std::string File(const std::string& relative) {
    writeFile(relative, "x");
    return programDir() + platform::ToBackslashes(relative);
  }
  std::string TempFile(const std::string& name) {
    const std::string path = temp + name;
    platform::WriteWholeFile(path, "x");
    return path;
  }
  void Send(int32_t kind, const std::string& text) {
    CopyDataReceived(kind, text, static_cast<int32_t>(text.size()));
  }

  RecordingTargets targets;
  std::string temp;
};

TEST_F(FileHandoffTest, ATemporaryCopyIsDeletedOnlyWhenItLiesInTheTempFolder) {
  const std::string inTemp = TempFile("copy.kvd");
  Send(kHandOverTempCopy, "Plan 1=" + inTemp);
  EXPECT_EQ(targets.log, std::vector<std::string>{"window Plan 1=" + inTemp});
  EXPECT_EQ(target.codes, std::vector<int32_t>{kKeyTempCopyOpened});
  EXPECT_FALSE(platform::FileExists(inTemp));

  // Deleted also when opening failed, or when the name is missing.
  targets.windowOpens = false;
  const std::string failed = TempFile("failed.kvd");
  Send(kHandOverTempCopy, "Plan 2=" + failed);
  const std::string unnamed = TempFile("unnamed.kvd");
  Send(kHandOverTempCopy, "=" + unnamed);
  EXPECT_FALSE(platform::FileExists(failed));
  EXPECT_FALSE(platform::FileExists(unnamed));
  EXPECT_EQ(target.codes.size(), 1u);

  // Any other file is the user's: opened, never deleted.
  targets.windowOpens = true;
  const std::string outside = File("Drawings/mine.kvd");
  const std::string escaping = File("escape.kvd");
  for (const std::string& path : {outside, temp + "..\\escape.kvd", escaping}) {
    Send(kHandOverTempCopy, "Mine=" + path);
    EXPECT_TRUE(platform::FileExists(path)) << path;
  }
}

TEST_F(FileHandoffTest, ForwardedNamesOpenInArrivalOrderAndMissingOnesBecomeNewDrawings) {
  Write_Ini_Bool("General", "USE_DFLT_DWG", true);
  Write_Ini_String("General", "DEFAULT_DRAWING_NAME", "default.kvd");
  const std::string first = File("first.kvd");
  const std::string second = File("second.kvd");
  const std::string missing = programDir() + "missing.kvd";
  // The second and third arrive while the first is opening.
  bool nested = false;
  targets.onOpen = [&] {
    if (nested) return;
    nested = true;
    Send(kHandOverFile, second);
    Send(kHandOverFile, missing);
    EXPECT_EQ(PendingDrawingList().size(), 3u);
  };
  Send(kHandOverFile, first);
  const std::string templateFile = GetPathFolder(PATH_DEFAULT_DWG, false) + "default.kvd";
  EXPECT_EQ(targets.log, (std::vector<std::string>{"open " + first, "open " + second,
                                                   "new " + missing + " create from " + templateFile}));
  EXPECT_TRUE(PendingDrawingList().empty());

  // A text whose extension nothing accepts is ignored.
  targets.log.clear();
  Send(kHandOverFile, File("notes.txt"));
  EXPECT_TRUE(targets.log.empty());
}

TEST_F(FileHandoffTest, AForwardedNameInAnotherCaseOpensUnderItsNameOnDisk) {
  const std::string real = File("Plans/Site.kvd");
  Send(kHandOverFile, programDir() + "PLANS\\SITE.KVD");
  EXPECT_EQ(targets.log, std::vector<std::string>{"open " + real});
}

TEST_F(FileHandoffTest, DroppedFilesActByExtensionAndModifiers) {
  setMessageTexts("KrvnWin.Msg", {{4763, "pdf"}});
  const std::string drawing = File("drop.kvd");
  const std::string pdf = File("page.pdf");
  const std::string other = File("image.xyz");
  FilesDropped({programDir() + "gone.kvd", drawing, other}, 0);
  EXPECT_EQ(targets.log, std::vector<std::string>{"open " + drawing});

  targets.log.clear();
  targets.drawingWindow = true;
  FilesDropped({drawing}, kModCtrl);
  FilesDropped({drawing}, kModAlt);
  FilesDropped({pdf}, 0);
  FilesDropped({pdf}, kModAlt);
  EXPECT_EQ(targets.log, (std::vector<std::string>{"crunch " + drawing, "command 5008 " + drawing,
                                                   "command 5005 " + pdf, "command 5009 " + pdf}));
  // Without a drawing window the rows that need one fall through to nothing.
  targets.log.clear();
  targets.drawingWindow = false;
  FilesDropped({pdf}, 0);
  FilesDropped({drawing}, kModCtrl);
  EXPECT_EQ(targets.log, std::vector<std::string>{"open " + drawing});
}

class Link : public ActiveDrawingLink {
 public:
  void SaveContext() override { log.push_back(-1); }
  void SetDrawingChanged(int32_t flags) override { log.push_back(flags); }
  std::vector<int32_t> log;
};

TEST_F(FileHandoffTest, AnActivatedDrawingWindowTakesTheKeysAndRedrawsItsPrompt) {
  writeSupportFiles();
  TfTalvex window;
  Link link;
  window.SetDrawingWindowMenus(link);
  EXPECT_EQ(AppMessageHookMode(), 1);
  EXPECT_EQ(link.log, (std::vector<int32_t>{-1, 512}));
}

class QuickShade : public ShadeHandoff {
 public:
  bool Exists() override { return exists; }
  void ShowAndFree() override {
    ++shown;
    exists = false;
  }
  bool exists = true;
  int shown = 0;
};

TEST_F(FileHandoffTest, AKeyEndsTheQuickShadeImageOnceTheDispatchReturns) {
  QuickShade shade;
  SetShadeHandoff(&shade);
  keyqueue_put('a');
  target.menuNumber = 0;  // the queued key stays queued
  DispatchKey(65);
  EXPECT_FALSE(keyqueue_haskeys());
  EXPECT_EQ(shade.shown, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(shade.shown, 1);
  SetShadeHandoff(nullptr);
}

}  // namespace
}  // namespace krvn::test
