// The fixture of the 3D modelling commands' tests: the curve commands'
// fixture (the whole drawing as text for undo and redo) with the 3D
// creation settings of a new drawing, and the way a user reaches the
// commands: Shift+F8 of the root opens the 3D edit menu, whose Shift+F10
// turns to its second page of creation commands.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "database/extents.h"
#include "display/display_list.h"
#include "draw2d/curve_fixture.h"
#include "views3d/modelling_common.h"
#include "support/command_driver.h"

namespace krvn::test {

class ModellingTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    if (KVDispList* list = ActiveDispList()) list->incomplete = 1;
    SetSvSegMin(3);
    SetSvSlabThickness(384);
    SetSvSlabMode(3);
    SetSvPolyZMode(0);
    SetSvVertSlabSide(2);
    SetSvVertZMode(0);
    SetSvLineZMode(0);
    SetSvChainLines(false);
    SetSvReverseFacing(false);
    SetSvSymElevation1(10);
    SetSvSymElevation2(20);
    SetSvDragFeedback(true);
    Sv.Set<double>(36, 1e-5);
  }

  // Root page 1, Shift+F8: the 3D edit menu; Shift+F10 its second page.
  void OpenEdit3D() {
    undo->AddStop();
    FnKey(18);
  }
  void OpenCreatePage() {
    OpenEdit3D();
    FnKey(20);
  }
  // Page 2: F2 the polygon menu, F4 the slab menu; then the command key
  // (F1 horizontal, F2 vertical, F3 rectangle).
  void OpenPolygons(int32_t commandKey) {
    OpenCreatePage();
    FnKey(2);
    FnKey(commandKey);
  }
  void OpenSlabs(int32_t commandKey) {
    OpenCreatePage();
    FnKey(4);
    FnKey(commandKey);
  }

  static std::vector<EntRecord> OfKind(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kind || (kind == kEntPolygon && e.kind == kEntSlab)) out.push_back(e);
    return out;
  }
  static std::vector<point> Vertices(const EntRecord& e) {
    std::vector<point> v;
    for (int32_t i = 0; i < Copy(e.poly.nverts) && i < kPolyMaxVerts; ++i) v.push_back(PolyVert(e, i));
    return v;
  }
  static int32_t Orientation(const EntRecord& e) {
    const std::vector<point> v = Vertices(e);
    bool convex = false;
    int32_t o = 0;
    poly_orient(v.data(), static_cast<int32_t>(v.size()), convex, o);
    return o;
  }

  // The drawing as text with every vertex of the polygons and slabs.
  std::string Model() {
    std::ostringstream out;
    out << Drawing();
    for (const EntRecord& e : Stored()) {
      if (e.kind != kEntPolygon && e.kind != kEntSlab) continue;
      for (const point& p : Vertices(e)) out << " (" << p.x << "," << p.y << "," << p.z << ")";
      const point t = PolyTop(e);
      out << " top " << t.x << "," << t.y << "," << t.z << "\n";
    }
    return out.str();
  }

  // Undo takes the model back to before, redo forward to after again.
  void ExpectModelUndoRedo(const std::string& before, const std::string& after) {
    undo->UndoStep();
    EXPECT_EQ(Model(), before) << "undone";
    undo->RedoStep();
    EXPECT_EQ(Model(), after) << "redone";
  }
  // Whether a state is on the command stack (a command waits below the
  // pick state or the key wait that holds its input).
  // The state that waits for input below the request.
  static int32_t Waiting() {
    MStateHeader h;
    std::memcpy(&h, MStateArena() + MState().mstate_frame, sizeof h);
    return h.prev_menu;
  }

  void Clicks(std::initializer_list<point> pts) {
    for (const point& p : pts) Click(p.x, p.y);
  }
};

}  // namespace krvn::test
