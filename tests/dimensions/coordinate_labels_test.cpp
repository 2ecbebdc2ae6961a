// Coordinate labels (menu 552), point markers (menu 555) and the input
// style through the command driver: the readout of a picked point, label
// texts of each kind with and without prefixes and their "KV_COORD_ID",
// markers in plan and parallel views only, and the input style set by the
// global keys with its message.
#include <cstring>
#include <sstream>

#include "commands/command_state.h"
#include "database/attributes.h"
#include "database/entity_text.h"
#include "database/undo_buffer.h"
#include "dimension_fixture.h"
#include "text/input/coordinate_labels.h"
#include "text/input/input_style.h"

namespace krvn::test {
namespace {

class CoordLabelTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    UseUndo();
    Savevar.Set<double>(text_settings::kTextSize, 10.0);
    MessageTexts({{4567, "X="}, {4568, "Y="}, {4569, "Z="}, {5046, "E "}, {5047, "N "}, {5048, "H "}});
  }
  static std::vector<EntRecord> Of(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind);
      if (e.kind == kEntText) out << " " << e.text.text.str();
      out << "\n";
    }
    return out.str();
  }
};

// Points are in 1/32 inch: x = -400 reads -12.50.
TEST_F(CoordLabelTest, LabelsShowTheChosenCoordinatesAndCarryWhatTheyShow) {
  const std::string before = Drawing();
  undo->AddStop();
  mstate_result(kMenuCoordLabels);
  Click(-400, 80);
  EXPECT_EQ(sink.line(platform::Panel::Error).rfind("X=-12.50   Y=2.50   Z=", 0), 0u) << sink.line(platform::Panel::Error);
  FnKey(10);  // prefixes on
  FnKey(5);   // X
  Click(100, 100);
  FnKey(10);  // prefixes off
  FnKey(8);   // all three
  Click(100, 200);
  FnKey(6);   // Y, then the placement left
  Exit();
  Exit();
  undo->AddStop();
  const std::vector<EntRecord> texts = Of(kEntText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text.text.str(), "X: -12.50");
  EXPECT_EQ(texts[1].text.text.str(), "-12.50 2.50 0");
  struct Want {
    size_t text;
    point value;
  };
  for (const Want w : {Want{0, point{-400, 0, 0}}, Want{1, point{-400, 80, 0}}}) {
    AtrRecord a;
    ASSERT_TRUE(atr_find(texts[w.text].atrfirst, "KV_COORD_ID", a));
    EXPECT_EQ(Copy(a.atrtype), kAtrPoint);
    EXPECT_EQ(Copy(a.visible), 0);
    point v;
    std::memcpy(&v, &a.value, sizeof v);
    EXPECT_EQ(v.x, w.value.x);
    EXPECT_EQ(v.y, w.value.y);
  }
  EXPECT_EQ(CoordLabelText(point{32, -64, 96}, kCoordAll, true), "E 1 N -2 H 3");
  const std::string after = Drawing();
  int steps = 0;
  for (; Drawing() != before && steps < 10; ++steps) undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  for (int i = 0; i < steps; ++i) undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(CoordLabelTest, MarkersAreAddedInPlanViewsOnly) {
  SetSavevarZBase(40);
  const int32_t depth = Depth();
  mstate_result(kMenuPointMarkers);
  Click(64, 32);
  std::vector<EntRecord> markers = Of(kEntPoint);
  ASSERT_EQ(markers.size(), 1u);
  const EntMarker m = markers[0].marker;
  EXPECT_EQ(Copy(m.p1.x), 64);
  EXPECT_EQ(Copy(m.p1.y), 32);
  EXPECT_EQ(Copy(m.p1.z), 40);
  SetSvViewMode(2);  // a perspective
  Click(10, 10);
  EXPECT_EQ(Errors().back(), 923);
  EXPECT_EQ(Of(kEntPoint).size(), 1u);
  SetSvViewMode(0);
  Exit();
  EXPECT_EQ(Depth(), depth);
}

TEST_F(CoordLabelTest, GlobalKeysSetTheInputStyleWithItsMessage) {
  struct Case {
    int32_t code;
    int32_t style;
    int32_t message;
  };
  for (const Case c : {Case{179, 3, 981}, Case{180, 2, 980}, Case{181, 1, 979}, Case{182, 0, 978}, Case{240, 4, 3125}}) {
    Script(4031, 4, [&](uint8_t action, void*, void*) {
      if (action != kActionEnter) return kResultDone;
      static ValueRequest forward;
      int32_t next = 0;
      callGlobalesc(c.code, &forward, &next);
      return next;
    });
    mstate_result(4031);
    EXPECT_EQ(SavevarInputStyle(), c.style) << c.code;
    EXPECT_EQ(Errors().back(), c.message) << c.code;
  }
  set_inpstyl(1);
  EXPECT_EQ(get_inpstyl(), 1);
}

}  // namespace
}  // namespace krvn::test
