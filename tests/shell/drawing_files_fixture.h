// The fixture of the tests that open and save drawings the way a user does:
// the real main window with its drawing windows, plain drawing files (so
// that a test can damage their bytes), the Open command with its dialog
// answered, and the files of a folder compared before and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/drawing_context.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "platform/paths.h"
#include "shell/command_states.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"

namespace krvn::test {

class DrawingFilesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetKeyInputTarget(nullptr);
    writeSupportFiles();
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    InstallDrawingWindowServices();
    // Plain drawing files, so that a test can damage their bytes.
    Write_Ini_Bool("General", "Compressed Drawing Files", false);
    FreeFileCompressor();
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

  // Lines added to the active drawing.
  static void AddLines(int lines) {
    for (int i = 0; i < lines; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = {0, 1.0 * i, 0};
      e.line.p2 = {100, 1.0 * i, 0};
      ASSERT_TRUE(ent_add(e));
    }
  }
  // A saved drawing with `lines` lines on its one layer, with no window.
  void MakeDrawingFile(const std::string& name, int lines) {
    std::filesystem::create_directories(platform::ToNativePath(FolderOf(name)));
    ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
    TKVAddrSpace* space = ActiveAddrSpace();
    AddLines(lines);
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(name, space->fileName, false), 1) << DialogTexts();
    addrSpcClose(space, false, true);
    SetActiveAddrSpace(nullptr);
    delete space;
  }

  // The Open command with its dialog answered by the file given.
  void OpenThroughTheCommand(const std::string& name) {
    SetDrawingFileDialogHandler([name](const DrawingFileDialog&, std::vector<std::string>& names, int& index) {
      index = 1;
      names = {name};
      return true;
    });
    OpenDrawingCommand(false, "", false);
    SetDrawingFileDialogHandler(nullptr);
  }

  // Every file of a folder below the program folder with its bytes.
  std::map<std::string, std::string> FolderFiles(const std::string& folder) const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(nativePath(folder))) {
      if (!e.is_regular_file()) continue;
      const std::string rel = std::filesystem::relative(e.path(), programDirNative()).string();
      out[rel] = readFile(rel);
    }
    return out;
  }

  std::string DialogTexts() const {
    std::string out;
    for (const auto& d : dialogs) out += "[" + d.text + "] ";
    return out;
  }

  std::unique_ptr<TfTalvex> main;
};

}  // namespace krvn::test
