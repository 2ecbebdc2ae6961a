#include "platform/outside_viewer.h"

namespace krvn::platform {

bool ezViewerExists() { return false; }

void ezViewerRun(const std::string& fileName) {
  if (!ezViewerExists()) return;
  // Nothing beyond this point can run while the viewer has no Linux form.
  (void)fileName;
}

}  // namespace krvn::platform
