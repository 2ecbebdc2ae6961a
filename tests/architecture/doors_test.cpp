// Doors placed in walls: the host-wall search, the attachment through the
// edge network and the cut it leaves in the wall's outline; the door's own
// geometry by its point count; and what the door keeps when the drawing or
// its wall changes.

#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "architecture/arch_emit.h"
#include "architecture/door.h"
#include "controls/property_item.h"
#include "architecture/opening_settings.h"
#include "architecture/wall_edges.h"
#include "geometry/view_pixel.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "styles/arch/style_objects.h"
#include "support/real_window.h"
#include "wall_fixture.h"

namespace krvn::test {
namespace {

class DoorTest : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    InstallDoors();
    SetSavevarDoorStyle(msg_get(4735));
    SetOpeningZAtSill(false);
    SetSvOpeningWallLayerSearch(false);
    SetSvOpeningSearchAllLayers(true);
    // A pick aperture of 5 units, as a view of one unit per pixel gives it.
    SetSavevarPickBoxHalfSize(5);
    SetPixSize(1.0);
  }

  // A door filled the way the door command fills its template, then stored.
  TKVDoor* StoreDoor(std::initializer_list<point> picks, bool cut, EntRecord* record = nullptr) {
    TKVDoor made(nullptr, kEntDoor);
    made.Rec.wallHosted = 1;
    made.Rec.cutWalls = cut ? 1 : 0;
    made.PlanOpening() = 90;
    for (point p : picks) made.AddPoint(p);
    EntRecord e;
    EntInitDefault(e, kEntDoor, made.Id());
    AddEntity(e, layer.addr);
    if (record) *record = e;
    return dynamic_cast<TKVDoor*>(space.objects->ObjectOf(e.addr));
  }

  TDoorStyleObj* DoorStyle(TKVDoor& d) { return dynamic_cast<TDoorStyleObj*>(d.GetStyle()); }

  static std::vector<EntRecord> Generated(TKVArch& o) {
    o.ClearEntities(false, false);
    o.GenerateEntities();
    std::vector<EntRecord> out;
    for (bool alternate : {false, true}) {
      ObjDrawContext ctx;
      ctx.alternate = alternate;
      ctx.callback = [&](const EntRecord& e, ObjDrawContext&) {
        if (!alternate || e.options != 0) out.push_back(e);
      };
      o.EnumEntities(nullptr, ctx);
    }
    return out;
  }

  TKVWalls* LongWall(EntRecord* record = nullptr, bool flip = false, int8_t refLine = -1) {
    WallSpec s;
    s.pts = {{0, 0, 0}, {4000, 0, 0}};
    s.height = 3000;
    s.flip = flip;
    s.refLine = refLine;
    return Store(s, record);
  }
};

bool SameStamp(const TTimeStamp& a, const TTimeStamp& b) { return a.date == b.date && a.counter == b.counter; }

TEST_F(DoorTest, TwoPicksOnAWallPlaceADoorThatCutsTheWall) {
  EntRecord wallRec;
  TKVWalls* w = LongWall(&wallRec);
  // The first pick lies on a face; the second far off the wall.
  TKVDoor* d = StoreDoor({{1000, 72, 0}, {1500, 300, 0}}, true);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->points.Count(), 5);
  point p0, p1;
  d->points.GetPoint(0, p0);
  d->points.GetPoint(1, p1);
  EXPECT_NEAR(p0.x, 1000, 1e-9);
  EXPECT_NEAR(p0.y, 0, 1e-9) << "snapped onto the control line";
  EXPECT_NEAR(p0.z, 2560, 1e-9) << "the wall's base plus the head height";
  EXPECT_NEAR(p1.x, 2152, 1e-9) << "the style's fixed width along the wall";
  EXPECT_NEAR(p1.y, 0, 1e-9);
  EXPECT_TRUE(SameStamp(d->JoinStamp, w->JoinStamp));
  EXPECT_EQ(d->Attached, 1);

  // The style's two lines lie 72 either side of the control line. One face
  // per line over the door span, holding the rough opening as a
  // void; no plan line over the span; two jamb lines at the jambs (32 deep).
  int faces = 0, jambLines = 0;
  for (const EntRecord& e : Generated(*w)) {
    if (e.kind == kEntPolygon && e.options == 1 && e.poly.nverts == 4) {
      const point a{e.poly.verts[0]}, c{e.poly.verts[2]};
      if (std::fabs(a.y - c.y) < 1e-9 && std::fabs(std::fabs(a.y) - 72) < 1e-9 && std::fabs(c.x - a.x) > 3000) {
        ++faces;
        EXPECT_EQ(void_count(e), 1);
      }
    }
    if (e.kind != kEntLine || e.options != 2) continue;
    const point a{e.line.p1}, b{e.line.p2};
    if (std::fabs(a.x - b.x) < 1e-9) {
      ++jambLines;
      EXPECT_TRUE(std::fabs(a.x - 968) < 1e-6 || std::fabs(a.x - 2184) < 1e-6) << a.x;
      continue;
    }
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    EXPECT_FALSE(hi > 968 + 1e-6 && lo < 2184 - 1e-6) << "plan line " << lo << ".." << hi << " crosses the door";
  }
  EXPECT_EQ(faces, 2);
  EXPECT_EQ(jambLines, 2);

  // The wall goes: the door stays, unattached; a new wall through it takes
  // it in again.
  ASSERT_TRUE(ent_del(wallRec));
  EXPECT_EQ(d->Attached, 0);
  TKVWalls* again = LongWall();
  EXPECT_EQ(d->Attached, 1);
  EXPECT_TRUE(SameStamp(d->JoinStamp, again->JoinStamp));
}

TEST_F(DoorTest, AStoredDoorWhoseStampMatchesAttachesWhenItIsRebuilt) {
  LongWall();
  EntRecord rec;
  TKVDoor* d = StoreDoor({{1000, 72, 0}, {2000, 0, 0}}, true, &rec);
  ASSERT_NE(d, nullptr);
  ReleaseEdges(d, false);
  d->Attached = 0;
  d->Rebuild(rec);
  EXPECT_EQ(d->Attached, 1);
}

TEST_F(DoorTest, ADoorByItsPointCount) {
  // Two points: one plain line, a placeholder.
  TKVDoor* two = StoreDoor({{0, 0, 0}, {1000, 0, 0}}, false);
  const auto g2 = Generated(*two);
  ASSERT_EQ(g2.size(), 1u);
  EXPECT_EQ(g2[0].kind, kEntLine);
  EXPECT_NEAR(point{g2[0].line.p2}.x, 1152, 1e-9);

  // A side point on the line of the first two: nothing.
  TKVDoor* flat = StoreDoor({{0, 500, 0}, {1000, 500, 0}, {3000, 500, 0}}, false);
  EXPECT_TRUE(Generated(*flat).empty());

  // Five points: the last three are the door.
  TKVDoor* three = StoreDoor({{0, 1000, 0}, {1152, 1000, 0}, {0, 1200, 0}}, false);
  TKVDoor* five = StoreDoor({{7000, 7000, 0}, {8152, 7000, 0}, {0, 1000, 0}, {1152, 1000, 0}, {0, 1200, 0}}, false);
  const auto g3 = Generated(*three), g5 = Generated(*five);
  ASSERT_FALSE(g3.empty());
  ASSERT_EQ(g3.size(), g5.size());
  for (size_t i = 0; i < g3.size(); ++i) {
    EXPECT_EQ(g3[i].kind, g5[i].kind);
    if (g3[i].kind == kEntLine) {
      EXPECT_TRUE(samepnt2(point{g3[i].line.p1}, point{g5[i].line.p1}, 1e-6));
      EXPECT_TRUE(samepnt2(point{g3[i].line.p2}, point{g5[i].line.p2}, 1e-6));
    }
  }
}

TEST_F(DoorTest, ASingleSwingShowsItsSwingAsAnArcOfTheOpeningWidth) {
  TKVDoor* d = StoreDoor({{0, 0, 0}, {1152, 0, 0}, {0, 200, 0}}, false);
  int arcs = 0;
  for (const EntRecord& e : Generated(*d)) {
    if (e.kind != kEntArc) continue;
    ++arcs;
    EXPECT_EQ(e.options, 2);
    EXPECT_EQ(e.pen, 4);
    // The jambs stand in the wall: the leaf spans the whole opening.
    EXPECT_NEAR(e.circle.radius, 1152, 1e-6);
  }
  EXPECT_EQ(arcs, 1);
}

TEST_F(DoorTest, AFreeDoorKeepsTheElevationItWasPlacedAt) {
  TKVDoor* d = StoreDoor({{0, 0, 0}, {1152, 0, 0}, {0, 200, 0}}, false);
  auto lowest = [&] {
    double z = 1e300;
    for (const EntRecord& e : Generated(*d))
      if (e.kind == kEntLine) z = std::min(z, point{e.line.p1}.z);
    return z;
  };
  const double before = lowest();
  SetSavevarZBase(500.0);
  EXPECT_DOUBLE_EQ(lowest(), before);
}

TEST_F(DoorTest, SpanOnLinesFollowsEachLineOfAFlippedWall) {
  TKVWalls* w = LongWall(nullptr, true, 0);
  // Placed against the wall's direction.
  TKVDoor* d = StoreDoor({{3000, 0, 0}, {2000, 0, 0}}, true);
  ASSERT_NE(d, nullptr);
  const WallSegmentLines span = d->SpanOnLines(*w, 0);
  point a, b;
  w->points.GetPoint(0, a);
  w->points.GetPoint(1, b);
  const WallSegmentLines lines = w->SegmentLines(a, b);
  ASSERT_EQ(span.count, lines.count);
  for (int32_t k = 0; k < span.count; ++k) {
    const auto& s = span.lines[k];
    const auto& l = lines.lines[k];
    EXPECT_LT(dis_from_line(l.first, l.second, s.first), 1e-12) << "position " << k;
    EXPECT_LT(dis_from_line(l.first, l.second, s.second), 1e-12) << "position " << k;
    EXPECT_GT((s.second.x - s.first.x) * (b.x - a.x), 0) << "runs with the wall";
    EXPECT_NEAR(std::sqrt(pnt_distsq(s.first, s.second)), 1152, 1e-6);
  }
}

TEST_F(DoorTest, OverheadPanelsNeedRoomInTheBand) {
  TKVDoor* d = StoreDoor({{0, 0, 0}, {1152, 0, 0}, {0, 200, 0}}, false);
  TDoorStyleObj* style = DoorStyle(*d);
  ASSERT_NE(style, nullptr);
  style->Rec().doorType = 6;
  auto panels = [&] {
    int n = 0;
    for (const EntRecord& e : Generated(*d))
      if (e.kind == kEntSlab && e.color == style->Rec().door.color) ++n;
    return n;
  };
  EXPECT_EQ(panels(), 4);
  style->Rec().panelSpacing = 5000;
  EXPECT_EQ(panels(), 0) << "a spacing beyond the band leaves the band alone";
}

// A wall moved 300 up with its door left behind; fit puts the door back.
void ExpectMovedWallTakesItsDoor(DoorTest& t, TKVWalls* w, TKVDoor* d, const std::function<int32_t()>& fit) {
  ASSERT_NE(d, nullptr);
  w->points.SetPoint(0, point{0, 300, 0});
  w->points.SetPoint(1, point{4000, 300, 0});
  EXPECT_EQ(fit(), 1);
  point p0, p1;
  d->points.GetPoint(0, p0);
  d->points.GetPoint(1, p1);
  EXPECT_NEAR(p0.y, 300, 1e-9);
  EXPECT_NEAR(p1.y, 300, 1e-9);
  EXPECT_NEAR(p1.x - p0.x, 1152, 1e-9);
  EXPECT_NEAR(p0.z, 2560, 1e-9) << "the door keeps its level";
  (void)t;
}

TEST_F(DoorTest, AMovedWallTakesItsDoorsAlongItsLineAndTheyKeepTheirWidth) {
  EntRecord wallRec;
  TKVWalls* w = LongWall(&wallRec);
  TKVDoor* d = StoreDoor({{1000, 72, 0}, {1500, 300, 0}}, true);
  ExpectMovedWallTakesItsDoor(*this, w, d, [&] { return FitOpeningsToWall(wallRec); });
}

TEST_F(DoorTest, AWalkOfEveryLayerFitsTheWallsOwnOpeningsOnly) {
  EntRecord wallRec;
  TKVWalls* w = LongWall(&wallRec);
  TKVDoor* d = StoreDoor({{1000, 72, 0}, {1500, 300, 0}}, true);
  // A free door of another stamp and a plain line are met and left alone.
  TKVDoor* free = StoreDoor({{0, 2000, 0}, {900, 2000, 0}, {0, 2200, 0}}, false);
  ASSERT_NE(free, nullptr);
  EntRecord line;
  EntInitDefault(line, kEntLine, 0);
  line.line.p1 = point{0, 3000, 0};
  line.line.p2 = point{500, 3000, 0};
  AddEntity(line, layer.addr);
  ExpectMovedWallTakesItsDoor(*this, w, d, [&] {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    return wall_fitopenings(wallRec, m);
  });
  point f0;
  free->points.GetPoint(0, f0);
  EXPECT_NEAR(f0.y, 2000, 1e-9);
}

// A marker that no view shows keeps its colour: a changed background can
// never bring it out.
int gSeenKind = 0;
EntProps gSeenProps{};
bool SeeEntity(TKVEntityObj*, EntRecord& e, const EntProps& p) {
  gSeenKind = e.kind;
  gSeenProps = p;
  return true;
}

TEST(OpeningEmitters, AHiddenMarkerIsHiddenByItsViewClass) {
  EntProps props;
  EntPropsWithColour(props, 7);
  mat4 m;
  setident(m);
  EmitHiddenMarker(point{1, 2, 3}, props, EmitTarget{m, &SeeEntity, nullptr});
  EXPECT_EQ(gSeenKind, kEntPoint);
  EXPECT_EQ(gSeenProps.options, kViewNowhere);
  EXPECT_EQ(gSeenProps.color, 7);
}

TEST_F(DoorTest, AnOpeningRecordLongerThanItsStreamIsDamageNotACrash) {
  TKVDoor made(nullptr, kEntDoor);
  std::vector<uint8_t> bytes = made.StreamToBuffer();
  // The opening record's length word: the last 13 bytes are it and the record.
  ASSERT_GE(bytes.size(), 13u);
  const int32_t huge = 100000;
  std::memcpy(bytes.data() + bytes.size() - 13, &huge, 4);
  TKVDoor loaded(nullptr, kEntDoor);
  TKVStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  StreamListRead(loaded.streamList, s);
  EXPECT_TRUE(loaded.RecItem.damaged);
}

// The door's rows in the properties: after the inherited ones, the style
// (the drawing's door styles, sorted), the side, the centre mode, the
// reverse action and the two opening values; choosing a style gives it to
// the door.
TEST_F(DoorTest, PropertyRowsNameTheStylesAndEditTheOpening) {
  TKVDoor* d = StoreDoor({{0, 1000, 0}, {1152, 1000, 0}, {0, 1200, 0}}, false);
  ASSERT_NE(d, nullptr);
  std::string other = "a narrow door";
  SpaceStyleLists(&space)->Doors().GetStyle(other);
  TPropertyItemList items;
  d->AddPropertyItems(&items);
  std::vector<int32_t> captions;
  for (const auto& item : items.items) captions.push_back(item->Caption);
  EXPECT_EQ(captions, (std::vector<int32_t>{-1666, -1574, -1817, -1728, 4986, 4987}));
  TKRVNMenuItem* style = FindPropItem(&items, -1666);
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(style->Strings.size(), 2u);
  EXPECT_EQ(style->Strings[0], "a narrow door") << "sorted without regard to case";
  // Chosen in its drop-down, the style marks the row changed (the window
  // then offers Apply) and the door for regenerating.
  EnsureApplication();
  QComboBox combo;
  for (const std::string& name : style->Strings) combo.addItem(QString::fromStdString(name));
  combo.setCurrentIndex(1);
  style->Index = 1;
  combo.setCurrentIndex(0);
  d->EdgesChanged = 0;
  style->ApplyValue(&combo);
  EXPECT_EQ(d->GetStyleName(), "a narrow door");
  EXPECT_TRUE(style->Changed);
  EXPECT_EQ(int{d->EdgesChanged}, 1);
  EXPECT_EQ(FindPropItem(&items, -1574)->Data, static_cast<void*>(&d->Rec.pickSide));
  EXPECT_EQ(FindPropItem(&items, 4986)->Data, static_cast<void*>(&d->Rec.kind6));
  point first;
  d->points.GetPoint(0, first);
  FindPropItem(&items, -1728)->Action(*FindPropItem(&items, -1728));
  point after;
  d->points.GetPoint(0, after);
  EXPECT_NE(first.x, after.x) << "the opening runs the other way";
}

// A door standing on the wall's base opens the bottom cover: one hole over
// its span from face to face. Its head lies below the wall's top, so the top
// cover stays whole.
TEST_F(DoorTest, ADoorOnTheBaseCutsAHoleIntoTheBottomCoverOnly) {
  TKVWalls* w = LongWall();
  ASSERT_NE(StoreDoor({{1000, 72, 0}, {1500, 300, 0}}, true), nullptr);
  TKVAddrSpace* ws = w->WorkSpace();
  int bottom = 0, top = 0;
  for (const EntRecord& e : Generated(*w)) {
    if (e.kind != kEntPolyline || e.options != 1) continue;
    const double z = Copy(e.pline.z1);
    if (z == 3000.0) {
      ++top;
      EXPECT_EQ(plvoid_count(e), 0);
      continue;
    }
    ASSERT_EQ(z, 0.0);
    ++bottom;
    ASSERT_EQ(plvoid_count(e), 1);
    EntRecord v;
    ASSERT_TRUE(plvoid_read(v, e.pline.voidfirst, ws));
    std::vector<point> hole;
    for (const PvertRecord& pv : polyvert_readchain(ws, v.pline.vfirst)) hole.push_back(point{pv.pnt});
    ASSERT_EQ(hole.size(), 4u);
    double lo = 1e9, hi = -1e9;
    for (const point& p : hole) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
      EXPECT_NEAR(std::fabs(p.y), 72.0, 1e-9) << "on a face";
      EXPECT_EQ(p.z, 0.0);
    }
    EXPECT_NEAR(lo, 1000.0, 1e-6);
    EXPECT_NEAR(hi, 2152.0, 1e-6);
  }
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(top, 1);
}

}  // namespace
}  // namespace krvn::test
