// The plan Delaunay triangles of a point set, through CGAL's triangulation
// with exact predicates: the empty-circle search of the network builder
// takes its triangles from here instead of walking every triple. The only
// file that includes CGAL.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "processing3d/site/tin_builder.h"

namespace krvn {

namespace {

using TinKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TinVertexBase = CGAL::Triangulation_vertex_base_with_info_2<int32_t, TinKernel>;
using TinDataStructure = CGAL::Triangulation_data_structure_2<TinVertexBase>;
using TinDelaunay = CGAL::Delaunay_triangulation_2<TinKernel, TinDataStructure>;

}  // namespace

std::vector<std::array<int32_t, 3>> PlanDelaunayTriangles(const std::vector<std::pair<double, double>>& xy) {
  std::vector<std::pair<TinKernel::Point_2, int32_t>> input;
  input.reserve(xy.size());
  for (size_t i = 0; i < xy.size(); ++i)
    input.emplace_back(TinKernel::Point_2(xy[i].first, xy[i].second), static_cast<int32_t>(i));
  TinDelaunay dt;
  dt.insert(input.begin(), input.end());
  std::vector<std::array<int32_t, 3>> out;
  out.reserve(static_cast<size_t>(dt.number_of_faces()));
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
    std::array<int32_t, 3> t = {f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
    std::sort(t.begin(), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace krvn
