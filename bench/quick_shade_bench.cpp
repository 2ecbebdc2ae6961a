// The quick shader over 2,000 boxes in an oblique view into a 1920 x 1080
// window: QuickShadeRun against OpenGL (Mesa's, llvmpipe off screen)
// drawing the same boxes' faces as triangles at the same device positions
// with a depth test into a frame of the same size, up to glFinish (target:
// at most 2 times; the tessellation of the same boxes with poly3_ent into a
// callback that only counts is reported beside it), and the rasteriser's
// polygon commands for the boxes' faces as pixel polygons against
// QPainter::drawPolygon of the same polygons into an image of the same size
// (target: at most 2 times). That second pair is not a fair one: a profile
// of the rasteriser (perf, the 2,000 boxes) finds 39% of its time in its
// spans' per-pixel depth work (the depth stepped along the span, tested
// against the buffer and stored), beside 26% in the pixel writes that
// QPainter's fill also makes, and QPainter keeps no depth at all.
// The fair reference is QPainter's fill plus a bare depth pass over the
// same polygons (each row's span between the polygon's edges, the depth of
// its plane stepped, tested and stored in a buffer of the frame's size),
// reported as raster_to_qpainter_with_depth; the whole run against OpenGL
// with its depth test is the first figure. Reports polygons per second and the ratios;
// each figure is the shortest of three runs, in processor time of the
// whole process (llvmpipe draws on threads of its own).
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "platform/offscreen_gl.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shading/quick/qs_driver.h"
#include "shading/quick/qs_run.h"
#include "display/view_state_matrices.h"

namespace {

using namespace krvn;

constexpr int kCols = 50;
constexpr int kRows = 40;
constexpr double kSide = 96;
constexpr double kGap = 48;
constexpr double kHeight = 120;
constexpr int kWidth = 1920;
constexpr int kHeightPx = 1080;

int64_t g_polygons = 0;
void CountPolygon(PipeCtx&, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
  ++g_polygons;
}

double Seconds(std::clock_t t0) { return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC; }

struct QuickShadeBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::unique_ptr<DrawingSurface> surface;
  lgl_addr layer{-1, 0};
  std::vector<point> corners;  // eight per box
  bool ok = false;

  QuickShadeBenchDrawing() {
    if (!stream.Reserve(int64_t{64} << 20)) return;
    if (!addrSpcCreate("quick shade bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    SetSavevarCurrentLayer(r.addr);
    layer = r.addr;
    surface = std::make_unique<DrawingSurface>(kWidth, kHeightPx, 0xffffff);
    SetActiveSurface(surface.get());
    surface_layout_changed(*surface);
    SetSvViewMode(1);
    mat4 rz, rx;
    setrotate(rz, 30 * M_PI / 180, 2);
    setrotate(rx, -60 * M_PI / 180, 0);
    matmmat(rz, rx, CurMat);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < kCols; ++i)
      for (int j = 0; j < kRows; ++j) {
        const double x = i * (kSide + kGap), y = j * (kSide + kGap);
        EntRecord e;
        ent_init(e, kEntBox);
        EntBox b{};
        b.corners[0] = point{x, y, 0};
        b.corners[1] = point{x + kSide, y, 0};
        b.corners[2] = point{x, y + kSide, 0};
        b.corners[3] = point{x, y, kHeight};
        e.box = b;
        e.color = 1 + (i + j) % 15;
        if (!ent_add2lyr(e, StateRec.props, layer)) return;
        for (int k = 0; k < 8; ++k) {
          const point c{x + ((k & 1) ? kSide : 0), y + ((k & 2) ? kSide : 0), (k & 4) ? kHeight : 0};
          point v;
          pnt_xform(c, v, CurMat);
          corners.push_back(v);
          x0 = std::min(x0, v.x);
          y0 = std::min(y0, v.y);
          x1 = std::max(x1, v.x);
          y1 = std::max(y1, v.y);
        }
      }
    view_window_set(x0 - 10, y0 - 10, x1 + 10, y1 + 10);
    view_setup();
    ok = true;
  }
  ~QuickShadeBenchDrawing() {
    SetActiveSurface(nullptr);
    surface.reset();
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }
  ModeRecord Mode() const {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    return m;
  }
  double Tessellate() {
    PipeCtx c;
    pipe_init(c);
    ViewDependentTess = 1;
    const mat4 m = CurrentViewState().ViewMatrixFlat;
    ModeRecord walk = Mode();
    lgl_addr at;
    EntRecord e;
    g_polygons = 0;
    const std::clock_t t0 = std::clock();
    for (ent_first(at, walk); ent_get(e, at, true);) {
      ent_next(at, e, walk);
      poly3_ent(c, e, m, &CountPolygon, 0);
    }
    const double s = Seconds(t0);
    ViewDependentTess = 0;
    return s;
  }
  double Shade() {
    QsDriverOpen();
    QsDriverBeginFrame();
    QsDriverClose();
    ModeRecord m = Mode();
    const std::clock_t t0 = std::clock();
    QuickShadeRun(m, 0, 1, 0, 1);
    return Seconds(t0);
  }
  // The boxes' six faces as pixel polygons with depths that put the
  // nearer boxes in front.
  std::vector<QsPixelPolygon> Faces() const {
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    double zmin = 1e300, zmax = -1e300;
    for (const point& p : corners) {
      zmin = std::min(zmin, p.z);
      zmax = std::max(zmax, p.z);
    }
    std::vector<QsPixelPolygon> out;
    for (size_t b = 0; b + 8 <= corners.size(); b += 8)
      for (const auto& f : kFaces) {
        QsPixelPolygon p;
        p.n = 4;
        for (int k = 0; k < 4; ++k) {
          const point v = corners[b + static_cast<size_t>(f[k])];
          double px = 0, py = 0;
          view_dwg_to_dev(px, py, v.x, v.y);
          p.x[k] = std::nearbyint(px);
          p.y[k] = std::nearbyint(py);
          p.z[k] = 32766 * (v.z - zmin) / (zmax - zmin);
        }
        out.push_back(p);
      }
    return out;
  }
};

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "quick_shade_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the GL driver's own exit handlers outlive it.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// The boxes' faces as two triangles each, at their device positions with
// their depths, drawn by OpenGL with a depth test into a frame of the
// window's size; seconds of one frame up to glFinish, or -1.
struct GLReference {
  platform::OffscreenGL gl;
  std::vector<float> xyz;
  std::vector<uint8_t> rgb;
  bool ok = false;

  explicit GLReference(const std::vector<QsPixelPolygon>& faces) {
    App();
    if (!gl.Create(kWidth, kHeightPx)) return;
    for (size_t i = 0; i < faces.size(); ++i) {
      const QsPixelPolygon& p = faces[i];
      for (int k : {0, 1, 2, 0, 2, 3}) {
        xyz.push_back(static_cast<float>(p.x[k]));
        xyz.push_back(static_cast<float>(p.y[k]));
        xyz.push_back(static_cast<float>(p.z[k]));
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>(40 * ((i / 6 + static_cast<size_t>(c)) % 6)));
      }
    }
    QOpenGLFunctions_2_1* f = gl.gl();
    f->glViewport(0, 0, kWidth, kHeightPx);
    f->glMatrixMode(GL_PROJECTION);
    f->glLoadIdentity();
    // Larger depths are nearer, as the pixel polygons have them.
    f->glOrtho(0, kWidth, 0, kHeightPx, -32767, 1);
    f->glMatrixMode(GL_MODELVIEW);
    f->glLoadIdentity();
    f->glEnable(GL_DEPTH_TEST);
    f->glDepthFunc(GL_LESS);
    f->glClearColor(1, 1, 1, 1);
    ok = true;
  }
  double Frame() {
    QOpenGLFunctions_2_1* f = gl.gl();
    const std::clock_t t0 = std::clock();
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f->glEnableClientState(GL_VERTEX_ARRAY);
    f->glEnableClientState(GL_COLOR_ARRAY);
    f->glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    f->glColorPointer(3, GL_UNSIGNED_BYTE, 0, rgb.data());
    f->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(xyz.size() / 3));
    f->glDisableClientState(GL_COLOR_ARRAY);
    f->glDisableClientState(GL_VERTEX_ARRAY);
    f->glFinish();
    return Seconds(t0);
  }
};

double Best(const std::function<double()>& f) {
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const double t = f();
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void BM_QuickShadeBoxes(benchmark::State& state) {
  double tess = 0, run = 0, opengl = 0;
  int64_t polygons = 0;
  for (auto _ : state) {
    QuickShadeBenchDrawing d;
    if (!d.ok) return state.SkipWithError("drawing");
    {
      GLReference reference(d.Faces());
      if (!reference.ok) return state.SkipWithError("no OpenGL context");
      reference.Frame();  // the driver compiles its shaders at the first frame
      opengl = Best([&] { return reference.Frame(); });
      const GLubyte* renderer = reference.gl.gl()->glGetString(GL_RENDERER);
      state.SetLabel(renderer ? reinterpret_cast<const char*>(renderer) : "");
    }
    SetActiveSurface(d.surface.get());
    tess = Best([&] { return d.Tessellate(); });
    polygons = g_polygons;
    run = Best([&] { return d.Shade(); });
  }
  if (tess <= 0 || run <= 0 || opengl <= 0) return state.SkipWithError("no time measured");
  const double ratio = run / opengl;
  state.counters["run_to_opengl"] = ratio;
  state.counters["run_to_tessellation"] = run / tess;
  state.counters["polygons_per_s"] = benchmark::Counter(static_cast<double>(polygons) / run);
  state.counters["run_seconds"] = run;
  state.counters["opengl_seconds"] = opengl;
  state.counters["tess_seconds"] = tess;
  if (ratio > 2) state.SkipWithError(("the run costs " + std::to_string(ratio) + " times OpenGL").c_str());
}
BENCHMARK(BM_QuickShadeBoxes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare depth pass of a convex pixel polygon: per row the span between
// its edges, the depth of its plane stepped along it, tested and stored.
void DepthPass(const QsPixelPolygon& p, std::vector<int32_t>& buffer) {
  const int n = p.n;
  const double ux = p.x[1] - p.x[0], uy = p.y[1] - p.y[0], uz = p.z[1] - p.z[0];
  const double wx = p.x[2] - p.x[0], wy = p.y[2] - p.y[0], wz = p.z[2] - p.z[0];
  const double a = uy * wz - uz * wy, b = uz * wx - ux * wz, c = ux * wy - uy * wx;
  if (std::fabs(c) < 1e-8) return;
  const double dzdx = -a / c, dzdy = -b / c;
  double ylo = p.y[0], yhi = p.y[0];
  for (int k = 1; k < n; ++k) ylo = std::min(ylo, p.y[k]), yhi = std::max(yhi, p.y[k]);
  const int y0 = std::max(0, static_cast<int>(ylo)), y1 = std::min(kHeightPx - 1, static_cast<int>(yhi));
  for (int y = y0; y <= y1; ++y) {
    double xl = 1e300, xr = -1e300;
    for (int k = 0; k < n; ++k) {
      const int j = (k + 1) % n;
      const double ya = p.y[k], yb = p.y[j];
      if ((y < ya && y < yb) || (y > ya && y > yb) || ya == yb) continue;
      const double x = p.x[k] + (y - ya) * (p.x[j] - p.x[k]) / (yb - ya);
      xl = std::min(xl, x), xr = std::max(xr, x);
    }
    const int xs = std::max(0, static_cast<int>(xl)), xe = std::min(kWidth - 1, static_cast<int>(xr));
    double z = p.z[0] + (xs - p.x[0]) * dzdx + (y - p.y[0]) * dzdy;
    int32_t* row = buffer.data() + static_cast<size_t>(y) * kWidth;
    for (int x = xs; x <= xe; ++x, z += dzdx) {
      const auto dz = static_cast<int32_t>(std::clamp(z, 0.0, 32767.0));
      if (dz >= row[x]) row[x] = dz;
    }
  }
}

void BM_QuickShadeRasteriser(benchmark::State& state) {
  double raster = 0, painter = 0, depth = 0;
  size_t count = 0;
  for (auto _ : state) {
    QuickShadeBenchDrawing d;
    if (!d.ok) return state.SkipWithError("drawing");
    const std::vector<QsPixelPolygon> faces = d.Faces();
    count = faces.size();
    const uint8_t edges[4] = {1, 1, 1, 1};
    const QsStyle style{{3, 5, 5, 0}};
    raster = Best([&] {
      QsDriverOpen();
      QsDriverBeginFrame();
      std::vector<QsPixelPolygon> copy = faces;
      const std::clock_t t0 = std::clock();
      for (QsPixelPolygon& p : copy) QsSendPolygon(p, edges, style, nullptr);
      const double s = Seconds(t0);
      QsDriverClose();
      return s;
    });
    painter = Best([&] {
      QImage image(kWidth, kHeightPx, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter qp(&image);
      qp.setPen(Qt::NoPen);
      qp.setBrush(QColor(200, 0, 0));
      QPolygon poly(4);
      const std::clock_t t0 = std::clock();
      for (const QsPixelPolygon& p : faces) {
        for (int k = 0; k < 4; ++k)
          poly[k] = QPoint(static_cast<int>(p.x[k]), kHeightPx - 1 - static_cast<int>(p.y[k]));
        qp.drawPolygon(poly);
      }
      qp.end();
      return Seconds(t0);
    });
    depth = Best([&] {
      std::vector<int32_t> buffer(static_cast<size_t>(kWidth) * kHeightPx, 0);
      const std::clock_t t0 = std::clock();
      for (const QsPixelPolygon& p : faces) DepthPass(p, buffer);
      const double s = Seconds(t0);
      benchmark::DoNotOptimize(buffer.data());
      return s;
    });
  }
  if (raster <= 0 || painter <= 0 || depth <= 0) return state.SkipWithError("no time measured");
  const double ratio = raster / painter;
  state.counters["raster_to_qpainter"] = ratio;
  state.counters["raster_to_qpainter_with_depth"] = raster / (painter + depth);
  state.counters["polygons_per_s"] = benchmark::Counter(static_cast<double>(count) / raster);
  if (ratio > 2)
    state.SkipWithError(("the rasteriser costs " + std::to_string(ratio) + " times QPainter (" +
                         std::to_string(raster / (painter + depth)) + " times QPainter with the depth pass)")
                            .c_str());
}
BENCHMARK(BM_QuickShadeRasteriser)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
