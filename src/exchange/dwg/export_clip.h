// The clip of a symbol or reference instance as the DXF export hands it to
// the writer: the instance's boundary (or its clip box), the z range, and
// what the writer needs to take the boundary into the block's coordinates.
#pragma once

#include "database/entity_record.h"
#include "exchange/dwg/dxf_writer.h"

namespace krvn::dxf {

// Fills the clip part of an INSERT or XREF record. Only an instance whose
// clip is on (bit 0 of "KV-XCLIP_ON"), with both corners stored, and whose
// kind's clips the drawing does not ignore, is clipped: one contour of more
// than two points gives those points, anything else the two corners.
void ExportClip(const EntRecord& e, ExportEntityRec& rec);

}  // namespace krvn::dxf
