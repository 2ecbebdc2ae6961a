#include "o2c/export/texture_origins.h"

#include <vector>

#include "core/ini_file.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class TextureOriginTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer().addr;
  }
  EntRecord Polygon(const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) e.poly.verts[i] = pts[i];
    AddEntity(e, layer);
    return ReadEntity(e.addr);
  }
  void AddPointAttribute(EntRecord& e, const char* name, point p, int32_t type = kAtrPoint) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    if (type == kAtrPoint) a.value.pntVal = p;
    ASSERT_TRUE(atr_add2ent(a, e));
    e = ReadEntity(e.addr);
  }
  lgl_addr layer;
};

struct UV {
  double u, v;
};

void ExpectUV(const std::vector<point>& got, const std::vector<UV>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].u, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].v, 1e-9) << i;
    EXPECT_EQ(got[i].z, 0.0) << i;
  }
}

TEST_F(TextureOriginTest, TextureCoordinatesFollowTheFaceScaleAndOrigin) {
  std::vector<point> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  ASSERT_TRUE(GetTextureUV(square.data(), 4, 1.0, point{0, 0, 0}));
  ExpectUV(square, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});

  // Twice the scale halves the numbers; the origin shifts where tiles start.
  std::vector<point> scaled{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  ASSERT_TRUE(GetTextureUV(scaled.data(), 4, 2.0, point{0.5, 0, 0}));
  ExpectUV(scaled, {{0, -0.25}, {0, 0.25}, {0.5, 0.25}, {0.5, -0.25}});

  // A horizontal face turns with "Texture_Z_Angle".
  OpenMainIni()->WriteString("o2cViewer", "Texture_Z_Angle", "90");
  std::vector<point> turned{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  ASSERT_TRUE(GetTextureUV(turned.data(), 4, 1.0, point{0, 0, 0}));
  ExpectUV(turned, {{0, 0}, {1, 0}, {1, -1}, {0, -1}});
  OpenMainIni()->WriteString("o2cViewer", "Texture_Z_Angle", "400");  // out of range: 0
  std::vector<point> again{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  ASSERT_TRUE(GetTextureUV(again.data(), 4, 1.0, point{0, 0, 0}));
  ExpectUV(again, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});

  // A wall facing +y (azimuth 1.5 pi): u runs along -x, v along -z.
  std::vector<point> wall{{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {2, 0, 0}};
  ASSERT_TRUE(GetTextureUV(wall.data(), 4, 1.0, point{0, 0, 0}));
  ExpectUV(wall, {{0, 0}, {0, -1}, {-2, -1}, {-2, 0}});

  std::vector<point> line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  const std::vector<point> kept = line;
  EXPECT_FALSE(GetTextureUV(line.data(), 4, 1.0, point{0, 0, 0}));
  for (size_t i = 0; i < line.size(); ++i) EXPECT_EQ(line[i].x, kept[i].x);
  EXPECT_FALSE(GetTextureUV(line.data(), 2, 1.0, point{0, 0, 0}));
}

TEST_F(TextureOriginTest, OriginsComeFromTheFixedPointTheRelativePointOrTheMatrix) {
  mat4 shift{};
  for (int i = 0; i < 4; ++i) shift.m[i][i] = 1;
  shift.m[3][0] = 10;  // translation x
  EntRecord plain = Polygon({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
  point o;
  GetEntityTextureOrigin(plain, o, shift, 2.0);
  EXPECT_DOUBLE_EQ(o.x, 20.0);  // no attribute: the matrix's translation times the factor

  EntRecord relative = Polygon({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
  AddPointAttribute(relative, kTexOriginAtrName, point{1, 2, 0});
  GetEntityTextureOrigin(relative, o, shift, 1.0);
  EXPECT_DOUBLE_EQ(o.x, 16.0);
  EXPECT_DOUBLE_EQ(o.y, 7.0);

  AddPointAttribute(relative, kTexOriginFixedAtrName, point{3, 4, 5});
  GetEntityTextureOrigin(relative, o, shift, 2.0);  // the fixed point wins, untransformed
  EXPECT_DOUBLE_EQ(o.x, 6.0);
  EXPECT_DOUBLE_EQ(o.z, 10.0);

  EntRecord notPoint = Polygon({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
  AddPointAttribute(notPoint, kTexOriginFixedAtrName, point{}, kAtrString);
  GetEntityTextureOrigin(notPoint, o, shift, 2.0);
  EXPECT_DOUBLE_EQ(o.x, 0.0);
  EXPECT_DOUBLE_EQ(o.y, 0.0);
}

TEST_F(TextureOriginTest, SettingAnOriginStoresItRelativeAndUndoTakesItBack) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  EntRecord e = Polygon({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
  UndoSetStopPoint(&buf);
  ASSERT_TRUE(SetTextureOrigin(e, point{7, 9, 1}));
  UndoSetStopPoint(&buf);
  ASSERT_TRUE(SetTextureOrigin(e, point{8, 9, 1}));  // replaces, never adds a second
  UndoSetStopPoint(&buf);
  AtrRecord a;
  e = ReadEntity(e.addr);
  ASSERT_TRUE(atr_find(e.atrfirst, kTexOriginAtrName, a));
  EXPECT_DOUBLE_EQ(a.value.pntVal.x, 3.0);
  EXPECT_DOUBLE_EQ(a.value.pntVal.y, 4.0);
  a.next = NilAddr();
  int count = 0;
  for (lgl_addr at = e.atrfirst; !isnil(at) && count < 10; at = a.next, ++count) ASSERT_TRUE(atr_get(a, at));
  EXPECT_EQ(count, 1);

  // One step per setting: the first undo brings the first origin back.
  buf.UndoStep();
  e = ReadEntity(e.addr);
  ASSERT_TRUE(atr_find(e.atrfirst, kTexOriginAtrName, a));
  EXPECT_DOUBLE_EQ(a.value.pntVal.x, 2.0);
  buf.UndoStep();
  e = ReadEntity(e.addr);
  EXPECT_FALSE(atr_find(e.atrfirst, kTexOriginAtrName, a));
  buf.RedoStep();
  e = ReadEntity(e.addr);
  EXPECT_TRUE(atr_find(e.atrfirst, kTexOriginAtrName, a));
  EXPECT_TRUE(RemoveTextureOrigins(e));
  e = ReadEntity(e.addr);
  EXPECT_FALSE(RemoveTextureOrigins(e));
}

TEST(TextureExportable, PointsSymbolsDimensionsAndPlainTextCarryNoTexture) {
  EntRecord e{};
  for (int32_t kind : {int32_t{kEntPoint}, int32_t{8}, int32_t{kEntDimension}, int32_t{kEntAtrText}}) {
    e.kind = static_cast<uint8_t>(kind);
    EXPECT_FALSE(TextureExportable(e)) << kind;
  }
  e.kind = kEntText;
  e.text.fontkind = 0;
  EXPECT_FALSE(TextureExportable(e));
  e.text.fontkind = 1;
  EXPECT_TRUE(TextureExportable(e));
  e.kind = kEntPolygon;
  EXPECT_TRUE(TextureExportable(e));
}

}  // namespace
}  // namespace krvn
