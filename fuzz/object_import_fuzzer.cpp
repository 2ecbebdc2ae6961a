// The object reader of the object import: scene files through the player's
// scene reader, STL, 3DS and VRML files through the mesh importer.
//
// Input: a first byte that picks the file's extension (scene, STL, 3DS,
// VRML), then the file whole.
// Seeds: a scene file the program writes, a binary STL cube, a VRML box.
//
// Checks: no file crashes, over-reads or hangs the reader; every polygon it
// hands on has 0 to 4 finite corners and a material the reader listed (or
// none), and it hands on as many polygons as it counted. Then the import
// into a drawing as the object import command runs it: a refused file
// leaves the drawing's entities as they were; an imported one is a symbol
// whose entities are polygons of 3 or 4 finite corners, no more than the
// reader handed on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/entity_store.h"
#include "database/symbol_table.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "o2c/export/object_import.h"
#include "o2c/player/scene_file.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

const char* const kExtensions[] = {".o2c", ".stl", ".3ds", ".wrl"};

std::string WithKind(uint8_t kind, const std::string& bytes) { return std::string(1, static_cast<char>(kind)) + bytes; }

// The entities of the active drawing, walked as the drawing holds them.
size_t DrawingEntities() {
  size_t n = 0;
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  ent_first(a, m);
  for (EntRecord e{}; n < 1000000 && ent_get(e, a, false); e = EntRecord{}) {
    ent_next(a, e, m);
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Scene s;
    SceneObject o;
    for (int i = 0; i < 4; ++i) {
      ScenePoint p{};
      p.x = static_cast<float>(i & 1);
      p.y = static_cast<float>(i >> 1);
      o.points.push_back(p);
      o.hard.push_back(1);
    }
    o.polygons.push_back({0, 4, 0});
    s.materials.push_back(SceneMaterial{});
    s.objects.push_back(o);
    const std::vector<uint8_t> b = SceneToBytes(s);
    Seed("scene", WithKind(0, std::string(b.begin(), b.end())));
    std::string stl(80, ' ');
    const uint32_t count = 2;
    stl.append(reinterpret_cast<const char*>(&count), 4);
    for (uint32_t i = 0; i < count; ++i) {
      const float f[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, static_cast<float>(i), 1, 0};
      stl.append(reinterpret_cast<const char*>(f), sizeof f);
      stl.append(2, '\0');
    }
    Seed("cube.stl", WithKind(1, stl));
    Seed("box.wrl", WithKind(3, "#VRML V2.0 utf8\nShape { geometry Box { size 1 2 3 } }\n"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const std::string name = std::string("In") + kExtensions[data[0] % 4];
  WriteCaseFile(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  auto load = reinterpret_cast<O2cLoadFileFn>(ObjectReaderFunction("o2cLoadFile"));
  auto next = reinterpret_cast<O2cGetPolygonDataFn>(ObjectReaderFunction("GetPolygonData"));
  auto close = reinterpret_cast<O2cCloseFileFn>(ObjectReaderFunction("o2cCloseFile"));
  Check(load && next && close, "the object reader lacks a function");
  O2cImportOptions options{};
  std::strncpy(options.textureFolder, Native(CaseDir() + "Textures\\").c_str(), sizeof options.textureFolder - 1);
  O2cImportData imported;
  const std::string file = CaseDir() + name;
  const int32_t polygons = load(file.c_str(), options, &imported);
  if (polygons > 0) {
    Check(imported.materialCount >= 0 && imported.textureCount >= 0, "a negative count of materials or textures");
    O2cPolygon p{};
    int32_t handed = 0;
    for (; handed <= polygons && next(&p); ++handed) {
      Check(p.count >= 0 && p.count <= 4, "a polygon of more than four corners");
      Check(p.material >= -1 && p.material < imported.materialCount, "a polygon of a material not listed");
      for (int32_t i = 0; i < p.count; ++i)
        for (const double c : p.vertices[i]) Check(std::isfinite(c), "a corner that is not finite");
    }
    Check(handed == polygons, "the reader hands on other polygons than it counted");
  }
  close(&imported);

  // The import into a drawing, one input in four: it builds layers,
  // materials and a symbol.
  if (std::hash<std::string>{}(name + std::to_string(size)) % 4 != 0) return 0;
  Check(CreateNewDrawing(WorkFileName(CaseDir() + "Drawing.kvd")), "a new drawing");
  const size_t before = DrawingEntities();
  SkpImportSettings settings{};
  std::snprintf(settings.texturePath, sizeof settings.texturePath, "%s", Native(CaseDir() + "Textures\\").c_str());
  settings.extractTextures = 1;
  SymRec symbol{};
  bool scratch = true;
  if (!ImportO2cSymbol(Native(file), settings, symbol, scratch)) {
    Check(DrawingEntities() == before, "a refused object file changed the drawing");
  } else {
    int32_t n = 0;
    EntRecord e{};
    for (lgl_addr a = symbol.entfirst; ent_get(e, a, false); a = e.next) {
      Check(++n <= std::max(polygons, 0), "an import made more entities than the reader handed on");
      Check(e.kind == kEntPolygon && e.poly.nverts >= 3 && e.poly.nverts <= 4, "an imported entity is no face");
      for (int32_t i = 0; i < e.poly.nverts; ++i)
        Check(std::isfinite(e.poly.verts[i].x) && std::isfinite(e.poly.verts[i].y) && std::isfinite(e.poly.verts[i].z),
              "an imported corner is not finite");
      e = EntRecord{};
    }
  }
  Check(!scratch, "the import left its scratch flag");
  ReleaseDrawings();
  return 0;
}
