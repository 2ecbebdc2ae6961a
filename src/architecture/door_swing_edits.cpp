#include "architecture/door_swing_edits.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "architecture/line_wall_cut.h"
#include "architecture/opening_settings.h"
#include "commands/menu_entries.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/redraw.h"

namespace krvn {

namespace {

// Ends the cut made are read back from the stored lines, so they meet
// these tests to the last bits; the margin only absorbs the rounding of a
// moved copy.
constexpr double kOnEdge = 1e-4;

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Distance in plan from p to the segment a b.
double ToSegment(point p, point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return PlanDist(p, point{a.x + t * dx, a.y + t * dy, 0});
}

// Distance in plan from p to the line through a and b.
double ToLine(point p, point a, point b) {
  const double len = PlanDist(a, b);
  if (len == 0) return PlanDist(p, a);
  return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
}

point Shifted(point p, point d) { return point{p.x + d.x, p.y + d.y, p.z + d.z}; }

// Every entity of the active drawing, on every layer; the walk moves on
// before the visitor runs.
template <typename F>
void ForEachStored(F&& visit) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  mode_allkinds(m);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    visit(e);
  }
}

void WriteMark(EntRecord& e, const DoorSwingMark& m) {
  AtrRecord r;
  ent_putstruct(e, kDoorSwingMarkName, &m, r, true, static_cast<int32_t>(sizeof m));
}

// The gap's end on a stored piece: its end nearer the opening's middle.
bool GapEnd(lgl_addr a, point mid, point& out) {
  EntRecord e;
  if (isnil(a) || !ent_get(e, a, false) || e.kind != kEntLine) return false;
  const point p{e.line.p1}, q{e.line.p2};
  out = PlanDist(p, mid) <= PlanDist(q, mid) ? p : q;
  return true;
}

struct Piece {
  lgl_addr addr;
  bool firstEnd;  // p1 lies on the gap's edge
};

}  // namespace

bool DoorSwingMarkOf(const EntRecord& e, DoorSwingMark& m) {
  if (isnil(e.atrfirst)) return false;
  DoorSwingMark read{};
  if (!atr_getstruct(AddrSpaceFromId(e.space), e.atrfirst, kDoorSwingMarkName, static_cast<int32_t>(sizeof read),
                     &read))
    return false;
  if (read.version != 1) return false;
  m = read;
  return true;
}

int32_t NewDoorSwingId() {
  int32_t top = 0;
  ForEachStored([&](const EntRecord& e) {
    DoorSwingMark m;
    if (DoorSwingMarkOf(e, m) && m.id > top) top = m.id;
  });
  return top + 1;
}

bool CutWallForDoorSwing(DoorSwingMark& m) {
  m.gap = 0;
  if (!m.cuts || !SvCutWallWithOpening()) return false;
  point c1 = m.cut1, c2 = m.cut2, side = m.side, far1{}, far2{};
  uint8_t busy = 0, done = 0;
  WallCutRequest r{};
  r.p1 = &c1;
  r.p2 = &c2;
  r.p3 = &side;
  r.p4 = &far1;
  r.p5 = &far2;
  r.p6 = &busy;
  r.p7 = 0;  // a pick away from the wall cuts nothing rather than asks
  r.p8 = &done;
  r.p9 = m.widen != 0 ? 1 : 0;
  // The request is packed: its fields take the halves through locals.
  int32_t high = 0, low = 0;
  WallCutWidenHalves(m.widen, high, low);
  r.p11 = high;
  r.p12 = low;
  r.p10 = 0;
  LineWallCutState state{};
  void* record = &state;
  void* args = &r;
  LineWallCutState391(kMenuWallCut, kActionEnter, &record, &args);
  return done && DoorSwingGapOf(r, c1, c2, m);
}

bool DoorSwingGapOf(const WallCutRequest& r, point c1, point c2, DoorSwingMark& m) {
  m.gap = 0;
  if (!SvCutWallWithOpening()) return false;
  const point mid{(c1.x + c2.x) / 2, (c1.y + c2.y) / 2, 0};
  const WallCutResult pieces[4] = {kNearPiece1, kNearPiece2, kFarPiece1, kFarPiece2};
  for (int i = 0; i < 4; ++i)
    if (!GapEnd(WallCutResultAddr(r, pieces[i]), mid, m.ends[i])) return false;
  // The near pieces pair with the far pieces on their own side.
  if (PlanDist(m.ends[0], m.ends[2]) > PlanDist(m.ends[0], m.ends[3])) std::swap(m.ends[2], m.ends[3]);
  m.cut1 = c1;
  m.cut2 = c2;
  m.gap = 1;
  return true;
}

namespace {

// The wall lines at the mark's gap: those closing its ends (across) and the
// pieces that end on either side of it.
struct GapLines {
  std::vector<lgl_addr> across;
  std::vector<Piece> side[2];
};

GapLines LinesAtGap(const DoorSwingMark& m) {
  GapLines g;
  const point edge[2][2] = {{m.ends[0], m.ends[2]}, {m.ends[1], m.ends[3]}};
  auto on = [&](point p) {
    for (int i = 0; i < 2; ++i)
      if (ToSegment(p, edge[i][0], edge[i][1]) < kOnEdge) return i;
    return -1;
  };
  TKVAddrSpace* space = ActiveAddrSpace();
  ForEachStored([&](const EntRecord& e) {
    if (e.kind != kEntLine || WallCodeClass(e.pen) == 0 || !lyr_writable(e.layer, space)) return;
    DoorSwingMark own;
    if (DoorSwingMarkOf(e, own)) return;
    const int a = on(point{e.line.p1}), b = on(point{e.line.p2});
    if (a >= 0 && a == b) {
      g.across.push_back(e.addr);
    } else if (a >= 0 && b < 0) {
      g.side[a].push_back(Piece{e.addr, true});
    } else if (b >= 0 && a < 0) {
      g.side[b].push_back(Piece{e.addr, false});
    }
  });
  return g;
}

DoorSwingMark ShiftedMark(DoorSwingMark m, point disp) {
  m.cut1 = Shifted(m.cut1, disp);
  m.cut2 = Shifted(m.cut2, disp);
  m.side = Shifted(m.side, disp);
  for (point& p : m.ends) p = Shifted(p, disp);
  return m;
}

// The door's new place: when the wall's lines went along with the door (a
// selection that held both), the gap is already there and only the mark
// follows; otherwise the wall is cut there.
void OpenAt(DoorSwingMark& m) {
  if (m.gap) {
    const GapLines there = LinesAtGap(m);
    if (!there.side[0].empty() && !there.side[1].empty()) return;
  }
  CutWallForDoorSwing(m);
}

}  // namespace

void CloseDoorSwingGap(const DoorSwingMark& m) {
  if (!m.gap) return;
  GapLines g = LinesAtGap(m);
  std::vector<lgl_addr>& across = g.across;
  std::vector<Piece>* side = g.side;
  // The lines that closed the gap's ends go.
  for (const lgl_addr a : across) {
    EntRecord e;
    if (!ent_get(e, a, false)) continue;
    ent_draw_dl(e, 0, false);
    ent_del(e);
  }
  // Each piece on one side joins the piece on the other side that runs on
  // along its line.
  for (const Piece& l : side[0]) {
    EntRecord left;
    if (!ent_get(left, l.addr, false)) continue;
    const point la{left.line.p1}, lb{left.line.p2};
    for (Piece& r : side[1]) {
      EntRecord right;
      if (isnil(r.addr) || !ent_get(right, r.addr, false)) continue;
      const point ra{right.line.p1}, rb{right.line.p2};
      const point rGap = r.firstEnd ? ra : rb, rFar = r.firstEnd ? rb : ra;
      if (ToLine(rGap, la, lb) > kOnEdge || ToLine(rFar, la, lb) > kOnEdge) continue;
      ent_draw_dl(left, 0, false);
      ent_draw_dl(right, 0, false);
      if (l.firstEnd)
        left.line.p1 = point{rFar.x, rFar.y, left.line.p1.z};
      else
        left.line.p2 = point{rFar.x, rFar.y, left.line.p2.z};
      ent_update(left);
      ent_del(right);
      ent_draw_dl(left, 1, false);
      r.addr = NilAddr();
      break;
    }
  }
}

std::vector<DoorSwingMark> DoorSwingsIn(const ModeRecord& mode) {
  std::vector<DoorSwingMark> out;
  ModeRecord walk = mode;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, walk); ent_get(e, a, false);) {
    ent_next(a, e, walk);
    DoorSwingMark m;
    if (!DoorSwingMarkOf(e, m)) continue;
    bool known = false;
    for (const DoorSwingMark& d : out) known = known || d.id == m.id;
    if (!known) out.push_back(m);
  }
  return out;
}

void DoorSwingsMoved(const std::vector<DoorSwingMark>& doors, point disp) {
  for (const DoorSwingMark& old : doors) {
    CloseDoorSwingGap(old);
    DoorSwingMark m = ShiftedMark(old, disp);
    OpenAt(m);
    const int32_t id = m.id;
    ForEachStored([&](EntRecord& e) {
      DoorSwingMark own;
      if (DoorSwingMarkOf(e, own) && own.id == id) WriteMark(e, m);
    });
  }
}

void DoorSwingsCopied(const std::vector<DoorSwingMark>& doors, point disp, int32_t sources) {
  for (const DoorSwingMark& source : doors) {
    const int32_t id = source.id;
    std::vector<lgl_addr> copies;
    ForEachStored([&](const EntRecord& e) {
      DoorSwingMark own;
      if (DoorSwingMarkOf(e, own) && own.id == id && !ssMember(sources, e)) copies.push_back(e.addr);
    });
    if (copies.empty()) continue;
    DoorSwingMark m = ShiftedMark(source, disp);
    m.id = NewDoorSwingId();
    OpenAt(m);
    for (const lgl_addr a : copies) {
      EntRecord e;
      if (ent_get(e, a, false)) WriteMark(e, m);
    }
  }
}

void DoorSwingsErased(const std::vector<DoorSwingMark>& doors) {
  for (const DoorSwingMark& m : doors) CloseDoorSwingGap(m);
}

}  // namespace krvn
