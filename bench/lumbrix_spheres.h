// The sun-shading benchmarks' model: 200 closed spheres of 500 triangles
// (100,000 in all) on one layer, in five materials, with their topology and
// normals built as the import builds them.
#pragma once

#include <cmath>
#include <vector>

#include "lumbrix/corelib/model.h"

namespace lumbrixbench {

inline constexpr int kColumns = 20, kRows = 10;
inline constexpr int kSlices = 25, kStacks = 11;  // 2 x 25 x 10 = 500 triangles
inline constexpr float kRadius = 40, kSpacing = 100;

inline LMX::Part Sphere(const LMX::Vector3Df& c) {
  std::vector<LMX::Vertex> v;
  const float pi = 3.14159265f;
  v.emplace_back(0, c + LMX::Vector3Df(0, 0, kRadius));
  for (int t = 1; t < kStacks; ++t)
    for (int s = 0; s < kSlices; ++s) {
      const float phi = pi * static_cast<float>(t) / kStacks, theta = 2 * pi * static_cast<float>(s) / kSlices;
      v.emplace_back(static_cast<int32_t>(v.size()),
                     c + LMX::Vector3Df(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)) *
                             kRadius);
    }
  const auto bottom = static_cast<int32_t>(v.size());
  v.emplace_back(bottom, c - LMX::Vector3Df(0, 0, kRadius));
  auto ring = [](int t, int s) { return 1 + (t - 1) * kSlices + (s % kSlices); };
  std::vector<LMX::Face> f;
  auto add = [&](int a, int b, int d) { f.emplace_back(static_cast<int32_t>(f.size()), a, b, d); };
  for (int s = 0; s < kSlices; ++s) {
    add(0, ring(1, s), ring(1, s + 1));
    for (int t = 1; t < kStacks - 1; ++t) {
      add(ring(t, s), ring(t + 1, s), ring(t + 1, s + 1));
      add(ring(t, s), ring(t + 1, s + 1), ring(t, s + 1));
    }
    add(bottom, ring(kStacks - 1, s + 1), ring(kStacks - 1, s));
  }
  LMX::Part p;
  p.setVertices(v);
  p.setFaces(f);
  return p;
}

// Fills an empty model; the number of triangles drawn.
inline size_t AddSpheres(LMX::Model& model) {
  LMX::Layer layer;
  model.addLayer(layer);
  for (int m = 0; m < 5; ++m) {
    LMX::Material mat;
    mat.setID(m);
    mat.setDiffuse(LMX::Color(0.2f * static_cast<float>(m + 1), 0.5f, 0.8f - 0.1f * static_cast<float>(m), 1));
    mat.setAmbient(LMX::Color(0.2f, 0.2f, 0.2f, 1));
    mat.setSpecular(LMX::Color(0.3f, 0.3f, 0.3f, 1));
    mat.setShininess(32);
    model.addMaterial(mat);
  }
  for (int i = 0; i < kColumns * kRows; ++i) {
    LMX::Part p = Sphere(LMX::Vector3Df(static_cast<float>(i % kColumns) * kSpacing,
                                        static_cast<float>(i / kColumns) * kSpacing, kRadius));
    p.setParent(&model);
    p.setID(i);
    p.setMaterialID(i % 5);
    model.getPartsPtr()->push_back(p);
  }
  size_t triangles = 0;
  for (LMX::Part& p : *model.getPartsPtr()) {
    p.initializeTopology();
    p.updateFaceNormals();
    p.updateVertexNormals();
    p.updateFaceCentroids();
    p.updateEqOfPlanes();
    triangles += p.usedFaces().size();
  }
  model.transparencyHandler()->initialize();
  model.recomputeBoundingBox();
  return triangles;
}

// The corners and face normals of every part, three per used face, as a
// bare loop hands them to glDrawArrays.
struct BareArrays {
  std::vector<std::vector<float>> positions, normals;
  explicit BareArrays(const LMX::Model& model) {
    for (const LMX::Part& p : model.parts()) {
      std::vector<float> pos, nor;
      for (int32_t i : p.usedFaces()) {
        const LMX::Face& f = p.faces()[static_cast<size_t>(i)];
        for (int c = 0; c < 3; ++c) {
          const LMX::Vector3Df& v = p.vertices()[static_cast<size_t>(f.vertexID(c))].coords();
          pos.insert(pos.end(), {v.x, v.y, v.z});
          nor.insert(nor.end(), {f.normal().x, f.normal().y, f.normal().z});
        }
      }
      positions.push_back(std::move(pos));
      normals.push_back(std::move(nor));
    }
  }
};

}  // namespace lumbrixbench
