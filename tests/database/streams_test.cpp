#include "database/streams.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/krvn_test.h"

namespace krvn {
namespace {

using Bytes = std::vector<uint8_t>;

class StreamsTest : public test::KrvnTest {};

void PutInt(Bytes& b, int32_t v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + 4);
}
void PutDouble(Bytes& b, double v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + 8);
}

Bytes Written(const TStreamableObject& item) {
  TKVStream s;
  item.WriteToStream(s);
  return s.Bytes();
}

std::vector<point> Points(const TKRVNPointList& list) {
  std::vector<point> out;
  for (int32_t i = 0; i < list.Count(); ++i) {
    point p;
    list.GetPoint(i, p);
    out.push_back(p);
  }
  return out;
}

// "(x y z)" for each point, for comparisons that print well.
std::string Str(const std::vector<point>& pts) {
  std::string out;
  for (const point& p : pts) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s(%g %g %g)", out.empty() ? "" : " ", p.x, p.y, p.z);
    out += buf;
  }
  return out;
}
std::string Str(point p) { return Str(std::vector<point>{p}); }

TEST_F(StreamsTest, TwoPointListStreamsToTheStoredLayout) {
  TKRVNPointList plain(1, 1, nullptr);
  plain.AddPoint({1.5, -2.0, 3.25});
  plain.AddPoint({4.0, 5.0, 6.0});
  Bytes expected = {0x03, 0, 0, 0, 0x01, 0x01, 0x00, 0x02, 0, 0, 0};
  for (const point& p : {point{1.5, -2.0, 3.25}, point{4.0, 5.0, 6.0}}) {
    PutInt(expected, 24);
    PutDouble(expected, p.x);
    PutDouble(expected, p.y);
    PutDouble(expected, p.z);
    PutInt(expected, 0);
  }
  ASSERT_EQ(expected.size(), 75u);
  EXPECT_EQ(Written(plain), expected);

  // Wall data: a length of 16 and the block (flag 1, flag 0, width 8) per point.
  TKRVNPointList wall(1, 1, &PointDataClassWall);
  wall.AddPoint({1.5, -2.0, 3.25});
  wall.AddPoint({4.0, 5.0, 6.0});
  const Bytes w = Written(wall);
  ASSERT_EQ(w.size(), 107u);
  const Bytes firstData(w.begin() + 11 + 28, w.begin() + 11 + 48);
  EXPECT_EQ(firstData, (Bytes{16, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StreamsTest, PointListRoundTripKeepsOptionsPointsAndData) {
  TKRVNPointList src(1, 1, &PointDataClassWall);
  src.AddPoint({1, 2, 3});
  src.AddPoint({4, 5, 6});
  auto* d = static_cast<TWallPointDataObject*>(PointListItemData(src, 1));
  d->wallData[1] = 1;
  d->SetWidthIndex(1);
  src.SetOption2(7);

  TKRVNPointList dst(0, 0, &PointDataClassWall);
  dst.AddPoint({9, 9, 9});
  dst.AddPoint({9, 9, 9});
  dst.AddPoint({9, 9, 9});
  PointListAssign(dst, src);
  EXPECT_EQ(dst.OptA(), 1);
  EXPECT_EQ(dst.OptB(), 7);
  ASSERT_EQ(dst.Count(), 2);
  EXPECT_EQ(Str(Points(dst)), "(1 2 3) (4 5 6)");
  auto* r = static_cast<TWallPointDataObject*>(PointListItemData(dst, 1));
  EXPECT_EQ(r->Flags(), 16 | 2 | 4);
  EXPECT_EQ(static_cast<TWallPointDataObject*>(PointListItemData(dst, 0))->Flags(), 10);

  // A copy inserted from another list carries its data object.
  TKRVNPointList other(1, 1, &PointDataClassWall);
  other.InsertCopy(5, *src.GetItem(1));
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(static_cast<TWallPointDataObject*>(PointListItemData(other, 0))->Flags(), 22);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(StreamsTest, WallWidthCodes) {
  TWallPointDataObject d;
  const struct {
    int32_t set;
    uint8_t code;
    int32_t index;
  } cases[] = {{0, 8, 0}, {1, 16, 1}, {2, 32, 2}, {-1, 32, 2}, {9, 32, 2}};
  for (const auto& c : cases) {
    d.SetWidthIndex(c.set);
    EXPECT_EQ(d.wallData[2], c.code) << c.set;
    EXPECT_EQ(d.WidthIndex(), c.index) << c.set;
  }
  d.wallData[2] = 24;  // a code written by something else
  EXPECT_EQ(d.WidthIndex(), 2);
}

// A record item followed by a marker int32, so that the test sees where the
// reader left the stream.
TEST_F(StreamsTest, RecordItemTakesWhatFitsAndSkipsSurplus) {
  const struct {
    const char* name;
    int32_t stored;     // length written
    int32_t present;    // bytes that follow
    int32_t expectFill; // bytes of the 24-byte block overwritten
  } cases[] = {
      {"longer than the block", 30, 30, 24},
      {"shorter than the block", 10, 10, 10},
      {"exact", 24, 24, 24},
      {"negative length", -5, 0, 0},
  };
  for (const auto& c : cases) {
    Bytes b;
    PutInt(b, c.stored);
    for (int32_t i = 0; i < c.present; ++i) b.push_back(static_cast<uint8_t>(0x40 + i));
    PutInt(b, 0x12345678);
    uint8_t block[24];
    std::memset(block, 0xEE, sizeof block);
    TStreamableRecordObject item(block, 24);
    TKVStream s(b.data(), static_cast<int64_t>(b.size()));
    item.ReadFromStream(s);
    for (int32_t i = 0; i < 24; ++i)
      EXPECT_EQ(block[i], i < c.expectFill ? 0x40 + i : 0xEE) << c.name << " byte " << i;
    int32_t marker = 0;
    EXPECT_TRUE(s.ReadInt32(marker)) << c.name;
    EXPECT_EQ(marker, 0x12345678) << c.name;
  }
}

TEST_F(StreamsTest, TruncatedAndOversizeStreamsNeverOverRead) {
  // A stream that ends inside a length leaves the item unchanged.
  uint8_t block[4] = {1, 2, 3, 4};
  TStreamableRecordObject rec(block, 4);
  const uint8_t two[2] = {4, 0};
  TKVStream s2(two, 2);
  rec.ReadFromStream(s2);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(s2.Position(), 0);

  // Lengths far beyond the stream take what is there.
  Bytes b;
  PutInt(b, std::numeric_limits<int32_t>::max());
  b.insert(b.end(), {'a', 'b', 'c'});
  TStoreString str("keep");
  TKVStream s3(b.data(), static_cast<int64_t>(b.size()));
  str.ReadFromStream(s3);
  EXPECT_EQ(str.text, "abc");
  TWallPointDataObject wall;
  TKVStream s4(b.data(), static_cast<int64_t>(b.size()));
  wall.ReadFromStream(s4);
  EXPECT_EQ(wall.wallData[0], 'a');
  EXPECT_EQ(wall.wallData[3], 0);
  EXPECT_EQ(s4.Remaining(), 0);

  // A huge point count makes no more points than can start in the bytes left.
  Bytes list = {3, 0, 0, 0, 1, 1, 0};
  PutInt(list, std::numeric_limits<int32_t>::max());
  PutInt(list, 24);
  for (int i = 0; i < 3; ++i) PutDouble(list, 7.0);
  PutInt(list, 0);
  TKRVNPointList pl(0, 0, nullptr);
  TKVStream s5(list.data(), static_cast<int64_t>(list.size()));
  pl.ReadFromStream(s5);
  EXPECT_LE(pl.Count(), 8);
  ASSERT_GE(pl.Count(), 1);
  EXPECT_EQ(Str(Points(pl)[0]), "(7 7 7)");

  // A negative count empties the list.
  Bytes neg = {3, 0, 0, 0, 1, 1, 0};
  PutInt(neg, -3);
  TKVStream s6(neg.data(), static_cast<int64_t>(neg.size()));
  pl.ReadFromStream(s6);
  EXPECT_EQ(pl.Count(), 0);
}

TEST_F(StreamsTest, EveryCutOfAPointListStreamReadsSafely) {
  TKRVNPointList src(1, 1, &PointDataClassWall);
  src.AddPoint({1, 2, 3});
  src.AddPoint({4, 5, 6});
  const Bytes full = Written(src);
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    TKRVNPointList dst(0, 0, &PointDataClassWall);
    dst.AddPoint({9, 9, 9});
    TKVStream s(full.data(), static_cast<int64_t>(cut));
    dst.ReadFromStream(s);
    EXPECT_LE(dst.Count(), 2) << cut;
    // Cuts before the count leave the old points; later ones keep every point
    // whose bytes arrived whole.
    if (cut < 11) {
      EXPECT_EQ(dst.Count(), 1) << cut;
    } else if (cut >= 11 + 4 + 24) {
      EXPECT_EQ(Str(Points(dst)[0]), "(1 2 3)") << cut;
    }
    EXPECT_LT(s.Remaining(), 4) << cut;  // only a cut length stays unread
  }
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(StreamsTest, ReverseAndRemoveDuplicates) {
  TKRVNPointList list(1, 1, nullptr);
  list.Reverse();
  EXPECT_EQ(list.Count(), 0);
  list.AddPoint({1, 0, 0});
  list.Reverse();
  EXPECT_EQ(Str(Points(list)), "(1 0 0)");
  for (double x : {2.0, 3.0, 4.0}) list.AddPoint({x, 0, 0});
  list.Reverse();
  EXPECT_EQ(Str(Points(list)), "(4 0 0) (3 0 0) (2 0 0) (1 0 0)");

  // A, A, B, B, B keeps A, B; a difference in z counts only in 3D.
  TKRVNPointList dup(1, 1, nullptr);
  for (const point& p : {point{0, 0, 0}, point{0, 0, 0}, point{5, 5, 0}, point{5, 5 + 1e-7, 0}, point{5, 5, 0}})
    dup.AddPoint(p);
  dup.RemoveDuplicates(true);
  EXPECT_EQ(Str(Points(dup)), "(0 0 0) (5 5 0)");
  TKRVNPointList z(1, 1, nullptr);
  z.AddPoint({1, 1, 0});
  z.AddPoint({1, 1, 10});
  z.RemoveDuplicates(true);
  EXPECT_EQ(z.Count(), 2);
  z.RemoveDuplicates(false);
  EXPECT_EQ(z.Count(), 1);
}

TEST_F(StreamsTest, MissingPointIsReportedAndChangesNothing) {
  TKRVNPointList list(1, 1, nullptr);
  list.AddPoint({1, 2, 3});
  point p{7, 7, 7};
  EXPECT_FALSE(list.GetPoint(1, p));
  EXPECT_EQ(Str(p), "(7 7 7)");
  EXPECT_FALSE(list.SetPoint(-1, p));
  EXPECT_EQ(PointListItemData(list, 3), nullptr);
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].text, "Exception : Point object missing");
  list.Delete(4);
  EXPECT_EQ(Str(Points(list)), "(1 2 3)");
}

TEST_F(StreamsTest, OptionsTransformAndZ) {
  TKRVNPointList list(1, 1, nullptr);
  EXPECT_TRUE(list.IsOptionOn());
  list.SetOption2(0);
  EXPECT_EQ(list.OptA(), 0);
  list.SetOption2(1);
  EXPECT_FALSE(list.IsOptionOn());

  list.AddPoint({1, 2, 3});
  list.Insert(0, {0, 0, 0});
  mat4 m;
  settran(m, 10, 20, 30);
  list.Transform(m);
  PointListSetZ(list, -1);
  EXPECT_EQ(Str(Points(list)), "(10 20 -1) (11 22 -1)");
  EXPECT_TRUE(SameReal(1.0, 1.0 + 1e-21));
  EXPECT_FALSE(SameReal(1.0, 1.0 + 1e-15));
}

TEST_F(StreamsTest, StreamListWritesAndReadsItsItemsInOrder) {
  int32_t width = 120;
  double height = 2.5;
  TStoreString name("Oak");
  TStreamObjectList list;
  AddStreamableRecord(list, &width, sizeof width);
  StreamListAdd(list, &name);
  AddStreamableRecord(list, &height, sizeof height);
  TKVStream s;
  StreamListWrite(list, s);
  EXPECT_EQ(s.Size(), 4 + 4 + 4 + 3 + 4 + 8);

  width = 0;
  height = 0;
  name.text.clear();
  s.Seek(0);
  StreamListRead(list, s);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(name.text, "Oak");
  EXPECT_EQ(height, 2.5);
}

TEST_F(StreamsTest, VertexListKeepsItsLastMarkAndLinks) {
  auto vertex = [](double x) {
    PvertRecord v;
    std::memset(&v, 0, sizeof v);
    v.pnt = point{x, 0, 0};
    v.isLast = 1;  // a copied last vertex brings its mark along
    return v;
  };
  auto ends = [](const TKRVNPvertList& list) {
    std::string out;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const PvertRecord v = list.GetItem(i)->pv;
      out += std::to_string(static_cast<int>(v.pnt.x)) + ">" + std::to_string(static_cast<int>(v.nextPnt.x)) +
             (v.isLast ? "L " : " ");
    }
    return out;
  };
  TKRVNPvertList list;
  PvertListAdd(list, vertex(1), true);
  PvertListAdd(list, vertex(2), true);
  EXPECT_EQ(ends(list), "1>2 2>1L ");
  // At 0 the last item is the one before it; an index past the end appends.
  PvertListInsert(list, 0, vertex(9), true);
  EXPECT_EQ(ends(list), "9>0 1>2 2>9L ");
  PvertListInsert(list, 99, vertex(5), false);
  EXPECT_EQ(ends(list), "9>0 1>2 2>9 5>0L ");
  EXPECT_EQ(list.GetItem(4), nullptr);
}

}  // namespace
}  // namespace krvn
