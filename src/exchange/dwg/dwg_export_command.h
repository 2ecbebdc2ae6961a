// The drawing export as the File menu and the file-crunch window run it:
// the file dialog with the exporter's options, what it remembers, then the
// export through the exchange services.
#pragma once

#include <cstdint>

namespace krvn {

// The drawing export of a layer mode and file type (1 DWG, 2 DXF, 3 DWF):
// the file dialog with the exporter's options, then the export.
bool DwgExportCommand(int32_t layerMode, int32_t fileType);

}  // namespace krvn
