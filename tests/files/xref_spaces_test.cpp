// The address spaces of referenced drawings: one swap file per file, mode
// and time stamp, shared by use count; older, missing and damaged files
// give no space and leave no swap file.
#include <cstring>

#include "files/version_probe.h"
#include "files/xref_fixture.h"

namespace krvn::test {
namespace {

class XrefSpacesTest : public XrefTest {};

TEST_F(XrefSpacesTest, TwoLoadsShareOneEntryUntilTheLastUnload) {
  SavedDrawing(path("B.kvd"), 3);
  NewDrawing(path("A.kvd"));
  const int32_t first = list->LoadAddrSpc(path("B.kvd"), 0);
  ASSERT_GE(first, 1);
  EXPECT_EQ(list->LoadAddrSpc(path("B.kvd"), 0), first);
  TXRefAddrSpcObject* o = list->Item(first);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->useCount, 2);
  const std::string swap = o->swapFile;
  EXPECT_TRUE(platform::FileExists(swap));
  // The drawing is there to be read: its one layer with the three lines.
  TKVAddrSpace* space = list->AddrSpc(first);
  ASSERT_NE(space, nullptr);
  LyrRecord l;
  ASSERT_TRUE(ReadLayerRecord(space, space->firstLayer, l));
  EXPECT_EQ(Copy(l.entcount), 3);

  EXPECT_FALSE(list->Unload(first));
  EXPECT_EQ(o->useCount, 1);
  EXPECT_TRUE(platform::FileExists(swap));
  EXPECT_TRUE(list->Unload(first));
  EXPECT_EQ(list->AddrSpc(first), nullptr);
  EXPECT_FALSE(platform::FileExists(swap));
  // Reloaded in place for the same file, mode and time.
  EXPECT_EQ(list->LoadAddrSpc(path("B.kvd"), 0), first);
}

TEST_F(XrefSpacesTest, ModesAndTimeStampsMakeEntriesOfTheirOwn) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  const int32_t mode0 = list->LoadAddrSpc(path("B.kvd"), 0);
  const int32_t mode1 = list->LoadAddrSpc(path("B.kvd"), 1);
  ASSERT_GE(mode0, 1);
  ASSERT_GE(mode1, 1);
  EXPECT_NE(mode0, mode1);
  // The second copy of one file is numbered, never written over the first.
  EXPECT_NE(list->Item(mode0)->swapFile, list->Item(mode1)->swapFile);
  EXPECT_TRUE(platform::FileExists(list->Item(mode0)->swapFile));
  EXPECT_TRUE(platform::FileExists(list->Item(mode1)->swapFile));
  EXPECT_EQ(list->Item(mode1)->swapFile, list->Item(mode0)->swapFile + "(1)");

  Touch("B.kvd", 10);
  const int32_t later = list->LoadAddrSpc(path("B.kvd"), 0);
  EXPECT_GT(later, mode1);
  EXPECT_NE(list->AddrSpc(mode0), nullptr);  // the old entry stays with its users
}

TEST_F(XrefSpacesTest, IndicesOutsideTheEntriesGiveNothing) {
  NewDrawing(path("A.kvd"));
  for (int32_t index : {0, -1, -2, -10, 1, 5}) {
    EXPECT_EQ(list->AddrSpc(index), nullptr) << index;
    EXPECT_EQ(list->Item(index), nullptr) << index;
    EXPECT_FALSE(list->Unload(index)) << index;
  }
}

TEST_F(XrefSpacesTest, MissingOlderAndDamagedFilesLoadNothingAndLeaveNoSwapFile) {
  NewDrawing(path("A.kvd"));
  std::string old(200, ' ');
  std::memcpy(old.data() + 64 + 31, "10.00", 5);
  writeFile("Old.kvd", old);
  writeFile("Junk.kvd", std::string(100, 'x'));
  for (const char* name : {"Missing.kvd", "Old.kvd", "Junk.kvd"}) {
    EXPECT_EQ(list->LoadAddrSpc(path(name), 0), 0) << name;
    const std::string swap = GetPathFolder(PATH_SWAP, false) + "A." + FileTitleOf(name);
    EXPECT_FALSE(platform::PathExists(swap)) << name;
  }
}

TEST_F(XrefSpacesTest, FilesAreFoundBesideTheDrawingAndTheOwnFolderComesFirstWhenAsked) {
  SavedDrawing(path("elsewhere/B.kvd"), 1);
  SavedDrawing(path("home/B.kvd"), 2);
  NewDrawing(path("home/A.kvd"));
  std::string p = path("gone/B.kvd");
  ASSERT_TRUE(xref_findfile(p, 255));
  EXPECT_EQ(p, path("home/B.kvd"));
  p = path("elsewhere/B.kvd");
  ASSERT_TRUE(xref_findfile(p, 255));
  EXPECT_EQ(p, path("elsewhere/B.kvd"));
  list->SetPreferOwnFolder(true);
  ASSERT_TRUE(xref_findfile(p, 255));
  EXPECT_EQ(p, path("home/B.kvd"));
  p = path("elsewhere/C.kvd");
  EXPECT_FALSE(xref_findfile(p, 255));
  // The caller's path stays as it was; the entry keeps where it was found.
  const std::string asked = path("gone/B.kvd");
  const int32_t index = list->LoadAddrSpc(asked, 0);
  ASSERT_GE(index, 1);
  EXPECT_EQ(list->Item(index)->path, path("home/B.kvd"));
}

TEST_F(XrefSpacesTest, SelfReferenceIsTheActiveDrawingOnly) {
  NewDrawing(path("A.kvd"));
  EntRecord e;
  ent_init(e, kEntXRef);
  e.xref.xrefidx = -2;
  EXPECT_EQ(OwnerDrawingOfEntity(e), ActiveAddrSpace());
  e.xref.xrefidx = 0;
  EXPECT_FALSE(EntInXrefDrawing(e));
  SetCurrentXRefList(nullptr);
  e.xref.xrefidx = 1;
  EXPECT_FALSE(EntInXrefDrawing(e));
}

}  // namespace
}  // namespace krvn::test
