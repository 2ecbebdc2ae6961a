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

// An entity of a dimension's picture, written as any other; a paragraph
// text, where the release has no MTEXT (12), as the lines of text it is
// drawn with on its own layer, so that the picture keeps its words.
void ExportPictureEntity(const EntRecord& e);

}  // namespace krvn::dxf
