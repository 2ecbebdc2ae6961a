// The Boolean passes' face indexes against the walks over every face they
// stand in for: the box tree names exactly the faces the box test passes,
// and the ray index every face that a classification trace could act on,
// over meshes and rays chosen to graze (rays in the faces' planes, along
// edges, from corners, through steep and sliver faces).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "processing3d/boolean/boolean_index.h"
#include "processing3d/boolean/boolean_object.h"
#include "processing3d/boolean/boolean_primitives.h"

namespace krvn::test {
namespace {

struct Mesh {
  std::deque<TKVVertex> vertices;
  std::vector<std::unique_ptr<TKVFace>> faces;
  void Add(point a, point b, point c) {
    TKVVertex* va = &vertices.emplace_back(a, 0);
    TKVVertex* vb = &vertices.emplace_back(b, 0);
    TKVVertex* vc = &vertices.emplace_back(c, 0);
    faces.push_back(std::make_unique<TKVFace>(va, vb, vc));
  }
};

// Box faces split into a grid of n x n quads, each two triangles; the
// scaled coordinates the modeller works on (about 0.1).
void AddBox(Mesh& m, point a, point b, int n) {
  auto P = [&](int axis, int side, double s, double t) {
    double v[3];
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    const double lo[3] = {a.x, a.y, a.z}, hi[3] = {b.x, b.y, b.z};
    v[axis] = side ? hi[axis] : lo[axis];
    v[u] = lo[u] + (hi[u] - lo[u]) * s;
    v[w] = lo[w] + (hi[w] - lo[w]) * t;
    return point{v[0], v[1], v[2]};
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const double s0 = double(i) / n, s1 = double(i + 1) / n, t0 = double(j) / n, t1 = double(j + 1) / n;
          m.Add(P(axis, side, s0, t0), P(axis, side, s1, t0), P(axis, side, s1, t1));
          m.Add(P(axis, side, s1, t1), P(axis, side, s0, t1), P(axis, side, s0, t0));
        }
}

void AddSphere(Mesh& m, point c, double r, int div) {
  auto P = [&](int i, int j) {
    const double th = M_PI * i / div, ph = 2 * M_PI * (j % div) / div;
    return point{c.x + r * std::sin(th) * std::cos(ph), c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th)};
  };
  for (int i = 0; i < div; ++i)
    for (int j = 0; j < div; ++j) {
      if (i > 0) m.Add(P(i, j), P(i + 1, j), P(i, j + 1));
      if (i < div - 1) m.Add(P(i, j + 1), P(i + 1, j), P(i + 1, j + 1));
    }
}

// Whether the trace's step over face g does anything for the ray: perturb
// it (the ray lies in g's plane), end at g (g holds the origin), or take g
// as a hit ahead. The closest distance is left out: any hit ahead counts.
bool Acts(const TKVLine& ray, const TKVFace& g) {
  const double dot = g.normal.x * ray.dir.x + g.normal.y * ray.dir.y + g.normal.z * ray.dir.z;
  point q;
  if (!ray.IntersectPlane(g.normal, g.c1->position, q)) return false;
  const double dist = ray.SignedDistance(q);
  if (std::fabs(dist) < kBoolTol && std::fabs(dot) < kBoolTol) return true;
  if (std::fabs(dist) < kBoolTol && std::fabs(dot) > kBoolTol) return g.ContainsPoint(q);
  return std::fabs(dot) > kBoolTol && dist > kBoolTol && g.ContainsPoint(q);
}

double Scale(const Mesh& m, const std::vector<TKVLine>& rays) {
  double s = 0;
  for (const TKVVertex& v : m.vertices) s = std::max({s, std::fabs(v.position.x), std::fabs(v.position.y), std::fabs(v.position.z)});
  for (const TKVLine& r : rays) s = std::max({s, std::fabs(r.pt.x), std::fabs(r.pt.y), std::fabs(r.pt.z)});
  return s;
}

// Rays from every face's centroid along its normal, turned round, and
// perturbed as the trace does; from just off the face, leaving it (the
// trace still finds the face within the tolerance behind); onto points
// just outside its edges (still held within the tolerance); along its
// edges and from its corners; and random ones.
std::vector<TKVLine> RaysFor(const Mesh& m, std::mt19937& random) {
  std::vector<TKVLine> rays;
  for (const auto& f : m.faces) {
    rays.emplace_back(f->normal, f->centre);
    rays.emplace_back(point{-f->normal.x, -f->normal.y, -f->normal.z}, f->centre);
    TKVLine p(f->normal, f->centre);
    p.PerturbDirection(random);
    rays.push_back(p);
    const point n = f->normal, c = f->centre;
    rays.emplace_back(n, point{c.x + 5e-11 * n.x, c.y + 5e-11 * n.y, c.z + 5e-11 * n.z});
    rays.emplace_back(point{-n.x, -n.y, -n.z}, point{c.x - 5e-11 * n.x, c.y - 5e-11 * n.y, c.z - 5e-11 * n.z});
    const TKVVertex* corners[3] = {f->c1, f->c2, f->c3};
    for (int e = 0; e < 3; ++e) {
      const point a = corners[e]->position, b = corners[(e + 1) % 3]->position;
      const point mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
      // Away from the centroid, in the plane, by a little under the tolerance.
      point out{mid.x - c.x, mid.y - c.y, mid.z - c.z};
      const double l = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
      const point target{mid.x + 4e-11 * out.x / l, mid.y + 4e-11 * out.y / l, mid.z + 4e-11 * out.z / l};
      rays.emplace_back(point{-n.x, -n.y, -n.z}, point{target.x + 0.01 * n.x, target.y + 0.01 * n.y, target.z + 0.01 * n.z});
    }
    rays.emplace_back(point{1, 0, 0}, f->c1->position);
    rays.emplace_back(point{0, 0, -1}, f->c2->position);
    rays.emplace_back(point{f->c2->position.x - f->c1->position.x, f->c2->position.y - f->c1->position.y,
                            f->c2->position.z - f->c1->position.z},
                      f->c1->position);
  }
  std::uniform_real_distribution<double> u(-0.2, 0.2);
  for (int k = 0; k < 200; ++k) rays.emplace_back(point{u(random), u(random), u(random)}, point{u(random), u(random), u(random)});
  return rays;
}

void ExpectIndexCoversTheTrace(const Mesh& m, const std::string& name) {
  SCOPED_TRACE(name);
  std::mt19937 random(7);
  const std::vector<TKVLine> rays = RaysFor(m, random);
  TKVRayIndex index(m.faces, Scale(m, rays));
  std::vector<int32_t> got;
  int misses = 0;
  size_t named = 0, acting = 0;
  // Enough rays for both the walk and the trees to answer.
  for (size_t r = 0; r < rays.size(); ++r) {
    index.Candidates(rays[r], got);
    ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
    ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
    named += got.size();
    for (size_t j = 0; j < m.faces.size(); ++j) {
      if (!Acts(rays[r], *m.faces[j])) continue;
      ++acting;
      if (!std::binary_search(got.begin(), got.end(), static_cast<int32_t>(j)) && ++misses <= 5)
        ADD_FAILURE() << "ray " << r << " acts on face " << j << " but the index leaves it out";
    }
  }
  EXPECT_EQ(misses, 0);
  EXPECT_GT(acting, rays.size() / 2) << "the rays do meet faces";
  // The index is only worth its keep if it names few faces.
  EXPECT_LT(named, rays.size() * m.faces.size() / 10);
}

TEST(BooleanIndexTest, TheRayIndexNamesEveryFaceATraceCouldActOn) {
  Mesh box;
  AddBox(box, {-0.05, -0.05, -0.05}, {0.05, 0.05, 0.05}, 6);
  ExpectIndexCoversTheTrace(box, "box");

  Mesh sphere;
  AddSphere(sphere, {0.01, -0.02, 0.03}, 0.1, 24);
  ExpectIndexCoversTheTrace(sphere, "sphere");

  // Faces whose normals barely lean off an axis, so that the containment
  // test projects them nearly edge on, and slivers.
  Mesh steep;
  AddBox(steep, {-0.05, -0.05, -0.05}, {0.05, 0.05, 0.05}, 3);
  for (int k = 0; k < 40; ++k) {
    const double lean = std::pow(10.0, -2 - k % 10);
    steep.Add({0.02 * k * 0.01, 0, 0}, {0.02 * k * 0.01 + lean, 0.03, 0}, {0.02 * k * 0.01, 0, 0.04});
    steep.Add({0, 0.001 * k, 0}, {0.05, 0.001 * k + 1e-7, 0.00001}, {0.1, 0.001 * k, 0.00002});
  }
  ExpectIndexCoversTheTrace(steep, "steep and sliver faces");

  // Drawing-sized coordinates: the allowances follow the scale.
  Mesh large;
  AddSphere(large, {5000, -3000, 200}, 800, 16);
  AddBox(large, {4500, -3500, -300}, {5500, -2500, 700}, 4);
  ExpectIndexCoversTheTrace(large, "large coordinates");
}

TEST(BooleanIndexTest, TheBoxTreeNamesExactlyTheFacesWhoseBoxesOverlap) {
  Mesh m;
  AddSphere(m, {0, 0, 0}, 0.1, 30);
  AddBox(m, {-0.05, -0.05, -0.05}, {0.05, 0.05, 0.05}, 5);
  const TKVFaceBoxTree tree(m.faces);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> u(-0.12, 0.12), size(0, 0.03);
  std::vector<int32_t> got;
  for (int k = 0; k < 2000; ++k) {
    point mn, mx;
    if (k < static_cast<int>(m.faces.size())) {
      // The boxes of the faces themselves, some touching others only within
      // the tolerance.
      m.faces[static_cast<size_t>(k)]->GetBound(mn, mx);
    } else {
      mn = point{u(random), u(random), u(random)};
      mx = point{mn.x + size(random), mn.y + size(random), mn.z + size(random)};
    }
    tree.Query(mn, mx, got);
    std::vector<int32_t> want;
    for (size_t j = 0; j < m.faces.size(); ++j) {
      point bmn, bmx;
      m.faces[j]->GetBound(bmn, bmx);
      if (TKVObject3D::BoxesOverlap(mn, mx, bmn, bmx)) want.push_back(static_cast<int32_t>(j));
    }
    ASSERT_EQ(got, want) << "query " << k;
  }
}

}  // namespace
}  // namespace krvn::test
