// The macro language's outline built-ins: fences built from a macro's point
// arrays of 36 points, the boundary around a point taken out of the drawing
// as a fence, and the polyline vertex chains and voids such outlines are
// made of. A macro holds a vertex in its 48-byte legacy form and a void in
// the 578-byte entity form; a chain is named by its first and last vertex
// addresses, which the chain built-ins update in the macro's variables.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_measures.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/fences.h"
#include "macro/builtins/macro_builtins.h"
#include "draw2d/parallel.h"
#include "draw2d/polyline_voids.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/record_transfers.h"

namespace krvn {

namespace {
namespace evm_fences {

using namespace evm_operands;

constexpr int32_t kMacroFencePoints = 36;
using MacroPoints = std::array<point, kMacroFencePoints>;

MacroPoints ReadPoints(int32_t address) {
  MacroPoints p{};
  evm_rdpnts36(address, p.data());
  return p;
}

void BuiltinMakeFence(int32_t&) {
  const double width = evm_popreal();
  const int32_t out = PopAddr();
  const int16_t count = evm_popint();
  const int32_t in = PopAddr();
  if (Failed()) return;
  const MacroPoints points = ReadPoints(in);
  MacroPoints fence = ReadPoints(out);
  if (Failed()) return;
  MakeFence(points.data(), std::clamp<int32_t>(count, 0, kMacroFencePoints), fence.data(), width);
  evm_wrpnts36(out, fence.data());
}

void BuiltinPlaneWallFence(int32_t&) {
  const int32_t count = PopAddr();
  const int32_t out = PopAddr();
  point p[6];
  for (int i = 5; i >= 0; --i) p[i] = PopPnt();
  if (Failed()) return;
  MacroPoints fence = ReadPoints(out);
  int32_t n = 0;
  Plane_Wall_Fence(p[0], p[1], p[2], p[3], p[4], p[5], fence.data(), n);
  evm_wrpnts36(out, fence.data());
  evm_wrint(count, static_cast<int16_t>(n));
}

void BuiltinRoundWallFence(int32_t&) {
  RoundWallFence r{};
  const int32_t count = PopAddr();
  const int32_t out = PopAddr();
  r.end2 = evm_popreal();
  r.start2 = evm_popreal();
  r.radius2 = evm_popreal();
  r.centre2 = PopPnt();
  r.end1 = evm_popreal();
  r.start1 = evm_popreal();
  r.radius1 = evm_popreal();
  r.centre1 = PopPnt();
  for (int i = 5; i >= 0; --i) r.p[i] = PopPnt();
  if (Failed()) return;
  MacroPoints fence = ReadPoints(out);
  int32_t n = 0;
  r.out = fence.data();
  r.count = &n;
  Round_Wall_Fence(r);
  evm_wrpnts36(out, fence.data());
  evm_wrint(count, static_cast<int16_t>(n));
}

// The traced boundary's vertices, taken out of the drawing (at most 36; the
// rest stay in the chain). With bulges, a point's z is the bulge of the
// segment it starts (0 for a straight one) in place of its height.
int32_t TakeBoundary(lgl_addr first, lgl_addr last, MacroPoints& points, bool bulges = false) {
  int32_t n = 0;
  PvertRecord v;
  while (n < kMacroFencePoints && !isnil(first) && polyvert_get(v, first, first)) {
    point p = v.pnt;
    if (bulges) p.z = v.shape == kPvertArc ? double{v.bulge} : 0.0;
    points[static_cast<size_t>(n++)] = p;
    const lgl_addr next = v.next;
    if (!polyvert_del(v, first, last)) break;
    first = next;
  }
  return n;
}

// The fence starts at its lowest point, then leftmost.
void StartAtLowest(MacroPoints& p, int32_t n) {
  if (n < 2) return;
  int32_t low = 0;
  for (int32_t i = 1; i < n; ++i) {
    const point& a = p[static_cast<size_t>(i)];
    const point& b = p[static_cast<size_t>(low)];
    if (a.y < b.y || (a.y == b.y && a.x < b.x)) low = i;
  }
  std::rotate(p.begin(), p.begin() + low, p.begin() + n);
}

void BuiltinBoundaryPts(int32_t&) {
  const int32_t out = PopAddr();
  const point seed = PopPnt();
  if (Failed()) return;
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(buf, token);
  MacroPoints fence = ReadPoints(out);
  lgl_addr first = NilAddr(), last = NilAddr();
  int32_t n = 0;
  if (boundary_search(seed, first, last) > 0) {
    MacroPoints traced{};
    n = TakeBoundary(first, last, traced);
    MakeFence(traced.data(), n, fence.data(), 0);
    StartAtLowest(fence, n);
  }
  evm_wrpnts36(out, fence.data());
  evm_pushint(static_cast<int16_t>(n));
  UndoEndNested(buf, token);
}

// The boundary as a closed polyline on the current layer, its straight and
// arc segments as traced. The store takes no polyline without vertices:
// the chain is made first and released again when the polyline cannot be
// stored.
bool StoreBoundaryPolyline(const MacroPoints& points, int32_t n, EntRecord& e) {
  ent_init(e, kEntPolyline);
  e.pline.closed = 1;
  e.pline.z1 = SavevarZBase();
  e.pline.z2 = SavevarZHeight();
  lgl_addr first = NilAddr(), last = NilAddr();
  for (int32_t i = 0; i < n; ++i) {
    const point p = points[static_cast<size_t>(i)];
    PvertRecord v;
    polyvert_init(v);
    v.pnt = point{p.x, p.y, 0};
    v.shape = p.z != 0 ? kPvertArc : kPvertStraight;
    v.bulge = p.z;
    if (!polyvert_add(v, first, last)) break;
  }
  e.pline.vfirst = first;
  e.pline.vlast = last;
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) return true;
  polyvert_delall(ActiveAddrSpace(), first, last);
  return false;
}

void BuiltinBoundaryPline(int32_t&) {
  const int32_t address = PopAddr();
  const int16_t colour = evm_popint();
  const double offset = evm_popreal();
  const point seed = PopPnt();
  if (Failed()) return;
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(buf, token);
  EntRecord e = ReadEnt(address);
  if (Failed()) return UndoEndNested(buf, token);
  lgl_addr first = NilAddr(), last = NilAddr();
  if (boundary_search(seed, first, last) <= 0) {
    UndoEndNested(buf, token);
    ent_clear(e);
    evm_wrent(e, address);
    evm_pushbool(false);
    return;
  }
  MacroPoints traced{}, outline{};
  const int32_t n = TakeBoundary(first, last, traced, true);
  MakeFence(traced.data(), n, outline.data(), 0);
  StartAtLowest(outline, n);
  UndoEndNested(buf, token);

  if (!StoreBoundaryPolyline(outline, n, e)) {
    evm_wrent(e, address);
    evm_pushbool(false);
    return;
  }
  e.color = colour;
  ent_update(e);
  // The offset outline replaces the copy's vertices; the traced polyline
  // itself goes.
  EntRecord copy;
  ent_clear(copy);
  if (!ent_copy(e, copy, false, false)) {
    evm_wrent(e, address);
    evm_pushbool(false);
    return;
  }
  if (!isnil(copy.pline.voidfirst)) plvoid_delall(copy);
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr copyFirst = copy.pline.vfirst, copyLast = copy.pline.vlast;
  const lgl_addr source = e.pline.vfirst;
  pline_offset(true, source, space, false, true, space, copyFirst, copyLast, offset);
  copy.pline.vfirst = copyFirst;
  copy.pline.vlast = copyLast;
  ent_update(copy);
  ent_del(e);
  evm_wrent(copy, address);
  evm_pushbool(true);
}

}  // namespace evm_fences

namespace evm_vertices {

using namespace evm_operands;

constexpr int32_t kErrChain = 1613;

PvertRecord ReadPvert(int32_t address) {
  PvertRecord v;
  polyvert_init(v);
  evm_rdpvert(v, address);
  return v;
}

void BuiltinPolyvertInit(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  PvertRecord v;
  polyvert_init(v);
  evm_wrpvert(v, address);
}

// v, first and last, read; the chain's anchors written back after op.
template <typename Op>
void ChainChange(int32_t vAddress, int32_t firstAddress, int32_t lastAddress, Op op) {
  if (Failed()) return;
  PvertRecord v = ReadPvert(vAddress);
  lgl_addr first = evm_rdaddr(firstAddress), last = evm_rdaddr(lastAddress);
  if (Failed()) return;
  if (!op(v, first, last)) return evm_error(kErrChain);
  evm_wrpvert(v, vAddress);
  evm_wraddr(firstAddress, first);
  evm_wraddr(lastAddress, last);
}

void BuiltinPolyvertAdd(int32_t&) {
  const int32_t last = PopAddr();
  const int32_t first = PopAddr();
  const int32_t v = PopAddr();
  ChainChange(v, first, last, [](PvertRecord& r, lgl_addr& f, lgl_addr& l) { return polyvert_add(r, f, l); });
}

void BuiltinPolyvertIns(int32_t&) {
  const int32_t last = PopAddr();
  const int32_t first = PopAddr();
  const lgl_addr after = evm_popaddr();
  const int32_t v = PopAddr();
  ChainChange(v, first, last,
              [after](PvertRecord& r, lgl_addr& f, lgl_addr& l) { return polyvert_ins(r, after, f, l); });
}

// A vertex that is no longer there leaves the chain as it was.
void BuiltinPolyvertDel(int32_t&) {
  const int32_t last = PopAddr();
  const int32_t first = PopAddr();
  const int32_t v = PopAddr();
  if (Failed()) return;
  PvertRecord r = ReadPvert(v);
  lgl_addr f = evm_rdaddr(first), l = evm_rdaddr(last);
  if (Failed() || isnil(r.addr)) return;
  PvertRecord stored;
  if (!polyvert_get(stored, r.addr, f)) return;
  polyvert_del(stored, f, l);
  evm_wraddr(first, f);
  evm_wraddr(last, l);
}

void BuiltinPolyvertGet(int32_t&) {
  evm_popaddr();  // taken, not used
  const lgl_addr first = evm_popaddr();
  const lgl_addr p = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  PvertRecord v;
  const bool read = !isnil(p) && polyvert_get(v, p, first);
  if (read) evm_wrpvert(v, address);
  evm_pushbool(read);
}

void BuiltinPolyvertUpdate(int32_t&) {
  const PvertRecord v = ReadPvert(PopAddr());
  if (!Failed() && !isnil(v.addr)) polyvert_update(v);
}

void BuiltinPolyvertCopy(int32_t&) {
  int32_t a[4];
  for (int i = 3; i >= 0; --i) a[i] = PopAddr();
  if (Failed()) return;
  lgl_addr from1 = evm_rdaddr(a[0]), from2 = evm_rdaddr(a[1]), to1 = evm_rdaddr(a[2]), to2 = evm_rdaddr(a[3]);
  if (Failed()) return;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!polyvert_copy(from1, to1, to2, space, space)) return evm_error(kErrChain);
  evm_wraddr(a[0], from1);
  evm_wraddr(a[1], from2);
  evm_wraddr(a[2], to1);
  evm_wraddr(a[3], to2);
}

void BuiltinPolyvertCount(int32_t&) {
  const lgl_addr first = evm_popaddr();
  if (!Failed()) evm_pushint(static_cast<int16_t>(isnil(first) ? 0 : polyvert_count(first)));
}

void BuiltinBulgeToArc(int32_t&) {
  const int32_t dir = PopAddr();
  const int32_t r3 = PopAddr();
  const int32_t r2 = PopAddr();
  const int32_t r1 = PopAddr();
  const int32_t centre = PopAddr();
  const double bulge = evm_popreal();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  if (Failed()) return;
  point c{};
  double radius = 0, start = 0, end = 0;
  bool ccw = false;
  bulge_to_arc(p1, p2, bulge, c, radius, start, end, ccw);
  evm_wrpnt(centre, c);
  evm_wrreal(r1, radius);
  evm_wrreal(r2, start);
  evm_wrreal(r3, end);
  evm_wrbyte(dir, ccw ? 1 : 0);
}

void BuiltinArcToBulge(int32_t&) {
  const int32_t bulge = PopAddr();
  const int32_t p2 = PopAddr();
  const int32_t p1 = PopAddr();
  const bool dir = evm_popbool();
  const double c = evm_popreal();
  const double b = evm_popreal();
  const double a = evm_popreal();
  const point centre = PopPnt();
  if (Failed()) return;
  point s{}, e{};
  double bl = 0;
  arc_to_bulge(centre, a, b, c, dir, s, e, bl);
  evm_wrpnt(p1, s);
  evm_wrpnt(p2, e);
  evm_wrreal(bulge, bl);
}

void BuiltinPolyvert2ent(int32_t&) {
  const int32_t entAddress = PopAddr();
  const PvertRecord v = ReadPvert(PopAddr());
  ChangeEnt(entAddress, [&v](EntRecord& e) { polyvert2ent(v, e); });
}

void BuiltinEnt2polyvert(int32_t&) {
  const bool option = evm_popbool();
  const int32_t vAddress = PopAddr();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed()) return;
  PvertRecord v = ReadPvert(vAddress);
  ent2polyvert(e, v, option);
  evm_wrpvert(v, vAddress);
}

void BuiltinDisfrompolyvert(int32_t&) {
  const point p = PopPnt();
  const PvertRecord v = ReadPvert(PopAddr());
  if (!Failed()) evm_pushreal(disfrompolyvert(v, p));
}

void BuiltinPolyvertArea(int32_t&) {
  const lgl_addr last = evm_popaddr();
  const lgl_addr first = evm_popaddr();
  if (!Failed()) evm_pushreal(polyvert_area(first, last));
}

void BuiltinPolyvertPerim(int32_t&) {
  const lgl_addr last = evm_popaddr();
  const lgl_addr first = evm_popaddr();
  if (!Failed()) evm_pushreal(polyvert_perim(first, last));
}

void BuiltinPlineCentroid(int32_t&) {
  const bool add = evm_popbool();
  const bool set = evm_popbool();
  const int32_t centroid = PopAddr();
  const int32_t sum = PopAddr();
  const int32_t area = PopAddr();
  const lgl_addr last = evm_popaddr();
  const lgl_addr first = evm_popaddr();
  if (Failed()) return;
  double a = evm_rdreal(area);
  point moments = evm_rdpnt(sum);
  point c = evm_rdpnt(centroid);
  pline_centroid(first, last, a, moments, c, set, add);
  evm_wrreal(area, a);
  evm_wrpnt(sum, moments);
  evm_wrpnt(centroid, c);
}

// ---- voids ----

EntRecord ReadVoid(int32_t address) {
  EntRecord v;
  ent_clear(v);
  evm_rdvoid(v, address);
  return v;
}

void BuiltinVoidInit(int32_t&) {
  const int32_t vAddress = PopAddr();
  const EntRecord owner = ReadEnt(PopAddr());
  if (Failed()) return;
  EntRecord v;
  ent_clear(v);
  void_init(owner, v);
  evm_wrent(v, vAddress);
}

void BuiltinVoidAdd(int32_t&) {
  const int32_t vAddress = PopAddr();
  const int32_t ownerAddress = PopAddr();
  if (Failed()) return;
  EntRecord owner = ReadEnt(ownerAddress);
  EntRecord v = ReadVoid(vAddress);
  if (Failed()) return;
  const bool added = void_add(owner, v);
  evm_wrent(owner, ownerAddress);
  evm_wrent(v, vAddress);
  evm_pushbool(added);
}

void BuiltinVoidUpdate(int32_t&) {
  EntRecord v = ReadVoid(PopAddr());
  if (!Failed() && !isnil(v.addr)) void_update(v);
}

void BuiltinVoidGet(int32_t&) {
  const lgl_addr p = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  EntRecord v;
  const bool read = !isnil(p) && void_get(v, p);
  if (read) evm_wrent(v, address);
  evm_pushbool(read);
}

// The store's own error for a void that is not there ends the macro.
void BuiltinVoidGetDi(int32_t&) {
  const lgl_addr p = evm_popaddr();
  const int32_t address = PopAddr();
  if (Failed()) return;
  EntRecord v;
  void_get_di(v, p);
  evm_wrent(v, address);
}

void BuiltinVoidDel(int32_t&) {
  const int32_t vAddress = PopAddr();
  const int32_t ownerAddress = PopAddr();
  if (Failed()) return;
  EntRecord owner = ReadEnt(ownerAddress);
  EntRecord v = ReadVoid(vAddress);
  if (Failed() || isnil(v.addr)) return;
  void_del(owner, v);
  evm_wrent(owner, ownerAddress);
}

void BuiltinVoidDelall(int32_t&) {
  ChangeEnt(PopAddr(), [](EntRecord& owner) { void_delall(owner); });
}

void BuiltinPlvoidAbsorb(int32_t&) {
  const bool redraw = evm_popbool();
  const int32_t sourceAddress = PopAddr();
  const int32_t targetAddress = PopAddr();
  if (Failed()) return;
  EntRecord target = ReadEnt(targetAddress);
  EntRecord source = ReadEnt(sourceAddress);
  if (Failed()) return;
  int32_t count = 0;
  plvoid_absorb(target, source, count, redraw);
  evm_wrent(target, targetAddress);
  evm_wrent(source, sourceAddress);
}

}  // namespace evm_vertices
}  // namespace

void RegisterFenceBuiltins() {
  using namespace evm_fences;
  RegisterEvmEntries({
      {3, 146, &BuiltinMakeFence},
      {3, 147, &BuiltinPlaneWallFence},
      {3, 148, &BuiltinRoundWallFence},
      {2, 145, &BuiltinBoundaryPts},
      {2, 146, &BuiltinBoundaryPline},
  });
}

void RegisterVertexBuiltins() {
  using namespace evm_vertices;
  RegisterEvmEntries({
      {1, 199, &BuiltinPolyvertInit},  {1, 200, &BuiltinPolyvertAdd},     {1, 213, &BuiltinPolyvertIns},
      {1, 201, &BuiltinPolyvertGet},   {1, 202, &BuiltinPolyvertDel},     {1, 203, &BuiltinPolyvertUpdate},
      {1, 204, &BuiltinPolyvertCopy},  {1, 205, &BuiltinPolyvertCount},   {1, 206, &BuiltinBulgeToArc},
      {1, 207, &BuiltinArcToBulge},    {1, 208, &BuiltinPolyvert2ent},    {1, 209, &BuiltinEnt2polyvert},
      {1, 214, &BuiltinDisfrompolyvert}, {1, 225, &BuiltinPolyvertArea},  {1, 226, &BuiltinPolyvertPerim},
      {1, 227, &BuiltinPlineCentroid}, {1, 96, &BuiltinVoidInit},         {1, 97, &BuiltinVoidAdd},
      {1, 98, &BuiltinVoidUpdate},     {1, 99, &BuiltinVoidGet},          {1, 101, &BuiltinVoidGetDi},
      {1, 100, &BuiltinVoidDel},       {1, 102, &BuiltinVoidDelall},      {2, 161, &BuiltinPlvoidAbsorb},
  });
}

}  // namespace krvn
