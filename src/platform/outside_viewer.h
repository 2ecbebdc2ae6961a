// The outside VRML and DWG viewer of the export commands and the print
// preview that offer viewing. It is a Windows program found through the
// Windows registry: Linux has neither, so it is never installed here, the
// commands never offer it, and a call to start it starts nothing.
#pragma once

#include <string>

namespace krvn::platform {

bool ezViewerExists();
// Starts the viewer on the file without waiting for it; with no viewer
// installed nothing is started.
void ezViewerRun(const std::string& fileName);

}  // namespace krvn::platform
