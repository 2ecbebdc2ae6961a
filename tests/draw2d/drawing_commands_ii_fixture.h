// The fixture of the ellipse, polygon, freehand, divide and parallel
// commands' tests: the curve commands' fixture (Z base 0, the whole drawing
// as text for undo and redo) with the settings these commands read put to
// the values of a new drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "display/display_list.h"
#include "draw2d/curve_fixture.h"

namespace krvn::test {

class DrawingCommandsIITest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    SetSavevarZHeight(0.0);
    SetSavevarPolySides(4);
    SetSavevarPolyDrag(true);
    SetSavevarPolyCentre(true);
    SetSavevarPolyVertex(true);
    SetSavevarPolyDiameter(true);
    SetSavevarPolyInscribed(true);
    SetSavevarPolyWallstyle(false);
    SetSavevarEllipseArcCount(2);
    SetSavevarFreehandMode(2);
    SetSavevarParDist(2.0);
  }
  // The cases add entities behind the display's back: the display list is
  // marked incomplete, so that picks measure the drawing itself.
  void Start(int32_t menu) {
    if (KVDispList* list = ActiveDispList()) list->incomplete = 1;
    undo->AddStop();
    mstate_result(menu);
  }
  // The entities of one kind, in the order a walk meets them.
  static std::vector<EntRecord> OfKind(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // Stored entities whose group ends with them.
  int GroupEnds() {
    int n = 0;
    for (const EntRecord& e : Stored())
      if (ent_isgrpend(&space, e.addr)) ++n;
    return n;
  }
};

}  // namespace krvn::test
