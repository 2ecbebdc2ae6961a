// Older drawings written by the case (tests/files/legacy_drawing_writer.h)
// converted into paged drawings and read back through the store: layers
// with their lock and entities, a symbol with an instance, a polyline with a
// void, value lists, a reference path split over two attributes. Damaged
// files give a message and leave neither a target nor a working file, and
// the drawing active before stays active with its settings.
#include <string>
#include <vector>

#include "core/messages.h"
#include "database/attributes.h"
#include "database/polyline_voids.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "files/kv_loader.h"
#include "files/legacy_drawing_writer.h"
#include "files/old_drawing_convert.h"
#include "files/version_probe.h"
#include "files/xref_fixture.h"
#include "files/xref_walk.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"

namespace krvn::test {
namespace {

class OldDrawingTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      dialogs.push_back(text);
      return platform::kMrOk;
    });
    setMessageTexts("KrvnWin.Msg", {{kMsgOlderDrawingRefused, "cannot be read"}, {kMsgLegacyDatabaseError, "error "}});
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    XrefTest::TearDown();
  }

  // The fixture drawing: WALLS with two lines, a polyline with a void and a
  // symbol instance; DOORS locked with a line and a circle; the symbol
  // CHAIR of one line; a reference whose path is split; value lists.
  std::string Fixture() {
    LegacyDrawingWriter w;
    LegacyEntityRecord pline = LegacyDrawingWriter::Entity(25);
    pline.polyline.vertices = w.Vertices({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    pline.polyline.closed = 1;
    LegacyEntityRecord hole = LegacyDrawingWriter::Entity(25);
    hole.polyline.vertices = w.Vertices({{10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
    pline.polyline.voids = w.Chain(std::vector<LegacyEntityRecord>{hole});
    LegacyEntityRecord inst = LegacyDrawingWriter::Entity(11);
    std::strcpy(inst.instance.name, "CHAIR");
    LegacyDrawingWriter::Identity(inst.instance.matrix);
    inst.instance.matrix[12] = 50;  // translation x
    LegacyEntityRecord ref = LegacyDrawingWriter::Entity(12);
    LegacyDrawingWriter::Identity(ref.reference.matrix);
    ref.attributes = w.Chain(std::vector<LegacyAttributeRecord>{LegacyDrawingWriter::Text("KV-XREF", longPath.substr(0, 79)),
                                                                LegacyDrawingWriter::Text("KV-XREF2", longPath.substr(79))});
    LegacyEntityRecord grouped = LegacyDrawingWriter::Line(0, 0, 10, 0);
    grouped.ssbits = 1 << 2;
    const LegacyKey walls = w.Chain(std::vector<LegacyEntityRecord>{
        grouped, LegacyDrawingWriter::Line(0, 5, 10, 5), pline, inst, ref});
    const LegacyKey doors = w.Chain(std::vector<LegacyEntityRecord>{LegacyDrawingWriter::Line(1, 1, 2, 2),
                                                                    LegacyDrawingWriter::Circle(5, 5, 2)});
    LegacySymbolRecord chair;
    std::memset(&chair, 0, sizeof chair);
    std::strcpy(chair.name, "CHAIR");
    chair.entities = w.Chain(std::vector<LegacyEntityRecord>{LegacyDrawingWriter::Line(0, 0, 1, 1)});
    chair.extmax = {1, 1, 0};
    w.drawing.symbols = w.Chain(std::vector<LegacySymbolRecord>{chair});
    LegacyLayerRecord wallsLayer = LegacyDrawingWriter::Layer("WALLS", false, walls);
    wallsLayer.attributes = w.Chain(std::vector<LegacyAttributeRecord>{LegacyDrawingWriter::Text("LAYERNOTE", "outer")});
    layers = w.Chain(std::vector<LegacyLayerRecord>{wallsLayer, LegacyDrawingWriter::Layer("DOORS", true, doors)});
    w.drawing.layers = layers;
    // A plot view whose right value is out of range, and a view of both layers.
    const LegacyDrawingWriter::Reading layerKeys = w.ChainKeys<LegacyLayerRecord>(layers);
    LegacyViewLayers both;
    std::memset(&both, 0, sizeof both);
    both.layers[0] = layerKeys[0];
    both.layers[1] = layerKeys[1];
    LegacyViewRecord plot, plain;
    std::memset(&plot, 0, sizeof plot);
    std::memset(&plain, 0, sizeof plain);
    std::strcpy(plot.name, "PLOT");
    plot.plot = 1;
    plot.plotRight = 6000;
    plot.plotTop = 120;
    std::strcpy(plain.name, "BOTH");
    plain.layers = w.Chain(std::vector<LegacyViewLayers>{both});
    w.drawing.views = w.Chain(std::vector<LegacyViewRecord>{plot, plain});
    w.drawing.currentLayer = layers;
    w.drawing.headerAtrs = w.Chain(std::vector<LegacyAttributeRecord>{LegacyDrawingWriter::Text("KV_IMG", "wood.bmp", 2)});
    for (int i = 0; i < 5; ++i) w.drawing.valueLists[0][i] = 1.25f * (i + 1);
    w.drawing.valueCounts[0] = 5;
    w.drawing.valueCounts[1] = 30;  // past the list
    // sizeof, not std::size: a packed member binds to no reference.
    for (size_t i = 0; i < sizeof w.drawing.valueLists[1] / sizeof(float); ++i) w.drawing.valueLists[1][i] = 2.0f;
    w.drawing.valueLists[2][0] = 0.785398f;  // 45 degrees
    w.drawing.valueCounts[2] = 1;
    writer = w;
    return w.Bytes();
  }

  // The converted drawing opened as a user opens it.
  void OpenConverted(const std::string& name) {
    ASSERT_TRUE(LoadDrawing(path(name), WorkFileName(path(name)) + "x", true, true));
    keepActive();
  }
  static std::vector<EntRecord> Entities(const LyrRecord& l) {
    std::vector<EntRecord> out;
    ForEachEntity(ActiveAddrSpace(), l, [&](EntRecord& e) {
      out.push_back(e);
      return true;
    });
    return out;
  }

  const std::string longPath = "/drawings/" + std::string(90, 'p') + "/Plan.ko6";
  LegacyKey layers = 0;
  LegacyDrawingWriter writer;
  std::vector<std::string> dialogs;
};

TEST_F(OldDrawingTest, AnOlderDrawingArrivesWholeWithLockedLayerSymbolVoidAndJoinedReference) {
  NewDrawing(path("Active.kvd"));
  TKVAddrSpace* active = ActiveAddrSpace();
  Savevar.Set<int32_t>(618, 77);
  writeFile("Old.ko6", Fixture());
  ASSERT_TRUE(ConvertOldDrawing(path("Old.ko6"), true, false, false));
  // The drawing active before, with its own settings.
  EXPECT_EQ(ActiveAddrSpace(), active);
  EXPECT_EQ(Savevar.Get<int32_t>(618), 77);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(platform::FileExists(LastConversionWorkFile()));

  OpenConverted("Old.kvd");
  const std::vector<LyrRecord> all = Layers(ActiveAddrSpace());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(LyrName(all[0]), "WALLS   ");
  EXPECT_EQ(LyrName(all[1]), "DOORS   ");
  EXPECT_EQ(Copy(all[0].lock), -1);
  EXPECT_EQ(Copy(all[1].lock), 1);
  EXPECT_EQ(Copy(all[1].entcount), 2);
  AtrRecord note;
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), all[0].atrfirst, "LAYERNOTE", note));
  EXPECT_EQ(AtrString(note), "outer");
  const std::vector<EntRecord> doors = Entities(all[1]);
  ASSERT_EQ(doors.size(), 2u);
  EXPECT_EQ(doors[1].kind, kEntCircle);
  EXPECT_EQ(Copy(doors[1].circle.radius), 2.0);

  const std::vector<EntRecord> walls = Entities(all[0]);
  ASSERT_EQ(walls.size(), 5u);
  EXPECT_TRUE(ssMember(2, walls[0]));
  EXPECT_FALSE(ssMember(2, walls[1]));
  const EntRecord pline = walls[2];
  ASSERT_EQ(pline.kind, kEntPolyline);
  EXPECT_EQ(polyvert_count(pline.pline.vfirst), 4);
  EXPECT_EQ(plvoid_count(pline), 1);
  EntRecord hole;
  ASSERT_TRUE(plvoid_get(hole, pline.pline.voidfirst));
  EXPECT_EQ(polyvert_count(hole.pline.vfirst), 3);

  ASSERT_EQ(walls[3].kind, kEntSymbol);
  EXPECT_EQ(Copy(walls[3].matrix.m[3][0]), 50.0);
  SymRec chair;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "CHAIR", chair));
  EXPECT_EQ(Copy(chair.entcount), 1);

  ASSERT_EQ(walls[4].kind, kEntXRef);
  AtrRecord a;
  EXPECT_FALSE(atr_findin(ActiveAddrSpace(), walls[4].atrfirst, "KV-XREF2", a));
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), walls[4].atrfirst, "KV-XREF", a));
  EXPECT_EQ(Copy(a.atrtype), kAtrLongString);
  EXPECT_EQ(AtrString(a), ChangeFileExt(longPath, DwgExtension(true, false)));
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), "KV_IMG", a));
  EXPECT_EQ(Copy(a.atrtype), kAtrLongString);

  // Views: the plot view's right value out of range is computed, its top
  // value kept; the other view lists both layers.
  std::vector<ViewRecord> views;
  ViewRecord v;
  for (lgl_addr at = view_first(); !isnil(at) && views.size() < 10 && view_getin(ActiveAddrSpace(), v, at); at = v.next)
    views.push_back(v);
  ASSERT_EQ(views.size(), 2u);
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), views[0].atrFirst, "KV-PLOT_TOP", a));
  EXPECT_EQ(Copy(a.value.realVal), 120.0);
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), views[0].atrFirst, "KV-PLOT_RHT", a));
  EXPECT_NE(Copy(a.value.realVal), 6000.0);
  EXPECT_FALSE(atr_findin(ActiveAddrSpace(), views[0].atrFirst, "KV-PLOT_ANG", a));
  ListRecord node;
  ASSERT_TRUE(list_getin(ActiveAddrSpace(), node, views[1].lyrFirst));
  EXPECT_TRUE(eq_lgl_addr(lgl_addr{node.entries[0]}, all[0].addr));
  EXPECT_TRUE(eq_lgl_addr(lgl_addr{node.entries[1]}, all[1].addr));

  // Value lists: the first older list has five entries and zeros after
  // them, a count past the list is clamped, angles come back in radians.
  EXPECT_EQ(ValueList3.count, 5);
  EXPECT_DOUBLE_EQ(ValueList3.values[4], 6.25);
  for (int i = 5; i < kValueListEntries; ++i) EXPECT_EQ(ValueList3.values[i], 0.0) << i;
  EXPECT_EQ(ValueList2.count, kValueListEntries);
  EXPECT_EQ(ValueList1.count, 1);
  EXPECT_NEAR(ValueList1.values[0], 0.785398163397, 1e-6);  // 45 degrees to 7 digits
}

TEST_F(OldDrawingTest, OverwriteOffLeavesAnExistingTargetAndOpeningConvertsOnTheWay) {
  writeFile("Old.ko6", Fixture());
  writeFile("Old.kvd", "keep me");
  EXPECT_FALSE(ConvertOldDrawing(path("Old.ko6"), false, false, false));
  EXPECT_EQ(readFile("Old.kvd"), "keep me");

  // Opening the older file converts it (overwrite on) and opens the result.
  ASSERT_TRUE(LoadDrawing(path("Old.ko6"), WorkFileName(path("Old.ko6")), true, true));
  keepActive();
  EXPECT_EQ(Layers(ActiveAddrSpace()).size(), 2u);
  int32_t version = 0;
  EXPECT_TRUE(ProbeDrawingVersion(path("Old.ko6"), version, kDrawingSignatureOffset));
  EXPECT_EQ(version, 600);  // the older file itself is never changed
}

TEST_F(OldDrawingTest, DamagedOlderFilesGiveAMessageAndLeaveNothingBehind) {
  NewDrawing(path("Active.kvd"));
  TKVAddrSpace* active = ActiveAddrSpace();
  const std::string good = Fixture();
  LegacyLayerRecord first = writer.Read<LegacyLayerRecord>(layers);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t message;
  };
  std::vector<Case> cases;
  {
    LegacyDrawingWriter w = writer;
    LegacyLayerRecord l = first;
    l.next = LegacyKeyAt(static_cast<int64_t>(good.size()) + 4000);  // past the end
    w.Patch(layers, l);
    cases.push_back({"key past the end", w.Bytes(), kMsgLegacyDatabaseError});
  }
  {
    LegacyDrawingWriter w = writer;
    LegacyLayerRecord l = first;
    l.next = layers;  // the chain loops
    w.Patch(layers, l);
    cases.push_back({"looping chain", w.Bytes(), kMsgLegacyDatabaseError});
  }
  {
    LegacyDrawingWriter w = writer;
    w.drawing.layers = LegacyKeyAt(4096);  // offset 0 of a page: no record
    cases.push_back({"key at a page start", w.Bytes(), kMsgLegacyDatabaseError});
  }
  cases.push_back({"cut short", good.substr(0, 150), kMsgOlderDrawingRefused});
  {
    std::string original(400, '\0');  // a signature and nothing of ours
    std::memcpy(original.data() + 64 + 31, "05.00", 5);
    cases.push_back({"another older format", original, kMsgOlderDrawingRefused});
  }
  {
    LegacyDrawingWriter w = writer;
    w.drawing.layers = 0;  // no layer at all
    cases.push_back({"no layers", w.Bytes(), 0});
  }
  for (const Case& c : cases) {
    writeFile("Bad.ko6", c.bytes);
    dialogs.clear();
    EXPECT_FALSE(ConvertOldDrawing(path("Bad.ko6"), true, false, false)) << c.name;
    if (c.message) {
      ASSERT_EQ(dialogs.size(), 1u) << c.name;
      EXPECT_EQ(dialogs[0].rfind(msg_get(c.message), 0), 0u) << c.name;
    }
    EXPECT_FALSE(platform::FileExists(path("Bad.kvd"))) << c.name;
    EXPECT_FALSE(platform::FileExists(LastConversionWorkFile())) << c.name;
    EXPECT_EQ(readFile("Bad.ko6"), c.bytes) << c.name;
    EXPECT_EQ(ActiveAddrSpace(), active) << c.name;
  }
}

TEST_F(OldDrawingTest, KeysNameRecordsByPageAndOffsetAndTheRoundingKeepsSevenDigits) {
  const struct {
    int64_t position;
  } keys[] = {{128}, {4095}, {4097}, {5 * 4096 + 200}};
  for (const auto& k : keys) {
    EXPECT_EQ(LegacyPosition(LegacyKeyAt(k.position)), k.position);
    EXPECT_FALSE(LegacyKeyNil(LegacyKeyAt(k.position)));
  }
  EXPECT_TRUE(LegacyKeyNil(0));
  EXPECT_TRUE(LegacyKeyNil(static_cast<LegacyKey>(0x0080FFFF)));  // page -1
  EXPECT_DOUBLE_EQ(LegacyRound(0.1f), 0.1);
  EXPECT_DOUBLE_EQ(LegacyRound(1234.5678f), 1234.568);
  EXPECT_NEAR(LegacyAngle(3.14159265f), 3.14159265358979, 1e-12);
}

}  // namespace
}  // namespace krvn::test
