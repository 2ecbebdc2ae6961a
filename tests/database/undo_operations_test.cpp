// Every database operation a command runs is one undo step: done between
// two stops, undone, redone, with the whole drawing compared each time.
// Objects that undo re-creates come back at new addresses, so the drawing is
// compared by content: layers in chain order with their full names, fields
// and attributes, each layer's entities with their records and attributes,
// the header's attributes and the current layer.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_copy.h"
#include "database/entity_settings.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "database/stored_entity.h"
#include "layers_symbols/symbol_explode.h"
#include "database/undo_records.h"
#include "display/layer_move.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

struct Operation {
  std::string name;
  std::function<void()> run;
};

class UndoOperationsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    ASSERT_EQ(lyr_new(ground), 0);
    ASSERT_EQ(lyr_new(first), 0);
    ASSERT_TRUE(SetFullLayerNameAt(ground.addr, true, "GroundFloorWalls", false));
    ASSERT_TRUE(SetFullLayerNameAt(first.addr, true, "Roof", false));
    SetSavevarCurrentLayer(ground.addr);
    line = AddLine(ground.addr, 1.0);
    AddLine(first.addr, 2.0);
    EntRecord e = ReadEntity(line);
    AtrRecord a = StringAtr("MAKER", "acme");
    ASSERT_TRUE(atr_add2ent(a, e));
    AtrRecord b = StringAtr("SIZE", "large");
    ASSERT_TRUE(atr_add2ent(b, e));
    AtrRecord h = StringAtr("PROJECT", "house");
    ASSERT_TRUE(atr_add2sys(h));
    buf = &UseUndo();
    buf->AddStop();  // recording starts with the first stop request
  }

  lgl_addr AddLine(lgl_addr layer, double x) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x, 0.0, 0.0};
    e.line.p2 = point{x + 10.0, 5.0, 0.0};
    e.color = 3;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e.addr;
  }
  static AtrRecord StringAtr(const std::string& name, const std::string& value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    return a;
  }

  // One line per attribute of the chain: name and value.
  std::string Attributes(lgl_addr at) {
    std::ostringstream out;
    AtrRecord a;
    for (int n = 0; !isnil(at) && n < 50 && ReadAttribRecord(a, &space, at); ++n, at = a.next) {
      std::string value;
      atr_2str(a, value, 255);
      if (a.atrtype == kAtrPoint) value = Point(a.value.pntVal);  // exactly, not in display units
      out << "  [" << AtrName(a) << "=" << value << " shown=" << int{a.visible} << " at " << Point(a.dispPnt)
          << " " << Copy(a.dispGeom[0]) << " " << Copy(a.dispGeom[1]) << "]";
    }
    return out.str();
  }
  // Each point exactly, so that the smallest change shows.
  static std::string Point(point p) {
    char b[80];
    std::snprintf(b, sizeof b, "(%.17g %.17g %.17g)", p.x, p.y, p.z);
    return b;
  }
  // A polyline's outline, then each void: vertices with their bulges.
  std::string Boundaries(const EntRecord& e) {
    std::ostringstream out;
    bool firstCall = true;
    lgl_addr cur = NilAddr(), lastVert, firstVert;
    for (int n = 0; n < 10 && pline_nextbound(firstCall, e, cur, lastVert, firstVert); ++n) {
      out << "\n    boundary";
      for (const PvertRecord& v : polyvert_readchain(&space, firstVert))
        out << " " << Point(v.pnt) << "/" << Copy(v.bulge) << "/" << Copy(v.shape);
    }
    return out.str();
  }
  // The entity's header and kind data beside its addresses and links.
  std::string Entity(EntRecord e) {
    std::ostringstream out;
    e.addr = e.next = e.prev = e.atrfirst = e.atrlast = e.layer = NilAddr();
    e.ssbits = 0;
    if (e.kind == kEntPolyline) {
      out << Boundaries(e) << "\n    ";
      const lgl_addr nil = NilAddr();
      e.pline.vfirst = nil;
      e.pline.vlast = nil;
      e.pline.voidfirst = nil;
      e.pline.voidlast = nil;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(&e);
    const size_t n = kEntHeaderSize + static_cast<size_t>(EntityInfo().DataSize(e.kind));
    char hex[3];
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(hex, sizeof hex, "%02x", p[i]);
      out << hex;
    }
    return out.str();
  }
  // The whole drawing as text, so that a failure shows what differs.
  std::string Drawing() {
    std::ostringstream out;
    LyrRecord l;
    int n = 0;
    for (lgl_addr at = space.firstLayer; !isnil(at) && n < 50 && ReadLayerRecord(&space, at, l); ++n, at = l.next) {
      out << "layer " << GetFullLayerName(l) << " on=" << int{l.on} << " color=" << Copy(l.color)
          << " lock=" << Copy(l.lock) << " count=" << Copy(l.entcount) << Attributes(l.atrfirst) << "\n";
      // The reader fills the fields a kind stores; the rest of the record
      // starts out zero, so that one entity's bytes never show in the next.
      EntRecord e;
      auto read = [&e](lgl_addr ea) {
        std::memset(&e, 0, sizeof e);
        return ent_get(e, ea, false);
      };
      int m = 0;
      for (lgl_addr ea = l.entfirst; !isnil(ea) && m < 50 && read(ea); ++m, ea = e.next)
        out << "  entity " << Entity(e) << Attributes(e.atrfirst) << "\n";
      if (eq_lgl_addr(at, SavevarCurrentLayer())) out << "  (current)\n";
    }
    out << "layers " << numlayer() << " header" << Attributes(SavevarHeaderAtrFirst()) << "\n";
    return out.str();
  }

  // The operation is one step between two stops: undone, the drawing is as
  // before; redone, as after. The next case starts from the drawing as it was.
  void StepUndoesAndRedoes(const Operation& op) {
    const std::string before = Drawing();
    op.run();
    if (HasFatalFailure()) return;
    UndoSetStopPoint(buf);
    const std::string after = Drawing();
    ASSERT_NE(after, before) << "the operation changed nothing";

    buf->UndoStep();
    EXPECT_EQ(Drawing(), before);
    buf->RedoStep();
    EXPECT_EQ(Drawing(), after);
    buf->UndoStep();
    ASSERT_EQ(Drawing(), before);
  }

  LyrRecord ground, first;
  lgl_addr line;
  TKVUndoBuf* buf = nullptr;
};

TEST_F(UndoOperationsTest, EachOperationUndoesAndRedoesAsOneStep) {
  const Operation operations[] = {
      {"delete a line with attributes",
       [this] {
         EntRecord e = ReadEntity(line);
         ASSERT_TRUE(ent_del(e));
       }},
      {"new layer",
       [] {
         LyrRecord r;
         ASSERT_EQ(lyr_new(r), 0);
       }},
      {"create a named layer", [] { ASSERT_TRUE(lyr_create("Basement")); }},
      {"make another layer current", [this] { lyr_setcurr(first.addr, true, true); }},
      {"rename a long name to another long name",
       [this] {
         LyrRecord r = ReadLayer(ground.addr);
         ASSERT_TRUE(SetFullLayerName(r, true, "GroundFloorDoors", true));
       }},
      {"rename a long name to a short one",
       [this] {
         LyrRecord r = ReadLayer(ground.addr);
         ASSERT_TRUE(SetFullLayerName(r, true, "Walls", true));
       }},
      {"rename a short name to a long one",
       [this] {
         LyrRecord r = ReadLayer(first.addr);
         ASSERT_TRUE(SetFullLayerName(r, true, "RoofAndChimneys", true));
       }},
      {"change an attribute value",
       [this] {
         EntRecord e = ReadEntity(line);
         AtrRecord a;
         ASSERT_TRUE(atr_find(e.atrfirst, "SIZE", a));
         SetAtrString(a, "small");
         ASSERT_TRUE(atr_update(a));
       }},
      {"delete an entity's attributes",
       [this] {
         EntRecord e = ReadEntity(line);
         atr_delentall(e);
         ent_writehdr_undo(e);
       }},
      {"copy an entity's attributes to another",
       [this] {
         EntRecord target = ReadEntity(ReadLayer(first.addr).entfirst);
         ASSERT_TRUE(ent_copyatrs(target, ReadEntity(line), false, false));
         ent_writehdr_undo(target);
       }},
      {"store a structure on an entity",
       [this] {
         EntRecord e = ReadEntity(line);
         AtrRecord a;
         const char data[] = "\x01\x02\x03";
         ASSERT_TRUE(ent_putstruct(e, "BLOB", data, a, true, 3));
       }},
      {"add and delete header attributes",
       [] {
         AtrRecord a;
         ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), "PROJECT", a));
         atr_unlinksys(a);
         AtrRecord b = StringAtr("PHASE", "2");
         ASSERT_TRUE(atr_link2sys(b));
       }},
      {"layer Z attribute",
       [this] {
         LyrRecord r = ReadLayer(first.addr);
         lyr_putz(r, false, 1.5, 3.0);
       }},
      {"delete a layer's attributes",
       [this] {
         LyrRecord r = ReadLayer(ground.addr);
         atr_dellyrall(r);
         lyr_put(r);
       }},
      {"unlink a layer", [this] { ASSERT_TRUE(lyr_unlinkerase(first.addr, false)); }},
      {"move a layer's entities to another layer",
       [this] {
         int32_t count = 0;
         ASSERT_EQ(lyr_move_ents(ground.addr, first.addr, count, false, false), 0);
         ASSERT_GT(count, 0);
       }},
  };

  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    StepUndoesAndRedoes(op);
    if (HasFatalFailure()) return;
  }
}

// A definition cannot be brought back by the records there are; undoing its
// deletion must still leave the drawing as it was, and put nothing on the
// definition's symbol layers.
TEST_F(UndoOperationsTest, SymbolDeleteUndoesWithoutTouchingTheDrawing) {
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec s;
  ASSERT_TRUE(sym_get(s, symAddr));
  AtrRecord a = StringAtr("MAKER", "acme");
  ASSERT_TRUE(atr_link2sym(a, s));
  sym_update(s);
  UndoSetStopPoint(buf);

  const std::string before = Drawing();
  ASSERT_TRUE(sym_get(s, symAddr));
  sym_delete(s);
  UndoSetStopPoint(buf);
  EXPECT_EQ(Copy(SymAnchorOf(&space).count), 0);

  buf->UndoStep();
  EXPECT_EQ(Drawing(), before);
  buf->RedoStep();
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(Copy(SymAnchorOf(&space).count), 0);
}

TEST_F(UndoOperationsTest, NestedBracketsMakeOneStep) {
  const std::string before = Drawing();
  int32_t outer = 0, inner = 0;
  UndoBeginNested(buf, outer);
  UndoBeginNested(buf, inner);
  EXPECT_NE(outer, 0);
  EXPECT_EQ(inner, 0);  // a transaction was already in effect
  ASSERT_TRUE(lyr_create("One"));
  buf->AddStop();  // a wait for input inside the bracket
  UndoEndNested(buf, inner);
  EXPECT_TRUE(buf->inTransaction);
  ASSERT_TRUE(lyr_create("Two"));
  UndoEndNested(buf, outer);
  EXPECT_EQ(outer, 0);
  EXPECT_FALSE(buf->inTransaction);
  UndoSetStopPoint(buf);

  buf->UndoStep();
  EXPECT_EQ(Drawing(), before);
}

// The copy and transform operations on one entity of each kind a command
// meets most: what the entity owns (vertices, voids, attributes shown beside
// it, dimension points kept as attributes) must come back with it.
class UndoTransformsTest : public UndoOperationsTest {
 protected:
  void SetUp() override {
    UndoOperationsTest::SetUp();
    if (HasFatalFailure()) return;
    // The entities are added as a step of their own: every case starts from
    // the drawing they make and undoes its own step only.
    EntRecord l = ReadEntity(line);
    l.line.p1 = point{1.0, 0.0, 1.0};  // base and top elevations
    l.line.p2 = point{11.0, 5.0, 4.0};
    ASSERT_TRUE(ent_update(l));
    AtrRecord shown = StringAtr("LABEL", "north");
    shown.visible = 1;
    shown.dispPnt = point{4.0, 3.0, 0.0};
    shown.dispGeom[0] = 2.5;
    ASSERT_TRUE(atr_add2ent(shown, l));

    EntRecord a;
    ent_init(a, kEntArc);
    a.circle.centre = point{20.0, 0.0, 2.0};
    a.circle.radius = 3.0;
    a.circle.startang = 0.25;
    a.circle.endang = 2.0;
    a.circle.z1 = 2.0;
    a.circle.z2 = 2.0;
    arc = Add(a);

    EntRecord t;
    ent_init(t, kEntText);
    t.text.p1 = point{0.0, 20.0, 0.5};
    t.text.p2 = point{8.0, 20.0, 0.5};
    t.text.size = 2.5;
    t.text.aspect = 1.0;
    t.text.z1 = 0.5;
    t.text.z2 = 0.5;
    t.text.text.set("Door");
    text = Add(t);

    polyline = AddPolylineWithVoid();
    arrow = AddArrowWithImage();

    EntRecord d;
    ent_init(d, kEntDimension);
    d.dim.p1 = point{0.0, -10.0, 1.0};
    d.dim.p2 = point{10.0, -10.0, 1.0};
    d.dim.p3 = point{5.0, -5.0, 1.0};
    d.dim.p5 = point{5.0, -5.0, 1.0};
    d.dim.z1 = 1.0;
    d.dim.z2 = 1.0;
    d.dim.txtmode = 0;
    d.dim.dimtxtsz = 2.5;
    d.dim.dimasz = 1.0;
    d.dim.measlen = 10.0;
    dimension = Add(d);
    AddPointAtr(dimension, kDimAtrFirstPoint1, point{0.0, -10.0, 1.0});
    AddPointAtr(dimension, kDimAtrFirstPoint3, point{5.0, -5.0, 1.0});
    // The same kept in paper units.
    d.dim.p1 = point{0.0, -30.0, 1.0};
    d.dim.p2 = point{10.0, -30.0, 1.0};
    d.dim.p3 = point{5.0, -25.0, 1.0};
    d.dim.p5 = point{5.0, -25.0, 1.0};
    d.scaledep = 1;
    d.dim.dimtxtsz = 0.25;
    d.dim.dimasz = 0.1;
    paperDimension = Add(d);

    instance = AddInstance();
    AddPointAtr(instance, "KV-XCLIP_MIN", point{-1.0, -1.0, 0.0});
    AddPointAtr(instance, "KV-XCLIP_MAX", point{3.0, 3.0, 2.0});
    // Undo starts from here.
    UndoSetStopPoint(buf);
  }

  void AddPointAtr(lgl_addr owner, const char* name, point p) {
    EntRecord e = ReadEntity(owner);
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, name);
    a.value.pntVal = p;
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  lgl_addr Add(EntRecord e) {
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, ground.addr));
    return e.addr;
  }
  // The first segment bulges by bulge.
  void AddVerts(lgl_addr& f, lgl_addr& l, const std::vector<point>& pts, double bulge) {
    for (const point& p : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      v.bulge = isnil(f) ? bulge : 0.0;
      v.shape = v.bulge != 0.0 ? kPvertArc : kPvertStraight;
      ASSERT_TRUE(polyvert_add(v, f, l));
    }
  }
  lgl_addr AddPolylineWithVoid() {
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    pl.pline.closed = 1;
    pl.pline.z1 = 1.0;
    pl.pline.z2 = 3.0;
    lgl_addr f = NilAddr(), l = NilAddr();
    AddVerts(f, l, {point{0, 30, 0}, point{10, 30, 0}, point{10, 40, 0}, point{0, 40, 0}}, 0.25);
    pl.pline.vfirst = f;
    pl.pline.vlast = l;
    EXPECT_TRUE(ent_add2lyr(pl, StateRec.props, ground.addr));
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    EXPECT_TRUE(plvoid_add(pl, v));
    lgl_addr vf = v.pline.vfirst, vl = v.pline.vlast;
    AddVerts(vf, vl, {point{2, 32, 0}, point{4, 32, 0}, point{4, 34, 0}}, 0.0);
    v.pline.vfirst = vf;
    v.pline.vlast = vl;
    EXPECT_TRUE(plvoid_update(v));
    return pl.addr;
  }
  // An open polyline drawn as an arrow, carrying a PDF image whose
  // insertion point follows it.
  lgl_addr AddArrowWithImage() {
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    lgl_addr f = NilAddr(), l = NilAddr();
    AddVerts(f, l, {point{20, 30, 0}, point{30, 32, 0}, point{35, 40, 0}}, 0.0);
    pl.pline.z1 = 0.5;
    pl.pline.z2 = 0.5;
    pl.pline.vfirst = f;
    pl.pline.vlast = l;
    EXPECT_TRUE(ent_add2lyr(pl, StateRec.props, ground.addr));
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, "*KV-ARROW");
    a.positioned = 1;  // the arrow record lives in the placement area
    const double head = 1.5;
    std::memcpy(reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispPnt) + 4, &head, sizeof head);
    EXPECT_TRUE(atr_add2ent(a, pl));
    AtrRecord name = StringAtr("PDF2BMPNAME", "plan.pdf");
    EXPECT_TRUE(atr_add2ent(name, pl));
    AddPointAtr(pl.addr, "PDF2BMPINSPT", point{20.0, 40.0, 0.0});
    return pl.addr;
  }
  // An instance of a definition holding a line and an arc, placed at
  // (50, 10, 1.5), turned a quarter and scaled 2.
  lgl_addr AddInstance() {
    lgl_addr symAddr;
    EXPECT_TRUE(sym_appendCur(symAddr));
    SymRec def;
    sym_mustget(def, symAddr);
    SetSymName(def, "DOOR");
    sym_update(def);
    EntRecord l;
    ent_init(l, kEntLine);
    l.line.p1 = point{1, 1, 0};
    l.line.p2 = point{2, 1, 0};
    EntRecord a;
    ent_init(a, kEntArc);
    a.circle.radius = 1.0;
    a.circle.endang = 1.5;
    for (EntRecord e : {l, a}) {
      sym_mustget(def, symAddr);
      lgl_addr first = def.entfirst, last = def.entlast, at;
      int32_t count = 0;
      EXPECT_TRUE(WriteNewEntity(&space, e, StateRec.props, ground.addr, at, count,
                                 nullptr, nullptr, false, last, first, true));
      def.entfirst = first;
      def.entlast = last;
      sym_update(def);
    }
    EntRecord i;
    ent_init(i, kEntSymbol);
    i.sym.symname.set("DOOR");
    i.sym.symaddr = symAddr;
    mat4 m;
    setscale(m, 2, 2, 2);
    catrotate(m, M_PI / 2.0, 2);
    cattran(m, 50, 10, 1.5);
    i.matrix = m;
    return Add(i);
  }

  struct Target {
    const char* name;
    lgl_addr addr;
  };
  std::vector<Target> Targets() const {
    return {{"a line", line},
            {"an arc", arc},
            {"a text", text},
            {"a polyline with a void", polyline},
            {"an arrow polyline with an image", arrow},
            {"a dimension", dimension},
            {"a dimension in paper units", paperDimension},
            {"an instance", instance}};
  }

  lgl_addr arc, text, polyline, arrow, dimension, paperDimension, instance;
};

// A transformation as the edit commands run it: the entity read, changed,
// written.
struct Transform {
  const char* name;
  std::function<bool(EntRecord&)> apply;
};

TEST_F(UndoTransformsTest, EachTransformOfEachKindUndoesAndRedoesAsOneStep) {
  mat4 turnAndLift;
  setrotate(turnAndLift, 0.5, 2);
  cattran(turnAndLift, 5.0, -2.0, 1.0);
  mat4 mirror;
  setscale(mirror, -1.0, 1.0, 1.0);
  cattran(mirror, 3.0, 0.0, 0.0);
  const Transform transforms[] = {
      {"ent_movein", [](EntRecord& e) { return ent_movein(e, point{3.0, 4.0, 1.0}, true) && ent_update(e); }},
      {"ent_rotatein",
       [](EntRecord& e) {
         RotRecord r = MakeRotRecord(point{2.0, 1.0, 0.0}, 0.6);
         return ent_rotatein(e, r, true) && ent_update(e);
       }},
      {"ent_scale",
       [](EntRecord& e) { return ent_scale(e, point{1.0, 1.0, 0.0}, point{2.0, 1.5, 1.0}, true) && ent_update(e); }},
      // Kinds outside the matrix set go through ent_tranany, as the
      // explode does.
      {"ent_tranmat",
       [&](EntRecord& e) {
         if (!ent_transable(e.kind)) return ent_tranany(e, turnAndLift, true, true, 0) && ent_update(e);
         return ent_tranmat(e, turnAndLift, true, true, true, true, true, false);
       }},
      {"ent_tranany mirrored",
       [&](EntRecord& e) { return ent_tranany(e, mirror, true, true, 0) && ent_update(e); }},
  };
  for (const Target& target : Targets()) {
    for (const Transform& t : transforms) {
      const Operation op{std::string(t.name) + " on " + target.name, [&] {
                           EntRecord e = ReadEntity(target.addr);
                           ASSERT_TRUE(t.apply(e));
                         }};
      SCOPED_TRACE(op.name);
      StepUndoesAndRedoes(op);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(UndoTransformsTest, EachKindDeletedComesBackWithUndo) {
  for (const Target& target : Targets()) {
    const lgl_addr addr = target.addr;
    if (eq_lgl_addr(addr, polyline) || eq_lgl_addr(addr, arrow)) continue;  // below
    const Operation op{std::string("ent_del of ") + target.name, [&] {
                         EntRecord e = ReadEntity(addr);
                         ASSERT_TRUE(ent_del(e));
                       }};
    SCOPED_TRACE(op.name);
    StepUndoesAndRedoes(op);
    if (HasFatalFailure()) return;
  }
}

// The deletion frees the vertex chains before it records the polyline:
// Undo must still bring back the polyline with every vertex.
TEST_F(UndoTransformsTest, ADeletedPolylineComesBackWithUndo) {
  for (const lgl_addr addr : {arrow, polyline}) {
    const Operation op{"ent_del of a polyline", [&] {
                         EntRecord e = ReadEntity(addr);
                         ASSERT_TRUE(ent_del(e));
                       }};
    StepUndoesAndRedoes(op);
    if (HasFatalFailure()) return;
  }
}

TEST_F(UndoTransformsTest, ADeletedVoidComesBackWithItsVertices) {
  const Operation op{"plvoid_del of the only void", [&] {
                       EntRecord owner = ReadEntity(polyline);
                       const lgl_addr voidAddr = owner.pline.voidfirst;
                       EntRecord v;
                       ASSERT_TRUE(plvoid_read(v, voidAddr, ActiveAddrSpace()));
                       ASSERT_TRUE(plvoid_del(owner, v));
                       ASSERT_TRUE(ent_update(owner));
                     }};
  StepUndoesAndRedoes(op);
}

TEST_F(UndoTransformsTest, CopiesExplodesAndSettingsUndoAndRedoAsOneStep) {
  std::vector<Operation> operations;
  for (const Target& target : Targets()) {
    operations.push_back({std::string("ent_copy of ") + target.name, [this, target] {
                            EntRecord copy;
                            ASSERT_TRUE(ent_copy(ReadEntity(target.addr), copy, false, false));
                          }});
    operations.push_back({std::string("ent_flatten of ") + target.name, [this, target] {
                            EntRecord e = ReadEntity(target.addr);
                            ent_flatten(e, true, true);
                          }});
  }
  mat4 ident;
  setident(ident);
  operations.push_back({"sym_explode onto the current layer", [&] {
                          ASSERT_TRUE(sym_explode(ReadEntity(instance), ident, kExplodeToCurrentLayer, false,
                                                  false, false));
                        }});
  operations.push_back({"sym_explode onto the instance's layer", [&] {
                          ASSERT_TRUE(sym_explode(ReadEntity(instance), ident, kExplodeToInstanceLayer, false,
                                                  false, false));
                        }});
  operations.push_back({"sym_explode onto the layers matching the definition's", [&] {
                          ASSERT_TRUE(sym_explode(ReadEntity(instance), ident, kExplodeToMatchingLayer, false,
                                                  false, false));
                        }});
  operations.push_back({"sym_explode2d3d", [&] {
                          ASSERT_TRUE(sym_explode2d3d(ReadEntity(instance), ident, true, true));
                        }});
  operations.push_back({"ent_setrotation", [this] {
                          EntRecord e = ReadEntity(instance);
                          ent_setrotation(e, point{0.0, 0.0, 1.0});
                          ASSERT_TRUE(ent_update(e));
                        }});
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    StepUndoesAndRedoes(op);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace krvn
