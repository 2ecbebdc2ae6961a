#include <algorithm>
#include <utility>
#include <vector>

#include "database/address_space.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

// Live objects that record what the registry does to them: clearing their
// generated entities (with the hook flag when the hook runs) and freeing
// them.
std::vector<int> g_destroyed;
std::vector<std::pair<int, bool>> g_cleared;  // id, hook flag

struct Probe : TKVEntityObj {
  explicit Probe(int n) : TKVEntityObj(nullptr, kEntObject), id(n) { generated = 1; }
  ~Probe() override {
    // Freeing clears with the hook on first; that clear is part of the
    // freeing, not one the registry asked for.
    if (!tornDown && !g_cleared.empty() && g_cleared.back() == std::make_pair(id, true)) g_cleared.pop_back();
    g_destroyed.push_back(id);
  }
  void AfterClear(bool flag) override { g_cleared.push_back({id, flag}); }
  int id;
  bool tornDown = false;  // deleted by the fixture, not freed by a registry
};

int IdOf(TKVEntityObj* o) { return static_cast<Probe*>(o)->id; }

class ObjectListsTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    test::KrvnTest::SetUp();
    for (int i = 0; i < 10; ++i) objs[i] = new Probe(i);
    g_destroyed.clear();
    g_cleared.clear();
  }
  void TearDown() override {
    // The probes no registry freed.
    for (int i = 0; i < 10; ++i)
      if (std::find(g_destroyed.begin(), g_destroyed.end(), i) == g_destroyed.end()) {
        objs[i]->tornDown = true;
        delete objs[i];
      }
    test::KrvnTest::TearDown();
  }
  TKVEntityObj* AsObj(Probe* p) { return p; }

  Probe* objs[10] = {};
};

TEST_F(ObjectListsTest, RegistryStaysSortedAndFindsInsertionPoints) {
  TSmartEntityObjectList list;
  int32_t index = -1;
  EXPECT_FALSE(list.Find(lgl_addr{1, 64}, index));
  EXPECT_EQ(index, 0);

  const lgl_addr addrs[] = {{3, 64}, {1, 8128}, {1, 128}, {-2, 64}, {2, 0}, {1, 64}, {0, 64}};
  for (int i = 0; i < 7; ++i) list.Add(addrs[i], AsObj(objs[i]));
  ASSERT_EQ(list.Count(), 7);
  const lgl_addr sorted[] = {{-2, 64}, {0, 64}, {1, 64}, {1, 128}, {1, 8128}, {2, 0}, {3, 64}};
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(eq_lgl_addr(list.Entry(i).Addr, sorted[i])) << i;

  struct Case {
    lgl_addr key;
    bool found;
    int32_t index;
  };
  const Case cases[] = {{{-2, 64}, true, 0}, {{-3, 0}, false, 0}, {{1, 100}, false, 3},
                        {{1, 128}, true, 3}, {{3, 64}, true, 6},  {{9, 0}, false, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Find(c.key, index), c.found) << c.key.page << "/" << c.key.offset;
    EXPECT_EQ(index, c.index) << c.key.page << "/" << c.key.offset;
  }
  EXPECT_EQ(IdOf(list.ObjectOf(lgl_addr{1, 8128})), 1);
  EXPECT_EQ(list.ObjectOf(lgl_addr{1, 192}), nullptr);
  EXPECT_EQ(IdOf(list.Items(0)), 3);
  EXPECT_THROW(list.Items(7), std::out_of_range);
}

TEST_F(ObjectListsTest, AddReplacesRemoveFreesNilIsRefused) {
  {
    TSmartEntityObjectList list;
    EXPECT_EQ(list.Add(lgl_addr{1, 64}, AsObj(objs[1])), 0);
    EXPECT_EQ(list.Add(lgl_addr{2, 64}, AsObj(objs[2])), 1);
    EXPECT_EQ(list.Add(lgl_addr{1, 64}, AsObj(objs[3])), 0);
    EXPECT_EQ(g_destroyed, std::vector<int>{1});
    EXPECT_EQ(IdOf(list.ObjectOf(lgl_addr{1, 64})), 3);
    // The object already held under its address stays alive.
    EXPECT_EQ(list.Add(lgl_addr{1, 64}, AsObj(objs[3])), 0);
    EXPECT_EQ(g_destroyed, std::vector<int>{1});

    EXPECT_EQ(list.Add(lgl_addr{0, 0}, AsObj(objs[4])), -1);
    EXPECT_EQ(list.Add(lgl_addr{-1, 64}, AsObj(objs[4])), -1);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].text, "Cannot Add null addr smart entity");
    EXPECT_EQ(list.Count(), 2);

    list.Remove(lgl_addr{5, 64});
    list.Remove(lgl_addr{2, 64});
    EXPECT_EQ(g_destroyed, (std::vector<int>{1, 2}));
    list.InvalidateAddr(lgl_addr{1, 64});
    list.InvalidateAddr(lgl_addr{7, 64});
    EXPECT_TRUE(g_cleared.empty());     // cleared without its hook,
    EXPECT_EQ(objs[3]->generated, 0);  // its generated entities gone
  }
  EXPECT_EQ(g_destroyed, (std::vector<int>{1, 2, 3}));
}

TEST_F(ObjectListsTest, RebuildAndItsLock) {
  TSmartEntityObjectList list;
  list.Rebuild(-1);
  EXPECT_EQ(list.Count(), 0);
  list.Add(lgl_addr{2, 64}, AsObj(objs[2]));
  list.Add(lgl_addr{1, 64}, AsObj(objs[1]));
  list.Rebuild(1);
  EXPECT_EQ(g_cleared, (std::vector<std::pair<int, bool>>{{2, false}}));
  EXPECT_TRUE(g_destroyed.empty());
  list.Rebuild(-1);
  EXPECT_EQ(g_cleared, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}, {2, true}}));
  EXPECT_EQ(g_destroyed, (std::vector<int>{1, 2}));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ObjectOf(lgl_addr{1, 64}), nullptr);

  EXPECT_TRUE(list.RebuildAllowed());
  list.SuspendRebuild();
  list.SuspendRebuild();
  EXPECT_FALSE(list.RebuildAllowed());
  list.ResumeRebuild();
  list.ResumeRebuild();
  list.ResumeRebuild();
  EXPECT_EQ(list.RebuildLock, 0);
  EXPECT_TRUE(list.RebuildAllowed());
}

TEST_F(ObjectListsTest, WorkSpaceIsAStreamSpaceNamedO) {
  TKVMemoryStream ms;
  TKVAddrSpace space;
  ASSERT_TRUE(addrSpcCreate("d", &space, &ms));
  ASSERT_NE(space.objects, nullptr);
  EXPECT_FALSE(space.objects->HasWorkSpace());
  TKVAddrSpace* ws = space.objects->WorkSpace();
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(space.objects->WorkSpace(), ws);
  EXPECT_EQ(ws->fileName, "o");
  EXPECT_TRUE(ws->onStream);
  EXPECT_TRUE(ws->isOpen);
  lgl_addr a;
  ASSERT_TRUE(addrSpcAllocSlot(ws, a));
  EXPECT_TRUE(eq_lgl_addr(a, lgl_addr{0, 64}));
  const AddrSpaceId wsId = AddrSpaceIdOf(ws);
  ASSERT_NE(AddrSpaceFromId(wsId), nullptr);
  // Closing the drawing's space takes its registry and the scratch space.
  addrSpcClose(&space, false, false);
  EXPECT_EQ(space.objects, nullptr);
  EXPECT_EQ(AddrSpaceFromId(wsId), nullptr);
}

TEST_F(ObjectListsTest, AddressListsKeepOrderAndDuplicates) {
  TObjectListAddr list;
  LyrAddrList_Add(list, lgl_addr{5, 64}, true, false, true, 1.5, 2.5);
  LyrAddrList_Add(list, lgl_addr{1, 64}, false, false, false, 0, 0);
  LyrAddrList_Add(list, lgl_addr{5, 64}, false, true, false, 0, 0);
  LyrAddrList_Insert(list, 0, lgl_addr{9, 128});
  LyrAddrList_Insert(list, list.Count(), lgl_addr{0, 0});
  ASSERT_EQ(list.Count(), 5);
  const TLyrAddrObj* first = LyrAddrList_GetObj(list, 0);
  EXPECT_EQ(first->Flag1 + first->Flag2 + first->Flag3, 0);
  EXPECT_EQ(first->Value1, 0.0);
  const TLyrAddrObj* e = LyrAddrList_GetObj(list, 1);
  EXPECT_EQ(e->Flag3, 1);
  EXPECT_EQ(e->Flag2, 1);
  EXPECT_EQ(e->Flag1, 0);
  EXPECT_EQ(e->Value2, 2.5);

  EXPECT_EQ(LyrAddrList_IndexOf(list, lgl_addr{5, 64}), 1);
  EXPECT_EQ(LyrAddrList_IndexOf(list, lgl_addr{-1, 0}), -1);  // nil forms differ
  EXPECT_EQ(LyrAddrList_Remove(list, lgl_addr{5, 64}), 1);
  EXPECT_EQ(LyrAddrList_IndexOf(list, lgl_addr{5, 64}), 2);
  EXPECT_EQ(LyrAddrList_GetObj(list, 2)->Flag2, 0);
  EXPECT_EQ(LyrAddrList_GetObj(list, 2)->Flag1, 1);
  EXPECT_EQ(LyrAddrList_Remove(list, lgl_addr{7, 64}), -1);
  lgl_addr a;
  LyrAddrList_GetAddr(list, 3, a);
  EXPECT_TRUE(eq_lgl_addr(a, lgl_addr{0, 0}));
  EXPECT_THROW(LyrAddrList_GetAddr(list, 4, a), std::out_of_range);
  EXPECT_THROW(LyrAddrList_Insert(list, 5, a), std::out_of_range);
}

TEST_F(ObjectListsTest, StringListFreesOnlyTheObjectsItHas) {
  static int freed = 0;
  struct Owned : TOwnedObject {
    ~Owned() override { ++freed; }
  };
  freed = 0;
  {
    TStringObjectList list;
    list.AddObject("a", std::make_unique<Owned>());
    list.Add("b");
    list.AddObject("C", std::make_unique<Owned>());
    EXPECT_EQ(list.IndexOf("c"), 2);
    EXPECT_EQ(list.Objects(1), nullptr);
    list.Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(list.Count(), 0);
    list.AddObject("d", std::make_unique<Owned>());
  }
  EXPECT_EQ(freed, 3);
}

}  // namespace
}  // namespace krvn
