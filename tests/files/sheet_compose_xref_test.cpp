// Sheet composition over references: a reference to another drawing is
// copied onto the sheet carried by the view's placement, a reference to the
// drawing itself becomes a symbol placed with its own matrix followed by the
// placement, and the self-reference keeps its matrix afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "core/drawing_state.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "files/xref_fixture.h"
#include "database/symbol_table.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout/sheet_compose.h"

namespace krvn::test {
namespace {

class SheetComposeXrefTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
  }
  void TearDown() override {
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }
  static std::vector<EntRecord> OnSheetLayer() {
    std::vector<EntRecord> out;
    LyrRecord l;
    if (!FindLayerByFullName(ActiveAddrSpace(), lyr_first(), SheetLayerName(0), l)) return out;
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, l.addr);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      out.push_back(e);
    }
    return out;
  }
  EntRecord Moved(const EntRecord& inst, double dx, double dy) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, inst.addr, false));
    mat4 m;
    settran(m, dx, dy, 0);
    e.matrix = m;
    EXPECT_TRUE(ent_update(e));
    EXPECT_TRUE(ent_get(e, inst.addr, false));
    return e;
  }
  TKVUndoBuf undo;
};

TEST_F(SheetComposeXrefTest, ReferencesGoOntoTheSheetAndTheSelfReferenceKeepsItsMatrix) {
  SavedDrawing(path("Other.kvd"), 2);
  NewDrawing(path("Host.kvd"));
  AddLines(1, 50);
  Save(path("Host.kvd"));
  const EntRecord other = Moved(AddInstance(path("Other.kvd")), 100, 0);
  const EntRecord self = Moved(AddInstance(path("Host.kvd")), 0, 200);
  ASSERT_TRUE(xref_isself(self));
  SetSavevarScaleCount(2);
  scale_setentry(ScaleTable, 1, 32.0 / 1.0);
  scale_setentry(ScaleTable, 2, 32.0 / 2.0);
  ViewRecord v;
  view_init(v);
  SetViewName(v, "Plan");
  v.isSheet = kLayoutViewKind;
  v.sheetFlag = 0;
  v.scaleIndex = 2;
  lgl_addr first = SvFirstView(), last = SvLastView();
  ASSERT_TRUE(view_new(v, first, last, true));
  SetSvFirstView(first);
  SetSvLastView(last);

  // The sheet at scale 1: the view at scale 2 is placed at half size.
  ASSERT_TRUE(ComposeSheet(0, SheetScaleRatio(1)));
  const std::vector<EntRecord> placed = OnSheetLayer();
  int symbols = 0, references = 0, selfSymbols = 0;
  for (const EntRecord& e : placed) {
    const mat4 m = e.matrix;
    if (e.kind == kEntXRef) {
      ++references;
      EXPECT_NEAR(m[0][0], 0.5, 1e-9);
      EXPECT_NEAR(m[3][0], 50, 1e-9);
    } else if (e.kind == kEntSymbol) {
      ++symbols;
      if (e.sym.symname.str().find("Host") == std::string::npos) continue;
      ++selfSymbols;
      // Its own matrix, then the placement; its spacing is the factor.
      EXPECT_NEAR(m[3][1], 100, 1e-9);
      EXPECT_NEAR(m[0][0], 0.5, 1e-9);
      const double spacing = e.spacing;
      EXPECT_NEAR(spacing, 0.5, 1e-9);
    }
  }
  EXPECT_EQ(references, 1);  // the other drawing only
  EXPECT_EQ(symbols, 2);     // the self-reference's and the model's
  EXPECT_EQ(selfSymbols, 1);
  EntRecord after;
  ASSERT_TRUE(ent_get(after, self.addr, false));
  const mat4 m = after.matrix;
  EXPECT_NEAR(m[3][1], 200, 1e-9);
  EXPECT_NEAR(m[0][0], 1, 1e-9);
  ASSERT_TRUE(ent_get(after, other.addr, false));
  const mat4 o = after.matrix;
  EXPECT_NEAR(o[3][0], 100, 1e-9);
  EXPECT_EQ(ssLength(kSelSetUnused), 0);
}

}  // namespace
}  // namespace krvn::test
