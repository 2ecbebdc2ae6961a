// The per-entity writer of the DXF export: one drawing entity into one or
// more writer records (lines, points, circles, arcs, ellipses, splines,
// faces, polylines, polyface meshes), or into lines drawn by the drawing
// pipeline where the file has no such entity.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "exchange/dwg/dxf_writer.h"

namespace krvn::dxf {

// Writes one entity (paper-space entities are not written).
void ExportEntity(const EntRecord& e);
// Builds the record of one entity; may add records itself. False when the
// entity leaves nothing for the caller to add.
bool ExportEntityRecord(const EntRecord& e, ExportEntityRec& rec);
// An instance the import made of a spline out of the drawing's plane (it
// carries "KV_SPLINE" and the spline group): the SPLINE, placed by the
// instance's matrix. False when it is none or the release has no SPLINE.
bool ExportSplineInstance(const EntRecord& e, ExportEntityRec& rec);
// The colour translated, then the record handed to the writer.
void ExportAdd(ExportEntityRec& rec);
// An entity generated while the export draws: on the layer of the entity
// being exported.
void mtxSave(const EntRecord& e);

// The pipeline's line output: a LINE per segment, or VERTEX records of the
// 3D POLYLINE the curve export has opened.
void ExportLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode, TKVAddrSpace* space);

// The point output of the export's pipeline draws: everything ignored, so a
// draw leaves only lines.
void ExportNoPolygon(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen& pen, int32_t mode);

// Frees the lists hanging from a record; the record is left of type none.
void ExportRecordsFree(ExportEntityRec& rec);

// Circles, arcs, ellipses, polygons, slabs and plan polylines: a slab's
// faces first, then the outline in the form the release has. plan is false
// only for an entity that comes with its instance's matrix m. True with a
// record left in rec for the caller to add.
bool ExportClosedEntity(const EntRecord& e, bool plan, const mat4& m, ExportEntityRec& rec);

// The layer of the entity being exported (nil: layer "0").
void ExportSetCurrentLayer(lgl_addr layer);
lgl_addr ExportCurrentLayer();

// The common part of an entity's record: layer, line type and its scale,
// colour (not yet translated).
void ExportCommonPart(const EntRecord& e, ExportEntityRec& rec);

// Polylines (kind 25): one light-weight polyline per boundary, or for
// releases before 14 a POLYLINE/VERTEX/SEQEND group per boundary.
// pathsOnly: the records are the paths of a HATCH alone; the paths the
// import read as edges go out as their edges again.
void ExportPolyline(const EntRecord& e, const ExportEntityRec& common, const mat4& m, bool pathsOnly = false);
void ExportPolylineR12(const EntRecord& e, const ExportEntityRec& common, const mat4& m);

// The vertices of one boundary after the duplicate rule: a vertex equal to
// the one after it within 1e-12 is dropped; on a closed boundary the last
// vertex compares with the first, an open one keeps its last vertex.
std::vector<ExportVertex> ExportDropDuplicates(const std::vector<ExportVertex>& in, bool closed);

}  // namespace krvn::dxf
