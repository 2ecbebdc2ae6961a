#include "database/attributes.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class AttributesTest : public test::DrawingTest {
 protected:
  // A header attribute of the type, named and filled by fill; its address.
  lgl_addr AddHeader(int32_t type, const std::string& name, const std::function<void(AtrRecord&)>& fill = {}) {
    AtrRecord r;
    atr_init(r, type);
    SetAtrName(r, name);
    if (fill) fill(r);
    EXPECT_TRUE(atr_link2sys(r));
    return r.addr;
  }
  lgl_addr Link(lgl_addr a) {
    lgl_addr l;
    std::memcpy(&l, Block(a), sizeof l);
    return l;
  }
  std::vector<std::string> HeaderNames() {
    std::vector<std::string> names;
    AtrRecord r;
    for (lgl_addr a = SavevarHeaderAtrFirst(); !isnil(a) && names.size() < 100; a = r.next) {
      if (!ReadAttribRecord(r, &space, a)) break;
      names.push_back(AtrName(r));
    }
    return names;
  }
};

// Every value type written into a memory-stream space and read back, with
// the block count the stored form takes.
TEST_F(AttributesTest, EachValueTypeRoundTrips) {
  const std::string s255(255, 'q');
  struct Case {
    int32_t type;
    std::function<void(AtrRecord&)> fill;
    std::function<void(const AtrRecord&)> check;
    int32_t blocks;
  };
  const std::vector<Case> cases = {
      {kAtrInteger, [](AtrRecord& r) { r.value.intVal = -123456; },
       [](const AtrRecord& r) { EXPECT_EQ(Copy(r.value.intVal), -123456); }, 1},
      {kAtrReal, [](AtrRecord& r) { r.value.realVal = 2.5e-7; },
       [](const AtrRecord& r) { EXPECT_EQ(Copy(r.value.realVal), 2.5e-7); }, 1},
      {kAtrString, [](AtrRecord& r) { SetAtrString(r, std::string(60, 'z')); },
       [](const AtrRecord& r) {
         EXPECT_EQ(AtrString(r), std::string(60, 'z'));
         EXPECT_EQ(Copy(r.strLen), 60);
       },
       3},
      {kAtrDistance, [](AtrRecord& r) { r.value.disVal = 384.0; },
       [](const AtrRecord& r) { EXPECT_EQ(Copy(r.value.disVal), 384.0); }, 1},
      {kAtrAngle, [](AtrRecord& r) { r.value.angVal = 1.25; },
       [](const AtrRecord& r) { EXPECT_EQ(Copy(r.value.angVal), 1.25); }, 1},
      {kAtrPoint, [](AtrRecord& r) { r.value.pntVal = point{1, -2, 3.5}; },
       [](const AtrRecord& r) {
         const point p = r.value.pntVal;
         EXPECT_EQ(p.x, 1);
         EXPECT_EQ(p.y, -2);
         EXPECT_EQ(p.z, 3.5);
       },
       2},
      {kAtrPair, [](AtrRecord& r) { r.value.pair = AtrPair{7, -9}; },
       [](const AtrRecord& r) {
         EXPECT_EQ(Copy(r.value.pair.int1), 7);
         EXPECT_EQ(Copy(r.value.pair.int2), -9);
       },
       1},
      {kAtrArticle,
       [](AtrRecord& r) {
         SetArtName(r, "CHAIR01");
         SetArtExt(r, "ab");
         SetArtText(r, "A text longer than sixteen");
         r.value.art.artNum = 300;  // only the low byte is stored
         r.value.art.artFlag = 2;
       },
       [](const AtrRecord& r) {
         EXPECT_EQ(ArtName(r), "CHAIR01");
         EXPECT_EQ(ArtExt(r), "ab");
         EXPECT_EQ(ArtText(r), "A text longer th");
         EXPECT_EQ(Copy(r.value.art.artNum), 44);
         EXPECT_EQ(Copy(r.value.art.artFlag), 2);
       },
       2},
      {kAtrLongString, [&](AtrRecord& r) { SetAtrString(r, s255); },
       [&](const AtrRecord& r) { EXPECT_EQ(AtrString(r), s255); }, 6},
  };
  for (const Case& c : cases) {
    for (const bool shown : {false, true}) {
      SCOPED_TRACE("type " + std::to_string(c.type) + (shown ? " shown" : ""));
      const lgl_addr a = AddHeader(c.type, "T" + std::to_string(c.type) + (shown ? "s" : ""), [&](AtrRecord& r) {
        c.fill(r);
        if (shown) {
          r.visible = 1;
          r.color = 300;  // the low byte is stored
          r.dispPnt = point{10, 20, 30};
          r.dispGeom[0] = 96;
          r.dispGeom[3] = 0.75;
        }
      });
      EXPECT_EQ(blk_count(&space, a), c.blocks + (shown ? 1 : 0));
      AtrRecord r;
      ASSERT_TRUE(ReadAttribRecord(r, &space, a));
      EXPECT_EQ(Copy(r.atrtype), c.type);
      EXPECT_EQ(AtrName(r), "T" + std::to_string(c.type) + (shown ? "s" : ""));
      c.check(r);
      EXPECT_EQ(Copy(r.visible), shown ? 1 : 0);
      if (shown) {
        EXPECT_EQ(Copy(r.color), 44);
        const point p = r.dispPnt;
        EXPECT_EQ(p.z, 30);
        EXPECT_EQ(Copy(r.dispGeom[0]), 96);
        EXPECT_EQ(Copy(r.dispGeom[3]), 0.75);
      }
    }
  }
  // A positioned attribute keeps its display block without being shown.
  const lgl_addr a = AddHeader(kAtrInteger, "POS", [](AtrRecord& r) {
    r.positioned = 1;
    r.dispPnt = point{1, 2, 3};
  });
  AtrRecord r;
  ASSERT_TRUE(atr_get(r, a));
  EXPECT_EQ(Copy(r.positioned), 1);
  EXPECT_EQ(Copy(r.visible), 0);
  EXPECT_EQ(Copy(r.dispPnt.y), 2);
}

TEST_F(AttributesTest, StoredFirstBlockLayout) {
  const lgl_addr a = AddHeader(kAtrInteger, "Abc", [](AtrRecord& r) {
    r.value.intVal = 0x01020304;
    r.marked = 1;
  });
  const uint8_t* b = Block(a);
  EXPECT_EQ(b[24], 0);
  EXPECT_EQ(b[27], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 32), 4), "Abc ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 40), 4), "    ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 48), 4), "    ");
  EXPECT_EQ(b[56], 4);
  EXPECT_EQ(b[59], 1);
  AtrRecord r;
  ASSERT_TRUE(atr_get(r, a));
  EXPECT_EQ(AtrName(r), "Abc");  // the padding is trimmed again
}

TEST_F(AttributesTest, FindByNameIgnoresCase) {
  AddHeader(kAtrInteger, "Height");
  AddHeader(kAtrInteger, "Width", [](AtrRecord& r) { r.value.intVal = 5; });
  AddHeader(kAtrInteger, "TWELVECHARSX");
  AtrRecord r;
  for (const char* name : {"Width", "WIDTH", "width"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), name, r));
    EXPECT_EQ(Copy(r.value.intVal), 5);
  }
  EXPECT_TRUE(atr_find(SavevarHeaderAtrFirst(), "twelvecharsx", r));
  EXPECT_FALSE(atr_find(SavevarHeaderAtrFirst(), "TWELVECHARSXY", r));
  EXPECT_FALSE(atr_find(SavevarHeaderAtrFirst(), "Widt", r));
  lgl_addr nil;
  setnil(nil);
  EXPECT_FALSE(atr_find(nil, "Width", r));
}

TEST_F(AttributesTest, LongTypeTwoStringIsCutTo80WithANote) {
  const lgl_addr a = AddHeader(kAtrString, "S", [](AtrRecord& r) { SetAtrString(r, std::string(90, 'x')); });
  EXPECT_EQ(sink.line(platform::Panel::Error), "90 -> More than 80 chars in atr.str");
  AtrRecord r;
  ASSERT_TRUE(atr_get(r, a));
  EXPECT_EQ(AtrString(r), std::string(80, 'x'));
  EXPECT_EQ(blk_count(&space, a), 3);
}

TEST_F(AttributesTest, RewritingResizesTheChain) {
  const lgl_addr a = AddHeader(kAtrLongString, "S", [](AtrRecord& r) { SetAtrString(r, std::string(200, 'x')); });
  EXPECT_EQ(blk_count(&space, a), 5);
  const int32_t used = space.usedTotal;
  AtrRecord r;
  ASSERT_TRUE(atr_get(r, a));
  SetAtrString(r, "");
  ASSERT_TRUE(atr_update(r));
  EXPECT_EQ(blk_count(&space, a), 1);
  EXPECT_EQ(space.usedTotal, used - 4);
  ASSERT_TRUE(atr_get(r, a));
  EXPECT_EQ(AtrString(r), "");
  r.atrtype = 9;
  EXPECT_THROW(atr_update(r), EKorvaneInvalidOperation);
}

TEST_F(AttributesTest, HeaderChainLinksAndUnlinks) {
  const lgl_addr a = AddHeader(kAtrInteger, "A");
  const lgl_addr b = AddHeader(kAtrInteger, "B");
  const lgl_addr c = AddHeader(kAtrInteger, "C");
  EXPECT_TRUE(eq_lgl_addr(SavevarHeaderAtrFirst(), a));
  EXPECT_TRUE(eq_lgl_addr(SavevarHeaderAtrLast(), c));
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"A", "B", "C"}));

  AtrRecord r;
  ASSERT_TRUE(atr_get(r, b));
  EXPECT_TRUE(eq_lgl_addr(r.prev, a));
  EXPECT_TRUE(eq_lgl_addr(r.next, c));
  atr_unlinksys(r);
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"A", "C"}));
  ASSERT_TRUE(atr_get(r, c));
  EXPECT_TRUE(eq_lgl_addr(r.prev, a));
  atr_unlinksys(r);
  EXPECT_TRUE(eq_lgl_addr(SavevarHeaderAtrLast(), a));
  ASSERT_TRUE(atr_get(r, a));
  const int32_t used = space.usedTotal;
  atr_delsys(r);
  EXPECT_TRUE(isnil(SavevarHeaderAtrFirst()));
  EXPECT_TRUE(isnil(SavevarHeaderAtrLast()));
  EXPECT_EQ(space.usedTotal, used - 1);
}

TEST_F(AttributesTest, UnlinkWithMismatchedAnchorsChangesNothing) {
  AddHeader(kAtrInteger, "A");
  const lgl_addr b = AddHeader(kAtrInteger, "B");
  AtrRecord r;
  ASSERT_TRUE(atr_get(r, b));
  const int32_t used = space.usedTotal;
  struct Case {
    bool clearPrev;
    int32_t code;
  };
  for (const Case c : {Case{true, kDbErrAtrUnlinkPrev}, Case{false, kDbErrAtrUnlinkNext}}) {
    AtrRecord bad = r;
    lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
    if (c.clearPrev)
      bad.prev = NilAddr();  // claims to be first, but is not
    else
      setnil(last);      // the owner's last anchor does not name it
    DbErrQuiet = true;
    try {
      atr_unlink(bad, first, last);
      ADD_FAILURE() << "no error";
    } catch (const EKorvaneInvalidOperation& e) {
      EXPECT_EQ(e.Code(), c.code);
    }
    DbErrQuiet = false;
    EXPECT_EQ(space.usedTotal, used);  // nothing released
    EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"A", "B"}));
  }
}

TEST_F(AttributesTest, LoopingChainEndsEveryWalk) {
  const lgl_addr a = AddHeader(kAtrInteger, "A");
  const lgl_addr b = AddHeader(kAtrInteger, "B");
  std::memcpy(Block(b) + 8, &a, sizeof a);  // B's next points back to A
  AtrRecord r;
  EXPECT_FALSE(atr_find(SavevarHeaderAtrFirst(), "missing", r));
  EXPECT_TRUE(atr_find(SavevarHeaderAtrFirst(), "b", r));
  lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
  lgl_addr tf, tl;
  setnil(tf);
  setnil(tl);
  EXPECT_TRUE(atr_copychain5(first, tf, tl, false, false, &space, &space));
  int n = 0;
  for (lgl_addr x = tf; !isnil(x) && n < 10; x = r.next, ++n) ASSERT_TRUE(atr_get(r, x));
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(atr_dropbadtypes(first, last, &space));
}

TEST_F(AttributesTest, StringBoundedByTheBlocksPresent) {
  const lgl_addr a = AddHeader(kAtrLongString, "S", [](AtrRecord& r) { SetAtrString(r, "0123456789"); });
  ASSERT_EQ(blk_count(&space, a), 2);
  Block(a)[28] = 200;  // the stored length claims four value blocks
  AtrRecord r;
  ASSERT_TRUE(atr_get(r, a));
  EXPECT_EQ(Copy(r.strLen), 55);
  EXPECT_EQ(AtrString(r).substr(0, 10), "0123456789");

  // A point whose value block is missing cannot be read.
  const lgl_addr p = AddHeader(kAtrPoint, "P");
  lgl_addr bad;  // a slot that was used once and released again
  ASSERT_TRUE(blk_alloc(&space, bad, 1, true));
  blk_free(&space, bad);
  const lgl_addr valueBlock = Link(p);
  std::memcpy(Block(p), &bad, sizeof bad);
  EXPECT_FALSE(atr_get(r, p));
  std::memcpy(Block(p), &valueBlock, sizeof valueBlock);
  // An address beyond the pages that exist reads as nothing, quietly.
  EXPECT_FALSE(atr_get(r, lgl_addr{5000, 0}));
  EXPECT_FALSE(atr_get(r, lgl_addr{1, 100}));
  EXPECT_TRUE(sink.numbers(platform::Panel::Error).empty());
}

TEST_F(AttributesTest, DropBadTypesAndDeleteChain) {
  AddHeader(kAtrInteger, "A");
  const lgl_addr b = AddHeader(kAtrInteger, "B");
  AddHeader(kAtrInteger, "C");
  Block(b)[24] = 12;
  lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
  EXPECT_TRUE(atr_dropbadtypes(first, last, &space));
  SetSavevarHeaderAtrFirst(first);
  SetSavevarHeaderAtrLast(last);
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"A", "C"}));
  lgl_addr nil;
  setnil(nil);
  atr_delchain(&space, first, last, nil, kAtrOwnerHeader);
  EXPECT_TRUE(isnil(first));
  EXPECT_TRUE(isnil(last));
}

TEST_F(AttributesTest, CopyChainAppendsOrReplaces) {
  AddHeader(kAtrInteger, "A", [](AtrRecord& r) { r.value.intVal = 1; });
  AddHeader(kAtrString, "B", [](AtrRecord& r) { SetAtrString(r, "source"); });
  AddHeader(kAtrLongString, "HIDDEN", [](AtrRecord& r) {
    r.positioned = 1;
    reinterpret_cast<uint8_t*>(&r)[offsetof(AtrRecord, dispGeom) + 31] = 1;
  });
  lgl_addr tf, tl;
  setnil(tf);
  setnil(tl);
  AtrRecord t;
  atr_init(t, kAtrReal);
  SetAtrName(t, "b");
  ASSERT_TRUE(atr_linkto(t, &space, tf, tl));
  ASSERT_TRUE(atr_copychain5(SavevarHeaderAtrFirst(), tf, tl, true, true, &space, &space));
  std::vector<std::string> names;
  AtrRecord r;
  for (lgl_addr x = tf; !isnil(x) && names.size() < 10; x = r.next) {
    ASSERT_TRUE(atr_get(r, x));
    names.push_back(AtrName(r));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"b", "A"}));  // B replaced b's value, HIDDEN skipped
  ASSERT_TRUE(atr_findin(&space, tf, "B", r));
  EXPECT_EQ(Copy(r.atrtype), kAtrString);
  EXPECT_EQ(AtrString(r), "source");
  EXPECT_FALSE(AtrCopying);
}

TEST_F(AttributesTest, StructuresOnTheHeaderChain) {
  const uint8_t data[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  AtrRecord r;
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, "MyData", data, 20));
  ASSERT_TRUE(Hdr_AddPut_AtrStruct(r, "MYDATA", data, 10));  // updates the same attribute
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"MyData"}));
  uint8_t out[32] = {};
  const lgl_addr first = SavevarHeaderAtrFirst();
  ASSERT_TRUE(Get_AtrStruct(first, "mydata", out, 32));
  EXPECT_EQ(out[9], 10);
  EXPECT_EQ(out[10], 0);
  EXPECT_TRUE(Get_AtrStruct_C(first.page, first.offset, "MyData", out, 4));
  EXPECT_FALSE(Get_AtrStruct(first, "Other", out, 32));

  ASSERT_TRUE(Sys_Add_AtrStruct(r, "MyData", data, 20));  // always a new one
  EXPECT_EQ(HeaderNames().size(), 2u);
  std::vector<uint8_t> big(300, 0xEE);
  AtrRecord updated;
  Sys_Update_AtrStruct_C(updated, r, big.data(), 300);
  ASSERT_TRUE(atr_get(r, updated.addr));
  const std::vector<uint8_t> stored = AtrStructData(r);
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored[19], 0xEE);

  EXPECT_FALSE(Hdr_AddPut_AtrStruct(r, "TooLong", big.data(), 300));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.rfind("TooLong", 0), 0u);
  EXPECT_EQ(dialogs[0].kind, 1);
  EXPECT_EQ(dialogs[0].buttons, 4);
  EXPECT_EQ(HeaderNames().size(), 2u);
}

TEST_F(AttributesTest, ActiveArticleOnTheHeaderChain) {
  writeFile("Support Files/KRVN.ART", "CHAIR001 Chairs  x\r\nTB02\r\nTABLE002 Tables\r\n");
  std::string description;
  EXPECT_TRUE(ArticleLookup("TABLE002", description, 8));
  EXPECT_EQ(description, "Tables");
  EXPECT_FALSE(ArticleLookup("table002", description, 8));  // keys are compared exactly
  EXPECT_TRUE(ArticleLookup("TB02", description, 8));       // a short key matches a line of its length
  EXPECT_EQ(description, "");
  EXPECT_FALSE(ArticleLookup("TABLE", description, 8));

  ASSERT_TRUE(SetActArticle("CHAIR001", "CHAIR", "DWG", "Office chair, grey", 300, true));
  EXPECT_EQ(SavevarArticleKey(), "CHAIR001");
  EXPECT_EQ(SavevarArticleDescription(), "Chairs  ");
  EXPECT_EQ(SavevarArticleFile(), "CHAIR.DWG");
  std::string name, ext, text;
  int32_t number = 0;
  ASSERT_TRUE(GetActArticle("", name, ext, text, number, true));
  EXPECT_EQ(name, "CHAIR");
  EXPECT_EQ(ext, "DWG");
  EXPECT_EQ(text, "Office chair, gr");
  EXPECT_EQ(number, 44);
  EXPECT_FALSE(GetActArticle("XX", name, ext, text, number, false));
}

TEST_F(AttributesTest, ValueTexts) {
  struct Case {
    int32_t type;
    std::function<void(AtrRecord&)> fill;
    std::string text;
  };
  const std::vector<Case> cases = {
      {kAtrInteger, [](AtrRecord& r) { r.value.intVal = -12; }, "-12"},
      {kAtrString, [](AtrRecord& r) { SetAtrString(r, "hello"); }, "hello"},
      {kAtrPair, [](AtrRecord& r) { r.value.pair = AtrPair{3, 4}; }, "3:4"},
      {kAtrDistance, [](AtrRecord& r) { r.value.disVal = 400; }, cvdisst(400)},
      {kAtrAngle, [](AtrRecord& r) { r.value.angVal = 0.5; }, [] {
         std::string t;
         cvangst(0.5, t, 255);
         return t;
       }()},
      {kAtrPoint, [](AtrRecord& r) { r.value.pntVal = point{384, 32, 0}; },
       "(" + cvdisst(384) + ", " + cvdisst(32) + ", " + cvdisst(0) + ")"},
      {kAtrArticle,
       [](AtrRecord& r) {
         SetArtName(r, "N");
         SetArtExt(r, "E");
         SetArtText(r, "T");
       },
       "N.E:T"},
      {11, [](AtrRecord&) {}, ""},
  };
  for (const Case& c : cases) {
    AtrRecord r;
    atr_init(r, c.type);
    c.fill(r);
    std::string text = "old";
    atr_2str(r, text, 255);
    EXPECT_EQ(text, c.text) << c.type;
  }
  AtrRecord r;
  atr_init(r, kAtrString);
  SetAtrString(r, "abcdef");
  std::string text;
  atr_2str(r, text, 3);
  EXPECT_EQ(text, "abc");
}

}  // namespace
}  // namespace krvn
