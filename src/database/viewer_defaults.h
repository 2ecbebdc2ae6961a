// The object viewer's per-drawing settings: fields of Sv and two session
// strings of Savevar, read from the main INI file, section "o2cViewer".
#pragma once

namespace krvn {

// Reads the viewer keys through one INI-file object and clears the viewer's
// material table address of Savevar. With loadMaterials, a drawing whose
// objects are taken by entity also loads its material file once materials
// exist.
void ObjViewerDefaults(bool loadMaterials);

}  // namespace krvn
