// The scene player: one frame of 200,000 triangles in 50 materials at
// 1280 x 800 against a bare glDrawArrays of the same triangles from one
// vertex buffer, and reading their scene file against reading its bytes
// and copying the points into one array.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtOpenGL/QOpenGLFunctions_2_1>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "o2c/player/scene_file.h"
#include "o2c/player/scene_render.h"
#include "platform/offscreen_gl.h"

namespace {

using namespace krvn;

constexpr int kTriangles = 200000;
constexpr int kMaterials = 50;
constexpr int kWidth = 1280, kHeight = 800;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "scene_player_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the GL driver's own exit handlers outlive it.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// A wavy terrain of 100,000 quads split into triangles, 50 material bands.
const Scene& BenchScene() {
  static Scene scene = [] {
    Scene s;
    for (int m = 0; m < kMaterials; ++m) {
      SceneMaterial mat;
      mat.block.diffuse[0] = static_cast<float>(m) / kMaterials;
      mat.block.diffuse[1] = 0.5f;
      mat.block.diffuse[2] = 1.0f - static_cast<float>(m) / kMaterials;
      s.materials.push_back(mat);
    }
    SceneObject o;
    o.smoothing = 30;
    const int cols = 500, rows = kTriangles / 2 / cols;  // 500 x 200 cells
    auto height = [](int i, int j) { return static_cast<float>(0.3 * std::sin(i * 0.1) * std::cos(j * 0.13)); };
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        const int32_t material = (j * kMaterials) / rows;
        const ScenePoint a{i * 0.1f, j * 0.1f, height(i, j), 0, 0};
        const ScenePoint b{(i + 1) * 0.1f, j * 0.1f, height(i + 1, j), 1, 0};
        const ScenePoint c{(i + 1) * 0.1f, (j + 1) * 0.1f, height(i + 1, j + 1), 1, 1};
        const ScenePoint d{i * 0.1f, (j + 1) * 0.1f, height(i, j + 1), 0, 1};
        for (const auto& tri : {std::array<ScenePoint, 3>{a, b, c}, std::array<ScenePoint, 3>{a, c, d}}) {
          const auto first = static_cast<uint32_t>(o.points.size());
          o.points.insert(o.points.end(), tri.begin(), tri.end());
          o.hard.insert(o.hard.end(), {0, 0, 0});
          o.polygons.push_back(ScenePolygon{first, 3, material});
        }
      }
    s.objects.push_back(std::move(o));
    return s;
  }();
  return scene;
}

const PlayerDrawData& BenchData() {
  static PlayerDrawData data = [] {
    PlayerDrawData d;
    const Scene& s = BenchScene();
    d.materials = s.materials;
    d.batches.resize(s.materials.size());
    AppendToDrawData(d, s.objects[0], SceneObject{}.matrix, 0);
    FinishDrawData(d);
    return d;
  }();
  return data;
}

PlayerCamera BenchCamera(const PlayerDrawData& d) {
  PlayerCamera c;
  c.focal = d.centre;
  const double dist = d.radius / std::sin(std::atan(c.tanHalf));
  c.eye = {d.centre[0] - dist * 0.6, d.centre[1] - dist * 0.6, d.centre[2] + dist * 0.5};
  return c;
}

void BM_PlayerFrame(benchmark::State& state) {
  App();
  const PlayerDrawData& data = BenchData();
  platform::OffscreenGL gl;
  if (!gl.Create(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  PlayerRenderer renderer;
  PlayerRenderOptions o;
  const PlayerCamera camera = BenchCamera(data);
  for (auto _ : state) {
    renderer.Render(gl.gl(), kWidth, kHeight, data, camera, o);
    gl.gl()->glFinish();
  }
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(data.triangles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same triangles, unlit and in one colour, from one vertex buffer.
void BM_BareDrawArrays(benchmark::State& state) {
  App();
  const PlayerDrawData& data = BenchData();
  platform::OffscreenGL gl;
  if (!gl.Create(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  QOpenGLFunctions_2_1* f = gl.gl();
  std::vector<float> all;
  for (const PlayerMaterialBatch& b : data.batches) all.insert(all.end(), b.positions.begin(), b.positions.end());
  GLuint vbo = 0;
  f->glGenBuffers(1, &vbo);
  f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
  f->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(float)), all.data(), GL_STATIC_DRAW);
  // The camera as the player sets it: one frame of the player leaves it.
  PlayerRenderer renderer;
  PlayerRenderOptions o;
  const PlayerCamera camera = BenchCamera(data);
  renderer.Render(f, kWidth, kHeight, data, camera, o);
  f->glDisable(GL_LIGHTING);
  f->glEnable(GL_DEPTH_TEST);
  f->glColor3f(0.5f, 0.5f, 0.5f);
  f->glEnableClientState(GL_VERTEX_ARRAY);
  f->glVertexPointer(3, GL_FLOAT, 0, nullptr);
  const auto count = static_cast<GLsizei>(all.size() / 3);
  for (auto _ : state) {
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f->glDrawArrays(GL_TRIANGLES, 0, count);
    f->glFinish();
  }
  f->glDisableClientState(GL_VERTEX_ARRAY);
  f->glBindBuffer(GL_ARRAY_BUFFER, 0);
  f->glDeleteBuffers(1, &vbo);
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(count / 3), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareDrawArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& BenchFile() {
  static std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "scene_player_bench.o2c").string();
    std::string error;
    WriteSceneFile(p, BenchScene(), error);
    return p;
  }();
  return path;
}

void BM_ReadSceneFile(benchmark::State& state) {
  const std::string& path = BenchFile();
  for (auto _ : state) {
    Scene s;
    std::string error;
    if (!ReadSceneFile(path, s, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(s.objects.data());
  }
}
BENCHMARK(BM_ReadSceneFile)->Unit(benchmark::kMillisecond);

// Reading the file's bytes and copying every polygon's points into one
// array: what any reader of the file must do at least.
void BM_ReadBytesAndCopyPoints(benchmark::State& state) {
  const std::string& path = BenchFile();
  const Scene& scene = BenchScene();
  const size_t points = scene.objects[0].points.size();
  for (auto _ : state) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<ScenePoint> all(points);
    // The triangles end the file before its 8-byte end chunk, each a head
    // of 8 bytes, 60 bytes of points and 1 byte of edge flags.
    size_t at = bytes.size() > points / 3 * 69 + 8 ? bytes.size() - points / 3 * 69 - 8 : 0;
    for (size_t p = 0; p + 3 <= points && at + 69 <= bytes.size(); p += 3, at += 69)
      std::memcpy(&all[p], bytes.data() + at + 8, 60);
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(BM_ReadBytesAndCopyPoints)->Unit(benchmark::kMillisecond);

}  // namespace
