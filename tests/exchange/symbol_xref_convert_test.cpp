#include "exchange/dwg/symbol_xref_convert.h"

#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_entity.h"
#include "layers_symbols/symbol_create.h"
#include "platform/dialogs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/folders.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "files/drawing_names.h"
#include "files/xref_attributes.h"
#include "geometry/polygon_set.h"
#include "database/symbol_table.h"
#include "database/xref_clip_boundary.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "files/xref_fixture.h"
#include "support/symbol_definition.h"
#include "database/stored_entity.h"
#include "core/drawing_state.h"
#include "database/blocks.h"
#include "core/short_strings.h"
#include "files/xref_bind.h"

namespace krvn::dxf {
namespace {

class SymbolXrefConvertTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
  }

  // An instance at (10, 20) with the clip corners given, and the polygon
  // when it has points.
  EntRecord ClippedInstance(point lo, point hi, const std::vector<point>& polygon) {
    EntRecord e = Instance();
    mat4 m;
    settran(m, 10, 20, 5);
    e.matrix = m;
    ent_update(e);
    if (!polygon.empty()) {
      Tgpc_polygon poly;
      poly.NewContour();
      for (const point& p : polygon) poly.AddPoint(p);
      poly.CloseContour(false, 3);
      EXPECT_TRUE(xclipPolyPut(e, poly));
    }
    XrefAtrSetPoint(e, "KV-XCLIP_MIN", lo);
    XrefAtrSetPoint(e, "KV-XCLIP_MAX", hi);
    XrefAtrSetInt(e, "KV-XCLIP_ON", 1);
    return e;
  }

  // An instance of a one-line symbol at the origin.
  EntRecord Instance() {
    SymRec box;
    if (!FindSymbolByName(&space, "BOX", box)) {
      lgl_addr at;
      EXPECT_TRUE(sym_append(&space, at));
      EXPECT_TRUE(sym_getin(&space, box, at, false));
      SetSymName(box, "BOX");
      sym_update(box);
      EntRecord l;
      ent_init(l, kEntLine);
      l.line.p2 = point{1, 0, 0};
      test::AppendToSymbol(box, l, layer.addr);
    }
    EntRecord e;
    ent_init(e, kEntSymbol);
    EntSymbol s = e.sym;
    s.symname.set("BOX");
    s.symaddr = box.addr;
    e.sym = s;
    AddEntity(e, layer.addr);
    return e;
  }

  LyrRecord layer;
};

// Without a polygon the outline is the rectangle of the clip corners,
// counter-clockwise from the minimum, at the instance's Z; the layer is
// unlocked for it and its lock word handed back.
TEST_F(SymbolXrefConvertTest, OutlineOfARectangularClip) {
  const EntRecord inst = ClippedInstance({0, 0, 0}, {4, 2, 0}, {});
  LyrRecord l = ReadLayer(layer.addr);
  l.lock = 1;
  lyr_put(l);
  EntRecord outline;
  int32_t lockWord = 0;
  ASSERT_TRUE(xclipOutlineMake(inst, outline, lockWord));
  EXPECT_EQ(lockWord, 1);
  EXPECT_EQ(+ReadLayer(layer.addr).lock, -1);
  EXPECT_EQ(+outline.kind, kEntPolyline);
  EXPECT_EQ(+outline.pline.closed, 1);
  EXPECT_DOUBLE_EQ(+outline.pline.z1, 5.0);
  const std::vector<PvertRecord> v = polyvert_readchain(&space, outline.pline.vfirst);
  ASSERT_EQ(v.size(), 4u);
  const point expected[4] = {{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}};
  for (size_t i = 0; i < 4; ++i) {
    const point p = v[i].pnt;
    EXPECT_DOUBLE_EQ(p.x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(p.y, expected[i].y) << i;
    EXPECT_DOUBLE_EQ(p.z, expected[i].z) << i;
  }
}

// A clip polygon gives the outline its own points; without "KV-XCLIP_MAX"
// nothing is made.
TEST_F(SymbolXrefConvertTest, OutlineFollowsThePolygonAndNeedsBothCorners) {
  const EntRecord inst = ClippedInstance({0, 0, 0}, {6, 6, 0}, {{0, 0, 0}, {6, 0, 0}, {3, 6, 0}});
  EntRecord outline;
  int32_t lockWord = 0;
  ASSERT_TRUE(xclipOutlineMake(inst, outline, lockWord));
  EXPECT_EQ(polyvert_readchain(&space, outline.pline.vfirst).size(), 3u);

  EntRecord bare = Instance();
  XrefAtrSetPoint(bare, "KV-XCLIP_MIN", point{0, 0, 0});
  const size_t before = test::StoredEntities().size();
  EXPECT_FALSE(xclipOutlineMake(bare, outline, lockWord));
  EXPECT_EQ(test::StoredEntities().size(), before);
}

// The clip goes to the target moved by the matrix, polygon and corners;
// a source without "KV-XCLIP_MAX" copies nothing, even with "KV-XCLIP_MIN".
TEST_F(SymbolXrefConvertTest, ClipCopiesThroughTheMatrix) {
  const EntRecord source = ClippedInstance({0, 0, 0}, {2, 2, 0}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  EntRecord target = Instance();
  mat4 m;
  settran(m, 100, 50, 0);
  xclipCopyAttrs(source, target, m);
  point lo, hi;
  ASSERT_TRUE(XrefAtrPoint(target, "KV-XCLIP_MIN", lo));
  ASSERT_TRUE(XrefAtrPoint(target, "KV-XCLIP_MAX", hi));
  EXPECT_DOUBLE_EQ(lo.x, 100.0);
  EXPECT_DOUBLE_EQ(hi.y, 52.0);
  int32_t on = 0;
  EXPECT_TRUE(XrefAtrInt(target, "KV-XCLIP_ON", on));
  EXPECT_EQ(on, 1);
  Tgpc_polygon poly;
  point a{0, 0, 0}, b{0, 0, 0};
  mat4 id;
  setident(id);
  xclipPolyGet(a, b, target, true, poly, id);
  ASSERT_EQ(poly.ContourCount(), 1);
  point p;
  poly.GetPoint(0, 2, p, 0);
  EXPECT_DOUBLE_EQ(p.x, 102.0);

  EntRecord half = Instance();
  XrefAtrSetPoint(half, "KV-XCLIP_MIN", point{0, 0, 0});
  EntRecord untouched = Instance();
  xclipCopyAttrs(half, untouched, m);
  EXPECT_FALSE(XrefAtrPoint(untouched, "KV-XCLIP_MIN", lo));
}

// The editing list: one owner per symbol file, forgotten when either file
// closes.
TEST_F(SymbolXrefConvertTest, EditingListOwnersAndForgetting) {
  SymbolEditSetOwner("DOOR.ksf", "C:\\Plans\\House.kvd");
  SymbolEditSetOwner("WINDOW.ksf", "C:\\Plans\\House.kvd");
  SymbolEditSetOwner("door.KSF", "C:\\Plans\\Garage.kvd");
  EXPECT_EQ(SymbolEditOwner("DOOR.ksf"), "GARAGE.KVD");
  EXPECT_EQ(SymbolEditOwner("WINDOW.KSF"), "HOUSE.KVD");
  SymbolEditForget("c:\\plans\\house.kvd");
  EXPECT_EQ(SymbolEditOwner("WINDOW.ksf"), "");
  EXPECT_EQ(SymbolEditOwner("DOOR.ksf"), "GARAGE.KVD");
  SymbolEditForget("DOOR.KSF");
  EXPECT_EQ(SymbolEditOwner("DOOR.ksf"), "");
}

// With DOOR0 to DOOR2 in the swap folder, editing DOOR writes DOOR3 and
// remembers the drawing it came from.
class SymbolEditFileTest : public test::XrefTest {};

TEST_F(SymbolEditFileTest, EditingASymbolWritesTheNextFreeTemporaryDrawing) {
  test::EnsureApplication();
  NewDrawing(path("Plan.kvd"));
  const std::string folder = GetPathFolder(PATH_SWAP, true);
  const std::string ext = DwgExtension(true, false);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(platform::WriteWholeFile(folder + "DOOR" + std::to_string(i) + ext, "x"), 0);
  EXPECT_EQ(SymbolEditTempName("DOOR"), folder + "DOOR3" + ext);

  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec door;
  sym_mustget(door, at);
  SetSymName(door, "DOOR");
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{10, 0, 0};
  lgl_addr first = door.entfirst, last = door.entlast, made;
  int32_t count = door.entcount;
  ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), line, StateRec.props, ActiveAddrSpace()->firstLayer, made, count,
                             nullptr, nullptr, false, last, first, true));
  door.entfirst = first;
  door.entlast = last;
  door.entcount = count;
  sym_update(door);
  ASSERT_TRUE(SymbolEditOpen(door));
  EXPECT_TRUE(platform::FileExists(folder + "DOOR3" + ext));
  SymbolEditForget(ChangeFileExt("DOOR", msg_get(kMsgSymbolEditExt)));
}

// The editor's drawing saved to a symbol file: the file is written and the
// symbol made for it leaves the editing drawing again.
TEST_F(SymbolEditFileTest, SavingToAFileWritesTheSymbolAndKeepsNoneBehind) {
  test::EnsureApplication();
  NewDrawing(path("Door.kvd"));
  AddLines(2);
  EXPECT_EQ(SymbolEditSave(path("Door.ksf"), true), kSymbolEditWritten);
  EXPECT_TRUE(platform::FileExists(path("Door.ksf")));
  SymRec left;
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), ChangeFileExt(path("Door.ksf"), ""), left));
  EXPECT_EQ(SymbolEditSave(path("Door.ksf"), false), kSymbolEditNotWritten) << "no drawing to write it back into";
}

// A symbol made from a reference, and an instance of it.
class SymbolToReferenceTest : public test::XrefTest {
 protected:
  void AddSymbolText(SymRec& sym, const char* name, const std::string& value, int32_t type) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_add2sym(a, sym));
  }
  SymRec NewSymbol(const char* name) {
    lgl_addr at;
    EXPECT_TRUE(sym_appendCur(at));
    SymRec sym;
    sym_mustget(sym, at);
    SetSymName(sym, name);
    sym_update(sym);
    return sym;
  }
  EntRecord InstanceOf(const SymRec& sym, const mat4& m) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(sym));
    const lgl_addr at = sym.addr;
    e.sym.symaddr = at;
    e.matrix = m;
    EXPECT_TRUE(ent_add(e));
    return e;
  }
};

// Without "XREF-MATRIX" the reference takes the identity times the
// instance's "XREF-EMAT" times its own matrix; it shows the symbol's layers
// and carries its display name, and the instance goes.
TEST_F(SymbolToReferenceTest, TheInstanceBecomesTheReferenceItWasMadeFrom) {
  SavedDrawing(path("House.kvd"), 2);
  NewDrawing(path("Plan.kvd"));
  SymRec sym = NewSymbol("HOUSE");
  AddSymbolText(sym, "KV-XREF", path("House"), kAtrLongString);
  AddSymbolText(sym, "XREF-LAYER", "WALLS", kAtrString);
  AddSymbolText(sym, "DISPNAME", "The house", kAtrLongString);

  mat4 m;
  settran(m, 10, 20, 0);
  EntRecord inst = InstanceOf(sym, m);
  mat4 twice;
  setscale(twice, 2, 2, 2);
  ASSERT_TRUE(XrefMatrixAtrPut(inst, kXrefEmatAtr, twice));

  ASSERT_TRUE(SymbolToXref(inst));
  std::vector<EntRecord> instances, refs;
  for (const EntRecord& e : test::StoredEntities()) {
    if (e.kind == kEntSymbol) instances.push_back(e);
    if (e.kind == kEntXRef) refs.push_back(e);
  }
  EXPECT_TRUE(instances.empty());
  ASSERT_EQ(refs.size(), 1u);
  const mat4 r = refs[0].matrix;
  EXPECT_NEAR(r[0][0], 2.0, 1e-9);
  EXPECT_NEAR(r[3][0], 10.0, 1e-9) << "the instance's own move comes last";
  EXPECT_NEAR(r[3][1], 20.0, 1e-9);
  std::string text;
  ASSERT_TRUE(XrefAtrText(refs[0], "XREF-LAYER", text));
  EXPECT_EQ(text, "WALLS");
  ASSERT_TRUE(XrefAtrText(refs[0], "DISPNAME", text));
  EXPECT_EQ(text, "The house");
  ASSERT_TRUE(XrefAtrText(refs[0], "KV-XREF", text));
  EXPECT_EQ(AnsiUpperCase(FileNameOf(text)), "HOUSE.KVD");

  // An instance of a symbol that names no reference stays as it is.
  EntRecord plain = InstanceOf(NewSymbol("PLAIN"), m);
  EXPECT_FALSE(SymbolToXref(plain));
  EntRecord still;
  EXPECT_TRUE(ent_get(still, plain.addr, false));
}

// A block that is a self-reference placeholder, imported into a drawing
// that has a file.
class SelfReferenceTest : public test::XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    if (HasFatalFailure()) return;
    NewDrawing(path("Plan.kvd"));
    DxfColorMapLoad(true, false);
    DxfImportBegin();
    block.name = "SELFREF";
    DxfEntity line;
    line.kind = kDxfLine;
    line.layer = "0";
    line.p[1] = point{4, 0, 0};
    DxfEntity marker;
    marker.kind = kDxfAttdef;
    marker.layer = "0";
    marker.height = 1;
    marker.tag = "SELF";
    marker.pieces = {kSelfXrefMarker};
    block.entities = {line, marker};
    insert.kind = kDxfInsert;
    insert.layer = "0";
    insert.blockName = "SELFREF";
    insert.block = &block;
    insert.p[0] = point{5, 0, 0};
  }
  void TearDown() override {
    DxfImportEnd();
    XrefTest::TearDown();
  }
  bool Import() { return ImportEntity(insert, ActiveAddrSpace()->firstLayer, 1, 0, false, true, 1.0); }
  std::vector<EntRecord> Placed(int32_t kind) {
    std::vector<EntRecord> out;
    TKVAddrSpace* s = ActiveAddrSpace();
    for (lgl_addr l = s->firstLayer; !isnil(l);) {
      LyrRecord r;
      if (!ReadLayerRecord(s, l, r)) break;
      EntRecord e;
      for (lgl_addr a = r.entfirst; !isnil(a) && ent_getin(e, s, a, false); a = e.next)
        if (e.kind == kind) out.push_back(e);
      l = r.next;
    }
    return out;
  }

  DxfBlock block;
  DxfEntity insert;
};

// With the drawing's file on disk the placeholder's insert becomes a
// reference of the drawing itself, at the insert's place, showing the
// layer of the symbol's entities, and the placeholder goes.
TEST_F(SelfReferenceTest, APlaceholderInsertBecomesAReferenceOfTheDrawingItself) {
  ASSERT_EQ(platform::WriteWholeFile(path("Plan.kvd"), "drawing"), 0);
  ASSERT_TRUE(Import());
  EXPECT_TRUE(Placed(kEntSymbol).empty());
  const std::vector<EntRecord> refs = Placed(kEntXRef);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(+refs[0].xref.xrefidx, kXrefSelf);
  const mat4 m = refs[0].matrix;
  EXPECT_DOUBLE_EQ(m[3][0], 5.0);
  std::string layerShown;
  EXPECT_TRUE(XrefAtrText(refs[0], "XREF-LAYER", layerShown));
  SymRec gone;
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "SELFREF", gone));
}

// Without the file the instance stays; the question after the import
// converts it on yes once the file exists, and leaves it on no.
TEST_F(SelfReferenceTest, TheQuestionAfterTheImportConvertsOnYes) {
  ASSERT_TRUE(Import());
  ASSERT_EQ(Placed(kEntSymbol).size(), 1u);
  dialogAnswers.push_back(platform::kMrNo);
  ImportSelfReferencePlaceholders();
  EXPECT_EQ(Placed(kEntSymbol).size(), 1u);
  ASSERT_FALSE(dialogs.empty());

  ASSERT_EQ(platform::WriteWholeFile(path("Plan.kvd"), "drawing"), 0);
  dialogAnswers.push_back(platform::kMrYes);
  ImportSelfReferencePlaceholders();
  EXPECT_TRUE(Placed(kEntSymbol).empty());
  EXPECT_EQ(Placed(kEntXRef).size(), 1u);
}

}  // namespace
}  // namespace krvn::dxf
