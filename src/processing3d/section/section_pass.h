// One section pass: the frame, the working lists of the entity being cut
// and the files the result streams to. Made by SectionRun for its run and
// handed to the model walk (section_run.h) and the cutter
// (section_cutter.h); nothing of it outlives the run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/point.h"
#include "geometry/matrix.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_state.h"

namespace krvn {

inline constexpr int32_t kSectPolyVerts = 256;

// A polygon (or, with two vertices, a line) in the section frame.
struct SectPolygon {
  int32_t count = 0;
  point v[kSectPolyVerts];
  uint8_t edges[kSectPolyVerts];
  point min, max;
  void Extents();
};

// The reach test of the polygons handed over under one transform, made
// once for that transform (section_run.cpp).
struct SectionBoxTest {
  double x[3], y[3], ax[3], ay[3];
  double x0 = 0, y0 = 0;
  bool sides = false;
  struct Piece {
    double minX, minY, maxY;
    double d[3], ad[3], d0, margin;
  };
  std::vector<Piece> pieces;
};

struct SectionPass {
  explicit SectionPass(SectionStateRecord& state) : s(state) {}

  SectionStateRecord& s;
  // The cut pieces of the cut line, in the section frame.
  std::vector<std::pair<point, point>> pieces;
  // When unfolding: the current piece in model plan coordinates.
  bool unfolding = false;
  point pieceP, pieceQ;

  // The entity being cut.
  std::vector<std::unique_ptr<SectPolygon>> polygons;
  // Blocks the cutter has finished with, taken again for the next polygons:
  // a block is the size of a page or two, and handing each back to the heap
  // makes the heap give its top back to the system entity after entity.
  std::vector<std::unique_ptr<SectPolygon>> spare;
  std::unique_ptr<SectPolygon> NewBlock() {
    if (spare.empty()) return std::make_unique<SectPolygon>();
    std::unique_ptr<SectPolygon> b = std::move(spare.back());
    spare.pop_back();
    return b;
  }
  void Release(std::unique_ptr<SectPolygon>& b) {
    if (b && spare.size() < 4096) spare.push_back(std::move(b));
    b.reset();
  }
  std::vector<std::unique_ptr<SectPolygon>> voids;
  std::vector<SectLine> segments;
  int32_t kind = 0;
  int32_t colour = 0;
  bool closedPolyline = false;
  bool solidKind = false;  // the entity's polygons were cut as a polygon or slab with voids
  const EntRecord* entity = nullptr;

  // The last transform a tessellation handed over and its product with the
  // section frame: the polygons of one entity mostly share it.
  bool tessCached = false;
  mat4 tessTransform, tessM;
  SectionBoxTest boxTest;

  int32_t topKind = 0;
  double sourceStamp = 0;
  int32_t depth = 0;  // symbol and reference nesting
  bool stopped = false;
  bool extentsSet = false;
  int32_t stamped = 0;  // entities newly stamped in this run

  // The background writer: the x of the current piece's start, and the
  // inverse of the frame a background-only run takes its vertices back by.
  double bgStartX = 0;
  bool bgInverseSet = false;
  mat4 bgFrame, bgInverse;

  SectionTempFile lines, faces, folds, background;
};

}  // namespace krvn
