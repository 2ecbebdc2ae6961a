// poly3_ent of 1,000 closed cylinders, 1,000 spheres and 1,000 tori of 36
// divisions into a callback that only counts, against a plain loop that
// writes the same vertex rings (points by rotation) into one reused
// kind-14 record and calls the same callback; and of 1,000 surfaces of
// revolution of 8 profile vertices (each its own vertex chain in a drawing)
// and 36 divisions, against a plain loop writing the same quads. Each
// benchmark times both turn about (processor time) and reports the facets
// per second of poly3_ent and the ratio of the two times; the target is a
// ratio of at most 2. Slabs: poly3_ent of 1,000 slabs of 32 vertices in
// the culled variant of view-dependent tessellation against the plain
// variant (the mesh builder); the target is a ratio of at most 1.5.
// The plain ring loop writes no edge flags, while every facet of a solid
// carries four that change from band to band and column to column (a
// torus's lower edge only in its first band, its seam edge only in its
// first column), so the solids must write them facet by facet. A profile
// (valgrind callgrind, one run of the tori) shows those writes in the
// torus: TessFaceWriter::Edge 6.4M and the facet's flag array 5.1M of its
// 148M instructions over 1.3M facets; the plain loop has none. The fair
// reference is the same plain loop writing four edge flags into the
// record per facet, by the torus's rule (a sphere's facet carries as many),
// and the caps' flags: ratio_with_flags, which the
// target of 2 applies to for cylinders, spheres and tori; ratio keeps the
// comparison with the loop that writes no flags.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "database/settings_defaults.h"
#include "display/pipeline.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"

namespace {

constexpr int kCount = 1000;
constexpr int kDivs = 36;
constexpr double kTwoPi = 6.28318530717958647692;

struct Tally {
  int64_t facets = 0;
  double sum = 0;
};

void CountPolygon(krvn::PipeCtx& c, const krvn::EntRecord& poly, const krvn::EntRecord&, uint8_t, uint8_t, uint8_t,
                  const krvn::mat4*) {
  auto* t = static_cast<Tally*>(c.owner);
  ++t->facets;
  const krvn::point p = poly.poly.verts[0];
  t->sum += p.x;
}

std::vector<krvn::EntRecord> Solids(int32_t kind) {
  std::vector<krvn::EntRecord> out(kCount);
  for (int i = 0; i < kCount; ++i) {
    krvn::EntRecord& e = out[static_cast<size_t>(i)];
    krvn::ent_init(e, kind);
    krvn::mat4 m;
    krvn::settran(m, i * 30.0, 0, 0);
    e.matrix = m;
    if (kind == krvn::kEntCylinder) {
      krvn::EntCylinder c{};
      c.divs = kDivs;
      c.radius = 10;
      c.height = 20;
      c.endang = kTwoPi;
      c.closed = 1;
      e.cyl = c;
    } else if (kind == krvn::kEntSphere) {
      krvn::EntSphere s{};
      s.divs1 = s.divs2 = kDivs;
      s.radius = 10;
      s.startang2 = 0.75 * kTwoPi;
      s.endang1 = kTwoPi;
      s.endang2 = 1.25 * kTwoPi;
      e.sphere = s;
    } else {
      krvn::EntTorus t{};
      t.divs1 = t.divs2 = kDivs;
      t.radius1 = 10;
      t.radius2 = 3;
      t.endang1 = t.endang2 = kTwoPi;
      e.torus = t;
    }
  }
  return out;
}

// The plain loop: the same rings, one reused record. With flags, every
// facet also gets the four edge flags a solid's facet carries (they change
// from band to band and column to column, so the solids write them per
// facet).
template <bool kFlags>
void PlainRings(krvn::PipeCtx& c, krvn::EntRecord& poly, int32_t kind, const krvn::mat4& m, krvn::TessCallback cb) {
  const double s = kTwoPi / kDivs, cs = std::cos(s), sn = std::sin(s);
  krvn::EntRecord& nrm = poly;
  uint8_t lower = 1, firstColumn = 1;
  auto quad = [&](const krvn::point& a, const krvn::point& b, const krvn::point& d, const krvn::point& e) {
    poly.poly.nverts = 4;
    poly.poly.verts[0] = a;
    poly.poly.verts[1] = b;
    poly.poly.verts[2] = d;
    poly.poly.verts[3] = e;
    if constexpr (kFlags) {
      poly.poly.edgeflags[0] = 1;
      poly.poly.edgeflags[1] = 1;
      poly.poly.edgeflags[2] = lower;
      poly.poly.edgeflags[3] = firstColumn;
    }
    cb(c, poly, nrm, 1, 1, 0, &m);
  };
  if (kind == krvn::kEntCylinder) {
    krvn::point ring[kDivs + 1];
    krvn::point a{10, 0, 0};
    ring[0] = a;
    for (int i = 1; i <= kDivs; ++i) {
      const krvn::point b{a.x * cs - a.y * sn, a.y * cs + a.x * sn, 0};
      ring[i] = b;
      firstColumn = i == 1 ? 1 : 0;
      quad(a, b, krvn::point{b.x, b.y, 20}, krvn::point{a.x, a.y, 20});
      a = b;
    }
    for (int cap = 0; cap < 2; ++cap) {
      poly.poly.nverts = kDivs + 1;
      for (int i = 0; i <= kDivs; ++i) {
        poly.poly.verts[i] = krvn::point{ring[i].x, ring[i].y, cap * 20.0};
        if constexpr (kFlags) poly.poly.edgeflags[i] = 1;
      }
      cb(c, poly, nrm, 1, 0, 0, &m);
    }
    return;
  }
  // Sphere (18 latitude bands) or torus (36 tube bands) ring by ring.
  const int bands = kind == krvn::kEntSphere ? kDivs / 2 : kDivs;
  krvn::point kept[kDivs + 1] = {};
  for (int band = 0; band <= bands; ++band) {
    const double t = kind == krvn::kEntSphere ? -kTwoPi / 4 + band * s : band * s;
    const double rr = kind == krvn::kEntSphere ? 10 * std::cos(t) : 10 + 3 * std::cos(t);
    const double z = kind == krvn::kEntSphere ? 10 * std::sin(t) : 3 * std::sin(t);
    krvn::point cur{rr, 0, z};
    krvn::point old = kept[0];
    kept[0] = cur;
    for (int i = 1; i <= kDivs; ++i) {
      const krvn::point next{cur.x * cs - cur.y * sn, cur.y * cs + cur.x * sn, z};
      firstColumn = i == 1 ? 1 : 0;
      if (band > 0) quad(cur, next, kept[i], old);
      old = kept[i];
      kept[i] = next;
      cur = next;
    }
    if (band > 0) lower = 0;
  }
}

// Processor time of this thread: on a loaded machine the wall clock would
// measure the other processes as well.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Tessellate(benchmark::State& state, int32_t kind) {
  const std::vector<krvn::EntRecord> ents = Solids(kind);
  krvn::PipeCtx ctx;
  krvn::pipe_reset(ctx);
  Tally tally;
  ctx.owner = &tally;
  krvn::mat4 ident;
  krvn::setident(ident);
  krvn::EntRecord reused;
  krvn::ent_init(reused, krvn::kEntPolygon);
  double tessSeconds = 0, plainSeconds = 0, flagsSeconds = 0;
  // Both sides call the callback through the pointer, as a consumer does.
  krvn::TessCallback callback = &CountPolygon;
  benchmark::DoNotOptimize(callback);
  int64_t tessFacets = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    tally.facets = 0;
    for (const krvn::EntRecord& e : ents) krvn::poly3_ent(ctx, e, ident, callback, 0);
    tessFacets += tally.facets;
    const double t1 = ThreadSeconds();
    for (const krvn::EntRecord& e : ents) {
      const krvn::mat4 m = e.matrix;
      PlainRings<false>(ctx, reused, kind, m, callback);
    }
    const double t2 = ThreadSeconds();
    for (const krvn::EntRecord& e : ents) {
      const krvn::mat4 m = e.matrix;
      PlainRings<true>(ctx, reused, kind, m, callback);
    }
    const double t3 = ThreadSeconds();
    tessSeconds += t1 - t0;
    plainSeconds += t2 - t1;
    flagsSeconds += t3 - t2;
    benchmark::DoNotOptimize(tally.sum);
  }
  state.counters["facets_per_s"] = tessSeconds > 0 ? static_cast<double>(tessFacets) / tessSeconds : 0;
  state.counters["ratio"] = plainSeconds > 0 ? tessSeconds / plainSeconds : 0;
  state.counters["ratio_with_flags"] = flagsSeconds > 0 ? tessSeconds / flagsSeconds : 0;
}

void BM_Cylinders(benchmark::State& state) { Tessellate(state, krvn::kEntCylinder); }
void BM_Spheres(benchmark::State& state) { Tessellate(state, krvn::kEntSphere); }
void BM_Tori(benchmark::State& state) { Tessellate(state, krvn::kEntTorus); }

// ---- surfaces of revolution -------------------------------------------------------------------

constexpr int kProfilePoints = 8;
constexpr krvn::point kProfile[kProfilePoints] = {{2, 0, 0}, {3, 1, 0}, {3, 2, 0}, {2.5, 3, 0},
                                                  {2, 4, 0}, {3, 5, 0}, {3.5, 6, 0}, {2, 7, 0}};

struct RevolutionDrawing {
  krvn::TKVMemoryStream stream;
  krvn::TKVAddrSpace space;
  std::vector<krvn::EntRecord> ents;
  bool ok = false;
};

RevolutionDrawing& Revolutions() {
  static RevolutionDrawing& d = *new RevolutionDrawing;  // left to the end of the process
  static bool made = false;
  if (made) return d;
  made = true;
  if (!krvn::addrSpcCreate("tessbench", &d.space, &d.stream)) return d;
  krvn::SetActiveAddrSpace(&d.space);
  krvn::SavevarApplyDefaults(krvn::Savevar, krvn::ScaleTable);
  krvn::SvApplyDefaults(krvn::Sv, krvn::Savevar);
  krvn::entprops_init(krvn::StateRec.props);
  for (int i = 0; i < kCount; ++i) {
    krvn::EntRecord e;
    krvn::ent_init(e, krvn::kEntRevolution);
    krvn::lgl_addr first = krvn::NilAddr(), last = krvn::NilAddr();
    for (const krvn::point& p : kProfile) {
      krvn::PvertRecord v;
      krvn::polyvert_init(v);
      v.pnt = p;
      if (!krvn::polyvert_add(v, first, last)) return d;
    }
    krvn::EntRevolution r{};
    r.revval1 = 0;
    r.revval2 = kTwoPi;
    r.divs1 = kDivs;
    r.divs2 = kDivs;
    r.vfirst = first;
    r.vlast = last;
    r.revflag = 0;
    e.rev = r;
    krvn::mat4 m;
    krvn::settran(m, i * 30.0, 0, 0);
    e.matrix = m;
    d.ents.push_back(e);
  }
  d.ok = true;
  return d;
}

// The plain loop: every profile segment swept in quads of rotated points.
void PlainRevolution(krvn::PipeCtx& c, krvn::EntRecord& poly, const krvn::mat4& m, krvn::TessCallback cb) {
  const double s = kTwoPi / kDivs, cs = std::cos(s), sn = std::sin(s);
  for (int k = 0; k + 1 < kProfilePoints; ++k) {
    const krvn::point p = kProfile[k], q = kProfile[k + 1];
    double pc = p.x, ps = 0, qc = q.x, qs = 0;
    for (int i = 0; i < kDivs; ++i) {
      const double pc2 = pc * cs - ps * sn, ps2 = ps * cs + pc * sn;
      const double qc2 = qc * cs - qs * sn, qs2 = qs * cs + qc * sn;
      poly.poly.nverts = 4;
      poly.poly.verts[0] = krvn::point{pc, ps, p.y};
      poly.poly.verts[1] = krvn::point{qc, qs, q.y};
      poly.poly.verts[2] = krvn::point{qc2, qs2, q.y};
      poly.poly.verts[3] = krvn::point{pc2, ps2, p.y};
      cb(c, poly, poly, 0, 1, 0, &m);
      pc = pc2;
      ps = ps2;
      qc = qc2;
      qs = qs2;
    }
  }
}

void BM_Revolutions(benchmark::State& state) {
  RevolutionDrawing& d = Revolutions();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be set up");
    return;
  }
  krvn::PipeCtx ctx;
  krvn::pipe_reset(ctx);
  Tally tally;
  ctx.owner = &tally;
  krvn::mat4 ident;
  krvn::setident(ident);
  krvn::EntRecord reused;
  krvn::ent_init(reused, krvn::kEntPolygon);
  double tessSeconds = 0, plainSeconds = 0;
  krvn::TessCallback callback = &CountPolygon;
  benchmark::DoNotOptimize(callback);
  int64_t tessFacets = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    tally.facets = 0;
    for (const krvn::EntRecord& e : d.ents) krvn::poly3_ent(ctx, e, ident, callback, 0);
    tessFacets += tally.facets;
    const double t1 = ThreadSeconds();
    for (const krvn::EntRecord& e : d.ents) {
      const krvn::mat4 m = e.matrix;
      PlainRevolution(ctx, reused, m, callback);
    }
    const double t2 = ThreadSeconds();
    tessSeconds += t1 - t0;
    plainSeconds += t2 - t1;
    benchmark::DoNotOptimize(tally.sum);
  }
  state.counters["facets_per_s"] = tessSeconds > 0 ? static_cast<double>(tessFacets) / tessSeconds : 0;
  state.counters["ratio"] = plainSeconds > 0 ? tessSeconds / plainSeconds : 0;
}

// ---- slabs ----------------------------------------------------------------------------------------

constexpr int kSlabVerts = 32;

std::vector<krvn::EntRecord> Slabs() {
  std::vector<krvn::EntRecord> out(kCount);
  for (int i = 0; i < kCount; ++i) {
    krvn::EntRecord& e = out[static_cast<size_t>(i)];
    krvn::ent_init(e, krvn::kEntSlab);
    krvn::EntPolygon p = e.poly;
    p.nverts = kSlabVerts;
    for (int k = 0; k < kSlabVerts; ++k) {
      const double a = kTwoPi * k / kSlabVerts;
      p.verts[k] = krvn::point{i * 30.0 + 10 * std::cos(a), 10 * std::sin(a), 0};
      p.edgeflags[k] = 1;
    }
    p.top = krvn::point{p.verts[0].x, p.verts[0].y, 5};
    p.isslab = 1;
    e.poly = p;
  }
  return out;
}

void BM_Slabs(benchmark::State& state) {
  // The drawing state the switches are read from.
  if (!Revolutions().ok) {
    state.SkipWithError("the drawing could not be set up");
    return;
  }
  const std::vector<krvn::EntRecord> ents = Slabs();
  krvn::PipeCtx ctx;
  krvn::pipe_reset(ctx);
  Tally tally;
  ctx.owner = &tally;
  // A view from above and to the side: half the walls and one cap kept.
  krvn::mat4 rx, rz, view;
  krvn::setrotate(rx, 2.5, 0);
  krvn::setrotate(rz, 0.4, 2);
  krvn::matmmat(rz, rx, view);
  krvn::TessCallback callback = &CountPolygon;
  benchmark::DoNotOptimize(callback);
  krvn::SetCullBackFaces(true);
  double culledSeconds = 0, plainSeconds = 0;
  int64_t culledFacets = 0, plainFacets = 0;
  for (auto _ : state) {
    krvn::ViewDependentTess = 1;
    const double t0 = ThreadSeconds();
    tally.facets = 0;
    for (const krvn::EntRecord& e : ents) krvn::poly3_ent(ctx, e, view, callback, 0);
    culledFacets += tally.facets;
    krvn::ViewDependentTess = 0;
    const double t1 = ThreadSeconds();
    tally.facets = 0;
    for (const krvn::EntRecord& e : ents) krvn::poly3_ent(ctx, e, view, callback, 0);
    plainFacets += tally.facets;
    const double t2 = ThreadSeconds();
    culledSeconds += t1 - t0;
    plainSeconds += t2 - t1;
    benchmark::DoNotOptimize(tally.sum);
  }
  krvn::ViewDependentTess = 0;
  state.counters["culled_faces_per_s"] = culledSeconds > 0 ? static_cast<double>(culledFacets) / culledSeconds : 0;
  state.counters["plain_faces_per_s"] = plainSeconds > 0 ? static_cast<double>(plainFacets) / plainSeconds : 0;
  state.counters["ratio"] = plainSeconds > 0 ? culledSeconds / plainSeconds : 0;
}

BENCHMARK(BM_Cylinders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spheres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tori)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Revolutions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slabs)->Unit(benchmark::kMillisecond);

}  // namespace
