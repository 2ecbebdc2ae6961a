// The object viewer's material schemes (".msc" beside the object): the
// textures and materials of a scheme read onto the shown object's material
// lists.
//
// Input: a scheme file whole.
// Seeds: the scheme the viewer writes for an object of three materials,
// one of them textured.
//
// Checks: no file crashes, over-reads or hangs the reader; the lists keep
// the object's counts; every material read is in range (colours 24 bits,
// opacity 0..100, coefficients 0..1); written by the viewer and read again,
// the materials, their names and the textures are those read from the
// input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "o2c/player/player_available.h"
#include "o2c/player/scene_file.h"
#include "o2c/viewer/object_viewer.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

// A box of three materials; the second textured.
std::string WriteObject() {
  Scene s;
  for (int i = 0; i < 3; ++i) {
    SceneMaterial m{};
    m.block.diffuse[0] = 0.25f * static_cast<float>(i);
    if (i == 1) {
      m.texture = "brick.bmp";
      m.block.texture = 0;
    }
    s.materials.push_back(m);
  }
  s.textures.push_back({"brick.bmp", {}});
  SceneObject o;
  for (int i = 0; i < 4; ++i) {
    ScenePoint p{};
    p.x = static_cast<float>(i & 1);
    p.y = static_cast<float>(i >> 1);
    o.points.push_back(p);
    o.hard.push_back(1);
  }
  for (int32_t m = 0; m < 3; ++m) o.polygons.push_back({0, 4, m});
  s.objects.push_back(o);
  const std::vector<uint8_t> b = SceneToBytes(s);
  WriteCaseFile("House.o2c", std::string(b.begin(), b.end()));
  return CaseDir() + "House.o2c";
}

struct Lists {
  std::vector<ViewerMaterialRec> materials;
  std::vector<std::string> names;
  std::vector<std::string> textures;
};

Lists Of(const TfObjViewer& v) {
  Lists l;
  for (int32_t i = 0; i < v.MaterialCount(); ++i) {
    l.materials.push_back(v.MaterialAt(i));
    l.names.push_back(v.MaterialName(i));
  }
  l.textures = v.TextureList();
  return l;
}

bool Same(const Lists& a, const Lists& b) {
  if (a.names != b.names || a.textures != b.textures || a.materials.size() != b.materials.size()) return false;
  for (size_t i = 0; i < a.materials.size(); ++i) {
    const ViewerMaterialRec &x = a.materials[i], &y = b.materials[i];
    if (x.diffuse != y.diffuse || x.specular != y.specular || x.opacity != y.opacity || x.flags != y.flags ||
        x.diffuseCoef != y.diffuseCoef || x.ambientCoef != y.ambientCoef || x.specularCoef != y.specularCoef)
      return false;
  }
  return true;
}

// One viewer for the process, never destroyed: its destructor saves its
// layout through the application, which is gone when statics go.
TfObjViewer* Viewer() {
  static TfObjViewer* viewer = nullptr;
  if (!viewer) {
    PlayerAvailable = false;
    viewer = new TfObjViewer();
    viewer->LoadObjectFile(WriteObject(), false);
  }
  return viewer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(
      [] {
        TfObjViewer& v = *Viewer();
        Check(v.WriteSchemeFile(CaseDir() + "House.Seed.msc"), "a scheme writes");
        Seed("house.msc", ReadCaseFile("House.Seed.msc"));
      },
      true);
  ResetCase();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TfObjViewer& v = *Viewer();
  const int32_t materials = v.MaterialCount();
  const size_t textures = v.TextureList().size();
  WriteCaseFile("House.In.msc", std::string(reinterpret_cast<const char*>(data), size));
  v.ReadSchemeFile(CaseDir() + "House.In.msc");
  const Lists read = Of(v);
  Check(v.MaterialCount() == materials && v.TextureList().size() == textures, "a scheme changed the object's counts");
  for (const ViewerMaterialRec& m : read.materials) {
    Check(m.diffuse >= 0 && m.diffuse <= 0xFFFFFF && m.specular >= 0 && m.specular <= 0xFFFFFF,
          "a scheme's colour beyond 24 bits");
    Check(m.opacity >= 0 && m.opacity <= 100, "a scheme's opacity beyond 0..100");
    for (const float c : {m.diffuseCoef, m.ambientCoef, m.specularCoef})
      Check(c >= 0 && c <= 1, "a scheme's coefficient beyond 0..1");
  }
  Check(v.WriteSchemeFile(CaseDir() + "House.Out.msc"), "a scheme read does not write");
  v.ReadSchemeFile(CaseDir() + "House.Out.msc");
  Check(Same(read, Of(v)), "a scheme written reads back other than the file's");
  return 0;
}
