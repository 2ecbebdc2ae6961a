// The fixture of the view-key tests: a command waiting for a point, as the
// keys find it when the user presses them, over a scale table of five
// entries from the most magnified (entry 1) to the least, and a 400 x 300
// window showing entry 3 (one pixel per drawing unit) from the origin.
#pragma once

#include <algorithm>
#include <vector>

#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "display/view_window.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/view_steps.h"

namespace krvn::test {

class ViewKeysTest : public CommandTest {
 protected:
  static constexpr double kFactors[5] = {4.0, 2.0, 1.0, 0.5, 0.25};

  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarScaleCount(5);
    for (int32_t n = 1; n <= 5; ++n) ScaleTable.factors[n - 1] = kFactors[n - 1];
    Show(3, 1.0, 0.0, 0.0);
    Savevar.Set<double>(318, 0.2);
    // A command waiting for a point: the keys it does not take go to the
    // global key handler, and it keeps waiting afterwards.
    Script(100, 4, [this](uint8_t action, void*, void*) {
      if (action == kActionCancel) return kResultDone;
      int32_t next = 0;
      callGetpoint(5, &req, 0, &next);
      return next;
    });
    mstate_result(100);
  }
  void TearDown() override {
    keyqueue_clear();
    CommandTest::TearDown();
  }

  // Puts a view in force.
  static void Show(int32_t index, double scale, double x, double y) {
    ScaleTable.currentIndex = index;
    ScaleTable.currentFactor = scale;
    ScaleTable.cornerX = x;
    ScaleTable.cornerY = y;
    ApplyScaleTableView();
  }
  // The drawing point at a pixel of the window.
  static point At(double px, double py) {
    double x = 0.0, y = 0.0;
    view_pix_to_dwg(x, y, px, py);
    return point{x, y, 0.0};
  }
  static point Centre() { return At(200.0, 150.0); }
  // The scale table's fields, copied out of the packed record.
  static int32_t Index() { return ScaleTable.currentIndex; }
  static double Factor() { return ScaleTable.currentFactor; }
  static double CornerX() { return ScaleTable.cornerX; }
  static double CornerY() { return ScaleTable.cornerY; }
  static int32_t Count() { return ScaleTable.historyCount; }
  bool ErrorShown(int n) const {
    const std::vector<int> e = Errors();
    return std::find(e.begin(), e.end(), n) != e.end();
  }

  PointRequest req{};
};

}  // namespace krvn::test
