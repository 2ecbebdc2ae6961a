#include "text/input/input_style.h"

#include "core/message_lines.h"
#include "database/export_registry.h"
#include "commands/point3d_entry.h"
#include "commands/status_displays.h"

namespace krvn {

void SetInputStyle(int32_t style) {
  if (Point3DEntryOn()) {
    // The 3D entry keeps its own style; the drawing's stays as it was.
    SetInputStyle3D(style);
  } else {
    SetSavevarInputStyle(style);
    wrterri(style < 4 ? kMsgInputStyleBase + style : kMsgInputStyleDirection, true);
  }
  InputStyleShown(style);
}

int32_t get_inpstyl() { return SavevarInputStyle(); }
void set_inpstyl(int32_t style) { SetInputStyle(style); }

void RegisterInputStyleExports() {
  KRVN_REGISTER_EXPORT("get_inpstyl", &get_inpstyl, "int32_t get_inpstyl()");
  KRVN_REGISTER_EXPORT("set_inpstyl", &set_inpstyl, "void set_inpstyl(int32_t style)");
}

}  // namespace krvn
