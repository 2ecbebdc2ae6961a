#include "architecture/arch_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "architecture/opening_command.h"
#include "architecture/wall_edges.h"
#include "core/messages.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

uint64_t gNextSerial = 1;

// A matrix that keeps the plan: its z axis stays on +z or -z.
bool KeepsPlan(const mat4& m) {
  return std::fabs(m.m[2][0]) < 1e-9 && std::fabs(m.m[2][1]) < 1e-9 && std::fabs(m.m[0][2]) < 1e-9 &&
         std::fabs(m.m[1][2]) < 1e-9 && std::fabs(m.m[2][2]) > 1e-9;
}

int32_t DefaultStyleMessage(int32_t kind) {
  switch (kind) {
    case kEntWall:
      return 4734;
    case kEntDoor:
      return 4735;
    case kEntWindow:
      return 4736;
    default:
      return 0;
  }
}

}  // namespace

// ---- end flags -------------------------------------------------------------------------------

uint8_t PointFlags(const TKRVNPointList& points, int32_t index) {
  if (index < 0 || index >= points.Count()) return kEdgeDefaultFlags;
  const auto* pd = dynamic_cast<const TWallPointDataObject*>(points.GetItem(index)->pointData.get());
  if (!pd) return kEdgeDefaultFlags;
  uint8_t f = 0;
  if (pd->wallData[0]) f |= kEdgeJoinEnd;
  if (pd->wallData[1]) f |= kEdgeTeeEnd;
  const uint8_t code = pd->wallData[2];
  f |= (code == 16 || code == 32) ? code : 8;
  return f;
}

int32_t EffectiveEndCode(uint8_t flags) {
  if (flags & kEdgeTeeEnd) return 16;
  if (flags & 16) return 16;
  if (flags & 8) return 8;
  return 32;
}

void ApplyEndFlags(uint8_t& to, uint8_t from) {
  to = static_cast<uint8_t>((to & kEdgeMarkBit) | (from & (kEdgeJoinEnd | kEdgeTeeEnd | kEdgeCodeMask)));
}

void SetEndCode(uint8_t& flags, int32_t code) {
  flags = static_cast<uint8_t>((flags & ~kEdgeCodeMask) | (code & kEdgeCodeMask));
}

// ---- edges -------------------------------------------------------------------------------------

TArchEdge::TArchEdge(TKVArch* owner, point start, point end, uint8_t startFlags, uint8_t endFlags,
                     int16_t segment)
    : Owner(owner), StartPt(start), EndPt(end), StartFlags(0), EndFlags(0), Segment(segment) {
  ApplyEndFlags(StartFlags, startFlags);
  ApplyEndFlags(EndFlags, endFlags);
  serial = gNextSerial++;
}

TArchEdge::~TArchEdge() {
  Unlink();
  EdgeIndexRemove(this);
}

void TArchEdge::Unlink(std::vector<TArchEdge*>* openingEdges) {
  for (size_t i = Links.size(); i-- > 0;) {
    TArchEdge* f = Links[i];
    if (f == this) continue;
    f->RemoveLink(this);
    if (openingEdges && f->Owner && !f->Owner->IsWall()) openingEdges->push_back(f);
  }
  Links.clear();
}

void TArchEdge::Link(TArchEdge* other) {
  if (std::find(Links.begin(), Links.end(), other) == Links.end()) Links.push_back(other);
}

void TArchEdge::RemoveLink(TArchEdge* other) {
  const auto it = std::find(Links.begin(), Links.end(), other);
  if (it != Links.end()) Links.erase(it);
}

void TArchEdge::SetBridged(bool on) {
  EndFlags = static_cast<uint8_t>(on ? (EndFlags | kEdgeMarkBit) : (EndFlags & ~kEdgeMarkBit));
}

void TArchEdge::Moved() {
  if (!indexed) return;
  EdgeIndexRemove(this);
  EdgeIndexInsert(this);
}

bool TArchEdge::Touches(point p, double tol) const { return samepnt2(StartPt, p, tol) || samepnt2(EndPt, p, tol); }

double TArchEdge::EdgeAngle(bool normalise) const {
  double a = atan2_snap(EndPt.x - StartPt.x, EndPt.y - StartPt.y);
  if (normalise && a < 0) a += twopi;
  return a;
}

double TArchEdge::AngleFrom(point p, bool normalise) const {
  double a = EdgeAngle(false);
  if (!samepnt2(StartPt, p, 1e-6)) a += pi;
  if (normalise) {
    while (a < 0) a += twopi;
    while (a >= twopi) a -= twopi;
  }
  return a;
}

// ---- the object -------------------------------------------------------------------------------

TKVArch::TKVArch(const EntRecord* e, int32_t kind) : TKVEntityObj(e, kind) {
  AddStreamableRecord(streamList, &JoinStamp, static_cast<int32_t>(sizeof JoinStamp));
  StreamListAdd(streamList, &StyleName);
  setnil(OwnerLayer);
}

TKVArch::~TKVArch() {
  // Freeing the edges unlinks them from the neighbours'.
  Edges.clear();
}

TStyleStringList* TKVArch::StyleList() const {
  TKVAddrSpace* space = Drawing();
  if (!space) space = ActiveAddrSpace();
  TStyleListObject* lists = space ? SpaceStyleLists(space) : nullptr;
  if (!lists) return nullptr;
  return lists->List(static_cast<uint8_t>(Kind()));
}

TStyleStringListObject* TKVArch::GetStyle() {
  TStyleStringList* list = StyleList();
  // The cached style is good while its list still holds it: opening a
  // drawing reads its style lists anew, after objects may have looked
  // their styles up in the lists made before. A preview style is the
  // caller's and never in a list.
  if (Style && (!list || StyleName.text == kPreviewStyleName)) return Style;
  if (Style) {
    for (int32_t i = 0; i < list->Count(); ++i)
      if (list->StyleAt(i) == Style) return Style;
    Style = nullptr;
  }
  if (!list) return nullptr;
  std::string name = StyleName.text.substr(0, std::min<size_t>(StyleName.text.size(), 255));
  if (name.empty()) name = msg_get(DefaultStyleMessage(Kind()));
  Style = list->GetStyle(name);
  StyleName.text = name;
  return Style;
}

std::string TKVArch::GetStyleName() {
  if (StyleName.text.empty()) {
    Style = nullptr;
    GetStyle();
  }
  return StyleName.text;
}

void TKVArch::SetStyleName(const std::string& name) {
  StyleName.text = name;
  Style = nullptr;
}

void TKVArch::SetPreviewStyle(TStyleStringListObject* style) {
  StyleName.text = kPreviewStyleName;
  Style = style;
}

void TKVArch::MarkChanged() {
  EdgesChanged = 1;
  TKVAddrSpace* space = Drawing();
  MarkedInBatch = space && space->objects && space->objects->InSymbolRegen ? 1 : 0;
}

void TKVArch::AfterDraw(bool regenerate) {
  if (regenerate) {
    ClearEntities(false, false);
    GenerateEntities();
  }
  if (!EdgesChanged) return;
  EdgesChanged = 0;
  TKVAddrSpace* space = Drawing();
  if (MarkedInBatch || !space || space != ActiveAddrSpace() || stamp[0] != 0 || stamp[1] != 0) {
    MarkedInBatch = 0;
    return;
  }
  // Only the objects whose edges changed are of interest; the walk over the
  // drawing's objects runs for every wall stored and collects nothing else.
  std::vector<TKVArch*> changed;
  for (int32_t i = 0; space->objects && i < space->objects->Count(); ++i) {
    TKVEntityObj* o = space->objects->Items(i);
    if (!o || !o->IsArch()) continue;
    auto* other = static_cast<TKVArch*>(o);
    if (other != this && other->EdgesChanged && !other->MarkedInBatch && other->state == 0) changed.push_back(other);
  }
  for (TKVArch* other : changed) {
    if (!other->EdgesChanged) continue;
    EntRecord owner;
    if (!ReadEntityRecord(owner, other->entAddr, space, false)) continue;
    if (!lyr_ontest(owner.layer, space)) continue;
    other->EdgesChanged = 0;
    Display().EntDrawMode(owner, 0);
    other->ClearEntities(false, false);
    other->GenerateEntities();
    Display().EntDrawMode(owner, 1);
  }
}

namespace {

// Rebuilds an object of the drawing that was read back and never rebuilt:
// a wall takes its edges, an opening looks for its wall.
bool RebuildRead(TKVArch& o, TKVAddrSpace* space) {
  if (o.Attached || !o.Edges.empty() || isnil(o.entAddr) || o.stamp[0] != 0 || o.stamp[1] != 0) return false;
  EntRecord owner;
  if (!ReadEntityRecord(owner, o.entAddr, space, false)) return false;
  o.Rebuild(owner);
  return true;
}

}  // namespace

void TKVArch::Draw(const EntRecord& e, ObjDrawContext& ctx, int32_t regen) {
  // A wall whose edges changed while nothing drew it (an opening that Undo
  // took out draws nothing itself) shows its outline as the edges are now.
  // Whoever erases a changed wall clears the flag first, so that the erase
  // takes off what the screen shows. The flag stays for AfterDraw, which
  // brings the neighbours along.
  TKVAddrSpace* space = Drawing();
  // An object read back from its file has no edges and no wall to cut until
  // it is rebuilt: its first draw rebuilds it, so a reopened wall shows its
  // outline and takes its openings in again, and an opening attaches.
  // The openings read with the wall could not find it before it had edges:
  // they attach now, and the wall regenerates with them just below.
  if (space && space == ActiveAddrSpace() && RebuildRead(*this, space) && IsWall() && space->objects) {
    std::vector<TKVArch*> openings;
    for (int32_t i = 0; i < space->objects->Count(); ++i) {
      TKVEntityObj* o = space->objects->Items(i);
      if (o && o != this && o->IsArch() && !static_cast<TKVArch*>(o)->IsWall())
        openings.push_back(static_cast<TKVArch*>(o));
    }
    for (TKVArch* o : openings) RebuildRead(*o, space);
  }
  if (IsWall() && EdgesChanged && !MarkedInBatch && !isnil(entAddr) && space &&
      space == ActiveAddrSpace()) {
    ClearEntities(false, false);
    GenerateEntities();
  }
  TKVEntityObj::Draw(e, ctx, regen);
  AfterDraw(false);
}

void TKVArch::Rebuild(const EntRecord& e) {
  Attached = 1;
  Rebuilding = true;
  TKVEntityObj::Rebuild(e);
  Rebuilding = false;
  LayerJoin = e.obj.layerjoin == 1 ? 1 : 0;
  if (isnil(e.addr))
    setnil(OwnerLayer);
  else
    OwnerLayer = e.layer;
}

void TKVArch::AfterClear(bool keep) {
  if (keep) {
    Edges.clear();
    EdgesChanged = 0;
    return;
  }
  const bool cut = !IsWall() && !Edges.empty();
  ReleaseEdges(this, false);
  // An opening let go for good (erased, or taken out by Undo) draws nothing
  // more that would bring its walls along: they close at once.
  TKVAddrSpace* space = Drawing();
  if (cut && !Rebuilding && space && space == ActiveAddrSpace()) RedrawCutWalls();
}

void TKVArch::LoadFromEntity(const EntRecord& e) {
  TKVEntityObj::LoadFromEntity(e);
  LayerJoin = e.obj.layerjoin == 1 ? 1 : 0;
  StyleName.text = StyleName.text.substr(0, std::min<size_t>(StyleName.text.size(), 255));
  Style = nullptr;
  SetStyleName(GetStyleName());
}

void TKVArch::SaveToEntity(EntRecord& e) {
  TKVEntityObj::SaveToEntity(e);
  e.obj.layerjoin = LayerJoin ? 1 : 0;
}

void TKVArch::Transform(const mat4& m) {
  if (KeepsPlan(m)) {
    points.Transform(m);
    return;
  }
  mat4 combined;
  const mat4 own = header.matrix;
  matmmat(own, m, combined);
  if (KeepsPlan(combined)) {
    points.Transform(combined);
    ResetMatrix();
  } else {
    header.matrix = combined;
  }
}

bool TKVArch::AssignFrom(const TKVEntityObj& other) {
  if (!TKVEntityObj::AssignFrom(other)) return false;
  Style = nullptr;
  TStyleStringList* list = StyleList();
  auto* src = dynamic_cast<const TKVArch*>(&other);
  if (src) LayerJoin = src->LayerJoin;
  if (list && src && !StyleName.text.empty() && list->IndexOf(StyleName.text) < 0 && src->Style) {
    const std::vector<uint8_t> buf = src->Style->SaveToBuffer(StyleName.text);
    list->AddFromBuffer(src->Style->Space(), buf.data(), buf.size());
  }
  return true;
}

TWallPointDataObject* TKVArch::PointData(int32_t index) const {
  if (index < 0 || index >= points.Count()) return nullptr;
  return dynamic_cast<TWallPointDataObject*>(points.GetItem(index)->pointData.get());
}

std::vector<point> ArcSegmentPoints(point p1, point p2, double bulge) {
  point centre;
  double radius, s, e;
  bool ccw;
  bulgearc_calc(p1, p2, bulge, centre, radius, s, e, ccw);
  if (!(radius > 0) || !std::isfinite(radius)) return {p1, p2};
  const double ccwSweep = e - s;
  const double sweep = ccw ? ccwSweep : -(twopi - ccwSweep);
  // Pieces short enough that the chord strays at most 7.5 units (half of
  // the 15 drawing units per pixel the tessellation is made for).
  const double step = radius > 7.5 ? 2.0 * std::acos(1.0 - 7.5 / radius) : pi / 2;
  const int32_t n = std::clamp(static_cast<int32_t>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3))), 1, 256);
  std::vector<point> out;
  out.push_back(p1);
  for (int32_t i = 1; i < n; ++i) {
    const double a = s + sweep * i / n;
    out.push_back(point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), p1.z});
  }
  out.push_back(point{p2.x, p2.y, p1.z});
  return out;
}

TArchEdgeList TKVArch::BuildEdges() {
  TArchEdgeList list;
  const int32_t n = points.Count();
  if (n < 2) return list;
  const double z = objent_basez(this);
  PointListSetZ(points, z);
  for (int32_t k = 0; k + 1 < n; ++k) {
    point a, b;
    points.GetPoint(k, a);
    points.GetPoint(k + 1, b);
    if (samepnt2(a, b, 1e-6)) continue;
    const uint8_t sf = PointFlags(points, k), ef = PointFlags(points, k + 1);
    const TWallPointDataObject* pd = PointData(k);
    double bulge = 0;
    if (pd) std::memcpy(&bulge, pd->wallData + 8, sizeof bulge);
    if (bulge != 0 && std::isfinite(bulge)) {
      const std::vector<point> pts = ArcSegmentPoints(a, b, bulge);
      const size_t pieces = pts.size() - 1;
      for (size_t i = 0; i < pieces; ++i) {
        uint8_t s = kEdgeDefaultFlags, e = kEdgeDefaultFlags;
        // Only the run's own points carry their join and tee bits.
        if (i == 0) s = static_cast<uint8_t>((sf & (kEdgeJoinEnd | kEdgeTeeEnd)) | 8);
        if (i + 1 == pieces) e = static_cast<uint8_t>((ef & (kEdgeJoinEnd | kEdgeTeeEnd)) | 8);
        if (samepnt2(pts[i], pts[i + 1], 1e-6)) continue;
        list.push_back(std::make_unique<TArchEdge>(this, pts[i], pts[i + 1], s, e, static_cast<int16_t>(k)));
      }
      continue;
    }
    list.push_back(std::make_unique<TArchEdge>(this, a, b, sf, ef, static_cast<int16_t>(k)));
  }
  return list;
}

}  // namespace krvn
