// The fix-ups' one walk over the drawing at open reads the layers' chains
// together in file order; what it hands on must come in the order a walk
// layer by layer gives.
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/layers.h"
#include "files/open_drawing.h"
#include "files/xref_fixture.h"
#include "files/xref_instances.h"

namespace krvn {
namespace {

class PostOpenScanTest : public test::XrefTest {};

TEST_F(PostOpenScanTest, ReferencesLoadInLayerOrderWhereTheFileHoldsThemOtherwise) {
  SavedDrawing(path("P.kvd"), 1);
  SavedDrawing(path("Q.kvd"), 1);
  NewDrawing(path("A.kvd"));
  const lgl_addr firstLayer = SavevarCurrentLayer();
  LyrRecord second;
  ASSERT_EQ(lyr_new(second), 0);
  SetLyrName(second, "SECOND");
  lyr_put(second);
  // The second layer's instance lies first in the file.
  lyr_setcurr(second.addr, false, false);
  AddInstance(path("Q.kvd"));
  AddLines(3, 10);
  lyr_setcurr(firstLayer, false, false);
  AddLines(2, 20);
  AddInstance(path("P.kvd"));
  Save(path("A.kvd"));
  list->Clear();

  ASSERT_TRUE(LoadDrawing(path("A.kvd"), WorkFileName(path("A.kvd")) + "x", true, true));
  keepActive();
  const std::vector<EntRecord> refs = XrefInstances();
  ASSERT_EQ(refs.size(), 2u);
  std::string names[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(xref_refname(refs[static_cast<size_t>(i)], names[i]));
    ASSERT_GE(Copy(refs[static_cast<size_t>(i)].xref.xrefidx), 1);
  }
  EXPECT_TRUE(SameTextIgnoringCase(FileNameOf(names[0]), "P.kvd")) << names[0];
  EXPECT_TRUE(SameTextIgnoringCase(FileNameOf(names[1]), "Q.kvd")) << names[1];
  // The first layer's reference was loaded first, as the walk layer by
  // layer loads it.
  EXPECT_LT(Copy(refs[0].xref.xrefidx), Copy(refs[1].xref.xrefidx));
}

}  // namespace
}  // namespace krvn
