// The plan Delaunay triangles of a point set, through CGAL's triangulation
// with exact predicates: the empty-circle search of the network builder
// takes its triangles from here instead of walking every triple. The only
// file that includes CGAL.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "processing3d/site/tin_builder.h"

namespace krvn {

namespace {

using TinKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TinVertexBase = CGAL::Triangulation_vertex_base_with_info_2<int32_t, TinKernel>;
using TinFaceBase = CGAL::Triangulation_face_base_with_info_2<int32_t, TinKernel>;
using TinDataStructure = CGAL::Triangulation_data_structure_2<TinVertexBase, TinFaceBase>;
using TinDelaunay = CGAL::Delaunay_triangulation_2<TinKernel, TinDataStructure>;
using TinSite = std::pair<TinKernel::Point_2, int32_t>;

// Sorts a face's corners ascending, each neighbour staying with the corner
// it faces. The order is looked up from the three comparisons: the faces
// come in no order of their corners, so branches on them would be guesses.
void SortCorners(TinPlanFace& f) {
  // By (v0 > v1) + 2 (v0 > v2) + 4 (v1 > v2): the corners smallest first;
  // codes 2 and 5 cannot occur.
  static constexpr int8_t kOrder[8][3] = {{0, 1, 2}, {1, 0, 2}, {0, 1, 2}, {1, 2, 0},
                                          {0, 2, 1}, {0, 1, 2}, {2, 0, 1}, {2, 1, 0}};
  const int code = int{f.v[0] > f.v[1]} | int{f.v[0] > f.v[2]} << 1 | int{f.v[1] > f.v[2]} << 2;
  const int8_t* o = kOrder[code];
  const TinPlanFace g = f;
  for (int q = 0; q < 3; ++q) {
    f.v[q] = g.v[o[q]];
    f.adj[q] = g.adj[o[q]];
  }
}

}  // namespace

std::vector<TinPlanFace> PlanDelaunayFaces(const std::vector<TinPlanPoint>& pts) {
  const int32_t n = static_cast<int32_t>(pts.size());
  std::vector<TinPlanFace> faces;
  if (n < 3) return faces;
  std::vector<int32_t> pos;   // a face's place in the list by its number
  std::vector<int32_t> idAt;  // the number of the face at a place
  {
    // The points are inserted in the order CGAL's own range insertion with
    // info takes them (the same shuffle and Hilbert sort over the same
    // comparisons, so a point met twice keeps the same index), but sorted
    // in place rather than through an index list into a copy.
    std::vector<TinSite> sites;
    sites.reserve(pts.size());
    for (int32_t i = 0; i < n; ++i) sites.emplace_back(TinKernel::Point_2(pts[i].x, pts[i].y), i);
    CGAL::spatial_sort(sites.begin(), sites.end(),
                       CGAL::Spatial_sort_traits_adapter_2<TinKernel, CGAL::First_of_pair_property_map<TinSite>>());
    TinDelaunay dt;
    TinDelaunay::Vertex_handle v;
    TinDelaunay::Face_handle hint;
    for (const TinSite& s : sites) {
      v = dt.insert(s.first, hint);
      if (v != TinDelaunay::Vertex_handle()) {
        v->info() = s.second;
        hint = v->face();
      }
    }
    std::vector<TinSite>().swap(sites);

    // Numbered, and counted by their first corner; then each written to its
    // place in the first corners' order. The triangulation is freed before
    // the rest of the run allocates.
    std::vector<int32_t> start(static_cast<size_t>(n) + 1, 0);
    int32_t id = 0;
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
      f->info() = id++;
      const int32_t first = std::min({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
      ++start[static_cast<size_t>(first) + 1];
    }
    for (int32_t i = 0; i < n; ++i) start[static_cast<size_t>(i) + 1] += start[static_cast<size_t>(i)];
    faces.resize(static_cast<size_t>(id));
    pos.resize(static_cast<size_t>(id));
    idAt.resize(static_cast<size_t>(id));
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
      TinPlanFace t;
      for (int q = 0; q < 3; ++q) {
        t.v[q] = f->vertex(q)->info();
        const auto g = f->neighbor(q);
        t.adj[q] = dt.is_infinite(g) ? -1 : g->info();
      }
      SortCorners(t);
      const int32_t at = start[static_cast<size_t>(t.v[0])]++;
      faces[static_cast<size_t>(at)] = t;
      pos[static_cast<size_t>(f->info())] = at;
      idAt[static_cast<size_t>(at)] = f->info();
    }
  }
  // The few faces of one first corner by the other two.
  auto before = [](const TinPlanFace& x, const TinPlanFace& y) {
    return std::tie(x.v[0], x.v[1], x.v[2]) < std::tie(y.v[0], y.v[1], y.v[2]);
  };
  for (size_t q = 1; q < faces.size(); ++q) {
    for (size_t p = q; p > 0 && before(faces[p], faces[p - 1]); --p) {
      std::swap(faces[p], faces[p - 1]);
      std::swap(idAt[p], idAt[p - 1]);
      pos[static_cast<size_t>(idAt[p])] = static_cast<int32_t>(p);
      pos[static_cast<size_t>(idAt[p - 1])] = static_cast<int32_t>(p - 1);
    }
  }
  for (TinPlanFace& f : faces)
    for (int32_t& g : f.adj) g = g < 0 ? -1 : pos[static_cast<size_t>(g)];
  return faces;
}

}  // namespace krvn
