// Scene files, as the scene player opens them.
//
// Input: a scene file whole.
// Seeds: scenes the writer makes: empty, and one with a texture, a material,
// an object of two polygons and a lamp.
//
// Checks: a refused file leaves the scene empty; a scene read writes the
// bytes that read back as the same scene (the writer's bytes are a fixed
// point of reading and writing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "o2c/player/scene_file.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Scene empty;
    const std::vector<uint8_t> e = SceneToBytes(empty);
    Seed("empty.scene", std::string(e.begin(), e.end()));
    Scene s;
    s.options.merged = true;
    s.textures.push_back({"brick.bmp", {'B', 'M', 0, 1, 2, 3}});
    SceneMaterial m{};
    m.texture = "brick.bmp";
    s.materials.push_back(m);
    SceneObject o;
    for (int i = 0; i < 4; ++i) {
      ScenePoint p{};
      p.x = static_cast<float>(i & 1);
      p.y = static_cast<float>(i >> 1);
      o.points.push_back(p);
      o.hard.push_back(static_cast<uint8_t>(i & 1));
    }
    o.polygons.push_back({0, 3, 0});
    o.polygons.push_back({1, 3, 0});
    s.objects.push_back(o);
    s.lamps.push_back(SceneLamp{});
    const std::vector<uint8_t> b = SceneToBytes(s);
    Seed("object.scene", std::string(b.begin(), b.end()));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene scene;
  std::string error;
  if (!SceneFromBytes(data, size, scene, error)) {
    Check(scene.objects.empty() && scene.materials.empty() && scene.textures.empty() && scene.lamps.empty(),
          "a refused scene file left parts of a scene");
    return 0;
  }
  const std::vector<uint8_t> written = SceneToBytes(scene);
  Scene again;
  Check(SceneFromBytes(written.data(), written.size(), again, error), "a scene written does not read back");
  Check(SceneToBytes(again) == written, "a scene written reads back as another scene");
  return 0;
}
