// The saved cameras of the plug-in's view: the value record, and the
// drawing's header attributes that keep them, read, written and deleted
// through the program's exported attribute API.
#include "lumbrix/import/saved_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "database/attributes.h"
#include "database/export_registry.h"
#include "lumbrix/core/host_api.h"
#include "macro/api/api_exports.h"
#include "support/drawing_test.h"

namespace lumbrix {
namespace {

SavedView View(const std::string& name, double seed) {
  SavedView v;
  v.setName(name);
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = seed + i / 3.0;
  v.setModelViewMatrix(m);
  v.setProjection(-seed, seed, -2 * seed, 2 * seed, 0.1, 1e4 / 3, false);
  v.setFixedDistance(true);
  v.setCameraDistance(static_cast<float>(-seed * 7));
  return v;
}

void ExpectSameToSinglePrecision(const SavedView& a, const SavedView& b) {
  EXPECT_EQ(a.name(), b.name());
  double ma[16], mb[16];
  a.modelViewMatrix(ma);
  b.modelViewMatrix(mb);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<float>(ma[i]), mb[i]) << i;
  double pa[6], pb[6];
  bool oa, ob;
  a.projection(pa[0], pa[1], pa[2], pa[3], pa[4], pa[5], oa);
  b.projection(pb[0], pb[1], pb[2], pb[3], pb[4], pb[5], ob);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<float>(pa[i]), pb[i]) << i;
  EXPECT_EQ(oa, ob);
  EXPECT_EQ(a.fixedDistance(), b.fixedDistance());
  EXPECT_EQ(static_cast<float>(a.cameraDistance()), b.cameraDistance());
}

TEST(SavedViewRecordTest, DefaultsCopiesAndTheDistance) {
  SavedView v;
  EXPECT_EQ(v.name(), "view");
  double l, r, b, t, n, f;
  bool ortho;
  v.projection(l, r, b, t, n, f, ortho);
  EXPECT_EQ((std::vector<double>{l, r, b, t, n, f}), (std::vector<double>{-1, 1, -1, 1, 1, 100}));
  EXPECT_TRUE(ortho);
  EXPECT_FALSE(v.fixedDistance());
  EXPECT_EQ(v.cameraDistance(), 1500.0);
  v.setCameraDistance(-250.5f);
  EXPECT_EQ(v.cameraDistance(), 250.5);

  v.setPicture(QImage(4, 4, QImage::Format_RGB32));
  SavedView copy = v;
  copy.setName("other");
  EXPECT_EQ(v.name(), "view");
  EXPECT_EQ(copy.picture().size(), QSize(4, 4));
  SavedView& same = v;
  v = same;
  EXPECT_EQ(v.name(), "view");
}

TEST(SavedViewRecordTest, NamesAreCutAndReadNoFurtherThanTheirField) {
  SavedViewRecord r;
  viewToRecord(View(std::string(100, 'n'), 1), r);
  EXPECT_EQ(r.nameLength, 81);
  EXPECT_EQ(r.name[80], 0);
  EXPECT_EQ(recordName(r), std::string(80, 'n'));

  // A damaged length byte: up to the zero byte, at most 80 characters.
  const struct {
    uint8_t length;
    const char* name;
    std::string read;
  } cases[] = {{200, "abc", "abc"}, {81, "", ""}, {5, "abcdefgh", "abcde"}};
  for (const auto& c : cases) {
    SavedViewRecord d{};
    d.nameLength = c.length;
    std::memcpy(d.name, c.name, std::strlen(c.name));
    EXPECT_EQ(recordName(d), c.read) << +c.length;
  }
  SavedViewRecord full;
  std::memset(&full, 'x', sizeof full);
  EXPECT_EQ(recordName(full), std::string(80, 'x'));
}

class SavedViewsTest : public krvn::test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    krvn::RegisterProgramExports();
    bindHostApi(krvn::TheKrvnHost());
  }
  void TearDown() override {
    bindHostApi(nullptr);
    DrawingTest::TearDown();
  }
  // The names of the header's view attributes, in order.
  std::vector<std::string> Stored() {
    std::vector<std::string> names;
    krvn::lgl_addr at;
    hostApi().atr_sysfirst_C(&at);
    krvn::AtrRecord a;
    while (!krvn::isnil(at) && hostApi().atr_find_C(at, kSavedViewAtrName, a)) {
      SavedViewRecord r{};
      std::memcpy(&r, a.value.lstrVal + 1, std::min<size_t>(a.value.lstrVal[0], sizeof r));
      names.push_back(recordName(r));
      const krvn::lgl_addr next = a.next;
      at = next;
    }
    return names;
  }
  void AddRaw(const void* data, int32_t length) {
    krvn::AtrRecord a;
    ASSERT_TRUE(hostApi().Sys_Add_AtrStruct_C(a, kSavedViewAtrName, data, length));
  }
};

TEST_F(SavedViewsTest, WrittenViewsReadBackToSinglePrecision) {
  std::vector<SavedView> read;
  readSavedViews(read);
  EXPECT_TRUE(read.empty());

  const std::vector<SavedView> views = {View("Front", 1.1), View("front", 2.7)};
  writeSavedViews(views);
  readSavedViews(read);
  ASSERT_EQ(read.size(), 2u);
  ExpectSameToSinglePrecision(views[0], read[0]);
  ExpectSameToSinglePrecision(views[1], read[1]);  // names differing in case are two views

  // Writing again updates in place.
  writeSavedViews({View("Front", 5)});
  readSavedViews(read);
  ASSERT_EQ(read.size(), 2u);
  ExpectSameToSinglePrecision(View("Front", 5), read[0]);
}

TEST_F(SavedViewsTest, ALongNameIsKeptCutAndNotAddedAgainAtEveryWrite) {
  const SavedView longName = View(std::string(90, 'L'), 3);
  writeSavedViews({longName});
  writeSavedViews({longName});
  writeSavedViews({longName});
  EXPECT_EQ(Stored(), std::vector<std::string>{std::string(80, 'L')});
}

TEST_F(SavedViewsTest, AttributesOfOneNameAreAllUpdatedAndAllDeleted) {
  SavedViewRecord r;
  viewToRecord(View("Twin", 1), r);
  AddRaw(&r, sizeof r);
  viewToRecord(View("Other", 1), r);
  AddRaw(&r, sizeof r);
  viewToRecord(View("Twin", 2), r);
  AddRaw(&r, sizeof r);
  writeSavedViews({View("Twin", 9)});
  std::vector<SavedView> read;
  readSavedViews(read);
  ASSERT_EQ(read.size(), 3u);
  ExpectSameToSinglePrecision(View("Twin", 9), read[0]);
  ExpectSameToSinglePrecision(View("Twin", 9), read[2]);

  deleteSavedView("Twin");
  EXPECT_EQ(Stored(), std::vector<std::string>{"Other"});
  deleteSavedView("other");  // exact comparison
  EXPECT_EQ(Stored(), std::vector<std::string>{"Other"});
}

TEST_F(SavedViewsTest, ShortValuesAndEmptyNamesAreNotRead) {
  SavedViewRecord r;
  viewToRecord(View("Short", 1), r);
  AddRaw(&r, 100);
  viewToRecord(View("", 1), r);
  AddRaw(&r, sizeof r);
  viewToRecord(View("Whole", 1), r);
  AddRaw(&r, sizeof r);
  std::vector<SavedView> read;
  readSavedViews(read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name(), "Whole");
}

}  // namespace
}  // namespace lumbrix
