#include "commands/menu_entries.h"

#include <cstring>
#include <map>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_filter.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "database/extents.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class MenuEntriesTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    RegisterCommandExports();
  }
};

// Every exported entry that only stores its number, with that number.
const std::map<std::string, int32_t> kNumberExports = {
    {"menuArrayRect", 513}, {"menuArrayCirc", 514}, {"menuToscale", 535},    {"menuGotoview", 1006},
    {"menuWindowin", 512},  {"menuFillets", 541},   {"menuChamfer", 542},    {"menu2LnTrim", 543},
    {"menu1LnTrim", 546},   {"menuWeldLine", 544},  {"menuTintsct", 547},    {"menuLintsct", 548},
    {"menuDmension", 300},  {"menuDisplay", 549},   {"menuMeasures", 200},   {"menuSettings", 100},
    {"menuDirectry", 564},  {"menuLinkline", 565},  {"menuErase", 566},      {"menuTemplate", 400},
    {"menuChange", 562},    {"menuStretch", 563},   {"menuTangents", 569},   {"menuHatch", 351},
    {"menuPlotter", 330},   {"menuGeom", 560},      {"menuFreehand", 550},   {"menuLinetype", 510},
    {"menumove", 500},      {"menuCopy", 501},      {"menuGrids", 507},      {"menuObjsnap", 515},
    {"menuRotate", 516},    {"menuEnlarge", 517},   {"menuMirror", 518},     {"menuLayers", 519},
    {"menuGoodies", 390},   {"menuIdentify", 533},  {"menuPolygons", 539},   {"menuCleanup", 540},
    {"menuViewer", 1001},   {"menuSetPersp", 1073}, {"menuControls", 1060},  {"menuEditPlane", 1061},
    {"menuPlaneSnap", 1059}, {"menuVoids", 1023},   {"menuEdit3d", 1063},    {"menuKorvane3", 1063},
    {"menuSetObliq", 1005}, {"menuGotoView3d", 1006}, {"menuClipCube", 1042}, {"menuElevation", 1018},
    {"menuErase3d", 1026},  {"menuMove3d", 1027},   {"menuCopy3d", 1028},    {"menuRotate3d", 1029},
    {"menuEnlarge3d", 1030}, {"menuChange3d", 1031}, {"menuExplode3d", 1032}, {"menuHide", 1033},
    {"menuSettings3d", 1024}, {"menuEntity3d", 1008}, {"menuStretch3d", 1045}, {"menuPartial", 1051},
    {"menu3dLine", 1009},   {"menuBlocks", 1014},   {"menuCylnHori", 1017},  {"menuCylnVert", 1016},
    {"menuCone", 1036},     {"menuTruncCone", 1019}, {"menuTorus", 1020},    {"menuDome", 1021},
    {"menuMeshSurf", 1022}, {"menuMarker", 1064},   {"menuRevSurf", 1072},   {"menuSlab", 1067},
    {"menuWalkThru", 1065}, {"menuCutWall", 392},   {"menuWindows", 393},    {"menuDoorSwng", 394},
    {"callDimLin", 301},    {"callDimAng", 302},    {"callDimDia", 303},     {"callDimRad", 304},
    {"callDimXplode", 311}, {"callNone", 506},      {"menuDivide", 553},     {"menuIntrsect", 554},
};

TEST_F(MenuEntriesTest, EveryExportStoresExactlyItsMenuNumber) {
  int dummy = 0;
  MState().next_args = &dummy;
  for (const auto& [name, menu] : kNumberExports) {
    SCOPED_TRACE(name);
    auto fn = FindExportAs<void (*)(int32_t*)>(name);
    ASSERT_NE(fn, nullptr);
    int32_t next = -12345;
    fn(&next);
    EXPECT_EQ(next, menu);
    EXPECT_EQ(MState().next_args, &dummy);
  }
  // The exports with a record, the request functions and the labels are there too.
  for (const char* name : {"menuMovedrag", "menuSS", "menuCurves", "callgetlayer1", "callGetint", "callGetPlin",
                           "callGetflname1_80", "callGlobalesc", "Lblseti", "lblsettf_C", "wrtlvl", "wrtlvli"})
    EXPECT_NE(FindExport(name), nullptr) << name;
  EXPECT_EQ(FindExport("callGetpoint"), nullptr);  // the program's own
}

TEST_F(MenuEntriesTest, SelectionRequestsCutThePromptAndCarryTheFilter) {
  SelEntsRec rec;
  std::memset(&rec, 0xEE, sizeof rec);
  int32_t next = 0;
  int entity = 0, mode = 0;
  callSelEnts(std::string(100, 'p'), &entity, &mode, &rec, &next);
  EXPECT_EQ(next, 502);
  EXPECT_EQ(MState().next_args, &rec);
  EXPECT_EQ(rec.prompt.str(), std::string(81, 'p'));
  EXPECT_EQ(Copy(rec.entity), &entity);
  EXPECT_EQ(Copy(rec.mode), &mode);
  EXPECT_EQ(Copy(rec.escapeAllowed), 1);
  EXPECT_EQ(Copy(rec.mask), FilterActive());
  EXPECT_EQ(Copy(rec.lockedAllowed), 0);
  EXPECT_EQ(Copy(rec.result), 0xEE);  // the state's own fields stay

  callSelEntsNoFilter("q", &entity, &mode, &rec, &next);
  EXPECT_EQ(Copy(rec.escapeAllowed), 0);

  SelEntsMsgRec msg;
  std::memset(&msg, 0xEE, sizeof msg);
  callSelEntsMsg(1233, &entity, &mode, &msg, &next);
  EXPECT_EQ(next, 503);
  EXPECT_EQ(Copy(msg.prompt), 1233);
  EXPECT_EQ(Copy(msg.kindFilterOn), 0);

  SelEntsExRec ex;
  std::memset(&ex, 0xEE, sizeof ex);
  callSelEntsEx("x", &entity, &mode, 3, &msg, &entity, nullptr, &mode, &ex, &next);
  EXPECT_EQ(next, 604);
  EXPECT_EQ(Copy(ex.option), 3);
  EXPECT_EQ(Copy(ex.extra), static_cast<void*>(&msg));
  EXPECT_EQ(Copy(ex.p2), nullptr);
  EXPECT_EQ(Copy(ex.p3), static_cast<void*>(&mode));
}

TEST_F(MenuEntriesTest, TheLayerRequestRemembersThePositionInTheDrawing) {
  int32_t position = 0, modeCell = 0, next = 0;
  LayerRequest rec;
  std::memset(&rec, 0xEE, sizeof rec);
  void* const shared = Savevar.bytes + 1839;

  // With the key missing the position is remembered.
  callGetLyr(1558, &position, &modeCell, &rec, &next);
  EXPECT_EQ(next, 521);
  EXPECT_EQ(Copy(rec.position), shared);
  EXPECT_EQ(Copy(rec.prompt), 1558);
  EXPECT_EQ(Copy(rec.modeCell), &modeCell);
  EXPECT_EQ(Copy(rec.filterKind), 2);
  EXPECT_EQ(Copy(rec.filterMessage), 0);
  EXPECT_EQ(Copy(rec.allowEmpty), 0);
  EXPECT_EQ(Copy(rec.returnShiftF6), 0);
  EXPECT_EQ(Copy(rec.result), 0xEE);

  Write_Ini_Bool("General", "Layer Menu Remembers Position", false);
  callgetlayer1(0, &position, &modeCell, &rec, &next);
  EXPECT_EQ(Copy(rec.position), static_cast<void*>(&position));
  EXPECT_EQ(callGetLyrFlag(0, &position, &modeCell, 22, 4477, 1, &rec, &next), 1);
  EXPECT_EQ(Copy(rec.filterKind), 22);
  EXPECT_EQ(Copy(rec.filterMessage), 4477);
  EXPECT_EQ(Copy(rec.returnShiftF6), 1);

  LayerTextRequest text;
  callGetLyrText(std::string(90, 'l'), &position, 1, &modeCell, &text, &next);
  EXPECT_EQ(next, 520);
  EXPECT_EQ(text.prompt.str().size(), 81u);
  EXPECT_EQ(Copy(text.option), 1);
}

TEST_F(MenuEntriesTest, SettersFillTheirRecordsWithCappedTexts) {
  int32_t next = 0;
  SelSetRequest ss;
  menuSS(300, &ss, &next);
  EXPECT_EQ(next, 561);
  EXPECT_EQ(Copy(ss.set), 44);

  Menu0NameRequest named;
  callMenu0Name(7, "0123456789AB", 'c', &named, &next);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(MState().next_args, &named);
  EXPECT_EQ(named.name.str(), "012345678");
  EXPECT_EQ(Copy(named.ch), 'c');

  PasteRequest paste;
  std::memset(&paste, 0xEE, sizeof paste);
  callPaste(1, 2, std::string(300, 'n'), &paste, &next);
  EXPECT_EQ(next, 597);
  EXPECT_EQ(paste.name.str().size(), 255u);
  EXPECT_EQ(Copy(paste.nothingPasted), 0);

  CircleRequest circle;
  uint8_t reset = 1;
  menuSub1037(&reset, 2, std::string(100, 'c'), &circle, &next);
  EXPECT_EQ(next, 1037);
  EXPECT_EQ(circle.text.str().size(), 81u);
  EXPECT_EQ(Copy(circle.reset), &reset);
  EXPECT_EQ(Copy(circle.prompt), 2);

  MaskRequest mask;
  callMask(nullptr, &mask, &next);
  EXPECT_EQ(next, 606);
  EXPECT_EQ(Copy(mask.offer), 1);

  Sub346Request s346;
  menuSub346(1, 2, lgl_addr{3, 64}, 10, 20, 30, 40, &s346, &next);
  EXPECT_EQ(SpacedHex(reinterpret_cast<const uint8_t*>(&s346), sizeof s346),
            "14 00 00 00 0a 00 00 00 01 02 03 00 00 00 40 00 00 00 1e 00 00 00 00 28 00 00 00 ff ff ff ff 00 00 00 "
            "00");

  Sv.Set<uint8_t>(1, 9);
  Sub342Request s342;
  menuSub342(1, point{}, point{}, point{}, point{}, point{1, 2, 3}, 4, 5, &s342, &next);
  EXPECT_EQ(next, 342);
  EXPECT_EQ(Sv.Get<uint8_t>(1), 0);
  EXPECT_EQ(Copy(s342.pts[4].z), 3.0);
  EXPECT_EQ(Copy(s342.k2), 5);

  PointRequest p;
  MState().call_flag = 1;
  menu3dPoint(&p, &next);
  EXPECT_EQ(next, 1043);
  EXPECT_EQ(Copy(p.viewMode), 4);
  EXPECT_EQ(Copy(p.callFlag), 1);
}

TEST_F(MenuEntriesTest, BrowsingWithoutASymbolBrowserContinuesAtOnce) {
  Sub415Request rec;
  std::memset(&rec, 0xAB, sizeof rec);
  int dummy = 0;
  MState().next_args = &dummy;
  int32_t next = 0;
  menuSub415Browse(&rec, &next);
  EXPECT_EQ(next, 506);
  EXPECT_EQ(MState().next_args, &dummy);
  for (size_t i = 0; i < sizeof rec; ++i) EXPECT_EQ(reinterpret_cast<const uint8_t*>(&rec)[i], 0xAB);
}

class ChainExtentsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
  }
  lgl_addr Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layer.addr);
    return e.addr;
  }
  LyrRecord layer;
};

TEST_F(ChainExtentsTest, TheBoxWidensToEveryEntityOfTheChain) {
  const lgl_addr first = Line(0, 0, 1, 1);
  Line(-2, 3, 4, 5);
  EntRecord pt;
  ent_init(pt, kEntPoint);
  pt.marker.p1 = point{100, 100, 0};
  AddEntity(pt, layer.addr);

  point min, max;
  ext_empty(min, max);
  chain_extents(&space, first, min, max);
  EXPECT_EQ(min.x, -2.0);
  EXPECT_EQ(min.y, 0.0);
  EXPECT_EQ(max.x, 4.0);
  EXPECT_EQ(max.y, 5.0);  // the point entity does not count

  // A box set before the call is widened, never narrowed.
  min = point{-10, -10, 0};
  max = point{0, 0, 0};
  chain_extents(&space, first, min, max);
  EXPECT_EQ(min.x, -10.0);
  EXPECT_EQ(max.y, 5.0);

  chain_extents(&space, NilAddr(), min, max);
  chain_extents(nullptr, first, min, max);
  EXPECT_EQ(max.x, 4.0);
}

}  // namespace
}  // namespace krvn
