// The stored drawing a DXF import leaves, byte for byte: a generated file of
// every kind the import benchmark mixes (lines, arcs, circles, texts,
// LWPOLYLINEs, solid HATCHes, INSERTs with ATTRIBs, on several layers, and a
// block holding a polyline and a hatch of its own) is imported into a new
// drawing, and a digest of every page of the drawing and of its anchors is
// compared with the digest the import gave before its storing was made
// faster. A change to what the import stores, or where, shows here. A
// second digest walks the content in chain order with every address
// replaced by its rank in the walk: a change to what is stored shows there
// even where a change to where it is stored is allowed.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/symbol_table.h"
#include "database/undo_buffer.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_dwg_file.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/dxf_mixed_file.h"

namespace krvn::dxf {
namespace {

// The benchmark's mix, with polylines that hold an arc among their straight
// runs, attribute values that differ from insert to insert, and the block
// TAG2 holding a polyline and a hatch besides its line.
std::string MixedFile(int entities) {
  return test::dxf_file::Mix{.columns = 40, .bulgedPolylines = true, .numberedAttribs = true, .fullBlock = true}
      .File(entities);
}

struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};


// The drawing's content, blind to where its records sit: every layer, its
// attributes and its entities in chain order, each entity with its
// attributes, vertices and voids, then every symbol with its own chains and
// the symbols' layers. Each address is replaced by its rank in the walk,
// and the fields only a run of the program fills are left out.
class ContentDigest {
 public:
  // The imported file's name, which holds the test's own folder, is blanked
  // wherever a record holds it.
  ContentDigest(TKVAddrSpace* space, std::string file) : space_(space), file_(std::move(file)) {}

  uint64_t Of() {
    int guard = 0;
    for (lgl_addr a = space_->firstLayer; !isnil(a) && ++guard < 100000;) a = Layer(a);
    const SymAnchor anchor = SymAnchorOf(space_);
    guard = 0;
    for (lgl_addr a = anchor.firstLayer; !isnil(a) && ++guard < 100000;) a = Layer(a);
    Int(anchor.count);
    guard = 0;
    for (lgl_addr a = anchor.first; !isnil(a) && ++guard < 100000;) {
      SymRec r;
      std::memset(&r, 0, sizeof r);
      if (!sym_getin(space_, r, a, false)) {
        Int(-7);
        break;
      }
      const lgl_addr next = r.next, entFirst = r.entfirst, atrFirst = r.atrfirst;
      r.addr = R(r.addr);
      r.space = 0;
      r.nameblob = R(r.nameblob);
      r.entfirst = R(r.entfirst);
      r.entlast = R(r.entlast);
      r.atrfirst = R(r.atrfirst);
      r.atrlast = R(r.atrlast);
      r.resaddr = R(r.resaddr);
      r.next = R(r.next);
      r.prev = R(r.prev);
      r.legacy = 0;
      Add(r);
      Attributes(atrFirst);
      Entities(entFirst);
      a = next;
    }
    return d_.h;
  }

 private:
  void Int(int64_t v) { Add(v); }
  template <typename T>
  void Add(const T& r) {
    std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
    for (size_t at = bytes.find(file_); at != std::string::npos; at = bytes.find(file_, at))
      bytes.replace(at, file_.size(), file_.size(), '#');
    d_.Add(bytes.data(), bytes.size());
  }
  // The address's rank, as an address (nil stays nil). By value: the
  // records are packed.
  lgl_addr R(lgl_addr a) {
    if (isnil(a)) return a;
    const auto key = std::make_pair(a.page, a.offset);
    auto it = ranks_.find(key);
    if (it == ranks_.end()) it = ranks_.emplace(key, static_cast<int32_t>(ranks_.size()) + 1).first;
    return lgl_addr{it->second, -1};
  }
  lgl_addr Layer(lgl_addr a) {
    LyrRecord l;
    std::memset(&l, 0, sizeof l);
    if (!ReadLayerRecord(space_, a, l)) {
      Int(-1);
      return NilAddr();
    }
    const lgl_addr next = l.next, entFirst = l.entfirst, atrFirst = l.atrfirst;
    l.addr = R(l.addr);
    l.space = 0;
    l.next = R(l.next);
    l.prev = R(l.prev);
    l.atrfirst = R(l.atrfirst);
    l.atrlast = R(l.atrlast);
    l.entfirst = R(l.entfirst);
    l.entlast = R(l.entlast);
    Add(l);
    Attributes(atrFirst);
    Entities(entFirst);
    return next;
  }
  void Attributes(lgl_addr a) {
    for (int guard = 0; !isnil(a) && ++guard < 100000;) {
      AtrRecord r;
      std::memset(&r, 0, sizeof r);
      if (!ReadAttribRecord(r, space_, a)) {
        Int(-2);
        return;
      }
      const lgl_addr next = r.next;
      r.addr = R(r.addr);
      r.addrSpace = 0;
      r.next = R(r.next);
      r.prev = R(r.prev);
      Add(r);
      a = next;
    }
  }
  void Vertices(lgl_addr first) {
    for (lgl_addr a = first; !isnil(a);) {
      PvertRecord v;
      std::memset(&v, 0, sizeof v);
      if (!polyvert_read(v, a, first, space_)) {
        Int(-3);
        return;
      }
      const lgl_addr next = v.next;
      v.addrSpace = 0;
      v.addr = R(v.addr);
      v.next = R(v.next);
      v.prev = R(v.prev);
      Add(v);
      a = next;
    }
  }
  void Voids(lgl_addr a) {
    for (int guard = 0; !isnil(a) && ++guard < 100000;) {
      EntRecord v;
      std::memset(&v, 0, sizeof v);
      if (!void_read(v, a, space_)) {
        Int(-4);
        return;
      }
      const lgl_addr next = v.next;
      Entity(v);
      a = next;
    }
  }
  void Entities(lgl_addr a) {
    for (int guard = 0; !isnil(a) && ++guard < 10000000;) {
      EntRecord e;
      std::memset(&e, 0, sizeof e);
      if (!ent_getin(e, space_, a, false)) {
        Int(-5);
        return;
      }
      const lgl_addr next = e.next;
      Entity(e);
      a = next;
    }
  }
  void Entity(EntRecord& e) {
    const lgl_addr atrFirst = e.atrfirst;
    e.addr = R(e.addr);
    e.space = 0;
    e.next = R(e.next);
    e.prev = R(e.prev);
    e.layer = R(e.layer);
    e.atrfirst = R(e.atrfirst);
    e.atrlast = R(e.atrlast);
    e.grpno = e.work = e.grpcount = 0;
    e.work2 = 0;
    std::memset(e.work3, 0, sizeof e.work3);
    lgl_addr vertices = NilAddr(), voids = NilAddr();
    switch (e.kind) {
      case kEntPolyline: {
        EntPolyline p = e.pline;
        // Packed fields: copied whole before they are assigned.
        const lgl_addr vfirst = p.vfirst, voidfirst = p.voidfirst;
        vertices = vfirst;
        voids = voidfirst;
        p.vfirst = R(p.vfirst);
        p.vlast = R(p.vlast);
        p.voidfirst = R(p.voidfirst);
        p.voidlast = R(p.voidlast);
        e.pline = p;
        break;
      }
      case kEntPolygon: {
        EntPolygon p = e.poly;
        const lgl_addr voidfirst = p.voidfirst;
        voids = voidfirst;
        p.voidfirst = R(p.voidfirst);
        p.voidlast = R(p.voidlast);
        e.poly = p;
        break;
      }
      case kEntSymbol: {
        EntSymbol s = e.sym;
        s.nameblob = R(s.nameblob);
        s.symdata = R(s.symdata);
        s.symaddr = R(s.symaddr);
        e.sym = s;
        break;
      }
      case kEntAtrText: {
        EntAtrText t = e.atext;
        t.atown = R(t.atown);
        t.atblob2 = R(t.atblob2);
        t.atshared = R(t.atshared);
        t.linked = 0;
        t.linkaddr = NilAddr();
        e.atext = t;
        break;
      }
      default: break;
    }
    Add(e);
    Attributes(atrFirst);
    Vertices(vertices);
    Voids(voids);
  }

  TKVAddrSpace* space_;
  std::string file_;
  Digest d_;
  std::map<std::pair<int32_t, int32_t>, int32_t> ranks_;
};

class ImportStoreDigestTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
    platform::ClearPendingInput();
    Write_Ini_Bool(kDxfSection, "Interactive", false);
    Write_Ini_String(kDxfSection, "Settings File", "ASSIGN.INI");
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=3\r\nENLARGEMENT=1\r\n"), 0);
    writeFile("mixed.dxf", MixedFile(1400));
    file = path("mixed.dxf");
  }
  void TearDown() override {
    platform::ClearPendingInput();
    DrawingTest::TearDown();
  }
  // Every page as the stream holds it once flushed, with the space's
  // anchors of layers and symbols. The layers keep the imported file's name,
  // which holds the test's own folder: it is blanked.
  uint64_t DrawingDigest() {
    addrSpcFlush(&space);
    const auto bytes = stream.Bytes();
    std::string image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t at = image.find(file); at != std::string::npos; at = image.find(file, at))
      image.replace(at, file.size(), file.size(), '#');
    Digest d;
    d.Add(image.data(), image.size());
    const lgl_addr first = space.firstLayer, last = space.lastLayer;
    d.Add(&first, sizeof first);
    d.Add(&last, sizeof last);
    d.Add(space.symAnchor, sizeof space.symAnchor);
    return d.h;
  }
  uint64_t Content() { return ContentDigest(&space, file).Of(); }
  std::string file;
};

// The pages as the import leaves them now that an instance is stored with
// its final spacing: the records sit elsewhere, the content digests below
// (computed with the import as it stored before, every instance written
// again at the end) show that what they hold is the same.
constexpr uint64_t kImportedDigest = 0x6dba2840a9c02e61;
constexpr uint64_t kUndoneDigest = 0x8ce53316f9ad9556;
constexpr uint64_t kRedoneDigest = 0xab36d92c68337c00;

// The content, computed the same way.
constexpr uint64_t kImportedContent = 0x55bd088ee42f5263;
constexpr uint64_t kUndoneContent = 0x3aee914674bdae39;
constexpr uint64_t kRedoneContent = 0xd7548aa6d17bafad;

TEST_F(ImportStoreDigestTest, ImportStoresTheSameBytes) {
  ASSERT_TRUE(ImportDwgFile(file));
  EXPECT_EQ(DrawingDigest(), kImportedDigest) << std::hex << DrawingDigest();
}

// With an undo buffer the import is one step; taking it back and doing it
// again leave the same drawings as before.
TEST_F(ImportStoreDigestTest, ImportUndoneAndRedoneStoresTheSameBytes) {
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  ASSERT_TRUE(ImportDwgFile(file));
  const uint64_t imported = DrawingDigest();
  EXPECT_EQ(imported, kImportedDigest) << std::hex << imported;
  undo.UndoStep();
  EXPECT_EQ(DrawingDigest(), kUndoneDigest) << std::hex << DrawingDigest();
  undo.RedoStep();
  EXPECT_EQ(DrawingDigest(), kRedoneDigest) << std::hex << DrawingDigest();
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

TEST_F(ImportStoreDigestTest, ImportStoresTheSameContent) {
  ASSERT_TRUE(ImportDwgFile(file));
  EXPECT_EQ(Content(), kImportedContent) << std::hex << Content();
}

TEST_F(ImportStoreDigestTest, ImportUndoneAndRedoneStoresTheSameContent) {
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  ASSERT_TRUE(ImportDwgFile(file));
  EXPECT_EQ(Content(), kImportedContent) << std::hex << Content();
  undo.UndoStep();
  EXPECT_EQ(Content(), kUndoneContent) << std::hex << Content();
  undo.RedoStep();
  EXPECT_EQ(Content(), kRedoneContent) << std::hex << Content();
}

}  // namespace
}  // namespace krvn::dxf
