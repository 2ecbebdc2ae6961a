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
#include "style_tables/linetypes/line_type_table.h"
#include "style_tables/linetypes/stored_line_types.h"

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

// Found by fuzzing, each with a drawing that opens:
// - page 0's bitmap called 31 slots of the header free. The save's style
//   chain was allocated there and the header written over it, so the saved
//   copy was refused as damaged (without the style services, as the other
//   drawing-file tests run, the save allocated nothing and it reopened);
// - a block of the stored line types links into a page the drawing lacks:
//   the save, which frees them before storing them anew, failed with a
//   database error;
// - a block of a stored style's blob links to page 1's first block, which
//   holds the page's bitmap: the save, freeing the old styles, failed with
//   a database error.
// - the blobs of the stored styles share blocks with the header's extended
//   text block: the save, freeing the styles and then shortening the text
//   block, freed a block twice, a database error.
// Now the open refuses the last three, saying so.
TEST_F(SavedDrawingReopenTest, WhatADrawingThatOpenedSavesOpensAgain) {
  const struct {
    const char* name;
    bool opens;
  } cases[] = {{"drawing-saved-copy-refused-on-reopen.kvd", true},
               {"drawing-line-type-chain-beyond-pages.kvd", false},
               {"drawing-style-blob-into-page-bitmap.kvd", false},
               {"drawing-ext-text-blob-through-free-slot.kvd", false}};
  for (const auto& [name, opens] : cases) {
    SCOPED_TRACE(name);
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(fixturePath(std::string("repro/") + name), bytes), 0);
    writeFile("In.kvd", bytes);
    dialogs.clear();
    const bool opened = LoadDrawing(path("In.kvd"), WorkFileName(path("In.kvd")), true, true);
    EXPECT_EQ(readFile("In.kvd"), bytes);
    EXPECT_EQ(opened, opens);
    if (!opened) {
      // Refused: saying why, and nothing left behind.
      keepActive();
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].text, msg_get(kMsgDrawingDamaged));
      EXPECT_FALSE(platform::FileExists(WorkFileName(path("In.kvd"))));
      continue;
    }
    EXPECT_TRUE(dialogs.empty());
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
    TKVAddrSpace* again = ActiveAddrSpace();
    for (const auto& d : dialogs) ADD_FAILURE() << d.text;
    if (again) {
      addrSpcClose(again, false, true);
      SetActiveAddrSpace(nullptr);
      delete again;
    }
  }
}

}  // namespace
}  // namespace krvn::test
