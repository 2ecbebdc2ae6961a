// Drawing of a loaded scene with OpenGL 1.x: the scene turned into one
// vertex array per material (positions, smoothed normals, texture
// coordinates) and the edge lines, the camera, the lights and the
// material settings. One renderer belongs to one context (its textures
// live there); the player keeps one for its window and makes others for
// off-screen pictures.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "o2c/player/scene_file.h"

class QOpenGLFunctions_2_1;

namespace krvn {

struct PlayerCamera {
  std::array<double, 3> focal = {0, 0, 0};
  std::array<double, 3> eye = {-1, -1, 1};
  double tanHalf = 0.4142135623730951;  // 45 degree view angle
  bool parallel = false;
  double zoom = 1;
  double panX = 0, panY = 0;  // metres along the view's right and up
};

// The scene as drawn: per material the triangles of every shown object.
struct PlayerMaterialBatch {
  std::vector<float> positions;  // xyz per corner
  std::vector<float> normals;
  std::vector<float> uv;
};

struct PlayerDrawData {
  std::vector<SceneMaterial> materials;
  std::vector<SceneTexture> textures;
  std::vector<PlayerMaterialBatch> batches;  // one per material
  std::vector<float> hardEdges;              // xyz pairs
  std::vector<float> allEdges;
  std::vector<SceneLamp> lamps;
  std::array<double, 3> centre = {0, 0, 0};
  double radius = 0;
  int64_t triangles = 0;
  uint64_t generation = 0;  // changes whenever materials or textures change
};

// One shown object: its polygons through its model matrix and an offset
// the user's moves add.
void AppendToDrawData(PlayerDrawData& data, const SceneObject& object, const std::array<float, 16>& extra,
                      int32_t materialBase);
void FinishDrawData(PlayerDrawData& data);

struct PlayerRenderOptions {
  int32_t displayMode = 3;
  int32_t lights = 31;
  uint32_t background = 0xFFFFFF;  // Windows RGB
  bool textures = true;            // false while the camera moves in preview mode
  bool idPass = false;             // each material in the colour of its index + 1
  bool multisample = false;
  int32_t backPicMode = 0;
  const QImage* backPicture = nullptr;
  int32_t backPicOffsetX = 0, backPicOffsetY = 0;
  double jitterX = 0, jitterY = 0;  // in pixels, for summed passes
};

class PlayerRenderer {
 public:
  PlayerRenderer();
  ~PlayerRenderer();
  PlayerRenderer(const PlayerRenderer&) = delete;
  PlayerRenderer& operator=(const PlayerRenderer&) = delete;

  // Draws into the current framebuffer of the context gl belongs to.
  void Render(QOpenGLFunctions_2_1* gl, int32_t width, int32_t height, const PlayerDrawData& data,
              const PlayerCamera& camera, const PlayerRenderOptions& options);
  // Frees the textures; the context must be current.
  void Release(QOpenGLFunctions_2_1* gl);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The projection and view of a camera: a point in scene metres to pixels
// of a picture of that size (y down); false behind the eye.
bool PlayerProject(const PlayerCamera& camera, int32_t width, int32_t height, const std::array<double, 3>& p,
                   double& x, double& y);
// The id of a pixel of an id pass: the material index, or -1 for none.
int32_t PlayerIdOfPixel(uint8_t r, uint8_t g, uint8_t b);
// A texture's image: from the merged bytes, else from its file; null when
// it cannot be read.
QImage PlayerLoadTexture(const SceneTexture& texture);

}  // namespace krvn
