// The shadow diagram of a 20,000-triangle model (40 closed spheres of 500
// triangles, close enough that their shadows overlap) against the
// clipper's union of the same projected triangles alone: the diagram's
// selection of the faces turned to the sun, their projection and the
// building of its line work may cost at most half as much again.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "lumbrix/corelib/model.h"
#include "lumbrix_spheres.h"

namespace {

constexpr int kSpheres = 40, kColumns = 8;

size_t BuildModel(LMX::Model& model) {
  model.addLayer(LMX::Layer());
  for (int i = 0; i < kSpheres; ++i) {
    LMX::Part p = lumbrixbench::Sphere(LMX::Vector3Df(static_cast<float>(i % kColumns) * 90.0f,
                                                      static_cast<float>(i / kColumns) * 90.0f, lumbrixbench::kRadius));
    p.setParent(&model);
    p.setID(i);
    model.getPartsPtr()->push_back(p);
  }
  size_t triangles = 0;
  for (LMX::Part& p : *model.getPartsPtr()) {
    for (LMX::Face& f : *p.getFacesPtr()) f.setParentPart(&p);
    p.initializeTopology();
    p.updateFaceNormals();
    p.updateVertexNormals();
    p.updateFaceCentroids();
    p.updateEqOfPlanes();
    triangles += p.usedFaces().size();
  }
  model.recomputeBoundingBox();
  return triangles;
}

// The triangles turned to the sun, projected onto the model's base along
// it, counter-clockwise, in whole drawing units: what the clipper joins.
ClipperLib::Paths ProjectedTriangles(const LMX::Model& model, const LMX::Vector3Df& d) {
  const double base = model.boundingBox().minExtent.z;
  ClipperLib::Paths out;
  for (const LMX::Part& p : model.parts())
    for (int32_t i : p.usedFaces()) {
      const LMX::Face& f = p.faces()[static_cast<size_t>(i)];
      if (!(f.normal().dot(d) > 0)) continue;
      ClipperLib::Path t;
      for (int c = 0; c < 3; ++c) {
        const LMX::Vector3Df v = p.vertices()[static_cast<size_t>(f.vertexID(c))].coords();
        const double k = (v.z - base) / d.z;
        t.push_back({static_cast<ClipperLib::cInt>(std::nearbyint(v.x - d.x * k)),
                     static_cast<ClipperLib::cInt>(std::nearbyint(v.y - d.y * k))});
      }
      const double area = ClipperLib::Area(t);
      if (area == 0) continue;
      if (area < 0) std::reverse(t.begin(), t.end());
      out.push_back(t);
    }
  return out;
}

double Shortest(const std::function<void()>& run) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_ShadowDiagram(benchmark::State& state) {
  static LMX::Model model;
  static const size_t triangles = BuildModel(model);
  const LMX::Vector4Df sun(0.3f, -0.6f, 0.75f, 0);
  const LMX::Vector3Df d = sun.xyz().normalized();
  const ClipperLib::Paths projected = ProjectedTriangles(model, d);
  for (auto _ : state) {
    size_t rings = 0;
    const double bare = Shortest([&] {
      ClipperLib::Clipper clipper;
      clipper.AddPaths(projected, ClipperLib::ptSubject, true);
      ClipperLib::Paths solution;
      clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      rings = solution.size();
    });
    size_t lines = 0;
    bool ok = false;
    const double diagram = Shortest([&] {
      LMX::LineWork work;
      ok = model.shadowHandler()->generate2DShadowDiagram(sun, false, work, 0.01f, 0.0001745f);
      lines = work.getLinesPtr()->size();
    });
    if (!ok) state.SkipWithError("no diagram");
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["joined"] = static_cast<double>(projected.size());
    state.counters["rings"] = static_cast<double>(rings);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["triangles_per_s"] = static_cast<double>(triangles) / diagram;
    state.counters["clipper_ms"] = bare * 1e3;
    state.counters["diagram_ms"] = diagram * 1e3;
    state.counters["ratio"] = diagram / bare;
  }
}
BENCHMARK(BM_ShadowDiagram)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
