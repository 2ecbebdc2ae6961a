// The fixture of the view commands: the command driver's drawing with the
// view slots and the hidden set-up view a new drawing has, no parallel,
// oblique or perspective view set up yet, in plan, and texts for the
// prompts the cases tell apart.
#pragma once

#include "core/drawing_state.h"
#include "database/drawing_init.h"
#include "database/views.h"
#include "support/command_driver.h"

namespace krvn::test {

class ViewCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_TRUE(SvInitDefaults());
    for (int32_t mode : {1, 2, 3}) SetSvViewModeFlag(mode, true);
    SetSvViewMode(kViewPlan);
    setMessageTexts("KrvnWin3.Msg", {{244, "eye"},         {245, "centre"},      {108, "eye height"},
                                     {109, "centre height"}, {449, "cone angle"}, {734, "lens"},
                                     {684, "cone length"},  {750, "compass"},     {553, "controls"},
                                     {557, "new centre"},   {14, "step"}});
  }
};

}  // namespace krvn::test
