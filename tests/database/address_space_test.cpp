#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/object_lists.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

using platform::Panel;

class AddressSpaceTest : public test::KrvnTest {
 protected:
  void TearDown() override {
    addrSpcClose(&space, false, false);
    test::KrvnTest::TearDown();
  }

  std::string file(const std::string& name) const { return programDir() + name; }
  std::string bytesOf(const std::string& name) const { return readFile(name); }

  // Runs f and gives the database error code it raised, 0 when none.
  template <class F>
  static int32_t codeOf(F&& f) {
    try {
      f();
    } catch (const EKorvaneInvalidOperation& e) {
      return e.Code();
    }
    return 0;
  }

  // A record of one block whose payload starts with v.
  void put(lgl_addr a, uint32_t v) { std::memcpy(addrSpcPtr(&space, a, true) + 8, &v, 4); }
  uint32_t get(lgl_addr a) {
    uint32_t v;
    std::memcpy(&v, addrSpcPtr(&space, a, false) + 8, 4);
    return v;
  }
  bool resident(int32_t page) const { return space.pages[static_cast<size_t>(page)].frame >= 0; }

  // A file space with slots 1..127 of page 0 taken, as a drawing's creator
  // leaves it, and n one-block records numbered from 1.
  std::vector<lgl_addr> drawingWithRecords(const std::string& name, int n) {
    EXPECT_TRUE(addrSpcCreate(file(name), &space, nullptr));
    for (int s = 1; s < kSlotsPerPage; ++s) addrSpcSlotMark(&space, 0, s, true);
    std::vector<lgl_addr> out;
    for (int i = 0; i < n; ++i) {
      lgl_addr a;
      EXPECT_TRUE(addrSpcAllocSlot(&space, a));
      put(a, static_cast<uint32_t>(i + 1));
      out.push_back(a);
    }
    return out;
  }

  TKVMemoryStream ms;  // declared first: the space may hold it until TearDown
  TKVAddrSpace space;
};

// ---- logical addresses and database errors -------------------------------------

TEST_F(AddressSpaceTest, NilFormsAndComparison) {
  lgl_addr a{5, 64};
  EXPECT_EQ(setnil(a), &a);
  EXPECT_EQ(Copy(a.page), -1);
  EXPECT_EQ(Copy(a.offset), 0);
  EXPECT_TRUE(isnil(lgl_addr{0, 0}));
  EXPECT_TRUE(isnil(lgl_addr{-1, 64}));
  EXPECT_FALSE(isnil(lgl_addr{0, 64}));
  EXPECT_FALSE(isnil(lgl_addr{-2, 0}));
  EXPECT_FALSE(eq_lgl_addr(lgl_addr{0, 0}, lgl_addr{-1, 0}));
  EXPECT_TRUE(eq_lgl_addr(lgl_addr{3, 128}, lgl_addr{3, 128}));

  EXPECT_FALSE(addrSpcValid(nullptr, lgl_addr{0, 0}));
  EXPECT_TRUE(addrSpcValid(nullptr, lgl_addr{0, 64}));
  EXPECT_TRUE(addrSpcValid(nullptr, lgl_addr{9999, 8128}));
  EXPECT_FALSE(addrSpcValid(nullptr, lgl_addr{-1, 64}));
  EXPECT_FALSE(addrSpcValid(nullptr, lgl_addr{1, 8192}));
  EXPECT_FALSE(addrSpcValid(nullptr, lgl_addr{1, 100}));
}

TEST_F(AddressSpaceTest, DbErrorTextStepCodeAndQuiet) {
  const std::string head = msg_get(kMsgDatabaseError);
  EXPECT_EQ(codeOf([] { raise_dberr(12); }), 12);
  EXPECT_EQ(sink.line(Panel::Error), head + " 12 ");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, head + " 12 ");
  EXPECT_EQ(dialogs[0].kind, 1);
  EXPECT_TRUE(InvalidOpSeen);

  StepCode = 7;
  EXPECT_EQ(DbErrText(12), head + " 12 " + msg_get(kMsgDatabaseErrorStep) + " 7");
  // However long the message texts, the text stays a short string of 81.
  EXPECT_LE(DbErrText(2000000000).size(), 81u);
  StepCode = 0;

  InvalidOpSeen = false;
  clrerr();
  DbErrQuiet = true;
  EXPECT_EQ(codeOf([] { raise_dberr(820); }), 820);
  EXPECT_EQ(sink.line(Panel::Error), "");
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(InvalidOpSeen);
}

TEST_F(AddressSpaceTest, AddressRulesOfTheResolver) {
  ASSERT_TRUE(addrSpcCreate("s", &space, &ms));
  DbErrQuiet = true;
  struct Case {
    lgl_addr addr;
    int32_t code;
  };
  const Case cases[] = {
      {{-1, 0}, 9},    {{-1, 64}, 9},   {{-2, 0}, 10},    {{64, 64}, 10},  {{1000, 0}, 10},
      {{0, 8192}, 19}, {{0, 100}, 19},  {{0, -64}, 19},   {{0, 64}, 0},    {{0, 8128}, 0},
      {{1, 64}, 36},  // in the table but never made
  };
  for (const Case& c : cases)
    EXPECT_EQ(codeOf([&] { addrSpcPtr(&space, c.addr, false); }), c.code)
        << c.addr.page << "/" << c.addr.offset;
  EXPECT_EQ(codeOf([&] { addrSpcFreeSlot(&space, lgl_addr{0, 0}); }), 18);
  // A damaged link to a header block must not free the header.
  lgl_addr a;
  for (int i = 0; i < 128; ++i) ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  EXPECT_EQ(codeOf([&] { addrSpcFreeSlot(&space, lgl_addr{1, 0}); }), 18);
  EXPECT_EQ(space.pages[1].info & 0xFF, 2u);
  EXPECT_EQ(codeOf([&] { addrSpcSlotMark(&space, 0, 0, true); }), 2);
  EXPECT_EQ(codeOf([&] { addrSpcSlotMark(&space, 1, 5, false); }), 3);
  EXPECT_EQ(codeOf([&] { addrSpcSlotMark(&space, 3, 5, true); }), 1);
}

// ---- pages and slots -----------------------------------------------------------

TEST_F(AddressSpaceTest, FreshSpaceHeaderBytes) {
  ASSERT_TRUE(addrSpcCreate(file("fresh.tmp"), &space, nullptr));
  EXPECT_EQ(Copy(space.pagesMade), 1);
  EXPECT_EQ(Copy(space.usedTotal), 1);
  EXPECT_EQ(Copy(space.pageCount), 64);
  EXPECT_EQ(Copy(space.frameCount), kDefaultPageFrames);
  ASSERT_NE(Copy(space.objects), nullptr);  // the registry comes with the space

  // Written at once, so the file holds the page before any flush.
  EXPECT_EQ(bytesOf("fresh.tmp").size(), static_cast<size_t>(kPageSize));
  addrSpcFlush(&space);
  std::string page = bytesOf("fresh.tmp");
  ASSERT_EQ(page.size(), static_cast<size_t>(kPageSize));
  std::array<uint8_t, 64> want{};
  want[0] = 1;   // only the header's own slot
  want[26] = 1;  // used count 1; page number 0; run-time fields zero
  EXPECT_EQ(std::memcmp(page.data(), want.data(), 64), 0);
  EXPECT_EQ(page.find_first_not_of('\0', 64), std::string::npos);

  // A drawing's creator takes the whole of page 0.
  for (int s = 1; s < kSlotsPerPage; ++s) addrSpcSlotMark(&space, 0, s, true);
  lgl_addr a;
  ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  EXPECT_TRUE(eq_lgl_addr(a, lgl_addr{1, 64}));
  addrSpcFlush(&space);
  page = bytesOf("fresh.tmp");
  ASSERT_EQ(page.size(), 2u * kPageSize);
  const uint8_t page0[30] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,
                             0,    0,    0,    0,    0,    0,    128,  0,    0,    0};
  const uint8_t page1[30] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(std::memcmp(page.data(), page0, 30), 0);
  EXPECT_EQ(std::memcmp(page.data() + kPageSize, page1, 30), 0);
}

TEST_F(AddressSpaceTest, AllocationFillsPagesInOrderAndReusesTheLowestFreeSlot) {
  const auto recs = drawingWithRecords("alloc.tmp", 127 + 2);
  EXPECT_TRUE(eq_lgl_addr(recs[0], lgl_addr{1, 64}));
  EXPECT_TRUE(eq_lgl_addr(recs[126], lgl_addr{1, 8128}));
  EXPECT_EQ(space.pages[1].info & 0xFF, 128u);
  EXPECT_TRUE(eq_lgl_addr(recs[127], lgl_addr{2, 64}));
  EXPECT_TRUE(eq_lgl_addr(recs[128], lgl_addr{2, 128}));
  EXPECT_EQ(Copy(space.pagesMade), 3);
  EXPECT_EQ(Copy(space.usedTotal), 128 + 128 + 3);

  addrSpcFreeSlot(&space, lgl_addr{1, 640});
  addrSpcFreeSlot(&space, lgl_addr{2, 64});
  lgl_addr a;
  ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  EXPECT_TRUE(eq_lgl_addr(a, lgl_addr{1, 640}));
  ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  EXPECT_TRUE(eq_lgl_addr(a, lgl_addr{2, 64}));
}

TEST_F(AddressSpaceTest, StreamSpaceUsesPageZeroAndGrowsThePageTable) {
  auto* stream = new TKVMemoryStream();
  SetPageFramesPerSpace(3);
  ASSERT_TRUE(addrSpcCreate("s", &space, stream));
  // Past 64 pages the table grows; three frames force evictions all the way.
  std::vector<lgl_addr> recs;
  for (int i = 0; i < 70 * 127; ++i) {
    lgl_addr a;
    ASSERT_TRUE(addrSpcAllocSlot(&space, a));
    put(a, static_cast<uint32_t>(i));
    recs.push_back(a);
  }
  EXPECT_TRUE(eq_lgl_addr(recs[0], lgl_addr{0, 64}));
  EXPECT_EQ(Copy(space.pageCount), 128);
  EXPECT_EQ(Copy(space.framesInUse), 3);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), i);

  // Round trip through a file: the stream is the page image.
  addrSpcCloseKeep(&space, false);
  ASSERT_EQ(stream->Size(), 70 * kPageSize);
  {
    std::ofstream out(nativePath("image.tmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream->Bytes().data()), stream->Size());
  }
  delete stream;
  auto* again = new TKVMemoryStream();
  ASSERT_EQ(addrSpcOpen(file("image.tmp"), &space, again), 0);
  EXPECT_TRUE(space.onStream);
  EXPECT_EQ(Copy(space.pagesMade), 70);
  EXPECT_EQ(Copy(space.usedTotal), 70 * 128);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), i);
  addrSpcClose(&space, false, true);  // frees the stream
}

TEST_F(AddressSpaceTest, FileSurvivesCloseAndReopenByteIdentical) {
  const auto recs = drawingWithRecords("keep.tmp", 1000);
  addrSpcCloseKeep(&space, false);
  const std::string image = bytesOf("keep.tmp");
  ASSERT_EQ(image.size(), 9u * kPageSize);  // page 0 and 8 pages of records

  ASSERT_EQ(addrSpcOpen(file("keep.tmp"), &space, nullptr), 0);
  EXPECT_EQ(Copy(space.pagesMade), 9);
  EXPECT_EQ(Copy(space.usedTotal), 9 * 128 - (8 * 127 - 1000));
  EXPECT_EQ(Copy(space.framesInUse), 0);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), i + 1);
  for (int p = 0; p < 9; ++p) addrSpcPtr(&space, lgl_addr{p, 64}, true);  // dirty, unchanged
  addrSpcCloseKeep(&space, false);
  EXPECT_TRUE(bytesOf("keep.tmp") == image);

  // Allocation goes on where the space left off.
  ASSERT_EQ(addrSpcOpen(file("keep.tmp"), &space, nullptr), 0);
  lgl_addr a;
  ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  EXPECT_TRUE(eq_lgl_addr(a, lgl_addr{8, 64 * (1000 - 7 * 127 + 1)}));

  addrSpcCloseKeep(&space, true);  // discard: the working file goes
  EXPECT_FALSE(std::filesystem::exists(nativePath("keep.tmp")));
}

TEST_F(AddressSpaceTest, FrameCountComesFromTheIni) {
  writeFile("KRVNWIN.Ini", "[Debug]\r\nPer Drawing Page Frames=7\r\n");
  EXPECT_EQ(PageFramesPerSpace(), 7);
  ASSERT_TRUE(addrSpcCreate("s", &space, &ms));
  EXPECT_EQ(Copy(space.frameCount), 7);
  addrSpcClose(&space, false, false);
  SetPageFramesPerSpace(-3);
  EXPECT_EQ(PageFramesPerSpace(), 25);
}

TEST_F(AddressSpaceTest, TwentySixPagesEvictExactlyOneAndItReadsBack) {
  const auto recs = drawingWithRecords("evict.tmp", 26 * 127);
  addrSpcCloseKeep(&space, false);
  ASSERT_EQ(addrSpcOpen(file("evict.tmp"), &space, nullptr), 0);
  // Pages 1..25 fill the ring; page 26 takes the frame of page 1.
  for (int p = 1; p <= 25; ++p) put(lgl_addr{p, 64}, 1000u + static_cast<uint32_t>(p));
  EXPECT_EQ(Copy(space.framesInUse), 25);
  put(lgl_addr{26, 64}, 1026u);
  EXPECT_EQ(Copy(space.framesInUse), 25);
  int gone = 0;
  for (int p = 1; p <= 26; ++p) gone += resident(p) ? 0 : 1;
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(resident(1));
  EXPECT_EQ(get(lgl_addr{1, 64}), 1001u);  // written when evicted, read back
  EXPECT_EQ(get(lgl_addr{1, 128}), 2u);
}

TEST_F(AddressSpaceTest, ReplacementPrefersUnreferencedDirtyThenReferencedClean) {
  drawingWithRecords("ring.tmp", 5 * 127);
  addrSpcCloseKeep(&space, false);
  SetPageFramesPerSpace(3);
  ASSERT_EQ(addrSpcOpen(file("ring.tmp"), &space, nullptr), 0);
  for (int p = 1; p <= 3; ++p) get(lgl_addr{p, 64});  // frames 0, 1, 2, clean
  put(lgl_addr{1, 64}, 71);                           // referenced and dirty
  put(lgl_addr{2, 64}, 72);
  get(lgl_addr{3, 64});  // referenced and clean
  get(lgl_addr{4, 64});  // nothing unreferenced: the referenced clean page goes
  EXPECT_TRUE(resident(1));
  EXPECT_TRUE(resident(2));
  EXPECT_FALSE(resident(3));
  // The read cleared every mark; from the hand, page 2 is the first
  // unreferenced dirty frame and nothing is both clean and unreferenced.
  get(lgl_addr{5, 64});
  EXPECT_FALSE(resident(2));
  EXPECT_TRUE(resident(1));
  EXPECT_TRUE(resident(4));
  const std::string image = bytesOf("ring.tmp");
  uint32_t v;
  std::memcpy(&v, image.data() + 2 * kPageSize + 64 + 8, 4);
  EXPECT_EQ(v, 72u);
}

// The ring as the replacement policy describes it, walked frame by frame:
// what the store's frame choice must agree with whatever the ring size.
struct RingModel {
  explicit RingModel(int n) : page(n, -1), dirty(n, false), ref(n, false) {}
  int take() {
    const int n = static_cast<int>(page.size());
    int stop = -1, unrefDirty = -1, refClean = -1;
    for (int k = 0; k < n && stop < 0; ++k) {
      const int f = (hand + k) % n;
      if (page[f] < 0 || (!ref[f] && !dirty[f])) stop = f;
      if (!ref[f] && dirty[f] && unrefDirty < 0) unrefDirty = f;
      if (ref[f] && !dirty[f] && refClean < 0) refClean = f;
    }
    const int f = stop >= 0 ? stop : unrefDirty >= 0 ? unrefDirty : refClean >= 0 ? refClean : hand;
    hand = (hand + 1) % n;
    return f;
  }
  void touch(int pg, bool write) {
    int f = -1;
    for (int i = 0; i < static_cast<int>(page.size()); ++i)
      if (page[i] == pg) f = i;
    if (f < 0) {
      f = take();
      page[f] = pg;
      dirty[f] = false;
      std::fill(ref.begin(), ref.end(), false);  // every page read clears the marks
    }
    ref[f] = true;
    dirty[f] = dirty[f] || write;
  }
  void flush() {
    std::fill(dirty.begin(), dirty.end(), false);
    std::fill(ref.begin(), ref.end(), false);
  }
  std::vector<int> page;
  std::vector<bool> dirty, ref;
  int hand = 0;
};

TEST_F(AddressSpaceTest, ScriptedEvictionsTakeTheFramesOfTheRingWalk) {
  drawingWithRecords("script.tmp", 8 * 127);
  addrSpcCloseKeep(&space, false);
  SetPageFramesPerSpace(4);
  ASSERT_EQ(addrSpcOpen(file("script.tmp"), &space, nullptr), 0);
  // Each step touches a page (for writing or not); the page then lies in
  // `frame`, and `evicted` (0: none) has left the ring.
  struct Step {
    int page;
    bool write;
    int frame;
    int evicted;
  };
  const Step script[] = {
      {1, false, 0, 0}, {2, true, 1, 0}, {3, false, 2, 0}, {4, true, 3, 0},  // free frames in ring order
      {1, true, 0, 0},   // resident: marked referenced and dirty
      {5, false, 2, 3},  // from the hand (0): the first unreferenced clean frame
      {6, false, 1, 2},  // none clean and unreferenced: the first unreferenced dirty one from the hand (1)
      {7, false, 2, 5},
      {6, true, 1, 0},  {7, true, 2, 0},
      {8, false, 3, 4},  // from the hand (3): unreferenced dirty, its own frame
      {1, false, 0, 0}, {6, false, 1, 0}, {7, false, 2, 0},
      {2, false, 3, 8},  // every other frame referenced and dirty: the referenced clean one
      {2, true, 3, 0},  {1, false, 0, 0}, {6, false, 1, 0}, {7, false, 2, 0},
      {3, false, 1, 6},  // every frame referenced and dirty: the frame at the hand
  };
  int i = 0;
  for (const Step& st : script) {
    if (st.write)
      put(lgl_addr{st.page, 64}, 500u + static_cast<uint32_t>(i));
    else
      get(lgl_addr{st.page, 64});
    EXPECT_EQ(Copy(space.pages[static_cast<size_t>(st.page)].frame), st.frame) << "step " << i;
    if (st.evicted) {
      EXPECT_FALSE(resident(st.evicted)) << "step " << i;
    }
    EXPECT_EQ(Copy(space.framesInUse), std::min(i + 1, 4));
    ++i;
  }
  // Pages written before they were evicted read back as written.
  EXPECT_EQ(get(lgl_addr{4, 64}), 503u);
  EXPECT_EQ(get(lgl_addr{6, 64}), 508u);
}

TEST_F(AddressSpaceTest, FrameChoiceAgreesWithTheRingWalkOverALongScript) {
  drawingWithRecords("long.tmp", 12 * 127);
  addrSpcCloseKeep(&space, false);
  for (const int frames : {1, 3, 5, 64, 70}) {
    SetPageFramesPerSpace(frames);
    ASSERT_EQ(addrSpcOpen(file("long.tmp"), &space, nullptr), 0);
    RingModel model(frames);
    uint32_t seed = 12345u + static_cast<uint32_t>(frames);
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int pg = 1 + static_cast<int>((seed >> 16) % 12);
      const bool write = ((seed >> 8) & 3) == 0;
      if (((seed >> 4) & 63) == 0) {
        addrSpcFlush(&space);
        model.flush();
      }
      if (write)
        put(lgl_addr{pg, 64}, static_cast<uint32_t>(i));
      else
        get(lgl_addr{pg, 64});
      model.touch(pg, write);
      for (int f = 0; f < frames; ++f)
        ASSERT_EQ(Copy(space.framePage[static_cast<size_t>(f)]), model.page[static_cast<size_t>(f)])
            << "frames " << frames << ", step " << i << ", frame " << f;
      ASSERT_EQ(Copy(space.hand), model.hand);
    }
    addrSpcClose(&space, true, false);
  }
}

// The memory of a closed drawing's ring serves the next ring of its size;
// the pages made there must not carry the closed drawing's bytes.
TEST_F(AddressSpaceTest, NewPagesNeverHoldBytesOfAClosedDrawing) {
  SetPageFramesPerSpace(4);
  drawingWithRecords("first.tmp", 6 * 127);
  for (int p = 1; p <= 6; ++p)
    for (int s = 1; s < kSlotsPerPage; ++s) std::memset(addrSpcPtr(&space, lgl_addr{p, s * kBlockSize}, true), 0x5A, 64);
  addrSpcCloseKeep(&space, false);
  ASSERT_TRUE(addrSpcCreate(file("second.tmp"), &space, nullptr));
  for (int p = 1; p <= 5; ++p) {
    lgl_addr a;
    do ASSERT_TRUE(addrSpcAllocSlot(&space, a));
    while (a.page < p);
  }
  addrSpcCloseKeep(&space, false);
  const std::string image = bytesOf("second.tmp");
  ASSERT_GE(image.size(), static_cast<size_t>(6 * kPageSize));
  EXPECT_EQ(image.find('\x5A'), std::string::npos);
}

// A clean page of the working file is shown where the file's mapping holds
// it; whatever is written, evicted, read back or made afterwards stores the
// bytes that reading each page into its frame stored.
TEST_F(AddressSpaceTest, PagesShownFromTheFileStoreWhatCopiedPagesStored) {
  SetPageFramesPerSpace(1);
  const auto recs = drawingWithRecords("view.tmp", 3 * 127);
  addrSpcCloseKeep(&space, false);
  ASSERT_EQ(addrSpcOpen(file("view.tmp"), &space, nullptr), 0);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), i + 1);
  // The one frame shows page 3 in place: no copy was made of it.
  ASSERT_TRUE(resident(3));
  EXPECT_EQ(space.frames[0], space.fileView + 3 * kPageSize);
  const std::string opened = bytesOf("view.tmp");

  // A write into a shown page goes to the frame's own copy, then the file.
  put(recs[0], 7001);  // page 1, evicting page 3 unwritten
  EXPECT_NE(space.frames[0], space.fileView + kPageSize);
  EXPECT_EQ(bytesOf("view.tmp"), opened);
  EXPECT_EQ(get(recs[127]), 128u);  // page 2 evicts page 1, which is written
  EXPECT_EQ(get(recs[0]), 7001u);
  EXPECT_EQ(get(recs[1]), 2u);

  // A new page takes its frame's bytes, here page 1 as shown from the file.
  lgl_addr a;
  ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  ASSERT_EQ(a.page, 4);
  addrSpcCloseKeep(&space, false);
  const std::string image = bytesOf("view.tmp");
  ASSERT_EQ(image.size(), 5u * kPageSize);
  EXPECT_EQ(image.substr(4 * kPageSize + 128, kPageSize - 128), image.substr(kPageSize + 128, kPageSize - 128));

  // A page whose stored header holds run-time marks is read into its frame
  // and loads with them cleared, as before.
  std::string marked = image;
  marked[2 * kPageSize + 21] = 1;  // the dirty mark
  marked[2 * kPageSize + 30] = 9;  // the owner
  writeFile("view.tmp", marked);
  ASSERT_EQ(addrSpcOpen(file("view.tmp"), &space, nullptr), 0);
  uint8_t* frame = nullptr;
  addrSpcLoadPage(&space, 2, frame, false);
  EXPECT_NE(frame, space.fileView + 2 * kPageSize);
  EXPECT_EQ(frame[21], 0);
  EXPECT_EQ(frame[30], 0);
  EXPECT_EQ(get(recs[127]), 128u);
  addrSpcLoadPage(&space, 1, frame, false);
  EXPECT_EQ(frame, space.fileView + kPageSize);
  EXPECT_EQ(get(recs[0]), 7001u);
}

// The pages a drawing makes after its file was opened or made are shown
// from the file's mapping as well once they are written out, never past
// what the file holds, and store what copied pages stored.
TEST_F(AddressSpaceTest, PagesMadeInTheSessionAreShownFromTheFileToo) {
  SetPageFramesPerSpace(1);
  const auto recs = drawingWithRecords("made.tmp", 3 * 127);
  ASSERT_NE(space.fileView, nullptr);
  EXPECT_EQ(static_cast<int64_t>(space.fileViewBytes), platform::FileSize(file("made.tmp")));
  EXPECT_EQ(get(recs[0]), 1u);  // page 1, written out when page 2 was made
  ASSERT_TRUE(resident(1));
  EXPECT_EQ(space.frames[0], space.fileView + kPageSize);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), i + 1);

  // A write goes to the frame's own copy, then to the file, which the
  // mapping shows when the page is read back.
  put(recs[0], 9001);
  EXPECT_NE(space.frames[0], space.fileView + kPageSize);
  EXPECT_EQ(get(recs[127]), 128u);
  EXPECT_EQ(get(recs[0]), 9001u);
  EXPECT_EQ(space.frames[0], space.fileView + kPageSize);

  // A page made now goes into the file at once, and is shown from it when
  // it is read back.
  lgl_addr a;
  ASSERT_TRUE(addrSpcAllocSlot(&space, a));
  ASSERT_EQ(a.page, 4);
  put(a, 4242);
  EXPECT_EQ(static_cast<int64_t>(space.fileViewBytes), platform::FileSize(file("made.tmp")));
  EXPECT_EQ(get(recs[1]), 2u);
  EXPECT_EQ(get(a), 4242u);
  EXPECT_EQ(space.frames[0], space.fileView + 4 * kPageSize);
  addrSpcCloseKeep(&space, false);
  ASSERT_EQ(addrSpcOpen(file("made.tmp"), &space, nullptr), 0);
  EXPECT_EQ(get(recs[0]), 9001u);
  EXPECT_EQ(get(a), 4242u);
  for (size_t i = 1; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), i + 1);
}

// A clean page of a scratch space is shown where its stream holds it; the
// frame keeps showing it when the stream's memory moves as the space grows,
// and keeps the bytes it showed when someone else writes over them, as a
// frame holding a copy would.
TEST_F(AddressSpaceTest, PagesShownFromTheStreamReadAsCopiedPagesRead) {
  SetPageFramesPerSpace(2);
  ASSERT_TRUE(addrSpcCreate("scratch", &space, &ms));
  std::vector<lgl_addr> recs;
  for (uint32_t i = 0; i < 4 * 128; ++i) {
    lgl_addr a;
    ASSERT_TRUE(addrSpcAllocSlot(&space, a));
    put(a, i + 1);
    recs.push_back(a);
  }
  addrSpcFlush(&space);
  // Pages 0 and 1 leave the ring written; page 1 comes back shown in place.
  ASSERT_EQ(get(recs[1]), 2u);
  ASSERT_EQ(get(recs[200]), 201u);
  const int32_t f = space.pages[1].frame;
  ASSERT_GE(f, 0);
  EXPECT_EQ(space.frames[static_cast<size_t>(f)], ms.Bytes().data() + kPageSize);

  // The space grows by many pages: the stream's memory moves under the
  // shown page, which still reads as stored.
  const int64_t before = ms.Size();
  const uint8_t* const base = ms.Bytes().data();
  while (ms.Bytes().data() == base || ms.Size() < 4 * before) {
    lgl_addr a;
    ASSERT_TRUE(addrSpcAllocSlot(&space, a));
    put(a, 9);
    ASSERT_EQ(get(recs[200]), 201u);
  }
  EXPECT_EQ(get(recs[200]), 201u);
  EXPECT_EQ(get(recs[199]), 200u);

  // Bytes written into the stream by someone else do not show through a
  // frame that showed the page before.
  ASSERT_EQ(get(recs[300]), 301u);
  const int32_t g = space.pages[static_cast<size_t>(recs[300].page)].frame;
  ASSERT_GE(g, 0);
  ASSERT_EQ(space.frames[static_cast<size_t>(g)], ms.Bytes().data() + static_cast<size_t>(recs[300].page) * kPageSize);
  const uint32_t stranger = 4242;
  ASSERT_EQ(ms.WriteAt(static_cast<int64_t>(recs[300].page) * kPageSize + recs[300].offset + 8, &stranger, 4), 4);
  EXPECT_EQ(get(recs[300]), 301u);
  EXPECT_NE(space.frames[static_cast<size_t>(g)], ms.Bytes().data() + static_cast<size_t>(recs[300].page) * kPageSize);
  addrSpcClose(&space, false, false);
  EXPECT_EQ(ms.Viewer(), nullptr);
}

// ---- damaged working files and failing writes ------------------------------------

TEST_F(AddressSpaceTest, DamagedWorkingFilesAreRefusedOrRepaired) {
  const auto recs = drawingWithRecords("good.tmp", 200);
  addrSpcCloseKeep(&space, false);
  const std::string good = bytesOf("good.tmp");
  ASSERT_EQ(good.size(), 3u * kPageSize);

  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string s = good;
    std::copy(bytes.begin(), bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
    return s;
  };
  const size_t p1 = kPageSize;
  // A used count that disagrees with the slot bitmap is taken from the
  // bitmap: the drawing opens whole and the repair is reported.
  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
    bool repaired;
  };
  const Case cases[] = {
      {"empty", "", -2, false},
      {"truncated page", good.substr(0, good.size() - 1), -2, false},
      {"one byte over", good + '\0', -2, false},
      {"header slot free", with(p1, {0xFE}), -2, false},
      {"used count 0", with(p1 + 26, {0, 0, 0, 0}), 0, true},
      {"used count 129", with(p1 + 26, {129, 0, 0, 0}), 0, true},
      {"used count negative", with(p1 + 26, {0xFF, 0xFF, 0xFF, 0xFF}), 0, true},
      {"sound", good, 0, false},
  };
  const std::string repairLine = msg_get(kMsgPageCountRepaired) + " 1";
  for (const Case& c : cases) {
    writeFile("bad.tmp", c.bytes);
    for (bool onStream : {false, true}) {
      clrerr();
      TKVMemoryStream ms;
      EXPECT_EQ(addrSpcOpen(file("bad.tmp"), &space, onStream ? &ms : nullptr), c.result) << c.what;
      EXPECT_EQ(sink.line(Panel::Error) == repairLine, c.repaired) << c.what;
      if (c.result == 0) {
        for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), 1u + i) << c.what;
        lgl_addr a;
        ASSERT_TRUE(addrSpcAllocSlot(&space, a)) << c.what;  // the count allocates as the bitmap does
      }
      addrSpcClose(&space, false, false);
    }
  }
  EXPECT_EQ(addrSpcOpen(file("missing.tmp"), &space, nullptr), -1);
  addrSpcClose(&space, false, false);

  // A file changed behind the space's back after opening is refused page by
  // page when a page is read.
  writeFile("bad.tmp", good);
  ASSERT_EQ(addrSpcOpen(file("bad.tmp"), &space, nullptr), 0);
  writeFile("bad.tmp", with(p1 + 4, {0}));  // the bitmap loses slots
  DbErrQuiet = true;
  EXPECT_EQ(codeOf([&] { get(lgl_addr{1, 64}); }), 36);
  EXPECT_EQ(get(lgl_addr{2, 64}), 128u);
  ASSERT_EQ(::truncate(nativePath("bad.tmp").c_str(), kPageSize + 100), 0);
  EXPECT_EQ(codeOf([&] { get(lgl_addr{1, 64}); }), 36);
}

TEST_F(AddressSpaceTest, FailedWritesKeepTheWorkInMemory) {
  const auto recs = drawingWithRecords("ro.tmp", 300);
  addrSpcFlush(&space);
  const std::string before = bytesOf("ro.tmp");
  // The working file turns read-only under the space (a lost share, a full
  // disk): every write back fails.
  const int saved = ::dup(space.fileHandle);
  const int ro = ::open(nativePath("ro.tmp").c_str(), O_RDONLY);
  ASSERT_GE(ro, 0);
  ASSERT_GE(::dup2(ro, space.fileHandle), 0);
  ::close(ro);

  for (size_t i = 0; i < recs.size(); ++i) put(recs[i], 5000u + static_cast<uint32_t>(i));
  DbErrQuiet = true;
  EXPECT_EQ(codeOf([&] { addrSpcFlush(&space); }), 21);
  EXPECT_EQ(codeOf([&] { addrSpcClose(&space, true, false); }), 21);
  EXPECT_TRUE(space.isOpen);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), 5000u + i);
  // A new page cannot be written either: allocation fails, nothing is lost.
  for (int s = 300 - 2 * 127 + 1; s < kSlotsPerPage; ++s) addrSpcSlotMark(&space, 3, s, true);
  lgl_addr a;
  EXPECT_FALSE(addrSpcAllocSlot(&space, a));
  EXPECT_EQ(bytesOf("ro.tmp"), before);

  // Once the file can be written again, the same flush saves everything.
  ASSERT_GE(::dup2(saved, space.fileHandle), 0);
  ::close(saved);
  addrSpcCloseKeep(&space, false);
  ASSERT_EQ(addrSpcOpen(file("ro.tmp"), &space, nullptr), 0);
  for (size_t i = 0; i < recs.size(); ++i) ASSERT_EQ(get(recs[i]), 5000u + i);
}

// A stream takes a whole file or nothing; a file larger than any stream may
// hold is refused by its size, before memory is taken for it.
TEST_F(AddressSpaceTest, MemoryStreamLoadsAWholeFileOrNothing) {
  writeFile("small.bin", "abc");
  writeFile("huge.bin", "");
  ASSERT_EQ(::truncate(nativePath("huge.bin").c_str(), platform::kMaxWholeFileBytes + 1), 0);
  struct Case {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"missing file", file("none.bin"), platform::kErrFileNotFound},
      {"missing folder", file("none\\none.bin"), platform::kErrPathNotFound},
      {"folder", programDir(), platform::kErrAccessDenied},
      {"too large", file("huge.bin"), platform::kErrNotEnoughMemory},
  };
  for (const Case& c : cases) {
    TKVMemoryStream stream;
    ASSERT_EQ(stream.WriteAt(0, "kept", 4), 4);
    EXPECT_EQ(stream.LoadFromFile(c.path), c.code) << c.what;
    ASSERT_EQ(stream.Size(), 4) << c.what;
    EXPECT_EQ(std::memcmp(stream.Bytes().data(), "kept", 4), 0) << c.what;
  }
  TKVMemoryStream stream;
  ASSERT_EQ(stream.LoadFromFile(file("small.bin")), 0);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "abc");
}

// The stream's room grows ahead of its size; what it shows is only what was
// written, with zeros in any gap, even where the room held older bytes.
TEST_F(AddressSpaceTest, MemoryStreamShowsOnlyWhatWasWrittenAndZerosInGaps) {
  TKVMemoryStream stream;
  std::vector<uint8_t> page(kPageSize, 0xAB);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(stream.WriteAt(int64_t{i} * kPageSize, page.data(), kPageSize), kPageSize);
  ASSERT_EQ(stream.Size(), 3 * kPageSize);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  // Written past the end: the gap reads as zeros, not as the old bytes.
  ASSERT_EQ(stream.WriteAt(100, "xyz", 3), 3);
  ASSERT_EQ(stream.Size(), 103);
  const std::span<const uint8_t> bytes = stream.Bytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 100, 0), 100);
  EXPECT_EQ(std::string(bytes.begin() + 100, bytes.end()), "xyz");
  // Inside the stream a write changes the bytes and not the size; an empty
  // write past the end still grows it.
  ASSERT_EQ(stream.WriteAt(1, "ab", 2), 2);
  EXPECT_EQ(stream.Size(), 103);
  ASSERT_EQ(stream.WriteAt(110, "", 0), 0);
  EXPECT_EQ(stream.Size(), 110);

  char buf[8] = {};
  EXPECT_EQ(stream.ReadAt(0, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), std::string("\0ab", 3));
  EXPECT_EQ(stream.ReadAt(108, buf, 8), 2);  // cut at the end
  EXPECT_EQ(stream.ReadAt(110, buf, 8), 0);
  EXPECT_EQ(stream.ReadAt(-1, buf, 1), -1);
  EXPECT_EQ(stream.WriteAt(-1, "a", 1), -1);
  EXPECT_EQ(stream.WriteAt(0, "a", -1), -1);
  // An end beyond any size is refused, the stream left as it was.
  EXPECT_EQ(stream.WriteAt(std::numeric_limits<int64_t>::max() - 1, "ab", 2), -1);
  EXPECT_EQ(stream.Size(), 110);
  EXPECT_EQ(std::string(stream.Bytes().begin() + 100, stream.Bytes().begin() + 103), "xyz");
}

TEST_F(AddressSpaceTest, HandlesOfClosedSpacesResolveToNothing) {
  ASSERT_TRUE(addrSpcCreate("s", &space, &ms));
  const AddrSpaceId id = AddrSpaceIdOf(&space);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(AddrSpaceFromId(id), &space);
  SetActiveAddrSpace(&space);
  EXPECT_EQ(ActiveAddrSpace(), &space);
  addrSpcClose(&space, false, false);
  EXPECT_EQ(AddrSpaceFromId(id), nullptr);
  EXPECT_EQ(ActiveAddrSpace(), nullptr);
  EXPECT_EQ(Copy(space.objects), nullptr);
  ASSERT_TRUE(addrSpcCreate("t", &space, &ms));
  EXPECT_NE(AddrSpaceIdOf(&space), id);
  EXPECT_EQ(AddrSpaceFromId(id), nullptr);
}

}  // namespace
}  // namespace krvn
