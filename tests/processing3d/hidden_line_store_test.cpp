// The hidden-line store: its records byte for byte against the layout
// table, the vertex count that does not fit one byte, the group header's
// colour sign, the tolerance, the progress digits and the kind test.
#include "processing3d/hidden_line/hide_store.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/folders.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/iteration_modes.h"
#include "database/settings_defaults.h"
#include "platform/paths.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// Golden blocks are written from the layout table: a value at an offset.
struct GoldenBlock {
  uint8_t b[64] = {};
  GoldenBlock& Addr(int off, lgl_addr a) {
    std::memcpy(b + off, &a.page, 4);
    std::memcpy(b + off + 4, &a.offset, 4);
    return *this;
  }
  GoldenBlock& Real(int off, double v) {
    std::memcpy(b + off, &v, 8);
    return *this;
  }
  GoldenBlock& Pt(int off, point p) { return Real(off, p.x).Real(off + 8, p.y).Real(off + 16, p.z); }
  GoldenBlock& I32(int off, int32_t v) {
    std::memcpy(b + off, &v, 4);
    return *this;
  }
  GoldenBlock& U8(int off, uint8_t v) {
    b[off] = v;
    return *this;
  }
};

class HideStoreTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    SvApplyDefaults(Sv, Savevar);
    layer = UseLayer().addr;
    mode_init(mode);
  }
  void TearDown() override {
    hide_tmp_close();
    SetHideStoreBlockLimit(0);
    DrawingTest::TearDown();
  }
  std::vector<uint8_t> Raw(lgl_addr a) {
    std::vector<uint8_t> r(64);
    EXPECT_TRUE(HideReadBlock(a, r.data()));
    return r;
  }
  static std::vector<uint8_t> Bytes(const GoldenBlock& g) { return std::vector<uint8_t>(g.b, g.b + 64); }
  static lgl_addr Link(const std::vector<uint8_t>& raw) {
    lgl_addr a;
    std::memcpy(&a.page, raw.data(), 4);
    std::memcpy(&a.offset, raw.data() + 4, 4);
    return a;
  }

  ModeRecord mode;
  lgl_addr layer{-1, 0};
};

HideItem Triangle() {
  HideItem it{};
  it.kind = kHideItemFace;
  it.count = 3;
  it.verts[0] = point{1, 2, 3};
  it.verts[1] = point{4, 5, 6};
  it.verts[2] = point{7, 8, 9};
  it.edges[0] = 1;
  it.edges[1] = 0;
  it.edges[2] = 1;
  it.convex = 1;
  it.facing = 1;
  it.plane[0] = 0.5;
  it.plane[1] = -0.25;
  it.plane[2] = 2;
  it.plane[3] = -8;
  it.boxMin = point{1, 2, 3};
  it.boxMax = point{7, 8, 9};
  it.source = lgl_addr{5, 128};
  it.cuts = lgl_addr{6, 192};
  return it;
}

TEST_F(HideStoreTest, RecordsMatchTheLayoutTableByteForByte) {
  ASSERT_TRUE(hide_tmp_open(mode));
  const lgl_addr before{9, 64};

  // A face of three vertices: header, plane block, two vertex blocks.
  HideItem f = Triangle();
  lgl_addr head = before;
  ASSERT_TRUE(StoreFace(f, head));
  EXPECT_TRUE(eq_lgl_addr(head, f.own));
  const auto header = Raw(head);
  const lgl_addr plane{Link(std::vector<uint8_t>(header.begin() + 8, header.begin() + 16))};
  const auto planeRaw = Raw(plane);
  const lgl_addr v1 = Link(planeRaw);
  const auto v1Raw = Raw(v1);
  const lgl_addr v2 = Link(v1Raw);
  const auto v2Raw = Raw(v2);
  EXPECT_EQ(header, Bytes(GoldenBlock()
                              .Addr(0, before)
                              .Addr(8, plane)
                              .Addr(16, lgl_addr{6, 192})
                              .Real(24, 1)
                              .Real(32, 7)
                              .Real(40, 2)
                              .Real(48, 8)
                              .U8(56, 2)
                              .U8(57, 3)
                              .U8(58, 2)
                              .U8(59, 1)));
  EXPECT_EQ(planeRaw, Bytes(GoldenBlock()
                                .Addr(0, v1)
                                .Real(8, 0.5)
                                .Real(16, -0.25)
                                .Real(24, 2)
                                .Real(32, -8)
                                .I32(40, 1)
                                .I32(44, 3)
                                .Addr(48, lgl_addr{5, 128})));
  EXPECT_EQ(v1Raw, Bytes(GoldenBlock().Addr(0, v2).Pt(8, {1, 2, 3}).Pt(32, {4, 5, 6}).U8(56, 1).U8(57, 0)));
  EXPECT_EQ(v2Raw, Bytes(GoldenBlock().Addr(0, Link(v2Raw)).Pt(8, {7, 8, 9}).U8(56, 1)));

  // A segment: one block.
  HideItem s{};
  s.kind = kHideItemSegment;
  s.verts[0] = point{-1, -2, -3};
  s.verts[1] = point{10, 20, 30};
  lgl_addr segHead = before;
  ASSERT_TRUE(StoreFace(s, segHead));
  EXPECT_EQ(Raw(segHead), Bytes(GoldenBlock().Addr(0, before).Pt(8, {-1, -2, -3}).Pt(32, {10, 20, 30}).U8(56, 1)));

  // A cut-out: header and vertex blocks, no plane block.
  HideItem c = Triangle();
  c.convex = 0;
  lgl_addr cutHead = before;
  ASSERT_TRUE(StoreFaceList(c, cutHead));
  const auto cutRaw = Raw(cutHead);
  const lgl_addr cv1 = Link(std::vector<uint8_t>(cutRaw.begin() + 8, cutRaw.begin() + 16));
  EXPECT_EQ(cutRaw, Bytes(GoldenBlock()
                              .Addr(0, before)
                              .Addr(8, cv1)
                              .Addr(16, lgl_addr{5, 128})
                              .U8(24, 3)
                              .U8(25, 2)
                              .U8(26, 0)
                              .I32(28, 3)
                              .Real(32, 1)
                              .Real(40, 2)
                              .Real(48, 7)
                              .Real(56, 8)));

  // A group header: two blocks, the colour negated for a face group.
  HideGroupBuild g{};
  g.items = lgl_addr{3, 320};
  g.props.color = 5;
  g.props.ltype = 2;
  g.props.weight = 3;
  g.props.pen = 4;
  g.props.spacing = 96;
  g.props.overshoot = 1.5;
  g.props.factor = 2.5;
  g.props.winltype = 7;
  g.faceless = false;
  g.boxMin = point{-10, -20, 0};
  g.boxMax = point{30, 40, 0};
  lgl_addr groups = before;
  ASSERT_TRUE(StorePolygonHead(g, groups));
  const auto g1 = Raw(groups);
  const lgl_addr g2a = Link(g1);
  EXPECT_EQ(g1, Bytes(GoldenBlock()
                          .Addr(0, g2a)
                          .Addr(8, lgl_addr{3, 320})
                          .I32(16, -5)
                          .I32(20, 2)
                          .I32(24, 3)
                          .I32(28, 4)
                          .Real(32, -10)
                          .Real(40, -20)
                          .Real(48, 30)
                          .Real(56, 40)));
  EXPECT_EQ(Raw(g2a), Bytes(GoldenBlock().Addr(0, before).Real(8, 96).Real(16, 1.5).Real(24, 2.5).U8(32, 7)));

  // A pending piece: two blocks.
  lgl_addr pieces = before;
  ASSERT_TRUE(StorePiece(point{1, 1, 1}, point{2, 2, 2}, lgl_addr{4, 0}, lgl_addr{4, 64}, lgl_addr{4, 128}, pieces));
  const auto p1 = Raw(pieces);
  const lgl_addr p2a = Link(p1);
  EXPECT_EQ(p1, Bytes(GoldenBlock().Addr(0, p2a).Pt(8, {1, 1, 1}).Pt(32, {2, 2, 2})));
  EXPECT_EQ(Raw(p2a), Bytes(GoldenBlock()
                                .Addr(0, before)
                                .Addr(8, lgl_addr{4, 0})
                                .Addr(16, lgl_addr{4, 64})
                                .Addr(24, lgl_addr{4, 128})));
}

TEST_F(HideStoreTest, GroupHeadersReadBackTheirFacelessFlagFromTheColourSign) {
  ASSERT_TRUE(hide_tmp_open(mode));
  for (bool faceless : {false, true}) {
    HideGroupBuild g{};
    g.props.color = 9;
    g.faceless = faceless;
    lgl_addr head = NilAddr();
    ASSERT_TRUE(StorePolygonHead(g, head));
    HideGroupView v;
    ASSERT_TRUE(HideReadGroup(head, v));
    EXPECT_EQ(+v.faceless, faceless);
    EXPECT_EQ(+v.props.color, 9);
  }
}

// The one-byte count wraps at 256; the face must come back whole.
TEST_F(HideStoreTest, AFaceOf256VerticesReadsBackWhole) {
  ASSERT_TRUE(hide_tmp_open(mode));
  HideItem f{};
  f.kind = kHideItemFace;
  f.count = 256;
  for (int32_t k = 0; k < 256; ++k) {
    f.verts[k] = point{static_cast<double>(k), static_cast<double>(2 * k), 0};
    f.edges[k] = static_cast<uint8_t>(k % 2);
  }
  lgl_addr head = NilAddr();
  ASSERT_TRUE(StoreFace(f, head));
  EXPECT_EQ(Raw(head)[57], 0) << "the header byte keeps the low byte";
  static HideItem back;
  ASSERT_TRUE(HideReadItem(head, back, true));
  ASSERT_EQ(+back.count, 256);
  EXPECT_EQ(+back.verts[255].x, 255);
  EXPECT_EQ(+back.verts[255].y, 510);
  EXPECT_EQ(+back.edges[255], 1);
  EXPECT_EQ(+back.edges[254], 0);
}

TEST_F(HideStoreTest, ToleranceComesFromThePlanExtentOfTheMode) {
  // Nothing with a 3D form: no entity and the fixed tolerance.
  ASSERT_TRUE(hide_tmp_open(mode));
  EXPECT_EQ(SvHideEntTotal(), 0);
  EXPECT_DOUBLE_EQ(SvHideTolerance(), 0.01);
  hide_tmp_close();

  EntRecord line;
  ent_init(line, kEntLine3D);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{2000, 500, 40};
  AddEntity(line, layer);
  EntRecord dot;
  ent_init(dot, 5);
  dot.line.p1 = point{5000, 5000, 0};
  AddEntity(dot, layer);
  ASSERT_TRUE(hide_tmp_open(mode));
  EXPECT_EQ(SvHideEntTotal(), 1) << "a point has no 3D form";
  EXPECT_DOUBLE_EQ(SvHideTolerance(), 0.2);
  EXPECT_DOUBLE_EQ(SvHideTolSquared(), 0.04);
}

TEST_F(HideStoreTest, AFullStoreRefusesARecordAndChangesNothing) {
  ASSERT_TRUE(hide_tmp_open(mode));
  SetHideStoreBlockLimit(3);
  HideItem f = Triangle();
  lgl_addr head = NilAddr();
  EXPECT_FALSE(StoreFace(f, head));
  EXPECT_TRUE(isnil(head));
}

TEST_F(HideStoreTest, ProgressDigitsFillTheThreePlacesRightAligned) {
  HideProgressBegin("Tile 1 of 1: ", "  0% done");
  HideProgressShow(7, 100, false);
  EXPECT_EQ(HideProgressText(), "Tile 1 of 1:   7% done");
  HideProgressShow(100, 100, false);
  EXPECT_EQ(HideProgressText(), "Tile 1 of 1: 100% done");
  HideProgressShow(50, 100, true);
  EXPECT_EQ(HideProgressText(), "Tile 1 of 1: 100% done") << "quiet shows nothing";
}

TEST(HideKindTest, KindsWithA3DForm) {
  for (int32_t k : {1, 2, 3, 4, 6, 8, 9, 11, 12, 13, 14, 16, 20, 26, 28, 30, 45}) EXPECT_TRUE(isEntType3d(k)) << k;
  for (int32_t k : {0, 5, 7, 10, 15, 27, 29, 46, -1}) EXPECT_FALSE(isEntType3d(k)) << k;
}

// Two runs on one machine, in two processes (two program instances, two CI
// jobs side by side) each have a store file of their own in the swap folder,
// and each removes only its own; a file of the message's plain name that
// something else left there is never touched.
TEST_F(HideStoreTest, TwoRunsOnOneMachineNeverShareAStoreFile) {
  const std::string folder = GetPathFolder(PATH_SWAP, true);
  // The store's plain name: the message's text, or the program's own when
  // the message file gives none.
  const std::string given = msg_get(-341);
  const std::string plain = folder + (given.empty() ? std::string("KVHIDDEN.TMP") : given);
  {
    std::FILE* f = std::fopen(platform::ToNativePath(plain).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("someone else's", f);
    std::fclose(f);
  }
  auto exists = [](const std::string& p) { return ::access(platform::ToNativePath(p).c_str(), F_OK) == 0; };

  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other run: opens its store, says where it is, keeps it open until
    // told, then closes it.
    int rc = 1;
    if (hide_tmp_open(mode)) {
      const std::string name = HideStore()->fileName + "\n";
      if (::write(toParent[1], name.data(), name.size()) == static_cast<ssize_t>(name.size())) {
        char go;
        if (::read(toChild[0], &go, 1) == 1) {
          HideItem f = Triangle();
          lgl_addr head = NilAddr();
          rc = StoreFace(f, head) ? 0 : 2;
        }
      }
      hide_tmp_close();
    }
    ::_exit(rc);
  }
  std::string other;
  char c;
  while (::read(toParent[0], &c, 1) == 1 && c != '\n') other += c;
  ASSERT_FALSE(other.empty());

  ASSERT_TRUE(hide_tmp_open(mode));
  const std::string mine = HideStore()->fileName;
  EXPECT_NE(mine, other);
  EXPECT_NE(mine, plain);
  EXPECT_EQ(mine.rfind(folder, 0), 0u) << mine;
  EXPECT_TRUE(exists(mine));
  EXPECT_TRUE(exists(other));
  HideItem f = Triangle();
  lgl_addr head = NilAddr();
  ASSERT_TRUE(StoreFace(f, head));

  // The other run writes and ends while this one still works in its store.
  ASSERT_EQ(::write(toChild[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(exists(other)) << "the other run removed its own store";
  EXPECT_TRUE(exists(mine));
  static HideItem back;
  ASSERT_TRUE(HideReadItem(head, back, true));
  EXPECT_EQ(+back.verts[2].x, 7);

  // Another run in this process after this one: a new file again.
  hide_tmp_close();
  EXPECT_FALSE(exists(mine));
  ASSERT_TRUE(hide_tmp_open(mode));
  EXPECT_TRUE(exists(HideStore()->fileName));
  const std::string next = HideStore()->fileName;
  hide_tmp_close();
  EXPECT_FALSE(exists(next));

  std::FILE* f2 = std::fopen(platform::ToNativePath(plain).c_str(), "rb");
  ASSERT_NE(f2, nullptr);
  char buf[32] = {};
  std::fgets(buf, sizeof buf, f2);
  std::fclose(f2);
  EXPECT_STREQ(buf, "someone else's");
  std::remove(platform::ToNativePath(plain).c_str());
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

}  // namespace
}  // namespace krvn
