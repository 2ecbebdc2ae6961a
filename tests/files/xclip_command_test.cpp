// The clip command (menu 602) through the headless driver on a symbol
// instance, reached as the menu item reaches it (dialog command 145): a
// rectangle of two picks that switches clipping on, each change one undo step
// with the whole drawing compared; the refusals of a boundary being
// entered; the Z range; no-Z; a boundary taken from a circle.
#include "files/xclip_command.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/redraw.h"
#include "database/stored_entity.h"
#include "edit2d/select_fixture.h"
#include "files/xref_attributes.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "database/xref_clip_boundary.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

class XClipCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterXClipStates();
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(def, a);
    SetSymName(def, "ROOM");
    def.extmin = P(0, 0, 0);
    def.extmax = P(20, 10, 0);
    sym_update(def);
    lgl_addr first = def.entfirst, last = def.entlast, at;
    int32_t count = 0;
    for (double y : {0.0, 10.0}) {
      EntRecord line;
      EntInitDefault(line, kEntLine, 0);
      line.line.p1 = P(0, y, 0);
      line.line.p2 = P(20, y, 0);
      ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                                 first, true));
    }
    def.entfirst = first;
    def.entlast = last;
    sym_update(def);
    EntRecord inst;
    EntInitDefault(inst, kEntSymbol, 0);
    inst.sym.symname.set("ROOM");
    inst.sym.symaddr = def.addr;
    AddEntity(inst, layer.addr);
    instance = inst.addr;
    // As a command leaves the drawing: each layer's last entity ends its
    // group (the walks of the picks below would mark it otherwise).
    stopgroup_all();
    undo->AddStop();
  }
  EntRecord Inst() { return ReadEntity(instance); }
  // The instance's attributes as text, in chain order.
  std::string Clip() {
    std::ostringstream out;
    for (const AtrRecord& a : XrefAtrChain(Inst())) {
      std::string v;
      if (xclipIsChunkName(AtrName(a))) {
        point lo{0, 0, 0}, hi{0, 0, 0};
        Tgpc_polygon q;
        mat4 m;
        setident(m);
        xclipPolyGet(lo, hi, Inst(), true, q, m);
        for (int32_t i = 0; i < (q.ContourCount() ? q.VertexCount(0) : 0); ++i) {
          Point2D p;
          q.GetVertex(0, i, p);
          v += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        }
      } else {
        atr_2str(a, v, 255);
      }
      out << AtrName(a) << "=" << v << ";";
    }
    return out.str();
  }
  bool Has(const std::string& name) {
    AtrRecord a;
    return XrefAtrFind(Inst(), name, a);
  }
  // The whole drawing: every stored record and the instance's attributes.
  // Where a record's attributes lie is not compared: an attribute given
  // back by Undo may lie elsewhere in the store.
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord e : Entities()) {
      e.atrfirst = e.atrlast = NilAddr();
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntRecordSize; ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    return out.str() + Clip();
  }
  bool ErrorText(const std::string& text) const {
    for (const auto& w : sink.writes)
      if (w.panel == platform::Panel::Error && w.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Menu item "clip a symbol": the command, then the instance picked.
  void Start() {
    int32_t next = 0;
    callMenu602(1, NilAddr(), kLevelXClipSymbols, 1, &request, &next);
    mstate_result(next);
    Click(10, 10);
  }

  SymRec def;
  lgl_addr instance;
  ClipRequest request{};
};

TEST_F(XClipCommandTest, ARectangleOfTwoPicksClipsTheInstanceAndEachChangeIsOneUndoStep) {
  const std::string before = Drawing();
  Start();
  // Picked: a box from its extents and the clip switched off are stored.
  EXPECT_TRUE(Has("KV-XCLIP_MIN") && Has("KV-XCLIP_MAX"));
  EXPECT_NE(Clip().find("KV-XCLIP_ON=0"), std::string::npos) << Clip();
  const std::string picked = Drawing();
  FnKey(2);
  Click(8, 12);  // corners in any diagonal order
  Click(2, -2);
  const std::string bounded = Drawing();
  EXPECT_NE(bounded.find("KV-XCLIP000=(8.000000,12.000000)(8.000000,-2.000000)(2.000000,-2.000000)(2.000000,12.000000)"),
            std::string::npos)
      << bounded;
  point lo, hi;
  ASSERT_TRUE(XrefAtrPoint(Inst(), "KV-XCLIP_MIN", lo));
  ASSERT_TRUE(XrefAtrPoint(Inst(), "KV-XCLIP_MAX", hi));
  EXPECT_DOUBLE_EQ(lo.x, 2);
  EXPECT_DOUBLE_EQ(lo.y, -2);
  EXPECT_DOUBLE_EQ(hi.x, 8);
  EXPECT_DOUBLE_EQ(hi.y, 12);
  // The new boundary comes switched on; F1 switches it off again.
  int32_t on = 0;
  ASSERT_TRUE(XrefAtrInt(Inst(), "KV-XCLIP_ON", on));
  EXPECT_EQ(on, 1);
  FnKey(1);
  ASSERT_TRUE(XrefAtrInt(Inst(), "KV-XCLIP_ON", on));
  EXPECT_EQ(on, 0);
  Exit();
  undo->AddStop();
  const std::string after = Drawing();

  undo->UndoStep();
  EXPECT_EQ(Drawing(), bounded);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), picked);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  undo->RedoStep();
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(XClipCommandTest, ABoundaryThatCannotCloseIsRefusedAndTheStoredOneStays) {
  Start();
  FnKey(2);
  Click(2, 2);
  Click(12, 8);
  const std::string stored = Clip();
  ASSERT_NE(stored.find("KV-XCLIP000="), std::string::npos);
  struct Case {
    const char* name;
    std::vector<point> points;
    std::string error;
  };
  const Case cases[] = {
      {"two points", {P(0, 0, 0), P(5, 5, 0)}, "Insufficients points for closed boundary. Clip boundary not set."},
      {"no area", {P(0, 0, 0), P(5, 0, 0), P(9, 0, 0)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.writes.clear();
    FnKey(2);
    FnKey(10);  // point by point
    for (point p : c.points) Click(p.x, p.y);
    Exit();
    if (!c.error.empty()) EXPECT_TRUE(ErrorText(c.error));
    else EXPECT_TRUE(!Errors().empty() && Errors().back() == kMsgXClipDegenerate);
    EXPECT_EQ(Clip(), stored);
    FnKey(2);
    FnKey(10);  // back to rectangles
    FnKey(18);  // cancel the input
  }
  // A point that would make the boundary cross itself is discarded.
  sink.writes.clear();
  FnKey(2);
  FnKey(10);
  for (point p : {P(0, 0, 0), P(10, 10, 0), P(10, 0, 0), P(0, 10, 0)}) Click(p.x, p.y);
  EXPECT_TRUE(ErrorText("Cannot cross over itself. Point discarded"));
  FnKey(10);  // no effect with points entered: the mode stays
  Click(5, -5);
  Exit();
  EXPECT_NE(Clip().find("KV-XCLIP000=(0.000000,0.000000)(10.000000,10.000000)(10.000000,0.000000)(5.000000,-5.000000)"),
            std::string::npos)
      << Clip();
  Exit();
}

TEST_F(XClipCommandTest, TheZRangeIsSwappedWhenReversedRefusedWhenEmptyAndNoZTogglesAway) {
  Start();
  auto range = [&] {
    point lo, hi;
    EXPECT_TRUE(XrefAtrPoint(Inst(), "KV-XCLIP_MIN", lo));
    EXPECT_TRUE(XrefAtrPoint(Inst(), "KV-XCLIP_MAX", hi));
    return std::pair{lo.z, hi.z};
  };
  // A plain number typed is feet in a new drawing.
  constexpr double ft = 384.0;
  FnKey(5);
  TypeInField("50");
  FnKey(4);
  TypeInField("-20");
  EXPECT_EQ(range(), (std::pair{-20 * ft, 50 * ft}));
  FnKey(4);
  TypeInField("80");  // above the upper end: the two change places
  EXPECT_EQ(range(), (std::pair{50 * ft, 80 * ft}));
  FnKey(4);
  TypeInField("80");  // equal ends: refused and asked again
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgXClipDegenerate), errors.end());
  EXPECT_EQ(range(), (std::pair{50 * ft, 80 * ft}));
  TypeInField("10");
  EXPECT_EQ(range(), (std::pair{10 * ft, 80 * ft}));
  Exit();

  // Several of the name before: switching no-Z off deletes them all.
  EntRecord e = Inst();
  XrefAtrAddText(e, "KV-XCLIP_NOZ", "", kAtrString);
  XrefAtrAddText(e, "KV-XCLIP_NOZ", "", kAtrString);
  Start();
  FnKey(6);
  EXPECT_FALSE(Has("KV-XCLIP_NOZ"));
  FnKey(6);
  EXPECT_TRUE(Has("KV-XCLIP_NOZ"));
  Exit();
}

TEST_F(XClipCommandTest, ABoundaryTakenFromACircleFollowsItsOutline) {
  Circle(P(10, 5, 0), 3);
  // Shown as a drawing window shows it: the picks search what is drawn.
  pipe_redraw_all(false);
  Start();
  FnKey(3);
  Click(13, 5);
  Exit();
  point lo, hi;
  ASSERT_TRUE(XrefAtrPoint(Inst(), "KV-XCLIP_MIN", lo));
  ASSERT_TRUE(XrefAtrPoint(Inst(), "KV-XCLIP_MAX", hi));
  // The box of the tessellated outline: its chords fall short of the
  // circle's top and bottom by a little.
  EXPECT_NEAR(lo.x, 7, 0.1);
  EXPECT_NEAR(hi.x, 13, 0.1);
  EXPECT_NEAR(lo.y, 2, 0.1);
  EXPECT_NEAR(hi.y, 8, 0.1);
  point l{0, 0, 0}, h{0, 0, 0};
  Tgpc_polygon q;
  mat4 m;
  setident(m);
  xclipPolyGet(l, h, Inst(), true, q, m);
  ASSERT_EQ(q.ContourCount(), 1);
  EXPECT_GT(q.VertexCount(0), 8);
  for (int32_t i = 0; i < q.VertexCount(0); ++i) {
    Point2D p;
    q.GetVertex(0, i, p);
    EXPECT_NEAR(std::hypot(p.x - 10, p.y - 5), 3, 0.05) << i;
  }
}

TEST_F(XClipCommandTest, EditedAsAPolylineTheBoundaryComesBackAndThePolylineGoes) {
  Start();
  FnKey(2);
  Click(2, 2);
  Click(12, 8);
  const std::string stored = Clip();
  const int32_t lock = ReadLayer(layer.addr).lock;
  FnKey(8);

  std::vector<EntRecord> plines;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntPolyline) plines.push_back(e);
  ASSERT_EQ(plines.size(), 1u);
  EXPECT_EQ(Copy(plines[0].optbytes[6]), 1);  // no clip hides it
  EXPECT_EQ(Copy(ReadLayer(layer.addr).lock), -1);
  Exit();  // the editor hands back
  for (const EntRecord& e : Entities()) EXPECT_NE(e.kind, kEntPolyline);
  EXPECT_EQ(Clip(), stored);
  EXPECT_EQ(Copy(ReadLayer(layer.addr).lock), lock);
  Exit();
}

}  // namespace
}  // namespace krvn::test
