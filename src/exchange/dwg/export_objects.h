// Object entities other than paragraph text in the DXF export: the file has
// no form of its own for walls, doors, windows and the like, so they are
// written only as the plain entities they show, on the drawing's extraction
// layers: the plan form ("Auto Extract 2D") on the layer named as the
// object's layer with "_2d", the model form of architectural objects
// ("Auto Extract 3D") on the one with "_3d". Without such a layer, or with
// neither setting on, the object is not written.
#pragma once

#include "database/entity_record.h"

namespace krvn::dxf {

// Writes the object's plain entities on its extraction layers; the number
// of entities written.
int32_t ExportExtractedObject(const EntRecord& e);

// Writes the plan form of an object as its plain entities on the object's
// own layer, for a picture that must show it where the release has no
// record of the object's kind; the number of entities written.
int32_t ExportObjectPlanForm(const EntRecord& e);

}  // namespace krvn::dxf
