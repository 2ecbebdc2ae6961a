// The one place where the drawing code asks whether the user wants to break
// off a long drawing: every loop of the pipeline, the line-type patterns and
// the redraw walks call pipe_break_poll and nothing else.
#pragma once

#include <cstdint>

namespace krvn {

// 0 no break, 1 interrupted (End), -1 aborted (Delete and the keys that move
// the view). Until the key poll of the application shell is wired in here,
// there is never a break.
int32_t pipe_break_poll();

}  // namespace krvn
