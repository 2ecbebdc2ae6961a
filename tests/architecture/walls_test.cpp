#include "architecture/walls.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/messages.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "geometry/matrix.h"
#include "styles/arch/style_objects.h"
#include "wall_fixture.h"

namespace krvn::test {
namespace {

class WallsTest : public WallTest {
 protected:
  // Reads the stored wall back into an object of its own.
  std::unique_ptr<TKVWalls> Reread(lgl_addr addr) {
    EntRecord e = ReadEntity(addr);
    auto w = std::make_unique<TKVWalls>(&e, kEntWall);
    w->LoadFromEntity(e);
    return w;
  }
  // The stream blob of a stored wall replaced by the bytes given.
  void ReplaceStream(lgl_addr addr, const std::vector<uint8_t>& bytes) {
    EntRecord e = ReadEntity(addr);
    TKVWalls* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(addr));
    ASSERT_NE(w, nullptr);
    lgl_addr blob = w->header.streamBlob;
    ASSERT_TRUE(blob_write(&space, blob, bytes.data(), false, static_cast<int32_t>(bytes.size())));
    w->header.streamBlob = blob;
    lgl_addr objblob = e.obj.objblob;
    ASSERT_TRUE(blob_write(&space, objblob, &w->header, false, static_cast<int32_t>(sizeof w->header)));
  }
};

TEST_F(WallsTest, TheStreamHoldsPointsStampStyleNameAndTheWallRecord) {
  WallSpec s;
  s.pts = {{0, 0, 0}, {1000, 0, 0}};
  s.refLine = 1;
  s.flip = true;
  s.height = 2500.0;
  EntRecord e;
  TKVWalls* w = Store(s, &e);
  ASSERT_NE(w, nullptr);
  const std::vector<uint8_t> bytes = w->StreamToBuffer();
  // Points: the list's 3 option bytes, the count, then per point 4 + 24
  // bytes and 4 + 16 bytes of data.
  const size_t pointsEnd = 4 + 3 + 4 + 2 * (4 + 24 + 4 + 16);
  const std::string name = w->GetStyleName();
  ASSERT_EQ(bytes.size(), pointsEnd + 4 + 8 + 4 + name.size() + 4 + 11);
  int32_t v;
  std::memcpy(&v, bytes.data() + pointsEnd, 4);
  EXPECT_EQ(v, 8) << "the join stamp's length";
  std::memcpy(&v, bytes.data() + pointsEnd + 12, 4);
  EXPECT_EQ(v, static_cast<int32_t>(name.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + pointsEnd + 16, name.size()), name);
  const uint8_t* rec = bytes.data() + pointsEnd + 16 + name.size();
  std::memcpy(&v, rec, 4);
  EXPECT_EQ(v, 11);
  EXPECT_EQ(rec[4], 0) << "DrawnLeft";
  EXPECT_EQ(rec[5], 1) << "Flip";
  EXPECT_EQ(static_cast<int8_t>(rec[6]), 1) << "RefLine";
  double h;
  std::memcpy(&h, rec + 7, 8);
  EXPECT_EQ(h, 2500.0);
  EXPECT_EQ(name, msg_get(4734)) << "an empty style name resolves to the default style";

  std::unique_ptr<TKVWalls> again = Reread(e.addr);
  EXPECT_EQ(again->StreamToBuffer(), bytes) << "saved and read back byte for byte";
  EXPECT_TRUE(std::memcmp(&again->JoinStamp, &w->JoinStamp, 8) == 0);
  EXPECT_TRUE(sink.numbers(platform::Panel::Error).empty());
}

// Damaged streams read to the defaults, report a database error and never
// read past the blob.
TEST_F(WallsTest, ADamagedStreamReadsToDefaultsAndIsReported) {
  EntRecord e;
  TKVWalls* w = Store({{0, 0, 0}, {1000, 0, 0}}, &e);
  const std::vector<uint8_t> good = w->StreamToBuffer();
  const size_t pointsEnd = 11 + 2 * (4 + 24 + 4 + 16);
  const size_t nameLenAt = pointsEnd + 12;
  auto with = [&](size_t at, const void* p, size_t n) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, p, n);
    return b;
  };
  const int32_t huge = 1 << 30;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int8_t badRef = 9;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"point count past the blob", with(7, &huge, 4)},
      {"style name past the blob", with(nameLenAt, &huge, 4)},
      {"record length past the blob", with(good.size() - 15, &huge, 4)},
      {"record cut short", std::vector<uint8_t>(good.begin(), good.end() - 9)},
      {"bulge not a number", with(11 + 4 + 24 + 4 + 8, &nan, 8)},
      {"reference line out of range", with(good.size() - 9, &badRef, 1)},
  };
  for (const Case& c : cases) {
    ReplaceStream(e.addr, c.bytes);
    sink.writes.clear();
    std::unique_ptr<TKVWalls> r = Reread(e.addr);
    EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgDatabaseError}) << c.name;
    EXPECT_TRUE(std::isfinite(r->Height())) << c.name;
    EXPECT_LT(r->Rec.refLine, 2) << c.name;
    for (int32_t i = 0; i < r->points.Count(); ++i) {
      double b;
      std::memcpy(&b, r->PointData(i)->wallData + 8, 8);
      EXPECT_TRUE(std::isfinite(b)) << c.name;
    }
  }
}

TEST_F(WallsTest, SegmentLinesLayTheStyleLinesOut) {
  const double pi = 3.14159265358979323846;
  (void)pi;
  struct Case {
    const char* name;
    int32_t lines;
    int8_t refLine;
    bool flip;
    std::vector<double> y;  // of each position's line, the wall running along +x
    std::vector<int> ids;
  } cases[] = {
      // Two lines 144 apart.
      {"centred", 2, -1, false, {72, -72}, {1, 2}},
      {"centred, flipped", 2, -1, true, {-72, 72}, {1, 2}},
      {"on line 1", 2, -2, false, {0, -144}, {1, 2}},
      {"on line 1, flipped", 2, -2, true, {0, 144}, {1, 2}},
      {"three lines on the last", 3, 0, false, {288, 0, 144}, {1, 3, 2}},
      {"four lines", 4, -2, false, {0, -432, -144, -288}, {1, 4, 2, 3}},
      {"four lines flipped", 4, 1, true, {-144, 288, 144, 0}, {1, 4, 3, 2}},
      {"reference line beyond the lines", 2, 7, false, {144, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    Style()->SetLineCount(c.lines);
    WallSpec s;
    s.pts = {{0, 0, 0}, {1000, 0, 0}};
    s.refLine = c.refLine;
    s.flip = c.flip;
    TKVWalls* w = Store(s);
    const WallSegmentLines l = w->SegmentLines(point{0, 0, 0}, point{1000, 0, 0});
    ASSERT_EQ(l.count, c.lines) << c.name;
    for (int32_t k = 0; k < c.lines; ++k) {
      EXPECT_NEAR(l.lines[k].first.y, c.y[k], 1e-9) << c.name << " position " << k + 1;
      EXPECT_NEAR(l.lines[k].second.y, c.y[k], 1e-9) << c.name << " position " << k + 1;
      EXPECT_EQ(l.ids[k], c.ids[k]) << c.name << " position " << k + 1;
    }
  }
}

TEST_F(WallsTest, MirroringTogglesFlipAndSideAndTheBulge) {
  TKVWalls w(nullptr, kEntWall);
  w.AddPointEx(point{0, 0, 0}, true, 8, false, true);
  w.AddPointEx(point{1000, 0, 0}, true, 8, false, true);
  const double bulge = 0.5;
  std::memcpy(w.PointData(0)->wallData + 8, &bulge, 8);
  mat4 m;
  setident(m);
  m.m[0][0] = -1;  // mirror about the y axis
  w.Transform(m);
  EXPECT_EQ(w.Rec.flip, 1);
  EXPECT_EQ(w.Rec.drawnLeft, 1);
  double b;
  std::memcpy(&b, w.PointData(0)->wallData + 8, 8);
  EXPECT_EQ(b, -0.5);
  point p;
  w.points.GetPoint(1, p);
  EXPECT_EQ(p.x, -1000);
  w.Transform(m);
  EXPECT_EQ(w.Rec.flip, 0);
  EXPECT_EQ(w.Rec.drawnLeft, 0);

  mat4 turn;
  setident(turn);
  turn.m[0][0] = 0;
  turn.m[0][1] = 1;
  turn.m[1][0] = -1;
  turn.m[1][1] = 0;
  w.Transform(turn);
  EXPECT_EQ(w.Rec.flip, 0) << "a plan rotation mirrors nothing";
  EXPECT_TRUE(mat_isident(mat4{w.header.matrix}));
}

TEST_F(WallsTest, SegmentAtAndTheNearestLines) {
  EntRecord e;
  TKVWalls* w = Store({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}, &e);
  int32_t seg;
  EXPECT_TRUE(w->SegmentAt(point{500, 30, 0}, seg, false));
  EXPECT_EQ(seg, 0);
  EXPECT_TRUE(w->SegmentAt(point{1010, 600, 0}, seg, false));
  EXPECT_EQ(seg, 1);
  EXPECT_FALSE(w->SegmentAt(point{-300, 0, 0}, seg, false)) << "before the run's start";
  EXPECT_TRUE(w->SegmentAt(point{-300, 0, 0}, seg, true));
  EXPECT_EQ(seg, 0);
  EXPECT_TRUE(w->SegmentAt(point{1000, 1400, 0}, seg, true));
  EXPECT_EQ(seg, 1);

  point a, b;
  ASSERT_TRUE(NearestWallLine(ReadEntity(e.addr), point{500, 100, 0}, a, b));
  EXPECT_NEAR(a.y, 72, 1e-9);
  ASSERT_TRUE(FarthestWallLine(ReadEntity(e.addr), point{500, 100, 0}, a, b));
  EXPECT_NEAR(a.y, -72, 1e-9);
}

// A style dialog draws its preview wall with a style object of its own:
// the wall answers that style under the preview name, and the drawing's
// wall styles do not learn the name.
TEST_F(WallsTest, APreviewStyleIsTheWallsOwnAndStaysOutOfTheStyleList) {
  TWallStyleObj preview(&space);
  preview.SetLineCount(3);
  TKVWalls w(nullptr, kEntWall);
  w.AddPointEx(point{0, 0, 0}, true, 8, false, true);
  w.AddPointEx(point{1000, 0, 0}, true, 8, false, true);
  w.SetPreviewStyle(&preview);
  EXPECT_TRUE(HasStyle(&w));
  EXPECT_EQ(w.GetStyleName(), kPreviewStyleName);
  EXPECT_EQ(w.WallStyle(), &preview);
  EXPECT_EQ(w.LineCount(), 3);
  EXPECT_EQ(w.SegmentLines(point{0, 0, 0}, point{1000, 0, 0}).count, 3);
  EXPECT_LT(SpaceStyleLists(&space)->Walls().IndexOf(kPreviewStyleName), 0);
}

}  // namespace
}  // namespace krvn::test
