// VRML 1.0 export: every entity with surfaces on a layer that is on is
// tessellated into planar faces, and each face becomes one coloured indexed
// face set of three or four vertices (longer faces are cut into
// triangles). Text lines end with CR LF; reals have up to 15 significant
// digits and "." whatever the locale; coordinates are the drawing's own
// units, unscaled.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

class StagedFile;

inline constexpr int32_t kMsgVrmlTitle = 3600;
inline constexpr int32_t kMsgVrmlProgress = 1909;
inline constexpr int32_t kMsgVrmlProgressTail = 957;
inline constexpr const char* kVrmlFilter = "VRML Files (*.wrl)|*.wrl";
inline constexpr const char* kVrmlDefaultExt = "WRL";

// File > Export > VRML: the file dialog, then the file written.
void VrmlExportCommand();
// The whole file written beside its target and renamed over it; false
// (the target as it was) when it could not be written.
bool VrmlExportFile(const std::string& fileName);
// The header, the faces of the drawing and the closing brace.
bool VrmlWriteScene(StagedFile& out);
// One face as one face set, or as the triangles of it when it has more
// than four vertices or voids; faces of fewer than three vertices are
// dropped.
void VrmlWriteFace(StagedFile& out, const EntRecord& face);

}  // namespace krvn
