// Small scenes the player's and the viewer's tests write through the scene
// writer: a box of one material, placed as the scene export would.
#pragma once

#include <string>

#include "o2c/player/scene_file.h"

namespace krvn::test {

// A material of one colour (components 0..1).
inline SceneMaterialBlock SolidMaterial(float r, float g, float b) {
  SceneMaterialBlock m;
  m.diffuse[0] = r;
  m.diffuse[1] = g;
  m.diffuse[2] = b;
  return m;
}

// A box from the origin to (sx, sy, sz) metres as one object of the writer.
inline void AddBox(SceneWriter& w, float sx, float sy, float sz, const SceneMaterialBlock& material) {
  w.BeginObject(30);
  const float c[8][3] = {{0, 0, 0}, {sx, 0, 0}, {sx, sy, 0}, {0, sy, 0},
                         {0, 0, sz}, {sx, 0, sz}, {sx, sy, sz}, {0, sy, sz}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& f : faces) {
    ScenePoint p[4];
    for (int k = 0; k < 4; ++k) p[k] = ScenePoint{c[f[k]][0], c[f[k]][1], c[f[k]][2], 0, 0};
    w.Quad(p[0], p[1], p[2], p[3], 15, material, "");
  }
  w.EndObject();
}

}  // namespace krvn::test
