#include "database/object_entities.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_valid.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// A small object class: three fields after the points, and one line per
// pair of neighbouring points, their options byte cycling 0, 1, 2.
class TTinyObj : public TKVEntityObj {
 public:
  TTinyObj(const EntRecord* e, int32_t kind) : TKVEntityObj(e, kind) {
    AddStreamableRecord(streamList, &width, sizeof width);
    StreamListAdd(streamList, &label);
    AddStreamableRecord(streamList, &height, sizeof height);
  }
  void Build(ObjDrawContext* /*ctx*/) override {
    ++builds;
    for (int32_t i = 0; i + 1 < points.Count(); ++i) {
      EntRecord e;
      EntInitIn(WorkSpace(), e, kEntLine, 0);
      point p1, p2;
      points.GetPoint(i, p1);
      points.GetPoint(i + 1, p2);
      EntLine l = e.line;
      l.p1 = p1;
      l.p2 = p2;
      e.line = l;
      EntProps p;
      GetOwnerProps(false, p);
      p.options = static_cast<uint8_t>(i % 3);
      AddEntity(e, p);
    }
  }
  void AfterClear(bool flag) override { afterClears.push_back(flag); }

  int32_t width = 0;
  TStoreString label;
  double height = 0;
  int builds = 0;
  std::vector<bool> afterClears;
};

class ObjectEntitiesTest : public test::DrawingTest {
 protected:
  // An object-entity record of the kind with an address of its own but no
  // blobs yet.
  EntRecord ObjectRecord(int32_t kind) {
    EntRecord e;
    ent_clear(e);
    e.kind = static_cast<uint8_t>(kind);
    e.space = AddrSpaceIdOf(&space);
    lgl_addr a;
    setnil(a);
    EXPECT_TRUE(blk_alloc(&space, a, 1, true));
    e.addr = a;
    e.layer = lgl_addr{-1, 0};
    EntObjectPart part = e.obj;
    part.objblob = NilAddr();
    part.obj = 0;
    e.obj = part;
    return e;
  }
  lgl_addr WriteBlob(const void* data, int32_t length) {
    lgl_addr a;
    setnil(a);
    EXPECT_TRUE(blob_write(&space, a, data, false, length));
    return a;
  }
  std::vector<uint8_t> ReadBlob(lgl_addr a) {
    std::vector<uint8_t> buf;
    int32_t len = 0;
    blob_read(&space, a, buf, len);
    return buf;
  }
  static std::vector<EntRecord> Walk(TKVEntityObj& obj, ObjDrawContext& ctx) {
    std::vector<EntRecord> out;
    ctx.callback = [&out](const EntRecord& e, ObjDrawContext&) { out.push_back(e); };
    obj.EnumEntities(nullptr, ctx);
    ctx.callback = nullptr;
    return out;
  }
  int32_t PrivateCount(const TKVEntityObj& obj) {
    LyrRecord lyr;
    EXPECT_TRUE(ReadLayerRecord(obj.WorkSpace(), obj.privLayer, lyr));
    return lyr.entcount;
  }
};

TEST_F(ObjectEntitiesTest, FormatNumberAndPointDataFollowTheKind) {
  const struct {
    int32_t kind;
    int16_t format;
    bool wallData;
  } cases[] = {{30, 1, false}, {31, 4, false}, {32, 4, false}, {33, 1, false}, {34, 1, true},
               {35, 2, true},  {36, 1, true},  {37, 1, false}, {40, 0, false}};
  for (const auto& c : cases) {
    TKVEntityObj obj(nullptr, c.kind);
    EXPECT_EQ(obj.header.format, c.format) << c.kind;
    EXPECT_EQ(obj.header.kind, c.kind);
    EXPECT_EQ(obj.points.DataClass() == &PointDataClassWall, c.wallData) << c.kind;
    EXPECT_TRUE(obj.points.IsOptionOn());
    EXPECT_EQ(obj.state, 2);
    EXPECT_TRUE(mat_isident(mat4{obj.header.matrix}));
    EXPECT_TRUE(isnil(obj.header.streamBlob));
    EXPECT_EQ(obj.streamList.Items(0), &obj.points);
    EXPECT_EQ(obj.entSpace, AddrSpaceIdOf(&space));
    EXPECT_FALSE(isnil(obj.privLayer)) << "a private layer in the scratch space";
    EXPECT_FALSE(obj.NeedsFormatUpdate());
  }
  TKVEntityObj door(nullptr, 35);
  door.header.format = 1;
  EXPECT_TRUE(door.NeedsFormatUpdate());
}

TEST_F(ObjectEntitiesTest, HeaderKindBelowThirtyIsRaisedOnLoading) {
  const struct {
    int16_t stored;
    int32_t loaded;
  } cases[] = {{3, 33}, {0, 30}, {33, 33}, {37, 37}, {-7, 35}, {200, 35}};
  for (const auto& c : cases) {
    EntRecord e = ObjectRecord(35);
    ObjHeader h;
    std::memset(&h, 0, sizeof h);
    h.format = 2;
    h.kind = c.stored;
    mat4 ident;
    setident(ident);
    h.matrix = ident;
    h.streamBlob = NilAddr();
    EntObjectPart part = e.obj;
    part.objblob = WriteBlob(&h, sizeof h);
    e.obj = part;
    TKVEntityObj obj(&e, 35);
    obj.LoadFromEntity(e);
    EXPECT_EQ(obj.header.kind, c.loaded) << c.stored;
  }
}

TEST_F(ObjectEntitiesTest, SaveWritesBothBlobsOnceAndLoadRestoresTheObject) {
  EntRecord e = ObjectRecord(38);
  TTinyObj obj(&e, 38);
  obj.width = 120;
  obj.label.text = "Oak";
  obj.height = 2.5;
  obj.AddPoint({1, 2, 3});
  obj.AddPoint({4, 5, 6});
  mat4 m;
  settran(m, 10, 0, 0);
  obj.Transform(m);
  obj.SaveToEntity(e);
  const lgl_addr headerBlob = e.obj.objblob;
  const lgl_addr streamBlob = obj.header.streamBlob;
  ASSERT_FALSE(isnil(headerBlob));
  ASSERT_FALSE(isnil(streamBlob));

  // The header blob is the 140 bytes; the stream blob starts with the points.
  const std::vector<uint8_t> h = ReadBlob(headerBlob);
  ASSERT_EQ(h.size(), 140u);
  EXPECT_EQ(std::memcmp(h.data(), &obj.header, 140), 0);
  const std::vector<uint8_t> s = ReadBlob(streamBlob);
  ASSERT_EQ(s.size(), 11u + 2 * 32 + 8 + 7 + 12);
  EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 11), (std::vector<uint8_t>{3, 0, 0, 0, 1, 1, 0, 2, 0, 0, 0}));

  // Saving again reuses both chains.
  obj.label.text = "A much longer label that needs a second block of its stream blob......";
  obj.SaveToEntity(e);
  EXPECT_TRUE(eq_lgl_addr(e.obj.objblob, headerBlob));
  EXPECT_TRUE(eq_lgl_addr(obj.header.streamBlob, streamBlob));

  TTinyObj back(&e, 38);
  back.LoadFromEntity(e);
  EXPECT_EQ(back.width, 120);
  EXPECT_EQ(back.label.text, obj.label.text);
  EXPECT_EQ(back.height, 2.5);
  EXPECT_TRUE(back.SameAs(obj));
  point p;
  ASSERT_TRUE(back.points.GetPoint(1, p));
  EXPECT_EQ(p.x, 4.0);
  point t;
  back.TransformPoint(p, t);
  EXPECT_EQ(t.x, 14.0);

  // A copy of the entity without blobs of its own gets new chains.
  EntRecord copy = ObjectRecord(38);
  back.SaveToEntity(copy);
  EXPECT_FALSE(eq_lgl_addr(copy.obj.objblob, headerBlob));
  EXPECT_FALSE(eq_lgl_addr(back.header.streamBlob, streamBlob));
  EXPECT_EQ(ReadBlob(streamBlob).size(), ReadBlob(back.header.streamBlob).size());

  // Nothing is saved for a record without an address.
  EntRecord unstored = ObjectRecord(38);
  unstored.addr = NilAddr();
  back.SaveToEntity(unstored);
  EXPECT_TRUE(isnil(unstored.obj.objblob));
}

TEST_F(ObjectEntitiesTest, DamagedBlobsLoadWhatFits) {
  TTinyObj model(nullptr, 38);
  model.width = 7;
  model.label.text = "Ash";
  model.height = 1.25;
  model.AddPoint({1, 1, 1});
  const std::vector<uint8_t> good = model.StreamToBuffer();

  auto load = [&](const std::vector<uint8_t>& streamBytes, TTinyObj& obj) {
    EntRecord e = ObjectRecord(38);
    ObjHeader h = model.header;
    h.streamBlob = streamBytes.empty() ? lgl_addr{-1, 0}
                                       : WriteBlob(streamBytes.data(), static_cast<int32_t>(streamBytes.size()));
    EntObjectPart part = e.obj;
    part.objblob = WriteBlob(&h, sizeof h);
    e.obj = part;
    obj.LoadFromEntity(e);
  };

  // Surplus bytes after the last item are ignored.
  std::vector<uint8_t> longer = good;
  longer.insert(longer.end(), 100, 0xCC);
  TTinyObj a(nullptr, 38);
  load(longer, a);
  EXPECT_EQ(a.width, 7);
  EXPECT_EQ(a.label.text, "Ash");
  EXPECT_EQ(a.height, 1.25);
  EXPECT_EQ(a.points.Count(), 1);

  // Every cut keeps the fields whose bytes are missing at their defaults.
  for (size_t cut = 1; cut < good.size(); ++cut) {
    TTinyObj b(nullptr, 38);
    b.width = -1;
    b.height = -1;
    load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), b);
    EXPECT_LE(b.points.Count(), 1) << cut;
    if (cut < good.size() - 8) {
      EXPECT_EQ(b.height, -1) << cut;
    }
  }

  // A huge point count is bounded by the bytes of the blob.
  std::vector<uint8_t> huge = {3, 0, 0, 0, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  huge.insert(huge.end(), 40, 0);
  TTinyObj c(nullptr, 38);
  load(huge, c);
  EXPECT_LE(c.points.Count(), 10);

  // A header blob shorter than the header, and one at an address that holds
  // nothing, leave the object as it was.
  EntRecord e = ObjectRecord(38);
  const uint8_t shortHeader[4] = {1, 0, 5, 0};
  EntObjectPart part = e.obj;
  part.objblob = WriteBlob(shortHeader, 4);
  e.obj = part;
  TTinyObj d(&e, 38);
  d.LoadFromEntity(e);
  EXPECT_EQ(d.header.kind, 35);
  EXPECT_TRUE(mat_isident(mat4{d.header.matrix}));
  part.objblob = lgl_addr{999, 64};
  e.obj = part;
  d.LoadFromEntity(e);
  EXPECT_EQ(d.header.kind, 35);

  // Saving over such an address writes new chains instead.
  d.SaveToEntity(e);
  EXPECT_FALSE(eq_lgl_addr(e.obj.objblob, lgl_addr{999, 64}));
  EXPECT_EQ(ReadBlob(e.obj.objblob).size(), 140u);

  // A stream blob whose chain breaks after its first block gives that block.
  TTinyObj longLabel(nullptr, 38);
  longLabel.label.text = std::string(200, 'x');
  longLabel.height = 3;
  std::vector<uint8_t> bytes = longLabel.StreamToBuffer();
  const lgl_addr sb = WriteBlob(bytes.data(), static_cast<int32_t>(bytes.size()));
  const lgl_addr broken{999, 64};
  std::memcpy(addrSpcPtr(&space, sb, true), &broken, sizeof broken);
  EntRecord f = ObjectRecord(38);
  ObjHeader h = longLabel.header;
  h.streamBlob = sb;
  part = f.obj;
  part.objblob = WriteBlob(&h, sizeof h);
  f.obj = part;
  TTinyObj partial(&f, 38);
  partial.height = -1;
  partial.LoadFromEntity(f);
  EXPECT_EQ(partial.points.Count(), 0);
  EXPECT_EQ(partial.height, -1);
}

TEST_F(ObjectEntitiesTest, BaseObjectGeneratesItsBoxOnThePrivateLayer) {
  TKVEntityObj obj(nullptr, kEntObject);
  ObjDrawContext ctx;
  settran(ctx.matrix, 5, 5, 0);
  std::vector<EntRecord> got = Walk(obj, ctx);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(obj.generated, 1);
  EXPECT_EQ(ctx.nesting, 0);
  EXPECT_EQ(ctx.matrix.m[3][0], 5.0) << "the caller's matrix is given back";
  const EntPolygon poly = got[0].poly;
  EXPECT_EQ(got[0].kind, kEntPolygon);
  ASSERT_EQ(Copy(poly.nverts), 4);
  const double want[4][2] = {{0, 0}, {0, -192}, {384, -192}, {384, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Copy(poly.verts[i].x), want[i][0], 1e-9) << i;
    EXPECT_NEAR(Copy(poly.verts[i].y), want[i][1], 1e-9) << i;
  }
  EXPECT_EQ(PrivateCount(obj), 1);

  // Walking again uses what was generated; clearing makes it build again.
  EXPECT_EQ(Walk(obj, ctx).size(), 1u);
  EXPECT_EQ(PrivateCount(obj), 1);
  obj.ClearEntities(false, false);
  EXPECT_EQ(obj.generated, 0);
  EXPECT_EQ(PrivateCount(obj), 0);
  EXPECT_EQ(Walk(obj, ctx).size(), 1u);
}

TEST_F(ObjectEntitiesTest, GeneratedEntitiesAreChosenByTheirOptionsByte) {
  TTinyObj obj(nullptr, 38);
  for (double x : {0.0, 100.0, 200.0, 300.0}) obj.AddPoint({x, 0, 0});
  ObjDrawContext ctx;
  ctx.wantEntities = false;
  EXPECT_TRUE(Walk(obj, ctx).empty());
  EXPECT_EQ(obj.builds, 1);
  EXPECT_EQ(PrivateCount(obj), 3);

  ctx.wantEntities = true;
  std::vector<EntRecord> plain = Walk(obj, ctx);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(Copy(plain[0].options), 0);
  EXPECT_EQ(Copy(plain[1].options), 2);
  EXPECT_EQ(Copy(plain[1].line.p1.x), 200.0);
  ctx.alternate = true;
  std::vector<EntRecord> alt = Walk(obj, ctx);
  ASSERT_EQ(alt.size(), 2u);
  EXPECT_EQ(alt[1].options, 1);
  EXPECT_EQ(obj.builds, 1);

  obj.Rebuild(EntRecord{});
  EXPECT_EQ(obj.afterClears, std::vector<bool>{false});
  EXPECT_EQ(PrivateCount(obj), 0);

  // Cut-outs yield nothing where the context suppresses them.
  TTinyObj cut(nullptr, kEntCutOut);
  cut.AddPoint({0, 0, 0});
  cut.AddPoint({1, 0, 0});
  ctx.suppressCutOuts = true;
  EXPECT_TRUE(Walk(cut, ctx).empty());
  EXPECT_EQ(cut.builds, 0);

  // Drawing records whether it asked for regeneration.
  EntRecord owner = ObjectRecord(38);
  obj.Draw(owner, ctx, 1);
  EXPECT_EQ(obj.state, 0);
  obj.Draw(owner, ctx, 0);
  EXPECT_EQ(obj.state, 1);
}

TEST_F(ObjectEntitiesTest, ObjectEntityThroughTheDrawing) {
  LyrRecord lyr;
  ASSERT_EQ(lyr_new(lyr), 0);
  TKVEntityObj source(nullptr, kEntObject);
  source.AddPoint({1, 2, 3});
  source.AddPoint({7, 8, 9});

  EntRecord e;
  EntInitIn(&space, e, kEntObject, source.Id());
  lgl_addr addr, first = lyr.entfirst, last = lyr.entlast;
  int32_t count = lyr.entcount;
  ASSERT_TRUE(WriteNewEntity(&space, e, CurrentState()->props, lyr.addr, addr, count, nullptr, nullptr, false, last,
                             first, true));
  ASSERT_EQ(space.objects->Count(), 1);
  TKVEntityObj* live = space.objects->ObjectOf(addr);
  ASSERT_NE(live, nullptr);
  EXPECT_NE(live, &source);
  EXPECT_EQ(Copy(e.obj.obj), live->Id());
  EXPECT_EQ(live->points.Count(), 2);
  EXPECT_FALSE(isnil(e.obj.objblob)) << "the new entity's object saved itself";

  // Reading finds the registered object.
  EntRecord r;
  ASSERT_TRUE(ReadEntityRecord(r, addr, &space, true));
  EXPECT_EQ(Copy(r.obj.obj), live->Id());
  EXPECT_TRUE(ent_hasobj(r));

  // Once the registry lets it go, reading makes a new one from the blobs.
  const ObjectId oldId = live->Id();
  space.objects->Remove(addr);
  EXPECT_EQ(ObjectFromId(oldId), nullptr);
  ASSERT_TRUE(ReadEntityRecord(r, addr, &space, true));
  TKVEntityObj* again = ObjectFromId(r.obj.obj);
  ASSERT_NE(again, nullptr);
  point p;
  ASSERT_TRUE(again->points.GetPoint(1, p));
  EXPECT_EQ(p.z, 9.0);

  // An entity list holding the record keeps the object from reloading.
  TKRVNEntityList list(true);
  list.AddEntity(r);
  EXPECT_EQ(again->inList, 1);
  again->points.Clear();
  again->LoadFromEntity(r);
  EXPECT_EQ(again->points.Count(), 0);
  list.Clear();
  EXPECT_EQ(again->inList, 0);
  EXPECT_EQ(again->points.Count(), 2) << "read again with its object";
}

TEST_F(ObjectEntitiesTest, AttachLeavesOtherKindsAlone) {
  EntRecord line;
  EntInitIn(&space, line, kEntLine, 0);
  EntLine l = line.line;
  l.p1 = {1, 2, 3};
  l.p2 = {4, 5, 6};
  line.line = l;
  const EntRecord before = line;
  EXPECT_EQ(objent_attach(line, kEntLine, true, true), nullptr);
  EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);
  EXPECT_FALSE(ent_hasobj(line));

  // Without caching the caller owns the object.
  EntRecord e = ObjectRecord(kEntDoor);
  TKVEntityObj* obj = objent_attach(e, kEntDoor, false, false);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(space.objects->Count(), 0);
  EXPECT_EQ(ObjectFromId(e.obj.obj), obj);
  EXPECT_EQ(obj->header.format, 2);
  const ObjectId id = obj->Id();
  objent_free(obj);
  EXPECT_EQ(ObjectFromId(id), nullptr);
}

TEST_F(ObjectEntitiesTest, WallsNeedTwoDistinctUsablePoints) {
  const struct {
    int32_t kind;
    point p0, p1;
    bool valid;
  } cases[] = {
      {kEntWall, {0, 0, 0}, {100, 0, 0}, true},
      {kEntWall, {5, 5, 0}, {5, 5, 30}, false},  // the same in plan
      {kEntDoor, {0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}, false},
      {kEntSpreadsheet, {5, 5, 0}, {5, 5, 0}, true},  // not a wall kind
  };
  for (const auto& c : cases) {
    EntRecord e = ObjectRecord(c.kind);
    TKVEntityObj* obj = objent_attach(e, c.kind, true, false);
    ASSERT_NE(obj, nullptr);
    obj->AddPoint(c.p0);
    obj->AddPoint(c.p1);
    EXPECT_EQ(ent_valid(e, true, true), c.valid) << c.kind << " " << c.p1.x;
  }
}

TEST_F(ObjectEntitiesTest, StretchMovesOnlyPointsStrictlyInsideTheBox) {
  TKVEntityObj obj(nullptr, kEntObject);
  for (const point& p : {point{0, 0, 0}, point{10, 10, 0}, point{20, 20, 0}, point{50, 50, 0}}) obj.AddPoint(p);
  mat4 m;
  settran(m, 100, 0, 0);
  obj.Transform(m);  // the box is tested against transformed points
  const point off{1, -1, 0};
  EXPECT_FALSE(obj.StretchPoints({0, 0, 0}, {60, 60, 0}, false, off));
  EXPECT_TRUE(obj.StretchPoints({105, 5, 0}, {125, 25, 0}, true, off));
  point p;
  obj.points.GetPoint(1, p);
  EXPECT_EQ(p.x, 10.0) << "testOnly moves nothing";
  EXPECT_TRUE(obj.StretchPoints({105, 5, 0}, {125, 25, 0}, false, off));
  obj.points.GetPoint(1, p);
  EXPECT_EQ(p.x, 11.0);
  obj.points.GetPoint(2, p);
  EXPECT_EQ(p.y, 19.0);
  obj.points.GetPoint(3, p);
  EXPECT_EQ(p.x, 50.0);
  // On the edge is not inside.
  EXPECT_FALSE(obj.StretchPoints({100, -10, 0}, {150, 0, 0}, true, off));
}

TEST_F(ObjectEntitiesTest, AssignCopiesOnlyFromTheSameClass) {
  TTinyObj a(nullptr, 38), b(nullptr, 38);
  TKVEntityObj base(nullptr, 38);
  a.width = 5;
  a.AddPoint({1, 1, 1});
  a.header.streamBlob = lgl_addr{3, 64};
  b.header.streamBlob = lgl_addr{4, 128};
  EXPECT_FALSE(base.AssignFrom(a));
  EXPECT_EQ(base.points.Count(), 0);
  EXPECT_TRUE(b.AssignFrom(a));
  EXPECT_EQ(b.width, 5);
  EXPECT_EQ(b.points.Count(), 1);
  EXPECT_TRUE(eq_lgl_addr(b.header.streamBlob, lgl_addr{4, 128}));
  EXPECT_FALSE(b.SameAs(a)) << "the stream-blob addresses differ";
  b.header.streamBlob = a.header.streamBlob;
  EXPECT_TRUE(b.SameAs(a));
}

TEST_F(ObjectEntitiesTest, BaseZBoxesAndSmallOperations) {
  TKVEntityObj obj(nullptr, kEntObject);
  SetSavevarZBase(12.0);
  EXPECT_EQ(objent_basez(&obj), 12.0);
  obj.AddPoint({0, 0, 2});
  obj.AddPoint({0, 0, 5});
  obj.SetZBase(10);
  point p;
  obj.points.GetPoint(1, p);
  EXPECT_EQ(p.z, 13.0);
  obj.InvalidateStamp();
  EXPECT_EQ(obj.stamp[0], -1);

  EntRecord box;
  ent_clear(box);
  MakeBoxPolygon({1, 1, 4}, box, halfpi, 2, 10);
  const EntPolygon poly = box.poly;
  const double want[4][2] = {{1, 1}, {3, 1}, {3, 11}, {1, 11}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Copy(poly.verts[i].x), want[i][0], 1e-12) << i;
    EXPECT_NEAR(Copy(poly.verts[i].y), want[i][1], 1e-12) << i;
    EXPECT_EQ(Copy(poly.verts[i].z), 4.0);
  }

  const int32_t items[3] = {1, 2, 3};
  auto s = MemStreamFromBuffer(items, sizeof items, true, 4);
  int32_t n = 0;
  ASSERT_TRUE(s->ReadInt32(n));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(s->Size(), 16);

  uint8_t src[64], dst[64];
  std::memset(src, 7, sizeof src);
  CopyStyleBlock(src, dst);
  EXPECT_EQ(dst[43], 2);
  EXPECT_EQ(dst[42], 7);
  CopyStyleBlockAlt(src, dst);
  EXPECT_EQ(dst[43], 1);
}

}  // namespace
}  // namespace krvn
