// Scene files, as the scene player opens them.
//
// Input: a scene file whole.
// Seeds: scenes the writer makes: empty, and one with a texture, a material,
// an object of two polygons and a lamp.
//
// Checks: a refused file leaves the scene empty; a scene read, written and
// read again is the scene read from the input: options, textures, materials,
// objects with their points, edges and polygons, and lamps, value by value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <sstream>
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

namespace {

// Every value of a scene in one text; reals exactly (as their bits, so that
// a NaN equals itself).
std::string SceneText(const Scene& s) {
  std::ostringstream o;
  const auto bits = [&o](float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    o << b << ' ';
  };
  const auto bits64 = [&o](double d) {
    uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    o << b << ' ';
  };
  const SceneOptions& op = s.options;
  o << "options " << op.background << ' ';
  bits(op.psi);
  bits(op.phi);
  bits(op.zoom);
  o << op.textureQuality << ' ' << op.merged << ' ';
  for (double d : op.origin) bits64(d);
  o << '\n';
  for (const SceneTexture& t : s.textures)
    o << "texture " << t.path << '|' << std::string(t.bytes.begin(), t.bytes.end()) << "|\n";
  for (const SceneMaterial& m : s.materials) {
    o << "material " << m.texture << '|';
    const SceneMaterialBlock& b = m.block;
    for (float f : b.diffuse) bits(f);
    for (float f : b.reflect) bits(f);
    for (float f : {b.opacity, b.ambient, b.diffuseRefl, b.specularRefl, b.highlight}) bits(f);
    o << b.zero[0] << ' ' << b.zero[1] << ' ' << b.zero[2] << ' ' << b.texture << ' ' << b.options << '\n';
  }
  for (const SceneObject& ob : s.objects) {
    o << "object ";
    bits(ob.smoothing);
    for (float f : ob.matrix) bits(f);
    for (const ScenePoint& p : ob.points)
      for (float f : {p.x, p.y, p.z, p.u, p.v}) bits(f);
    o << "hard ";
    for (uint8_t h : ob.hard) o << int(h) << ' ';
    o << "polygons ";
    for (const ScenePolygon& p : ob.polygons) o << p.first << ' ' << p.count << ' ' << p.material << ' ';
    o << '\n';
  }
  for (const SceneLamp& l : s.lamps) {
    o << "lamp ";
    for (float f : l.position) bits(f);
    for (float f : l.colour) bits(f);
    o << '\n';
  }
  return o.str();
}

}  // namespace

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
  Check(SceneText(again) == SceneText(scene), "a scene written reads back other than the file's");
  return 0;
}
