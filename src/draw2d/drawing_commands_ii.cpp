#include "draw2d/drawing_commands_ii.h"

#include "draw2d/divide.h"
#include "draw2d/ellipse.h"
#include "draw2d/freehand.h"
#include "draw2d/linkline.h"
#include "draw2d/parallel.h"
#include "draw2d/polygon.h"

namespace krvn {

void RegisterDrawingCommandsII() {
  RegisterEllipseState();
  RegisterPolygonsState();
  RegisterParallelState();
  RegisterFreehandState();
  RegisterDivideStates();
  RegisterLinklineState();
}

}  // namespace krvn
