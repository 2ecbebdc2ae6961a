#include "database/poly_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/message_lines.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_extents.h"
#include "database/void_chains.h"
#include "database/stored_entity.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Step codes of the vertex operations.
constexpr int32_t kStepAdd = 72;
constexpr int32_t kStepRead = 73;
constexpr int32_t kStepReadNext = 74;
constexpr int32_t kStepWrite = 75;
constexpr int32_t kStepUnlinkPrev = 76;
constexpr int32_t kStepUnlinkNext = 77;
constexpr int32_t kStepReadFirst = 79;

TKVAddrSpace* SpaceOfPolyVertices(const PvertRecord& v) { return AddrSpaceFromId(v.addrSpace); }

bool RepairOn() { return Shell().RepairSwitch(); }

// The stored fields of the vertex at addr, normalised; nextPnt and isLast
// are left clear. False unless addr is a used block of the space.
bool ReadStored(TKVAddrSpace* space, lgl_addr addr, PvertRecord& v) {
  uint8_t b[kBlockSize];
  if (isnil(addr) || !StoredBlockRead(space, addr, b)) return false;
  std::memset(&v, 0, sizeof v);
  v.addrSpace = AddrSpaceIdOf(space);
  v.addr = addr;
  v.next = Get<lgl_addr>(b, kPvertStoredNext);
  v.prev = Get<lgl_addr>(b, kPvertStoredPrev);
  v.shape = b[kPvertStoredShape];
  v.segFlag = b[kPvertStoredFlag] > 1 ? 0 : b[kPvertStoredFlag];
  v.bulge = Get<double>(b, kPvertStoredBulge);
  v.pnt = Get<point>(b, kPvertStoredPoint);
  if (v.shape == kPvertArc && std::fabs(v.bulge) < kPvertMinBulge) {
    v.shape = kPvertStraight;
    v.bulge = 0.0;
  }
  return true;
}

bool StoredPoint(TKVAddrSpace* space, lgl_addr addr, point& p) {
  uint8_t b[kBlockSize];
  if (isnil(addr) || !StoredBlockRead(space, addr, b)) return false;
  p = Get<point>(b, kPvertStoredPoint);
  return true;
}

// Writes the stored fields; the link and bytes 28 to 31 stay as they are.
void WriteStored(TKVAddrSpace* space, const PvertRecord& v) {
  // Page 0 offset 0 is the page header: a record address there is nil.
  if (!space || !addrSpcValid(space, v.addr)) raise_dberr(kDbErrNilPage);
  uint8_t* b = addrSpcPtr(space, v.addr, true);
  Put(b, kPvertStoredNext, v.next);
  Put(b, kPvertStoredPrev, v.prev);
  b[kPvertStoredShape] = static_cast<uint8_t>(v.shape);
  b[25] = 0;
  b[kPvertStoredFlag] = v.segFlag > 1 ? 0 : v.segFlag;
  b[27] = 0;
  Put(b, kPvertStoredBulge, v.bulge);
  Put(b, kPvertStoredPoint, v.pnt);
}

// Releases the vertex's one block. The link of a vertex block is not used,
// so a damaged one must not take other records' blocks with it.
void FreeVertexBlock(TKVAddrSpace* space, lgl_addr addr) { addrSpcFreeSlot(space, addr); }

bool ReadVertex(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space, bool safe) {
  StepCodeScope step(kStepRead);
  PvertRecord r;
  if (!ReadStored(space, addr, r)) return false;
  if (!isnil(r.next)) {
    step.Set(kStepReadNext);
    point np;
    if (StoredPoint(space, r.next, np)) {
      r.nextPnt = np;
      v = r;
      return true;
    }
    // A link that names no vertex ends the chain before this one, unless
    // the repair switch lets the vertex close to the first.
    if (!safe) return false;
  }
  step.Set(kStepReadFirst);
  point fp;
  r.nextPnt = StoredPoint(space, first, fp) ? fp : r.pnt;
  r.isLast = 1;
  v = r;
  return true;
}

void RecordAdded(const PvertRecord& v) { UndoHooks().PvertAdded(v); }

}  // namespace

// ---- records ----------------------------------------------------------------------------------

void polyvert_initin(TKVAddrSpace* space, PvertRecord& v) {
  std::memset(&v, 0, sizeof v);
  v.addrSpace = AddrSpaceIdOf(space);
  v.addr = NilAddr();
  v.next = NilAddr();
  v.prev = NilAddr();
}

void polyvert_init(PvertRecord& v) { polyvert_initin(ActiveAddrSpace(), v); }

bool polyvert_read(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space) {
  return ReadVertex(v, addr, first, space, RepairOn());
}

bool polyvert_readsafe(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space) {
  return ReadVertex(v, addr, first, space, true);
}

bool polyvert_get(PvertRecord& v, lgl_addr addr, lgl_addr first) {
  return polyvert_read(v, addr, first, ActiveAddrSpace());
}

void polyvert_readorfail(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space) {
  if (!polyvert_read(v, addr, first, space)) raise_dberr(kDbErrVertexFetch);
}

void polyvert_getorfail(PvertRecord& v, lgl_addr addr, lgl_addr first) {
  polyvert_readorfail(v, addr, first, ActiveAddrSpace());
}

void polyvert_write(const PvertRecord& v, bool withUndo) {
  StepCodeScope step(kStepWrite);
  if (withUndo) UndoHooks().PvertChanged(v);
  WriteStored(SpaceOfPolyVertices(v), v);
}

void polyvert_update(const PvertRecord& v) { polyvert_write(v, true); }

// ---- walking -----------------------------------------------------------------------------------

PvertWalk::PvertWalk(TKVAddrSpace* space, lgl_addr first) : space_(space), first_(first), cur_(first) {}

bool PvertWalk::Next(PvertRecord& v) {
  if (isnil(cur_) || !guard_.Visit(cur_)) return false;
  if (!polyvert_read(v, cur_, first_, space_)) {
    cur_ = NilAddr();
    return false;
  }
  cur_ = v.isLast ? NilAddr() : v.next;
  return true;
}

std::vector<PvertRecord> polyvert_readchain(TKVAddrSpace* space, lgl_addr first) {
  std::vector<PvertRecord> out;
  PvertWalk walk(space, first);
  PvertRecord v;
  while (walk.Next(v)) out.push_back(v);
  return out;
}

// ---- chains ------------------------------------------------------------------------------------

bool polyvert_addin(PvertRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  StepCodeScope step(kStepAdd);
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, 1, true)) return false;
  v.addr = head;
  v.addrSpace = AddrSpaceIdOf(space);
  if (isnil(first)) {
    first = head;
    v.prev = NilAddr();
  } else {
    PvertRecord lastV;
    if (!ReadStored(space, last, lastV)) {
      FreeVertexBlock(space, head);  // not linked: it would be lost otherwise
      raise_dberr(kDbErrVertexNeighbour);
    }
    lastV.next = head;
    WriteStored(space, lastV);
    v.prev = last;
  }
  v.next = NilAddr();
  last = head;
  WriteStored(space, v);
  RecordAdded(v);
  return true;
}

bool polyvert_addrun(PvertRecord* v, size_t n, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space) {
  if (n == 0) return true;
  // The first joins the chain as it stands, its last vertex read back.
  if (!polyvert_addin(v[0], first, last, space)) return false;
  // The blocks of the others are taken from one page at a time: the slots
  // one take per vertex would give, for the writes between those takes
  // take and free no block, and each page's first take still comes after
  // the writes of the vertices before it.
  lgl_addr heads[kSlotsPerPage];
  for (size_t i = 1; i < n;) {
    int32_t got;
    {
      StepCodeScope step(kStepAdd);
      got = blk_allocsingles(space, heads, static_cast<int32_t>(std::min<size_t>(n - i, kSlotsPerPage)));
    }
    if (got == 0) return false;
    for (int32_t k = 0; k < got; ++k, ++i) {
      StepCodeScope step(kStepAdd);
      const lgl_addr head = heads[k];
      PvertRecord& x = v[i];
      x.addr = head;
      x.addrSpace = AddrSpaceIdOf(space);
      x.prev = last;
      x.next = NilAddr();
      WriteStored(space, x);
      // The vertex before, as polyvert_addin rewrites it from its read-back
      // (normalised) fields with the new link: an arc of too small a bulge
      // reads as straight.
      uint8_t* b = addrSpcPtr(space, last, true);
      Put(b, kPvertStoredNext, head);
      if (b[kPvertStoredShape] == kPvertArc && std::fabs(Get<double>(b, kPvertStoredBulge)) < kPvertMinBulge) {
        b[kPvertStoredShape] = static_cast<uint8_t>(kPvertStraight);
        Put(b, kPvertStoredBulge, 0.0);
      }
      last = head;
      RecordAdded(x);
    }
  }
  return true;
}

bool polyvert_add(PvertRecord& v, lgl_addr& first, lgl_addr& last) {
  return polyvert_addin(v, first, last, ActiveAddrSpace());
}

bool polyvert_ins(PvertRecord& v, lgl_addr after, lgl_addr& first, lgl_addr& last) {
  StepCodeScope step(kStepAdd);
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, 1, true)) return false;
  v.addr = head;
  v.addrSpace = AddrSpaceIdOf(space);
  PvertRecord a;
  if (ReadStored(space, after, a)) {
    PvertRecord n;
    const bool hasNext = ReadStored(space, a.next, n);
    v.prev = after;
    v.next = hasNext ? a.next : NilAddr();
    a.next = head;
    WriteStored(space, a);
    if (hasNext) {
      n.prev = head;
      WriteStored(space, n);
    } else {
      last = head;
    }
  } else {
    PvertRecord f;
    v.prev = NilAddr();
    if (ReadStored(space, first, f)) {
      v.next = first;
      f.prev = head;
      WriteStored(space, f);
    } else {
      v.next = NilAddr();
      last = head;
    }
    first = head;
  }
  WriteStored(space, v);
  RecordAdded(v);
  return true;
}

bool polyvert_del(PvertRecord& v, lgl_addr& first, lgl_addr& last) {
  TKVAddrSpace* space = SpaceOfPolyVertices(v);
  uint8_t own[kBlockSize];
  // A record whose block is not in use is stale: unlinking by it would
  // change whatever now lies around that address.
  if (!StoredBlockRead(space, v.addr, own)) return false;
  UndoHooks().PvertDeleted(v);

  StepCodeScope step(kStepUnlinkPrev);
  PvertRecord p, n;
  const bool hasPrev = ReadStored(space, v.prev, p);
  const bool hasNext = ReadStored(space, v.next, n);
  if (!hasPrev) {
    first = hasNext ? v.next : NilAddr();
    if (hasNext) n.prev = NilAddr();
  } else {
    p.next = hasNext ? v.next : NilAddr();
  }
  step.Set(kStepUnlinkNext);
  if (!hasNext)
    last = hasPrev ? v.prev : NilAddr();
  else
    n.prev = hasPrev ? v.prev : NilAddr();
  if (hasPrev) WriteStored(space, p);
  if (hasNext) WriteStored(space, n);
  FreeVertexBlock(space, v.addr);
  return true;
}

void polyvert_delall(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  ChainWalkGuard guard;
  PvertRecord v;
  while (!isnil(first)) {
    if (!guard.Visit(first) || !ReadStored(space, first, v) || !polyvert_del(v, first, last)) break;
  }
  first = NilAddr();
  last = NilAddr();
}

bool polyvert_copychain(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, TKVAddrSpace* targetSpace,
                        TKVAddrSpace* sourceSpace) {
  // Read the whole source first: appending to the chain being read (a copy
  // into the same owner) must not feed the walk.
  for (PvertRecord v : polyvert_readchain(sourceSpace, sourceFirst)) {
    if (!polyvert_addin(v, targetFirst, targetLast, targetSpace)) return false;
  }
  return true;
}

bool polyvert_copy(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, TKVAddrSpace* targetSpace,
                   TKVAddrSpace* sourceSpace) {
  return polyvert_copychain(sourceFirst, targetFirst, targetLast, targetSpace, sourceSpace);
}

int32_t polyvert_countin(TKVAddrSpace* space, lgl_addr first) {
  ChainWalkGuard guard;
  int32_t n = 0;
  PvertRecord v;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ReadStored(space, a, v); a = v.next) ++n;
  return n;
}

int32_t polyvert_count(lgl_addr first) { return polyvert_countin(ActiveAddrSpace(), first); }

// ---- bulge maths --------------------------------------------------------------------------------

void bulgearc_calc(point p1, point p2, double b, point& centre, double& radius, double& startAng, double& endAng,
                   bool& ccw) {
  if (b == 0.0 || !std::isfinite(b)) {
    centre = p1;
    radius = 0.0;
    startAng = 0.0;
    endAng = 0.0;
    ccw = false;
    fixangs(startAng, endAng);
    return;
  }
  const double dx = p2.x - p1.x;
  const double dy = p2.y - p1.y;
  const double t = (1.0 - b * b) / (4.0 * b);
  centre.x = p1.x + dx * 0.5 - dy * t;
  centre.y = p1.y + dy * 0.5 + dx * t;
  centre.z = p1.z;
  radius = std::sqrt(dx * dx + dy * dy) * std::sqrt(t * t + 0.25);
  startAng = angle(centre, p1);
  endAng = angle(centre, p2);
  ccw = b > 0.0;
  fixangs(startAng, endAng);
}

void arc2bulge_calc(point centre, double radius, double s, double e, bool ccw, point& startPnt, point& endPnt,
                    double& bulge) {
  fixangs(s, e);
  double b = std::tan((e - s) / 4.0);
  startPnt = {centre.x + radius * std::cos(s), centre.y + radius * std::sin(s), centre.z};
  endPnt = {centre.x + radius * std::cos(e), centre.y + radius * std::sin(e), centre.z};
  if (ccw) {
    bulge = std::fabs(b);
  } else {
    if (b != 0.0) b = 1.0 / b;
    bulge = -std::fabs(b);
  }
}

void bulge_to_arc(point p1, point p2, double b, point& centre, double& radius, double& startAng, double& endAng,
                  bool& ccw) {
  bulgearc_calc(p1, p2, b, centre, radius, startAng, endAng, ccw);
}

void arc_to_bulge(point centre, double radius, double s, double e, bool ccw, point& startPnt, point& endPnt,
                  double& bulge) {
  arc2bulge_calc(centre, radius, s, e, ccw, startPnt, endPnt, bulge);
}

// ---- conversions ---------------------------------------------------------------------------------

void polyvert2ent(const PvertRecord& v, EntRecord& e) {
  const point p = v.pnt, q = v.nextPnt;
  if (v.shape == kPvertArc) {
    ent_init(e, kEntArc);
    point c;
    double r, s, en;
    bool ccw;
    bulgearc_calc(p, q, v.bulge, c, r, s, en, ccw);
    c.z = p.z;
    if (!ccw) swapaFloat(s, en);
    fixangs(s, en);
    e.circle.centre = c;
    e.circle.radius = r;
    e.circle.startang = s;
    e.circle.endang = en;
    e.circle.z1 = q.z;
    e.circle.z2 = q.z;
  } else {
    ent_init(e, kEntLine);
    e.line.p1 = p;
    e.line.p2 = q;
  }
}

void ent2polyvert(const EntRecord& e, PvertRecord& v, bool ccw) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      v.pnt = e.line.p1;
      v.nextPnt = e.line.p2;
      v.shape = kPvertStraight;
      v.bulge = 0.0;
      break;
    case kEntArc: {
      point sp, ep;
      double b;
      arc2bulge_calc(e.circle.centre, e.circle.radius, e.circle.startang, e.circle.endang, ccw, sp, ep, b);
      sp.z = e.circle.z1;
      ep.z = e.circle.z1;
      v.pnt = sp;
      v.nextPnt = ep;
      v.bulge = b;
      v.shape = kPvertArc;
      break;
    }
    case kEntPoint:
      v.pnt = point{e.marker.p1};
      v.shape = kPvertStraight;
      v.bulge = 0.0;
      v.isLast = 1;
      break;
    default:
      break;
  }
}

// ---- distances -----------------------------------------------------------------------------------

double dis_from_arc(point centre, double radius, double startAng, double endAng, point p) {
  if (ang_inarc(angle(centre, p), startAng, endAng)) {
    const double d = pnt_dist(centre, p) - radius;
    return d * d;
  }
  double x, y;
  point a{0, 0, 0}, b{0, 0, 0};
  pnt_polar(centre, radius, startAng, x, y);
  a.x = x;
  a.y = y;
  pnt_polar(centre, radius, endAng, x, y);
  b.x = x;
  b.y = y;
  return std::min(pnt_distsq(a, p), pnt_distsq(b, p));
}

double disfrompolyvert(const PvertRecord& v, point p) {
  if (v.shape == kPvertArc) {
    point c;
    double r, s, e;
    bool ccw;
    bulgearc_calc(v.pnt, v.nextPnt, v.bulge, c, r, s, e, ccw);
    if (!ccw) swapaFloat(s, e);
    fixangs(s, e);
    return dis_from_arc(c, r, s, e, p);
  }
  return dis_from_seg(v.pnt, v.nextPnt, p);
}

double polyvert_mindist(TKVAddrSpace* space, lgl_addr first, point p, bool closingToo) {
  double best = 2147483647.0;
  PvertWalk walk(space, first);
  PvertRecord v;
  while (walk.Next(v)) {
    if (v.isLast && !closingToo) continue;
    best = std::min(best, disfrompolyvert(v, p));
  }
  return best;
}

void polyvert_nearest(TKVAddrSpace* space, lgl_addr first, PvertRecord& out, point p, bool closingToo) {
  bool any = false;
  double best = 0.0;
  PvertWalk walk(space, first);
  PvertRecord v;
  while (walk.Next(v)) {
    if (v.isLast && !closingToo) continue;
    const double d = disfrompolyvert(v, p);
    if (!any || d < best) {
      any = true;
      best = d;
      out = v;
    }
  }
}

// ---- whole chains, polylines and the drawing -------------------------------------------------------

int32_t polyvert_dedupchain(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  int32_t deleted = 0;
  ChainWalkGuard guard;
  lgl_addr cur = first;
  PvertRecord v;
  while (!isnil(cur) && guard.Visit(cur) && polyvert_read(v, cur, first, space)) {
    const lgl_addr next = v.isLast ? NilAddr() : v.next;
    // The only vertex always closes onto itself; it stays.
    const bool only = v.isLast && eq_lgl_addr(v.addr, first);
    if (!only && samepnt2(v.pnt, v.nextPnt, 1e-12) && polyvert_del(v, first, last)) ++deleted;
    cur = next;
  }
  return deleted;
}

void pline_bakematrix(EntRecord& e) {
  const mat4 m = e.matrix;
  const bool mirror = mat_mirror2d(m);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  bool firstCall = true;
  lgl_addr curVoid = NilAddr(), lastVert, firstVert;
  while (pline_nextbound(firstCall, e, curVoid, lastVert, firstVert)) {
    for (PvertRecord v : polyvert_readchain(space, firstVert)) {
      point r = v.pnt;
      pnt_xform_xy(v.pnt, r, m);
      v.pnt = r;
      if (mirror && v.shape == kPvertArc) v.bulge = -v.bulge;
      polyvert_write(v, true);
    }
  }
  e.pline.z1 = e.pline.z1 + m.m[3][2];
  e.pline.z2 = e.pline.z2 + m.m[3][2];
  AtrRecord arrow;
  if (ent_getarrow(e, arrow)) {
    // The arrow record lies in the attribute's placement area; its head
    // size is the double at byte 4 of it.
    uint8_t* area = reinterpret_cast<uint8_t*>(&arrow) + offsetof(AtrRecord, dispPnt);
    Put(area, 4, Get<double>(area, 4) * mat_planscale(m));
    atr_update(arrow);
  }
  mat4 ident;
  setident(ident);
  e.matrix = ident;
}

void atrtext2ent(const AtrRecord& label, const EntRecord& e, EntRecord& text) {
  ent_init(text, kEntText);
  text.color = e.color;
  const uint8_t* v = reinterpret_cast<const uint8_t*>(&label) + offsetof(AtrRecord, value);
  uint8_t* t = reinterpret_cast<uint8_t*>(&text) + kEntHeaderSize;
  // The label's value area holds the text entity's fields in the entity's
  // own order: insertion point; knock-out, alignment, size, angle, slant and
  // aspect; font name; then the fields that follow the font name.
  std::memcpy(t + offsetof(EntText, p1), v, sizeof(point));
  std::memcpy(t + offsetof(EntText, knockout), v + 24, 36);
  std::memcpy(t + offsetof(EntText, font), v + 60, sizeof(PackedShortString<80>));
  std::memcpy(t + offsetof(EntText, ttf), v + 141, offsetof(EntText, text) - offsetof(EntText, ttf));
  if (e.kind == kEntPolyline) {
    text.text.z1 = e.pline.z1;
    text.text.z2 = e.pline.z2;
  }
}

bool polyvert_addstraight(point p, lgl_addr& first, lgl_addr& last) {
  if (!isnil(last)) {
    PvertRecord prev;
    if (polyvert_get(prev, last, first) && prev.shape != kPvertStraight) {
      prev.shape = kPvertStraight;
      prev.bulge = 0.0;
      polyvert_update(prev);
    }
  }
  PvertRecord v;
  polyvert_init(v);
  v.pnt = p;
  if (!polyvert_add(v, first, last)) {
    ShowErrMsg41();
    return false;
  }
  return true;
}

void plin_rect_corners(point w, point v, bool rotated, double snapAngle, point out[4]) {
  if (rotated) {
    const point u{std::cos(snapAngle), std::sin(snapAngle), 0.0};
    const point n{-u.y, u.x, 0.0};
    const double du = (v.x - w.x) * u.x + (v.y - w.y) * u.y;
    const double dn = (v.x - w.x) * n.x + (v.y - w.y) * n.y;
    out[0] = w;
    out[1] = point{w.x + du * u.x, w.y + du * u.y, w.z};
    out[2] = v;
    out[3] = point{w.x + dn * n.x, w.y + dn * n.y, v.z};
  } else {
    out[0] = w;
    out[1] = point{v.x, w.y, w.z};
    out[2] = v;
    out[3] = point{w.x, v.y, w.z};
  }
  point lo, hi;
  poly_fix(out, 4, lo, hi);
}

}  // namespace krvn
