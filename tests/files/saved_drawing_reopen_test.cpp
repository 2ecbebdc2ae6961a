// A drawing that opens and saves must open again from what the save wrote:
// a save that writes a file the next open refuses is lost work. The inputs
// are opened with the drawing window's file services (line types and style
// lists read at open and stored at save), as the program opens them.
#include <string>

#include "core/messages.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/xref_hooks.h"
#include "styles/arch/style_lists.h"
#include "styles/linetypes/line_type_table.h"
#include "styles/linetypes/stored_line_types.h"

namespace krvn::test {
namespace {

class WindowFileServices : public OpenDrawingNames {
 public:
  void StoreLineTypes(TKVAddrSpace& space) override { StoreDrawingLineTypes(space); }
  void LoadStoredLineTypes(TKVAddrSpace& space, int32_t, int32_t set1, int32_t set2, int32_t set3) override {
    LoadDrawingLineTypes(space, set1, set2, set3);
  }
  void StoreStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec) override { StoreDrawingStyleLists(space, rec); }
  void LoadStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec) override {
    LoadDrawingStyleLists(space, rec);
  }
  void InvertWallStyleFlags(TKVAddrSpace& space) override { InvertStoredPlanSwitches(space); }
};

class SavedDrawingReopenTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    if (HasFatalFailure()) return;
    SetFileHooks(&services);
    InstallLineTypeHooks();
  }
  WindowFileServices services;
};

// Found by fuzzing: page 0's bitmap called 31 slots of the header free. The
// save's style chain was allocated there and the header written over it, so
// the saved copy was refused as damaged (without the style services, as the
// other drawing-file tests run, the save allocated nothing and it reopened).
TEST_F(SavedDrawingReopenTest, WhatADrawingThatOpenedSavesOpensAgain) {
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/drawing-saved-copy-refused-on-reopen.kvd"), bytes), 0);
  writeFile("In.kvd", bytes);
  dialogs.clear();
  const bool opened = LoadDrawing(path("In.kvd"), WorkFileName(path("In.kvd")), true, true);
  EXPECT_EQ(readFile("In.kvd"), bytes);
  if (!opened) {
    // Refused: with a message, and nothing left behind.
    keepActive();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_FALSE(platform::FileExists(WorkFileName(path("In.kvd"))));
    return;
  }
  ASSERT_NO_THROW({
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(path("Saved.kvd"), ActiveAddrSpace()->fileName, false), 1);
  });
  // The window closes before the saved file is opened again.
  TKVAddrSpace* first = ActiveAddrSpace();
  addrSpcClose(first, false, true);
  SetActiveAddrSpace(nullptr);
  delete first;
  dialogs.clear();
  EXPECT_TRUE(LoadDrawing(path("Saved.kvd"), WorkFileName(path("Saved.kvd")), true, true));
  keepActive();
  for (const auto& d : dialogs) ADD_FAILURE() << d.text;
}

}  // namespace
}  // namespace krvn::test
