// Copying and moving entities by a matrix: a drawing of mixed entities
// (lines, arcs, texts and closed polylines of 20 vertices in turn) is copied
// whole onto a second layer, each copy transformed by a rotation and a move
// and written back, as the copy command with a displacement does. Two drawing
// sizes show whether the cost per entity grows with the drawing; the counter
// gives entities per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/layers.h"
#include "database/poly_vertices.h"

namespace {

using namespace krvn;

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr source;
  lgl_addr target;
  std::vector<lgl_addr> entities;
};

void AddMixed(int i, lgl_addr layer, std::vector<lgl_addr>& out) {
  EntRecord e;
  const double x = static_cast<double>(i % 1000) * 10.0, y = static_cast<double>(i / 1000) * 10.0;
  switch (i % 4) {
    case 0:
      ent_init(e, kEntLine);
      e.line.p1 = point{x, y, 0};
      e.line.p2 = point{x + 5, y + 3, 0};
      break;
    case 1:
      ent_init(e, kEntArc);
      e.circle.centre = point{x, y, 0};
      e.circle.radius = 3;
      e.circle.startang = 0.2;
      e.circle.endang = 2.5;
      break;
    case 2:
      ent_init(e, kEntText);
      e.text.p1 = point{x, y, 0};
      e.text.size = 2;
      e.text.aspect = 1;
      e.text.text.set("Door 12");
      break;
    default: {
      ent_init(e, kEntPolyline);
      e.pline.closed = 1;
      lgl_addr f = NilAddr(), l = NilAddr();
      for (int k = 0; k < 20; ++k) {
        PvertRecord v;
        polyvert_init(v);
        const double a = 2.0 * M_PI * k / 20.0;
        v.pnt = point{x + 4 * std::cos(a), y + 4 * std::sin(a), 0};
        v.bulge = (k % 5 == 0) ? 0.2 : 0.0;
        v.shape = v.bulge != 0.0 ? kPvertArc : kPvertStraight;
        polyvert_add(v, f, l);
      }
      e.pline.vfirst = f;
      e.pline.vlast = l;
      break;
    }
  }
  if (ent_add2lyr(e, StateRec.props, layer)) out.push_back(e.addr);
}

void BM_CopyAndMove(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Drawing d;
  if (state.range(1) != 0) d.stream.Reserve(static_cast<int64_t>(n) * 2000);
  if (!addrSpcCreate("copybench", &d.space, &d.stream)) {
    state.SkipWithError("no space");
    return;
  }
  SetActiveAddrSpace(&d.space);
  entprops_init(StateRec.props);
  LyrRecord a, b;
  lyr_new(a);
  lyr_new(b);
  d.source = a.addr;
  d.target = b.addr;
  SetSavevarCurrentLayer(d.target);
  for (int i = 0; i < n; ++i) AddMixed(i, d.source, d.entities);

  mat4 M;
  setrotate(M, 0.3, 2);
  cattran(M, 100, 50, 0);
  int64_t done = 0;
  for (auto _ : state) {
    for (const lgl_addr& addr : d.entities) {
      EntRecord e, copy;
      if (!ent_get(e, addr, false) || !ent_copy(e, copy, true, false)) continue;
      if (ent_tranany(copy, M, true, false, 0)) ent_update(copy);
      ++done;
    }
  }
  state.counters["MB"] = static_cast<double>(d.stream.Size()) / 1e6;
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  SetActiveAddrSpace(nullptr);
  addrSpcClose(&d.space, false, false);
}
BENCHMARK(BM_CopyAndMove)->Args({10000, 0})->Args({100000, 0})->Args({10000, 1})->Args({100000, 1})->ArgNames({"entities", "reserved"})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
