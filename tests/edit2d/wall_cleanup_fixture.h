// The fixture of the wall clean-up tests: the command driver's drawing in
// plan view at a pixel size of 0.1, with ordinary wall lines (pen 5) and
// smart walls, and the helpers that build them and read the plan back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "architecture/walls.h"
#include "commands/cursor_snap.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "commands/state_machine.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/cleanup_menu.h"
#include "edit2d/corner_picks.h"
#include "edit2d/fillet_command.h"
#include "edit2d/freetrim_command.h"
#include "edit2d/gapclose_command.h"
#include "edit2d/lintsct_command.h"
#include "edit2d/select_fixture.h"
#include "edit2d/tintsct_command.h"
#include "edit2d/trim2ln_command.h"
#include "edit2d/corner_picks.h"
#include "edit2d/wall_corners.h"
#include "edit2d/weld_command.h"
#include "edit2d/xint_command.h"
#include "geometry/vectors.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/geometry_expect.h"

namespace krvn::test {


constexpr double kPi = 3.14159265358979323846;

using Seg = std::pair<point, point>;

class WallCleanupTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarZBase(0);
    SetSavevarZHeight(0);
    SetSavevarLayerSearch(false);
    SetSvWallLineMode(0);
    SetSavevarPickBoxHalfSize(20);
    InstallArchitecture();
    InstallLineTypeHooks();
    SetSavevarWallStyle(msg_get(4734));
  }
  lgl_addr WallLine(point p1, point p2, uint8_t pen = 5) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = p1;
    e.line.p2 = p2;
    AddEntity(e, layer.addr);
    e.pen = pen;  // the wall code, not the current pen
    EXPECT_TRUE(ent_update(e));
    return e.addr;
  }
  lgl_addr SmartWall(std::initializer_list<point> pts) {
    TKVWalls made(nullptr, kEntWall);
    size_t i = 0;
    for (point p : pts) {
      const bool end = i == 0 || i + 1 == pts.size();
      made.AddPointEx(p, true, 8, false, true);
      (void)end;
      ++i;
    }
    made.SetHeight(96);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    return e.addr;
  }
  // A wall of the wall-line mode: its lines tagged, numbered and placed
  // across the wall, the last one ending the group.
  void TaggedWall(int32_t number, std::initializer_list<std::pair<Seg, int32_t>> lines) {
    size_t i = 0;
    for (const auto& l : lines) {
      EntRecord e;
      ASSERT_TRUE(ent_get(e, WallLine(l.first.first, l.first.second, 7), false));
      SetWallTag(e, kWallTagLine);
      SetWallGroupNo(e, number);
      SetWallLinePos(e, l.second);
      SetWallLineCount(e, static_cast<int32_t>(lines.size()));
      ASSERT_TRUE(ent_update(e));
      if (++i == lines.size()) ent_setgrpend(e, true);
    }
  }
  TKVWalls* WallObj(lgl_addr a) {
    EntRecord e;
    if (!ent_get(e, a, true)) return nullptr;
    return CleanupWallOf(e);
  }
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    undo->AddStop();
    baseDepth = Depth();
    mstate_result(menu);
  }
  int32_t baseDepth = 0;
  // Whether the menu is one of the states on the command stack.
  bool OnStack(int32_t menu) {
    const CommandState& st = MState();
    int32_t at = st.cur_menu, frame = st.mstate_frame;
    for (int32_t d = st.mstate_depth; d > 0; --d) {
      if (at == menu) return true;
      MStateHeader h;
      std::memcpy(&h, MStateArena() + frame, sizeof h);
      at = h.prev_menu;
      frame = h.prev_frame;
    }
    return false;
  }
  // The lines of the drawing, each with its ends in order of x then y.
  std::vector<Seg> Lines() {
    std::vector<Seg> out;
    for (const EntRecord& e : Entities()) {
      if (e.kind != kEntLine) continue;
      point a{e.line.p1}, b{e.line.p2};
      if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
      out.push_back({point{Round(a.x), Round(a.y), 0}, point{Round(b.x), Round(b.y), 0}});
    }
    std::sort(out.begin(), out.end(), [](const Seg& s, const Seg& t) {
      return std::make_tuple(s.first.x, s.first.y, s.second.x, s.second.y) <
             std::make_tuple(t.first.x, t.first.y, t.second.x, t.second.y);
    });
    return out;
  }
  static double Round(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }
  void ExpectLines(std::vector<Seg> want) {
    std::sort(want.begin(), want.end(), [](const Seg& s, const Seg& t) {
      return std::make_tuple(s.first.x, s.first.y, s.second.x, s.second.y) <
             std::make_tuple(t.first.x, t.first.y, t.second.x, t.second.y);
    });
    const std::vector<Seg> got = Lines();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_POINT_NEAR(got[i].first, want[i].first, 1e-9) << "line " << i;
      EXPECT_POINT_NEAR(got[i].second, want[i].second, 1e-9) << "line " << i;
    }
  }
  // The drawing with each smart wall as its points and their join marks
  // (a wall's object handle changes when undo brings it back).
  std::string Plan() {
    std::string out;
    for (EntRecord e : Entities()) {
      if (e.kind != kEntWall) continue;
      TKVWalls* w = WallObj(e.addr);
      out += "wall";
      for (int32_t i = 0; w && i < w->points.Count(); ++i) {
        point p;
        w->points.GetPoint(i, p);
        out += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "/" +
               std::to_string(w->PointData(i)->wallData[0]) + std::to_string(w->PointData(i)->wallData[1]);
      }
      out += "\n";
    }
    for (const Seg& l : Lines())
      out += "line " + std::to_string(l.first.x) + "," + std::to_string(l.first.y) + " " +
             std::to_string(l.second.x) + "," + std::to_string(l.second.y) + "\n";
    return out;
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
  void ExpectPlanUndoRedo(const std::string& before) {
    const std::string after = Plan();
    undo->UndoStep();
    EXPECT_EQ(Plan(), before);
    undo->RedoStep();
    EXPECT_EQ(Plan(), after);
  }
  bool Shown(int number) {
    const std::vector<int> e = Errors();
    return std::find(e.begin(), e.end(), number) != e.end();
  }
  void Box(point a, point b) {
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
};

// ---- plane routines ----

}  // namespace krvn::test
