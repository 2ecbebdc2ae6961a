// The plot-layout popup of the drawing window, shown while the drawing shows
// its plot layouts.
#pragma once

namespace krvn {}  // namespace krvn
