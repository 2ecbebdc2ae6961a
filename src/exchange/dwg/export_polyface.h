// The polyface mesh of a solid or surface: the tessellation's faces
// gathered into a vertex list and a face list, corners closer than 0.001
// merged into the first stored vertex, then written as one POLYLINE with
// its vertices, its face records and a SEQEND. Both lists live in memory,
// so no face depends on a temporary folder; a spatial grid finds the first
// close vertex without reading the whole list for every corner.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn::dxf {

inline constexpr int32_t kMsgMeshFaceFailed = 2108;
inline constexpr double kMeshMergeDistance = 0.001;

struct MeshFace {
  int32_t corners = 0;  // 3 or 4
  int32_t index[4]{};   // from 0; a triangle's fourth is 0
};

class MeshList {
 public:
  void Open();
  // The index of the first stored vertex closer than 0.001 (merge), else
  // the index of the point stored anew.
  int32_t AddVertex(point p, bool merge);
  bool AddFace(const MeshFace& face);
  void Close();
  const std::vector<point>& Vertices() const { return vertices_; }
  const std::vector<MeshFace>& Faces() const { return faces_; }

 private:
  struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct Slot {
    Cell cell;
    int32_t head = -1;  // -1: the slot is free
  };
  static Cell CellOf(point p);
  // The slot of the cell, or the free slot where it would go.
  size_t Find(const Cell& c) const;
  void Grow();
  std::vector<point> vertices_;
  std::vector<MeshFace> faces_;
  // An open-addressing table from a cell to the last vertex stored in it,
  // and for each vertex the one stored before it in its cell (-1 ends the
  // chain). The slot index follows x without mixing, so the cells of one
  // neighbourhood lie close together in memory.
  std::vector<Slot> slots_;
  size_t used_ = 0;
  std::vector<int32_t> nextInCell_;
};

// The export's one mesh list: emptied before an entity is tessellated into
// it and after its mesh is written.
void MeshListOpen();
// The index of the first stored vertex closer than 0.001 (merge on), else
// of the point stored anew.
int32_t MeshListAddVertex(point p, bool merge);
bool MeshListAddFace(const MeshFace& face);
void MeshListClose();

// The tessellation's polygon output while a mesh is gathered.
void ExportPolyfaceFace(PipeCtx& ctx, const EntRecord& poly, const EntRecord& normals, uint8_t solid, uint8_t curved,
                        uint8_t normalsPresent, const mat4* transform);
// Writes the mesh gathered for the entity (nothing with fewer than 3
// vertices).
void ExportPolyfaceMesh(const EntRecord& e, const MeshList& mesh);
void ExportPolyfaceMesh(const EntRecord& e);
// The whole road for one entity: gathered through poly3_ent, written.
void ExportPolyfaceEntity(const EntRecord& e);
// The mesh being gathered.
MeshList& ExportMeshList();

}  // namespace krvn::dxf
