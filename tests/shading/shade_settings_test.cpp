// The shading attributes of the drawing header: creation with defaults on
// first read, values out of range or of the wrong kind, the miscellaneous
// record's versions, and the lights of a referenced drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/text_helpers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/streams.h"
#include "shading/settings/light_markers.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

struct HeaderAtr {
  std::string name;
  int32_t type;
  AtrRecord rec;
};

std::vector<HeaderAtr> HeaderAttributes() {
  std::vector<HeaderAtr> out;
  AtrRecord a;
  for (lgl_addr at = SavevarHeaderAtrFirst(); !isnil(at) && out.size() < 1000 && ReadAttribRecord(a, ActiveAddrSpace(), at);
       at = lgl_addr{a.next.page, a.next.offset})
    out.push_back({AtrName(a), a.atrtype, a});
  return out;
}

const HeaderAtr* Find(const std::vector<HeaderAtr>& all, const std::string& name) {
  for (const HeaderAtr& h : all)
    if (h.name == name) return &h;
  return nullptr;
}

class ShadeSettingsTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
    UseUndo();
  }
  static void PutInt(const std::string& name, int32_t v) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = v;
    ASSERT_TRUE(atr_add2sys(a));
  }
  static void PutString(const std::string& name, const std::string& v) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, v);
    ASSERT_TRUE(atr_add2sys(a));
  }
};

TEST_F(ShadeSettingsTest, FirstReadCreatesEveryAttributeWithItsDefaultSecondReadNone) {
  ASSERT_TRUE(HeaderAttributes().empty());
  GLLights lights;
  GLShadeSettings s;
  ReadGLShadeSettings(lights, s);
  const auto all = HeaderAttributes();
  EXPECT_EQ(all.size(), 45u);

  struct Row {
    std::string name;
    int32_t type;
    int32_t value;
  };
  const std::vector<Row> ints = {{"glAmbInt", 0, 25}, {"glZmode1", 0, 1},    {"glEdgTyp", 0, 0},  {"glSmooth", 0, 0},
                                 {"glScale", 0, 100}, {"glCursor3D", 0, 0}, {"glShowLts", 0, 0}, {"glSunInt", 0, 10},
                                 {"glSunOn", 0, 1},   {"glSunPos", 0, 0}};
  for (const Row& r : ints) {
    const HeaderAtr* h = Find(all, r.name);
    ASSERT_NE(h, nullptr) << r.name;
    EXPECT_EQ(h->type, kAtrInteger) << r.name;
    EXPECT_EQ(+h->rec.value.intVal, r.value) << r.name;
  }
  for (int n = 1; n <= 7; ++n) {
    const std::string k = std::to_string(n);
    const HeaderAtr* name = Find(all, "LtName" + k);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->type, kAtrString);
    EXPECT_EQ(AtrString(name->rec), msg_get(-1691 - n).substr(0, 8));
    const HeaderAtr* pos = Find(all, "glLtPos" + k);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->type, kAtrPoint);
    const point p = pos->rec.value.pntVal;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.z, 0);
    ASSERT_NE(Find(all, "glLtIntsty" + k), nullptr);
    EXPECT_EQ(+Find(all, "glLtIntsty" + k)->rec.value.intVal, 8421504);
    ASSERT_NE(Find(all, "glLtOn" + k), nullptr);
    ASSERT_NE(Find(all, "glLtShadow" + k), nullptr);
  }
  EXPECT_EQ(s.ambient, 25);
  EXPECT_EQ(s.scale, 100);
  EXPECT_EQ(s.sunOn, 1);
  EXPECT_EQ(lights[2].colour, 8421504);
  EXPECT_EQ(GLLightRecName(lights[0]), msg_get(-1692).substr(0, 8));

  const int32_t undoAfter = undo->Count();
  ReadGLShadeSettings(lights, s);
  EXPECT_EQ(HeaderAttributes().size(), 45u);
  EXPECT_EQ(undo->Count(), undoAfter);
}

TEST_F(ShadeSettingsTest, MarkersOfANewDrawingCreateNothing) {
  const int32_t undoBefore = undo->Count();
  DrawAllLightMarkers();
  for (int n = 1; n <= 7; ++n) DrawLightMarkerN(n, 1);
  EXPECT_TRUE(HeaderAttributes().empty());
  EXPECT_EQ(undo->Count(), undoBefore);
}

TEST_F(ShadeSettingsTest, StoredValuesOutOfRangeOrOfTheWrongKindReadSafely) {
  PutInt("glSunOn", 2);
  PutInt("glZmode1", 7);
  PutInt("glSunPos", 9);
  PutInt("glScale", 100000);
  PutString("glAmbInt", "lots");
  AtrRecord pos;
  atr_init(pos, kAtrPoint);
  SetAtrName(pos, "glLtPos2");
  pos.value.pntVal = point{std::numeric_limits<double>::quiet_NaN(), 1, 2};
  ASSERT_TRUE(atr_add2sys(pos));
  GLLights lights;
  GLShadeSettings s;
  ReadGLShadeSettings(lights, s);
  EXPECT_EQ(s.sunOn, 0);
  EXPECT_EQ(s.zMode, 1);
  EXPECT_EQ(s.sunPos, 0);
  EXPECT_EQ(s.scale, 1000);
  EXPECT_EQ(s.ambient, 25);
  const point p = lights[1].position;
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  SetGLShadeInt("glScale", 3);
  ReadGLShadeSettings(lights, s);
  EXPECT_EQ(s.scale, 10);
}

TEST_F(ShadeSettingsTest, MiscRecordDefaultsOlderVersionsAndLongValues) {
  GLMiscRec m;
  ReadGLMisc(m);
  const std::vector<HeaderAtr> all = HeaderAttributes();
  const HeaderAtr* h = Find(all, "glMisc");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(AtrString(h->rec).size(), 20u);
  const uint8_t golden[20] = {153, 204, 204, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0, 1, 2, 0};
  EXPECT_EQ(std::memcmp(AtrString(h->rec).data(), golden, 20), 0);

  // A version-1 record of 14 characters: anti-aliasing off, stored anew
  // as 20 characters of version 2.
  AtrRecord a = h->rec;
  GLMiscRec old = m;
  old.background = 0x00112233;
  old.version = 1;
  old.antiAlias = 1;
  SetAtrString(a, std::string(reinterpret_cast<const char*>(&old), 14));
  ASSERT_TRUE(atr_update(a));
  ReadGLMisc(m);
  EXPECT_EQ(m.background, 0x00112233);
  EXPECT_EQ(m.version, 2);
  EXPECT_EQ(m.antiAlias, 0);
  EXPECT_EQ(m.lockAspect, 1);
  EXPECT_EQ(AtrString(Find(HeaderAttributes(), "glMisc")->rec).size(), 20u);

  // Longer values: their first 20 characters.
  a = Find(HeaderAttributes(), "glMisc")->rec;
  GLMiscRec cur = m;
  cur.antiAlias = 1;
  cur.edgeWidth = 7;
  SetAtrString(a, std::string(reinterpret_cast<const char*>(&cur), 20) + "trailing junk");
  ASSERT_TRUE(atr_update(a));
  ReadGLMisc(m);
  EXPECT_EQ(m.antiAlias, 1);
  EXPECT_EQ(m.edgeWidth, 7);
  EXPECT_EQ(HeaderAttributes().size(), 1u);
}

TEST_F(ShadeSettingsTest, LightPercentagesBecomeGreysRoundedHalfToEven) {
  struct Case {
    int32_t in, out;
  };
  for (const Case c : {Case{50, 128 * 65793}, Case{30, 76 * 65793}, Case{100, 255 * 65793}, Case{0, 0},
                       Case{150, 150}, Case{-1, -1}})
    EXPECT_EQ(GLLightPercentToColour(c.in), c.out) << c.in;
}

TEST_F(ShadeSettingsTest, LightsOfAReferencedDrawingAreConvertedAndMoved) {
  TKVMemoryStream refStream;
  TKVAddrSpace ref;
  ASSERT_TRUE(addrSpcCreate("reference", &ref, &refStream));
  lgl_addr first = NilAddr(), last = NilAddr();
  auto put = [&](const std::string& name, int32_t type, auto fill) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    fill(a);
    ASSERT_TRUE(atr_linkto(a, &ref, first, last));
  };
  put("glLtIntsty1", kAtrInteger, [](AtrRecord& a) { a.value.intVal = 50; });
  put("glLtIntsty2", kAtrInteger, [](AtrRecord& a) { a.value.intVal = 150; });
  put("glLtOn2", kAtrInteger, [](AtrRecord& a) { a.value.intVal = 1; });
  put("glLtPos2", kAtrPoint, [](AtrRecord& a) { a.value.pntVal = point{10, 20, 30}; });
  put("LtName2", kAtrString, [](AtrRecord& a) { SetAtrString(a, "Spotlight12"); });
  uint8_t* frame = nullptr;
  addrSpcLoadPage(&ref, 0, frame, true);
  ASSERT_NE(frame, nullptr);
  std::memcpy(frame + kHdrSavevar + kSavevarHeaderAtrFirst, &first, sizeof first);

  mat4 m;
  settran(m, 100, 0, 0);
  GLLights lights;
  ReadGLLightsOf(&ref, m, lights);
  EXPECT_EQ(lights[0].colour, 8421504);
  EXPECT_EQ(lights[1].colour, 150);
  EXPECT_EQ(lights[1].on, 1);
  EXPECT_EQ(lights[0].on, 0);
  EXPECT_EQ(GLLightRecName(lights[1]), "Spotlight");
  EXPECT_EQ(GLLightRecName(lights[2]), "LtName3");
  const point p = lights[1].position;
  EXPECT_DOUBLE_EQ(p.x, 110);
  EXPECT_DOUBLE_EQ(p.z, 30);
  EXPECT_EQ(lights[3].colour, 8421504);  // missing
  // Reading another drawing's lights creates nothing in the active one.
  EXPECT_TRUE(HeaderAttributes().empty());
  addrSpcClose(&ref, false, false);
}

TEST_F(ShadeSettingsTest, WritersUpdateInPlaceAndNeverCreate) {
  SetGLShadeInt("glEdgTyp", 2);
  SetGLLightOn(3, true, false);
  EXPECT_TRUE(HeaderAttributes().empty());
  GLLights lights;
  GLShadeSettings s;
  ReadGLShadeSettings(lights, s);
  SetGLShadeInt("glEdgTyp", 2);
  SetGLLightOn(3, true, false);
  SetGLLightName(3, "A very long light name");
  ReadGLShadeSettings(lights, s);
  EXPECT_EQ(s.edgeType, 2);
  EXPECT_EQ(lights[2].on, 1);
  EXPECT_EQ(GLLightRecName(lights[2]), "A very lo");
  EXPECT_FALSE(SetGLImage(std::string(81, 'x')));
  EXPECT_EQ(GetGLImage(), "");
  EXPECT_TRUE(SetGLImage("C:\\BG.PNG"));
  EXPECT_EQ(GetGLImage(), "C:\\BG.PNG");
}

TEST_F(ShadeSettingsTest, ReceiversOfShadowsFollowTheEntityAttribute) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{10, 0, 0};
  LyrRecord l;
  lyr_fetchcurr(l);
  AddEntity(e, l.addr);
  EXPECT_FALSE(EntReceivesShadows(e));
  SetEntReceivesShadows(e, true);
  EXPECT_TRUE(EntReceivesShadows(ReadEntity(e.addr)));
  SetEntReceivesShadows(e, true);  // no second attribute
  EntRecord stored = ReadEntity(e.addr);
  SetEntReceivesShadows(stored, false);
  EXPECT_FALSE(EntReceivesShadows(ReadEntity(e.addr)));
}

}  // namespace
}  // namespace krvn::test
