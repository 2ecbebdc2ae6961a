// The print pass (menu 342): draws the entities of one plot window onto the
// printer's page (or into the preview recording) while a print job is
// open. The plot run enters it once per window or layout view.
//
// The drawing is walked pen by pen, the way a pen plotter changes pens, or
// in one pass in entity or layer order when the drawing asks for it; fills
// and bitmaps go before, with or after the rest as the pen table orders
// them, and knock-out fills can be held back to the end. For the pass, ten
// display switches of the drawing are replaced by the print options of INI
// section "Printer".
//
// The request record is Sub342Request (commands/menu_entries.h):
//   k       the plot selection: a handle from PlotSelectionHandle (0: every
//           entity on a layer that is on)
//   pts[0]  device origin, paper drawing units (32 per inch); printer dots
//           after entry
//   pts[1]  device extent (the paper size), likewise
//   pts[2]  lower-left corner of the plot window, drawing coordinates
//   pts[3]  upper-right corner of the plot window
//   pts[4]  rotation centre (the window's middle when the paper is turned)
//   k1, k2  nothing this state reads (the rotation angle is the plot run's)
//   zero    the break word: 0 at entry, non-zero once the user broke off
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/point.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"

namespace krvn {

struct Sub342Request;

inline constexpr int32_t kMenuPrintPass = 342;
inline constexpr int32_t kMsgPrintBreak = 1630;
// Said on the error line when a plot window has no area.
inline constexpr int32_t kMsgPlotWindowEmpty = 9711;

// The entity drawing's mode that prints only the fills and bitmaps inside
// symbol instances and references.
inline constexpr int32_t kDrawInnerFills = 10;

struct PrintPassRecord {
  int32_t phase;  // 1 between entry and the pass
  ModeRecord walk;
  mat4 plotMatrix;  // the plot matrix in force when the pass started
  int32_t pen;
  mat4 device;      // drawing coordinates to printer dots
  point devOrigin;  // printer dots
  point devExtent;
  int32_t lowPen;
  int32_t highPen;
  uint8_t noArea;  // the plot window has no width or height
};
static_assert(std::is_trivially_copyable_v<PrintPassRecord>);

// The plot matrix the plot run hands to the pass (the identity unless the
// plot is turned or rotated).
mat4& PlotMatrixInForce();

// A handle for a plot selection the caller keeps alive while the pass
// runs; 0 for none.
int32_t PlotSelectionHandle(ModeRecord* selection);

// The ten print options of INI "Printer", in the order their keys are
// written.
extern const char* const kPrintOptionKeys[10];

// The last pass, counted for the tests and the benchmark: how often the
// main pass walked the selection and in which pen order, the walks of the
// fill and knock-out passes, the entities drawn.
struct PrintPassStats {
  int32_t walks = 0;
  int32_t fillWalks = 0;
  std::string pens;  // "3,7," for pens 3 and 7
  int64_t printed = 0;
};
PrintPassStats& LastPrintPassStats();

int32_t PrintPassState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterPrintPassState();

}  // namespace krvn
