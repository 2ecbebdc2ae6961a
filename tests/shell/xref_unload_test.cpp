// The unload of one reference instance: its loaded drawing released from
// the inside out, nested references first, each instance marked not loaded;
// an instance of mode 1, which loads no nested references, leaves alone the
// entries whose numbers its drawing's file still holds.
#include <gtest/gtest.h>

#include "files/xref_fixture.h"
#include "files/xref_walk.h"
#include "shell/reference_menu_commands.h"

namespace krvn::test {
namespace {

class XrefUnloadTest : public XrefTest {
 protected:
  // The reference instances inside a loaded drawing.
  static std::vector<EntRecord> NestedIn(TKVAddrSpace* space) {
    std::vector<EntRecord> out;
    for (const LyrRecord& l : Layers(space))
      ForEachEntity(space, l, [&](EntRecord& n) {
        if (n.kind == kEntXRef) out.push_back(n);
        return true;
      });
    return out;
  }
  EntRecord Reread(const EntRecord& e) {
    EntRecord r;
    EXPECT_TRUE(ent_get(r, e.addr, false));
    return r;
  }
};

TEST_F(XrefUnloadTest, NestedReferencesAreReleasedFirstAndModeOneTouchesNoOtherEntry) {
  XrefSettings().displayNesting = true;
  SavedDrawing(path("C.kvd"), 1);
  NewDrawing(path("B.kvd"));
  AddInstance(path("C.kvd"));
  Save(path("B.kvd"));
  list->Clear();

  NewDrawing(path("A.kvd"));
  EntRecord withNested = AddInstance(path("B.kvd"), 0);
  std::vector<std::string> chain{path("A.kvd")};
  int32_t depth = 0;
  ASSERT_EQ(xref_load_nested(withNested, chain, depth), kNestedNone);
  withNested = Reread(withNested);
  TKVAddrSpace* b = list->AddrSpc(withNested.xref.xrefidx);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(NestedIn(b).size(), 1u);
  const int32_t c = NestedIn(b)[0].xref.xrefidx;
  ASSERT_GE(c, 1);
  ASSERT_NE(list->AddrSpc(c), nullptr);

  // Mode 1: its own copy of B, whose nested record keeps the number B's
  // file was saved with.
  EntRecord alone = AddInstance(path("B.kvd"), 1);
  const int32_t aloneIndex = alone.xref.xrefidx;
  ASSERT_GE(aloneIndex, 1);
  ASSERT_NE(aloneIndex, Copy(withNested.xref.xrefidx));
  XrefUnload(alone);
  EXPECT_EQ(Copy(Reread(alone).xref.xrefidx), kXrefDeferred);
  EXPECT_EQ(list->AddrSpc(aloneIndex), nullptr);
  EXPECT_NE(list->AddrSpc(c), nullptr);  // the other instance's C stays
  EXPECT_NE(list->AddrSpc(Copy(withNested.xref.xrefidx)), nullptr);

  const int32_t bIndex = withNested.xref.xrefidx;
  XrefUnload(withNested);
  EXPECT_EQ(Copy(Reread(withNested).xref.xrefidx), kXrefDeferred);
  EXPECT_EQ(list->AddrSpc(c), nullptr);
  EXPECT_EQ(list->AddrSpc(bIndex), nullptr);
  // Unloading what is not loaded changes nothing.
  XrefUnload(withNested);
  EXPECT_EQ(Copy(Reread(withNested).xref.xrefidx), kXrefDeferred);
}

// Two instances of one drawing share its loaded copy: unloading the first
// leaves the second showing it with its nested reference; the second one
// releases both.
TEST_F(XrefUnloadTest, ASharedDrawingKeepsItsNestedReferencesUntilItsLastInstanceGoes) {
  XrefSettings().displayNesting = true;
  SavedDrawing(path("C.kvd"), 1);
  NewDrawing(path("B.kvd"));
  AddInstance(path("C.kvd"));
  Save(path("B.kvd"));
  list->Clear();

  NewDrawing(path("A.kvd"));
  EntRecord first = AddInstance(path("B.kvd"), 0);
  std::vector<std::string> chain{path("A.kvd")};
  int32_t depth = 0;
  ASSERT_EQ(xref_load_nested(first, chain, depth), kNestedNone);
  EntRecord second = AddInstance(path("B.kvd"), 0);
  const int32_t shared = second.xref.xrefidx;
  ASSERT_EQ(shared, Copy(Reread(first).xref.xrefidx));
  TKVAddrSpace* b = list->AddrSpc(shared);
  ASSERT_NE(b, nullptr);
  const int32_t c = NestedIn(b)[0].xref.xrefidx;
  ASSERT_NE(list->AddrSpc(c), nullptr);

  first = Reread(first);
  XrefUnload(first);
  EXPECT_EQ(Copy(Reread(first).xref.xrefidx), kXrefDeferred);
  EXPECT_EQ(list->AddrSpc(shared), b);
  EXPECT_EQ(Copy(NestedIn(b)[0].xref.xrefidx), c);
  EXPECT_NE(list->AddrSpc(c), nullptr);

  second = Reread(second);
  XrefUnload(second);
  EXPECT_EQ(list->AddrSpc(shared), nullptr);
  EXPECT_EQ(list->AddrSpc(c), nullptr);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// Suppress all takes every reference, on a locked layer too (whose record
// is written though the layer stays locked); unsuppress brings back only
// those whose layer may be changed.
TEST_F(XrefUnloadTest, UnsuppressLeavesReferencesOnLockedLayersSuppressed) {
  SavedDrawing(path("B.kvd"), 1);
  NewDrawing(path("A.kvd"));
  const EntRecord open = AddInstance(path("B.kvd"));
  LyrRecord locked;
  ASSERT_EQ(lyr_new(locked), 0);
  SetSavevarCurrentLayer(locked.addr);
  const EntRecord kept = AddInstance(path("B.kvd"));
  lyr_lock(locked.addr, true);

  XrefSuppressAll("Suppress");
  EXPECT_EQ(Copy(Reread(open).xref.xrefidx), kXrefDeferred);
  EXPECT_EQ(Copy(Reread(kept).xref.xrefidx), kXrefDeferred);
  ASSERT_TRUE(lyr_get(locked.addr, locked));
  EXPECT_EQ(Copy(locked.lock), 1);  // locked again after the write
  XrefUnsuppressAll("Unsuppress");
  EXPECT_GE(Copy(Reread(open).xref.xrefidx), 1);
  EXPECT_EQ(Copy(Reread(kept).xref.xrefidx), kXrefDeferred);
}

}  // namespace
}  // namespace krvn::test
