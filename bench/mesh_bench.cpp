// The mesh builder and the triangulator against GLU's tessellator alone.
//
// Mesh: PolyInfoMesh of a filled polyline of 2,000 vertices with 20 square
// voids into a callback that only counts, against a bare GLU tessellation
// of the same contours (as the builder collects them) into a vector of
// triangles; the target is a ratio of at most 2.5.
// Triangulate: the ear clipper on a star polygon of 500 vertices, against
// the same GLU run on it; the target is a ratio of at most 10.
// Both time each side turn about (processor time of this thread) and
// report the ratio and the faces per second.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/settings_defaults.h"
#include "database/streams.h"
#include "display/pipeline.h"
#include "processing3d/tessellation/poly_info_data.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "exchange/mesh/triangulate.h"

namespace {

using namespace krvn;

constexpr int kOutline = 2000;
constexpr int kVoids = 20;
constexpr int kStar = 500;
constexpr double kTwoPi = 6.28318530717958647692;

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---- bare GLU -------------------------------------------------------------------------------

struct GluOut {
  std::vector<point> tris;
  std::vector<std::unique_ptr<GLdouble[]>> extra;
};

void GLAPIENTRY GluVertex(void* v, void* data) {
  const auto* p = static_cast<const GLdouble*>(v);
  static_cast<GluOut*>(data)->tris.push_back(point{p[0], p[1], p[2]});
}
void GLAPIENTRY GluEdge(GLboolean, void*) {}
void GLAPIENTRY GluCombine(GLdouble c[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* o = static_cast<GluOut*>(data);
  o->extra.emplace_back(new GLdouble[3]{c[0], c[1], c[2]});
  *out = o->extra.back().get();
}

using GluFn = void(GLAPIENTRY*)();

// The contours through GLU with the odd rule, triangles only; the count of
// triangles.
size_t BareGlu(std::vector<std::vector<point>>& contours) {
  GluOut out;
  GLUtesselator* t = gluNewTess();
  gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<GluFn>(&GluVertex));
  gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<GluFn>(&GluEdge));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<GluFn>(&GluCombine));
  gluTessBeginPolygon(t, &out);
  for (std::vector<point>& c : contours) {
    gluTessBeginContour(t);
    for (point& p : c) gluTessVertex(t, &p.x, &p.x);
    gluTessEndContour(t);
  }
  gluTessEndPolygon(t);
  gluDeleteTess(t);
  return out.tris.size() / 3;
}

// ---- the polyline ----------------------------------------------------------------------------

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  EntRecord pline;
  std::vector<std::vector<point>> contours;
  bool ok = false;
};

bool AddChain(const std::vector<point>& pts, lgl_addr& first, lgl_addr& last) {
  first = NilAddr();
  last = NilAddr();
  for (const point& p : pts) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = p;
    if (!polyvert_add(v, first, last)) return false;
  }
  return true;
}

Drawing& Polyline() {
  static Drawing& d = *new Drawing;
  static bool ready = false;
  if (ready) return d;
  ready = true;
  ResetGlobalState();
  if (!addrSpcCreate("meshbench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  LyrRecord layer;
  if (lyr_new(layer) != 0) return d;
  std::vector<point> outline;
  for (int i = 0; i < kOutline; ++i) {
    const double a = kTwoPi * i / kOutline;
    const double r = 1000 + 30 * std::sin(7 * a);
    outline.push_back(point{r * std::cos(a), r * std::sin(a), 0});
  }
  ent_init(d.pline, kEntPolyline);
  lgl_addr first, last;
  if (!AddChain(outline, first, last)) return d;
  d.pline.pline.vfirst = first;
  d.pline.pline.vlast = last;
  d.pline.pline.closed = 1;
  d.pline.pline.plflag2 = 1;
  d.pline.pline.voidfirst = NilAddr();
  d.pline.pline.voidlast = NilAddr();
  if (!ent_add2lyr(d.pline, StateRec.props, layer.addr)) return d;
  for (int k = 0; k < kVoids; ++k) {
    const double x = -500 + (k % 5) * 220, y = -400 + (k / 5) * 220;
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    if (!plvoid_add(d.pline, v)) return d;
    lgl_addr f, l;
    if (!AddChain({{x, y, 0}, {x + 80, y, 0}, {x + 80, y + 80, 0}, {x, y + 80, 0}}, f, l)) return d;
    v.pline.vfirst = f;
    v.pline.vlast = l;
    if (!plvoid_update(v)) return d;
  }
  // The same contours as the builder collects them.
  TPolyInfoData data;
  PolyInfoCollectPolyline(d.pline, data);
  int32_t at = 0;
  for (int32_t c = 0; c < data.ContourCount(); ++c) {
    std::vector<point> pts;
    for (int32_t i = 0; i < data.Contour(c).count; ++i) pts.push_back(data.GetVertex(at + i));
    at += data.Contour(c).count;
    d.contours.push_back(std::move(pts));
  }
  d.ok = d.contours.size() == kVoids + 1;
  return d;
}

void CountFace(PipeCtx& c, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
  ++*static_cast<int64_t*>(c.owner);
}

void BM_PolyInfoMesh(benchmark::State& state) {
  Drawing& d = Polyline();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  PipeCtx ctx;
  pipe_reset(ctx);
  int64_t faces = 0;
  ctx.owner = &faces;
  mat4 ident;
  setident(ident);
  double meshSeconds = 0, gluSeconds = 0;
  size_t gluFaces = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    PolyInfoMesh(d.pline, false, &CountFace, false, ident, ctx);
    const double t1 = ThreadSeconds();
    gluFaces += BareGlu(d.contours);
    const double t2 = ThreadSeconds();
    meshSeconds += t1 - t0;
    gluSeconds += t2 - t1;
  }
  benchmark::DoNotOptimize(gluFaces);
  state.counters["faces_per_s"] = meshSeconds > 0 ? static_cast<double>(faces) / meshSeconds : 0;
  state.counters["ratio"] = gluSeconds > 0 ? meshSeconds / gluSeconds : 0;
}

// ---- the star ---------------------------------------------------------------------------------

void BM_Triangulate(benchmark::State& state) {
  TriangleRing star;
  for (int i = 0; i < kStar; ++i) {
    const double a = kTwoPi * i / kStar;
    const double r = i % 2 == 0 ? 1000 : 400;
    star.pts.push_back(point{r * std::cos(a), r * std::sin(a), 0});
    star.flags.push_back(1);
  }
  const std::vector<TriangleRing> rings{star};
  std::vector<std::vector<point>> contours{star.pts};
  EntRecord src;
  ent_init(src, kEntPolygon);
  int64_t faces = 0;
  double triSeconds = 0, gluSeconds = 0;
  size_t gluFaces = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    faces += TriangulateRings(src, rings, [&](const EntRecord&) {});
    const double t1 = ThreadSeconds();
    gluFaces += BareGlu(contours);
    const double t2 = ThreadSeconds();
    triSeconds += t1 - t0;
    gluSeconds += t2 - t1;
  }
  benchmark::DoNotOptimize(gluFaces);
  state.counters["faces_per_s"] = triSeconds > 0 ? static_cast<double>(faces) / triSeconds : 0;
  state.counters["ratio"] = gluSeconds > 0 ? triSeconds / gluSeconds : 0;
}

BENCHMARK(BM_PolyInfoMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triangulate)->Unit(benchmark::kMillisecond);

}  // namespace
