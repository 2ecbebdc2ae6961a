// The view compass of the 3D view menu: a dial drawn over a corner of the
// drawing window whose place and size are fractions of the window, so that
// they survive zooming and resizing. A click inside it gives a rotation
// about the vertical (the direction from its centre) and a tilt (the
// distance from its centre). The last picks are kept in the drawing as
// window fractions and marked on the dial.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// Plain parallel or one of the four elevations.
inline bool ParallelProjection(int32_t mode) { return mode == 1 || (mode >= 5 && mode <= 8); }

inline constexpr double kCompassDefaultX = 0.175;
inline constexpr double kCompassDefaultY = 0.8;
inline constexpr double kCompassDefaultRadius = 0.12;

// The dial in drawing units of the current window. Stored fractions that are
// not finite, or a radius not above 0, give the defaults.
struct CompassPlace {
  double cx;
  double cy;
  double r;
};
CompassPlace CompassGeometry();

// Window fractions of a point and back (left and bottom edges are 0).
void win_tofraction(point p, point& out);
void win_fromfraction(point f, point& out);

// Whether the point lies inside the dial; rotation and tilt of the pick.
bool DialPick(point p, double& rotation, double& tilt);

// Draws the compass once (on) or erases it (off), remembering that it is
// shown; CompassDraw draws (1) or erases (0) it as it was shown.
void CompassShow(bool on);
void CompassDraw(int32_t mode);
bool CompassShown();
// The window was drawn anew: whatever was on it is gone.
void CompassForget();
// The window was drawn anew: a compass that is shown goes over it again,
// as the menu that shows it still waits for a click in it.
void CompassRedrawn();

}  // namespace krvn
