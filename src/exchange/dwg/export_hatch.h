// The hatch and leader records of the DXF export: a HATCH after the
// boundary of a hatched or filled closed entity (its pattern lines from the
// drawing's stored pattern, or a solid fill), and a polyline the import made
// of a LEADER written as a LEADER again.
#pragma once

#include "database/entity_record.h"
#include "exchange/dwg/dxf_writer.h"

namespace krvn::dxf {

// rec (holding the entity's common part) becomes the HATCH of the entity:
// solid, or the pattern of its hatch definition; elevation is the
// boundary's.
void ExportHatch(ExportEntityRec& rec, const EntRecord& e, bool solid, double elevation);

// A polyline carrying "KV_LEADER", without voids and open: rec becomes the
// LEADER. False (rec untouched) when the polyline is no leader or one of
// its vertices starts an arc segment.
bool ExportLeader(const EntRecord& e, ExportEntityRec& rec);

}  // namespace krvn::dxf
