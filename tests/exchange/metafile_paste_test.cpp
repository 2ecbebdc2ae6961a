// Pasting metafiles as entities: the records of the conversion table made
// into the entities they stand for (measured first, then placed as the
// paste does it), and metafiles that are damaged or hostile, which add
// nothing and report their fault instead of being executed.
#include "exchange/clipboard/metafile_paste.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "platform/paths.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

constexpr double kPi = 3.141592653589793;

// A metafile of hand-made records: the header (with a handle table of
// `handles` slots), the records, the end.
class TestEmf {
 public:
  TestEmf& Rec(uint32_t type, std::initializer_list<uint32_t> words) {
    Put(type);
    Put(static_cast<uint32_t>(8 + 4 * words.size()));
    for (uint32_t w : words) Put(w);
    ++records_;
    return *this;
  }
  // A record of words given as a vector (poly records built by loops).
  TestEmf& RecV(uint32_t type, const std::vector<uint32_t>& words) {
    Put(type);
    Put(static_cast<uint32_t>(8 + 4 * words.size()));
    for (uint32_t w : words) Put(w);
    ++records_;
    return *this;
  }
  std::string Bytes(uint32_t handles = 8) const {
    std::string h;
    const auto put = [&h](uint32_t v) {
      for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t total = static_cast<uint32_t>(88 + body_.size() + 20);
    for (uint32_t v : {1u, 88u, 0u, 0u, 1000u, 1000u, 0u, 0u, 26458u, 26458u, 0x464D4520u, 0x10000u, total,
                       records_ + 2, handles, 0u, 0u, 0u, 1920u, 1080u, 508u, 286u})
      put(v);
    std::string out = h + body_;
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return out;
  }

 private:
  void Put(uint32_t v) {
    for (int i = 0; i < 4; ++i) body_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string body_;
  uint32_t records_ = 0;
};

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t Pack16(int x, int y) { return (static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16); }

// Bounds, then a poly-poly record's counts and its 32-bit points.
std::vector<uint32_t> PolyPolyWords(const std::vector<std::vector<std::pair<int, int>>>& figures) {
  std::vector<uint32_t> w = {0, 0, 0, 0, static_cast<uint32_t>(figures.size()), 0};
  uint32_t total = 0;
  for (const auto& f : figures) w.push_back(static_cast<uint32_t>(f.size())), total += f.size();
  w[5] = total;
  for (const auto& f : figures)
    for (auto [x, y] : f) w.push_back(U(x)), w.push_back(U(y));
  return w;
}

std::vector<uint32_t> Poly16Words(const std::vector<std::pair<int, int>>& pts) {
  std::vector<uint32_t> w = {0, 0, 0, 0, static_cast<uint32_t>(pts.size())};
  for (auto [x, y] : pts) w.push_back(Pack16(x, y));
  return w;
}

std::vector<uint32_t> Poly32Words(const std::vector<std::pair<int, int>>& pts) {
  std::vector<uint32_t> w = {0, 0, 0, 0, static_cast<uint32_t>(pts.size())};
  for (auto [x, y] : pts) w.push_back(U(x)), w.push_back(U(y));
  return w;
}

// EMR_EXTTEXTOUTW of the characters at (x, y).
std::vector<uint32_t> TextWords(int x, int y, const std::u16string& text) {
  std::vector<uint32_t> w = {0, 0, 0, 0, 1, 0, 0, U(x), U(y), static_cast<uint32_t>(text.size()), 76, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < text.size(); i += 2)
    w.push_back(text[i] | (i + 1 < text.size() ? static_cast<uint32_t>(text[i + 1]) << 16 : 0u));
  return w;
}

// EMR_EXTCREATEFONTINDIRECTW: handle, height, weight, italic, face.
std::vector<uint32_t> FontWords(uint32_t handle, int height, int weight, bool italic, const std::u16string& face) {
  std::vector<uint32_t> w = {handle, U(height), 0, 0, 0, U(weight), italic ? 1u : 0u, 0};
  std::u16string f = face;
  f.resize(32, u'\0');
  for (size_t i = 0; i < 32; i += 2) w.push_back(f[i] | (static_cast<uint32_t>(f[i + 1]) << 16));
  return w;
}

class MetafilePasteTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    test::EnsureApplication();
    UseDefaultProps();
    layer = UseLayer();
  }

  // Measures, then pastes once at pick with the orientation kept; the
  // entities stored.
  std::vector<EntRecord> Paste(const std::string& bytes, point pick = {0, 0, 0}, bool keep = true,
                               double scale = 1.0) {
    MetafileExtents ext;
    bool hasText = false;
    measured = PasteMetafile(bytes, point{0, 0, 0}, ext, 1.0, hasText, true, false);
    measuredExtents = ext;
    measuredText = hasText;
    if (!measured) return {};
    EXPECT_TRUE(test::StoredEntities().empty()) << "the measuring pass stores nothing";
    pasted = PasteMetafile(bytes, pick, ext, scale, hasText, false, keep);
    return test::StoredEntities();
  }

  std::vector<point> Vertices(const EntRecord& pline) {
    std::vector<point> out;
    const EntPolyline pl = pline.pline;
    lgl_addr a = pl.vfirst;
    PvertRecord v;
    for (int guard = 0; !isnil(a) && guard < 1000 && polyvert_get(v, a, pl.vfirst); ++guard) {
      const point p = v.pnt;  // a copy: the vertex record is packed
      out.push_back(p);
      a = v.next;
    }
    return out;
  }

  int VoidCount(const EntRecord& pline) {
    const EntPolyline pl = pline.pline;
    int n = 0;
    lgl_addr a = pl.voidfirst;
    EntRecord v;
    for (; !isnil(a) && n < 100 && plvoid_get(v, a); ++n) a = v.next;
    return n;
  }

  LyrRecord layer;
  bool measured = false;
  bool pasted = false;
  MetafileExtents measuredExtents;
  bool measuredText = false;
};

TEST_F(MetafilePasteTest, ASquareEllipseOfWidth99IsACircleOfRadius50AtThePick) {
  const std::string emf = TestEmf().Rec(42, {10, 20, 109, 119}).Bytes();
  const std::vector<EntRecord> ents = Paste(emf, point{500, 600, 0});
  ASSERT_EQ(ents.size(), 1u);
  ASSERT_EQ(+ents[0].kind, kEntCircle);
  const EntCircle c = ents[0].circle;
  EXPECT_DOUBLE_EQ(+c.radius, 50.0);
  EXPECT_NEAR(c.centre.x, 500, 1e-9);
  EXPECT_NEAR(c.centre.y, 600, 1e-9);
}

TEST_F(MetafilePasteTest, AnArcInABoxOf101By51IsAFullEllipse) {
  const std::string emf = TestEmf().Rec(45, {0, 0, 101, 51, 101, 25, 0, 25}).Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 1u);
  ASSERT_EQ(+ents[0].kind, kEntEllipse);
  const EntEllipse e = ents[0].ellipse;
  EXPECT_DOUBLE_EQ(+e.xrad, 51.0);
  EXPECT_DOUBLE_EQ(+e.yrad, 26.0);
  EXPECT_NEAR(e.endang - e.startang, 2 * kPi, 1e-9);
}

TEST_F(MetafilePasteTest, AFilledPolyPolygonOfThreeRingsIsOnePolylineWithTwoVoids) {
  const std::string emf = TestEmf()
                              .Rec(39, {1, 0, 0x0000FF, 0})  // a solid red brush
                              .Rec(37, {1})
                              .RecV(8, PolyPolyWords({{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                                      {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
                                                      {{50, 50}, {60, 50}, {60, 60}, {50, 60}}}))
                              .Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 1u);
  ASSERT_EQ(+ents[0].kind, kEntPolyline);
  EXPECT_EQ(Vertices(ents[0]).size(), 4u);
  EXPECT_EQ(VoidCount(ents[0]), 2);
  AtrRecord fill;
  EXPECT_TRUE(FindFillAttribute(ents[0], fill));
}

TEST_F(MetafilePasteTest, AHollowBrushAfterASolidOneLeavesThePolygonUnfilled) {
  const std::string emf = TestEmf()
                              .Rec(39, {1, 0, 0x0000FF, 0})
                              .Rec(37, {1})
                              .Rec(37, {0x80000005})  // the stock null brush
                              .RecV(3, Poly32Words({{0, 0}, {100, 0}, {100, 100}, {0, 0}}))
                              .Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 1u);
  ASSERT_EQ(+ents[0].kind, kEntPolyline);
  // The repeated first point is left out.
  EXPECT_EQ(Vertices(ents[0]).size(), 3u);
  AtrRecord fill;
  EXPECT_FALSE(FindFillAttribute(ents[0], fill));
}

TEST_F(MetafilePasteTest, ATwoPointPolylineIsOneLine) {
  const std::string emf = TestEmf().RecV(87, Poly16Words({{0, 0}, {300, 40}})).Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(+ents[0].kind, kEntLine);
}

TEST_F(MetafilePasteTest, ABezierOfSevenPointsIsTwoCurvesSharingTheFourth) {
  const std::string emf =
      TestEmf().RecV(85, Poly16Words({{0, 0}, {10, 30}, {20, 30}, {30, 0}, {40, -30}, {50, -30}, {60, 0}})).Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 2u);
  ASSERT_EQ(+ents[0].kind, kEntBezier);
  ASSERT_EQ(+ents[1].kind, kEntBezier);
  const EntCurve a = ents[0].curve, b = ents[1].curve;
  EXPECT_EQ(+a.npts, 4);
  EXPECT_EQ(+b.npts, 4);
  EXPECT_NEAR(a.pts[3].x, b.pts[0].x, 1e-9);
  EXPECT_NEAR(a.pts[3].y, b.pts[0].y, 1e-9);
}

TEST_F(MetafilePasteTest, TextKeepsStraightQuotesAndTakesBoldItalicFromTheFont) {
  const std::string emf = TestEmf()
                              .RecV(82, FontWords(1, -40, 700, true, u"Arial"))
                              .Rec(37, {1})
                              .RecV(84, TextWords(10, 10, u"\u201Cit\u2019s\u201D  "))
                              .Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  EXPECT_TRUE(measuredText);
  ASSERT_EQ(ents.size(), 1u);
  ASSERT_EQ(+ents[0].kind, kEntText);
  const EntText t = ents[0].text;
  EXPECT_EQ(t.text.str(), "\"it's\"");
  EXPECT_EQ(+ents[0].weight, 3);
  EXPECT_NEAR(t.slant, 15 * kPi / 180, 1e-12);
  EXPECT_GT(+t.size, 0.0);
}

TEST_F(MetafilePasteTest, AForeignMetafileIsMirroredAboutTheHorizontalThroughThePick) {
  // A line going down in the metafile's own y goes up in the drawing.
  const std::string emf = TestEmf().Rec(27, {0, 0}).Rec(54, {0, 100}).Bytes();
  std::vector<EntRecord> ents = Paste(emf, point{1000, 1000, 0}, false);
  ASSERT_EQ(ents.size(), 1u);
  EntLine l = ents[0].line;
  EXPECT_NEAR(l.p1.y, 1050, 1e-9);
  EXPECT_NEAR(l.p2.y, 950, 1e-9);
}

// A curve of four points pasted mirrored keeps its four points, each the
// mirror about the pick's horizontal of the one pasted upright.
TEST_F(MetafilePasteTest, ACurvePastedMirroredKeepsItsPointsMirrored) {
  std::string emf;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/emf-bezier-pasted-mirrored.bin"), emf), 0);
  const std::vector<EntRecord> upright = Paste(emf, point{0, 500, 0}, true);
  ASSERT_EQ(upright.size(), 1u);
  ASSERT_EQ(+upright[0].kind, kEntBezier);
  EntRecord gone = upright[0];
  ASSERT_TRUE(ent_del(gone));
  const std::vector<EntRecord> mirrored = Paste(emf, point{0, 500, 0}, false);
  ASSERT_EQ(mirrored.size(), 1u);
  ASSERT_EQ(+mirrored[0].kind, kEntBezier);
  const EntCurve a = upright[0].curve, b = mirrored[0].curve;
  ASSERT_EQ(+a.npts, 4);
  ASSERT_EQ(+b.npts, 4);
  for (int i = 0; i < 4; ++i) {
    const point p = a.pts[i], q = b.pts[i];  // copies: the record is packed
    EXPECT_NEAR(q.x, p.x, 1e-9) << i;
    EXPECT_NEAR(q.y, 1000 - p.y, 1e-9) << i;
  }
  const point first = a.pts[0], last = a.pts[3];
  EXPECT_GT(std::abs(first.y - last.y), 1.0);
}

TEST_F(MetafilePasteTest, ScaleMultipliesAboutThePick) {
  const std::string emf = TestEmf().Rec(27, {0, 0}).Rec(54, {100, 0}).Bytes();
  std::vector<EntRecord> ents = Paste(emf, point{0, 0, 0}, true, 4.0);
  ASSERT_EQ(ents.size(), 1u);
  const EntLine l = ents[0].line;
  EXPECT_NEAR(l.p2.x - l.p1.x, 400, 1e-9);
  EXPECT_NEAR(l.p1.x, -200, 1e-9);
}

TEST_F(MetafilePasteTest, FaultyHandlesRestoresTransformsAndForeignRecordsAreIgnored) {
  // A select of a handle outside the table, a restore past the saved
  // states and a singular transform change nothing; a bitmap copy with a
  // source and a record of no known type are skipped. The rectangle after
  // them still comes out whole and in place.
  std::vector<uint32_t> blit = {0, 0, 10, 10, 0, 0, 10, 10, 0x00CC0020, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                100, 40, 140, 4};
  blit.resize(blit.size() + 11, 0x55555555);
  const std::string emf = TestEmf()
                              .RecV(76, blit)
                              .Rec(9999, {1, 2, 3})
                              .Rec(37, {4000})
                              .Rec(40, {4000})
                              .Rec(34, {U(-5)})
                              .Rec(35, {0, 0, 0, 0, 0, 0})
                              .Rec(43, {0, 0, 200, 100})
                              .Bytes(2);
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 1u);
  ASSERT_EQ(+ents[0].kind, kEntPolyline);
  const std::vector<point> v = Vertices(ents[0]);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(std::fabs(v[1].x - v[0].x), 200, 1e-9);
  EXPECT_NEAR(std::fabs(v[2].y - v[1].y), 100, 1e-9);
}

TEST_F(MetafilePasteTest, AWorldTransformPlacesTheEntities) {
  // Scale 2, then the picture is measured and placed as a whole: only the
  // size shows.
  const float two = 2.0f;
  uint32_t t;
  std::memcpy(&t, &two, 4);
  const std::string emf = TestEmf().Rec(35, {t, 0, 0, t, 0, 0}).Rec(27, {0, 0}).Rec(54, {100, 0}).Bytes();
  const std::vector<EntRecord> ents = Paste(emf);
  ASSERT_EQ(ents.size(), 1u);
  const EntLine l = ents[0].line;
  EXPECT_NEAR(l.p2.x - l.p1.x, 200, 1e-9);
}

TEST_F(MetafilePasteTest, DamagedMetafilesAddNothingAndSayWhy) {
  const std::string good = TestEmf().Rec(27, {0, 0}).Rec(54, {100, 0}).Bytes();
  std::string pastEnd = good.substr(0, good.size() - 8);
  std::string oddSize = good;
  oddSize[88 + 4] = 13;  // the move's size, not a multiple of 4
  const std::string countPast = TestEmf().Rec(4, {0, 0, 0, 0, 1000, 0, 0, 10, 10}).Bytes();
  const std::string polyCountPast =
      TestEmf().Rec(8, {0, 0, 0, 0, 2, 3, 2, 5, 0, 0, 1, 1, 2, 2, 3, 3}).Bytes();
  std::vector<uint32_t> longText = TextWords(0, 0, u"ab");
  longText[9] = 5000;  // characters past the record
  const std::string textPast = TestEmf().RecV(84, longText).Bytes();
  TestEmf saves;
  for (int i = 0; i < 5000; ++i) saves.Rec(33, {});
  saves.Rec(27, {0, 0}).Rec(54, {100, 0});
  const std::string endlessSaves = saves.Bytes();
  const std::pair<const char*, std::string> cases[] = {
      {"no metafile", "just some text, no picture"},
      {"empty", ""},
      {"records past the end", pastEnd},
      {"size not a multiple of 4", oddSize},
      {"count larger than its record", countPast},
      {"poly counts past their record", polyCountPast},
      {"text past its record", textPast},
      {"saves without end", endlessSaves},
  };
  for (const auto& [name, bytes] : cases) {
    dialogs.clear();
    MetafileExtents ext;
    bool hasText = false;
    EXPECT_FALSE(PasteMetafile(bytes, point{0, 0, 0}, ext, 1.0, hasText, true, true)) << name;
    EXPECT_FALSE(PasteMetafile(bytes, point{0, 0, 0}, ext, 1.0, hasText, false, true)) << name;
    EXPECT_EQ(dialogs.size(), 2u) << name;
    EXPECT_TRUE(test::StoredEntities().empty()) << name;
  }
}

TEST_F(MetafilePasteTest, NoRecordAtAllGivesTheUnknownPasteError) {
  MetafileExtents ext;
  bool hasText = false;
  EXPECT_FALSE(PasteMetafile("", point{0, 0, 0}, ext, 1.0, hasText, true, true));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, kUnknownPasteError);
  // The extents keep their defaults for the paste state.
  EXPECT_DOUBLE_EQ(ext.max.x, 384.0);
}

}  // namespace
}  // namespace krvn
