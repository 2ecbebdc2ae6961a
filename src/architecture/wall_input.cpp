#include "architecture/wall_input.h"

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

TKVWalls* WallOf(const SmartWallInput& s) { return dynamic_cast<TKVWalls*>(ObjectFromId(s.Wall)); }

}  // namespace

// The drawing's object settings hold them (bytes 0, 1 and 5 of the flags),
// so the wall menu's switches and a stored drawing decide what new points get.
NewWallPointDefaults WallPointDefaults() {
  NewWallPointDefaults d;
  d.JoinEnd = ObjEntDefaults.flags[0] != 0 ? 1 : 0;
  d.TeeEnd = ObjEntDefaults.flags[1] != 0 ? 1 : 0;
  const uint8_t c = ObjEntDefaults.flags[5];
  d.EndCode = c == 16 || c == 32 ? c : 8;
  return d;
}

void SaveJoinDefaults(SmartWallInput& s) {
  s.SavedJoinDefault = ObjEntDefaults.flags[0];
  s.SavedTeeDefault = ObjEntDefaults.flags[1];
}

void RestoreJoinDefaults(SmartWallInput& s) {
  ObjEntDefaults.flags[0] = s.SavedJoinDefault;
  ObjEntDefaults.flags[1] = s.SavedTeeDefault;
}

uint8_t CurrentWallRefLineByte() {
  TStyleListObject* lists = ActiveAddrSpace() ? SpaceStyleLists(ActiveAddrSpace()) : nullptr;
  if (!lists) return 0;
  std::string name = SavevarWallStyle();
  if (auto* style = dynamic_cast<TWallStyleObj*>(lists->Walls().GetStyle(name, 255)))
    return static_cast<uint8_t>(static_cast<int8_t>(style->RefLine()));
  return 0;
}

void TakeRefLine(SmartWallInput& s) { s.RefLineByte = CurrentWallRefLineByte(); }

void ApplyWallSettings(SmartWallInput& s) {
  TKVWalls* w = WallOf(s);
  if (!w) return;
  EntRecord t = s.Template;
  ent_setprops(StateRec.props, t);
  s.Template = t;
  w->ResetMatrix();
  w->SetStyleName(SavevarWallStyle());
  const double zbase = SavevarZBase();
  mat4 up;
  settran(up, 0.0, 0.0, zbase);
  w->Transform(up);
  PointListSetZ(w->points, zbase);
  w->SetHeight(SavevarZHeight() - zbase);
  w->Rec.drawnLeft = s.DrawnLeft;
  w->Rec.flip = s.Flip;
  w->Rec.refLine = static_cast<int8_t>(s.RefLineByte);
}

bool StoreWall(SmartWallInput& s, point& p1, const point& p2) {
  TKVWalls* w = WallOf(s);
  if (!w || w->points.Count() < 2) return false;
  EntRecord e = s.Template;
  EntObjectPart part = e.obj;
  part.obj = w->Id();
  e.obj = part;
  const bool stored = ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  if (stored) ent_draw_dl(e, 1, false);
  p1 = p2;
  w->points.Delete(0);
  return stored;
}

bool FirstWallFromSide(SmartWallInput& s, point& p1, point& p2, point c) {
  s.DrawnLeft = crossz(p1, p2, c) > 0.0 ? 1 : 0;
  s.Flip = s.DrawnLeft ^ (s.RefLineByte == 0 ? 1 : 0);
  TKVWalls* w = WallOf(s);
  if (!w) {
    auto made = TKVWalls::NewObject(nullptr, kEntWall);
    w = dynamic_cast<TKVWalls*>(made.release());
    s.Wall = w->Id();
  }
  w->points.Clear();
  EntRecord t;
  EntInitDefault(t, kEntWall, w->Id());
  s.Template = t;
  if (s.JoinAtStart) w->SnapToWalls(p1, p2);
  if (s.JoinAtEnd) w->SnapToWalls(p2, p1);
  w->AddPointEx(p1, true, s.CodeAtStart, s.TeeAtStart != 0, s.JoinAtStart != 0);
  w->AddPointEx(p2, true, s.CodeAtEnd, s.TeeAtEnd != 0, s.JoinAtEnd != 0);
  ApplyWallSettings(s);
  point start = p1;
  return StoreWall(s, start, p2);
}

bool NextWallPoint(SmartWallInput& s, point& p1, point p) {
  TKVWalls* w = WallOf(s);
  if (!w) return false;
  point start;
  if (samepnt2(p, p1, 1e-12) || (WallLastPoint(s, start) && samepnt2(p, start, 1e-12))) return false;
  const NewWallPointDefaults d = WallPointDefaults();
  s.JoinAtEnd = d.JoinEnd;
  w->AddPointEx(p, d.JoinEnd == 0, d.EndCode, d.TeeEnd != 0, d.JoinEnd != 0);
  point end;
  w->points.GetPoint(w->points.Count() - 1, end);
  return StoreWall(s, p1, end);
}

bool WallLastPoint(const SmartWallInput& s, point& p) {
  const TKVWalls* w = WallOf(s);
  return w && w->points.Count() > 0 && w->points.GetPoint(w->points.Count() - 1, p);
}

void FreeWall(SmartWallInput& s) {
  objent_free(ObjectFromId(s.Wall));
  s.Wall = 0;
}

void DrawTempLine(point p, point q, bool draw) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{p.x, p.y, SavevarZBase()};
  e.line.p2 = point{q.x, q.y, SavevarZHeight()};
  ent_draw_dl(e, draw ? 1 : 0, false);
}

}  // namespace krvn
