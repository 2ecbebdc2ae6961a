// The records threads of their own copy out of a drawing's file, ahead of
// the walk that lists the whole drawing after its first picture, must read
// as the store reads them, or not be taken: after a write, for a page a
// frame holds written, for a page the file does not hold yet. So while the
// working file is still being copied (the pages read from the drawing's own
// file) and once the copy settled (read from the working file).
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_attributes.h"
#include "database/extents.h"
#include "database/kept_lines.h"
#include "database/stored_entity.h"
#include "database/record_gather.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/first_view_walk.h"
#include "display/view_window.h"
#include "files/xref_fixture.h"
#include "files/save_drawing.h"
#include "files/xref_walk.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "views3d/view_steps.h"
#include "views3d/zoom_window.h"

namespace krvn {
namespace {

class RecordGatherTest : public test::XrefTest {
 protected:
  void SetUp() override {
    test::XrefTest::SetUp();
    saved_from_ = record_gather_from;
    record_gather_from = 1;
  }
  void TearDown() override {
    record_gather_from = saved_from_;
    test::XrefTest::TearDown();
  }

  // A saved drawing of lines spread over 1000 x 1000 on layers in turn, so
  // that their chains interleave in the file, every seventh with an
  // attribute and a text now and then (records longer than a line's),
  // opened as File > Open opens a large one: its working file is copied in
  // the background, and the pages are read from the drawing's own file;
  // with settled, until the copy is whole.
  void MakeAndOpen(int layers, int perLayer, bool settled = false) {
    const std::string file = path("G.kvd");
    NewDrawing(file);
    const std::vector<lgl_addr> made = test::NumberedLayers(layers);
    ASSERT_EQ(made.size(), static_cast<size_t>(layers));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 1000), len(1, 20);
    for (int m = 0; m < perLayer * layers; ++m) {
      EntRecord e;
      const double x = at(rng), y = at(rng);
      if (m % 53 == 17) {
        ent_init(e, kEntText);
        e.text.p1 = point{x, y, 0};
        e.text.size = 8;
        e.text.text.set("GATHERED");
      } else {
        ent_init(e, kEntLine);
        // Some at an elevation: the last bytes a line's record reads; one
        // too small to keep, which reads as none.
        const double z = m % 29 == 9 ? 1e-30 : (m % 3) * 2.5;
        e.line.p1 = point{x, y, z};
        e.line.p2 = point{x + len(rng), y + len(rng), z};
        // Now and then a matrix of its own: the bytes the identity's leave
        // out of a gathered line.
        if (m % 11 == 5) {
          mat4 own;  // the record is packed: set apart, then copied in
          setident(own);
          own.m[3][0] = 2.0 + m;
          own.m[1][1] = -1.0;
          e.matrix = own;
        }
      }
      EntProps props = StateRec.props;
      props.color = 1 + m % 7;
      // The header's fields vary from line to line, as a plan's do.
      props.ltype = 1 + m % 4;
      props.weight = m % 5;
      props.pen = 1 + m % 6;
      props.spacing = 1.0 + (m % 3) * 0.5;
      props.overshoot = (m % 4) * 0.25;
      props.factor = m % 5 == 2 ? 1e-9 : 8.0 + m % 3;
      props.material = static_cast<int16_t>(m % 9);
      ASSERT_TRUE(ent_add2lyr(e, props, made[static_cast<size_t>(m % layers)]));
      if (m % 7 == 3) {
        AtrRecord a;
        atr_init(a, kAtrInteger);
        SetAtrName(a, "GATHER_NO");
        a.value.intVal = m;
        ASSERT_TRUE(atr_link2ent(a, e));
        ent_update(e);
      }
    }
    ASSERT_TRUE(SaveAndOpenAsLarge(file));
    space = ActiveAddrSpace();
    ASSERT_TRUE(space->pending != nullptr);
    if (settled) {
      ASSERT_TRUE(addrSpcSettle(space));
      ASSERT_EQ(space->pending, nullptr);
      ASSERT_NE(space->fileView, nullptr);
    }
    for (const LyrRecord& l : Layers(space)) {
      chains.emplace_back();
      ForEachEntity(space, l, [&](EntRecord& e) {
        chains.back().push_back(e.addr);
        return true;
      });
    }
  }

  // The record as the store reads it, and as the walk takes it gathered (a
  // line's read by the thread that gathered it); both from a record of
  // zeros, byte for byte.
  static std::string Stored(TKVAddrSpace* s, lgl_addr a) {
    EntRecord e;
    std::memset(&e, 0, sizeof e);
    if (!ent_getin(e, s, a, false)) return "unread";
    return std::string(reinterpret_cast<const char*>(&e), sizeof e);
  }
  static std::string Gathered(TKVAddrSpace* s, lgl_addr a, const RecordGather::Record& r) {
    EntRecord e;
    std::memset(&e, 0, sizeof e);
    if (!RecordGather::Read(r, e, s, a)) return "unread";
    return std::string(reinterpret_cast<const char*>(&e), sizeof e);
  }

  // Every record of the chains read from the lines read aside, where they
  // keep it, against the store's read, byte for byte.
  struct KeptRead {
    int kept = 0;
    int differing = 0;
    int lineRecords = 0;  // of the chains' records, the lines
  };
  KeptRead ReadKept(const KeptLines& lines) const {
    KeptRead r;
    for (size_t c = 0; c < chains.size(); ++c)
      for (size_t i = 0; i < chains[c].size(); ++i) {
        EntRecord stored;
        std::memset(&stored, 0, sizeof stored);
        EXPECT_TRUE(ent_getin(stored, space, chains[c][i], false));
        r.lineRecords += stored.kind == kEntLine;
        EntRecord e;
        std::memset(&e, 0, sizeof e);
        if (!lines.Read(c, chains[c], i, e)) continue;
        ++r.kept;
        r.differing += std::memcmp(&e, &stored, sizeof e) != 0;
      }
    return r;
  }

  // The kilobytes of the drawing's own mapping, kept once the working
  // file's copy settled, in the program's memory.
  static long long SettledResident(const TKVAddrSpace* s) {
    std::ifstream maps("/proc/self/smaps");
    const auto start = reinterpret_cast<uintptr_t>(s->settledView);
    std::string line;
    bool in = false;
    while (std::getline(maps, line)) {
      if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
          line.find(' ') > line.find('-'))
        in = std::stoull(line.substr(0, line.find('-')), nullptr, 16) == start;
      else if (in && line.rfind("Rss:", 0) == 0)
        return std::stoll(line.substr(4));
    }
    return -1LL;
  }

  TKVAddrSpace* space = nullptr;
  std::vector<std::vector<lgl_addr>> chains;

 private:
  int32_t saved_from_ = 0;
};

// Every record of every chain, asked for in order with some left out, reads
// from its gathered blocks as the store reads them; a line's five blocks are
// all gathered, and read by the thread that gathered them.
TEST_F(RecordGatherTest, GatheredRecordsReadAsTheStoreReadsThem) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "still being copied");
    chains.clear();
    MakeAndOpen(12, 400, settled);
    RecordGather gathered(space, chains);
    ASSERT_TRUE(gathered.on());
    int compared = 0, lines = 0, withMatrix = 0, differing = 0;
    for (size_t c = 0; c < chains.size(); ++c) {
      // The walk leaves a layer it breaks off: the next starts on.
      const size_t end = c == 4 ? chains[c].size() / 3 : chains[c].size();
      for (size_t i = 0; i < end; ++i) {
        const RecordGather::Record* r = gathered.At(c, i);
        ASSERT_NE(r, nullptr) << c << " " << i;
        differing += Gathered(space, chains[c][i], *r) != Stored(space, chains[c][i]);
        ++compared;
        EntRecord e;
        ASSERT_TRUE(ent_getin(e, space, chains[c][i], false));
        // A line's record comes read; a longer one as its blocks.
        EXPECT_EQ(r->read, e.kind == kEntLine);
        if (e.kind == kEntLine) {
          ++lines;
          EXPECT_EQ(r->count, RecordGather::kBlocks);
          const bool identity = std::memcmp(&e.matrix, &identmat, sizeof e.matrix) == 0;
          EXPECT_EQ(r->identity, identity);
          withMatrix += !identity;
        }
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(compared, 4000);
    EXPECT_GT(lines, 3900);
    EXPECT_GT(withMatrix, 300);
    // Past the end, and back before a record given up: nothing.
    EXPECT_EQ(gathered.At(chains.size(), 0), nullptr);
    EXPECT_EQ(gathered.At(0, 0), nullptr);
  }
}

// A record written before the gather begins is gathered as its frame holds
// it; once anything is written after, nothing gathered is taken.
TEST_F(RecordGatherTest, WritesBeforeTheGatherAreSeenAndWritesAfterItStopsIt) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "still being copied");
    chains.clear();
    MakeAndOpen(6, 300, settled);
    EntRecord e;
    ASSERT_TRUE(ent_getin(e, space, chains[2][5], false));
    const int32_t was = e.color;
    e.color = was == 4 ? 5 : 4;
    ent_update(e);
    RecordGather gathered(space, chains);
    ASSERT_TRUE(gathered.on());
    const RecordGather::Record* r = gathered.At(2, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Gathered(space, chains[2][5], *r) == Stored(space, chains[2][5]));
    EntRecord read;
    ASSERT_TRUE(RecordGather::Read(*r, read, space, chains[2][5]));
    const int32_t got = read.color, want = e.color;  // copies: the record is packed
    EXPECT_EQ(got, want);

    ASSERT_NE(gathered.At(2, 6), nullptr);
    ASSERT_TRUE(ent_getin(e, space, chains[3][0], false));
    e.color = 2;
    ent_update(e);
    EXPECT_EQ(gathered.At(2, 7), nullptr);
    EXPECT_EQ(gathered.At(3, 0), nullptr);
  }
}

// The window's commit runs in a long walk's input pump: it writes records
// that hold no entity, and the working file alone, so a gather reads on
// through it. A save marks the drawing saved once it has written the
// drawing's own file, which the gather may be reading: that stops it.
TEST_F(RecordGatherTest, AGatherReadsOnThroughACommitAndStopsAtASave) {
  // The display's hooks hear of the writes that hold no entity.
  InstallDisplayHooks();
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "still being copied");
    chains.clear();
    MakeAndOpen(6, 300, settled);
    RecordGather gathered(space, chains);
    ASSERT_TRUE(gathered.on());
    ASSERT_NE(gathered.At(1, 0), nullptr);
    // As the window commits a drawing that matched its file.
    const uint64_t written = space->writeClock;
    ASSERT_TRUE(CommitDrawing());
    const uint64_t saved = space->savedClock;
    addrSpcMarkSaved(space);
    RecordGather::FileUnchanged(space, saved, space->savedClock);
    EXPECT_NE(space->writeClock, written);
    for (size_t i = 1; i < 4; ++i) {
      const RecordGather::Record* r = gathered.At(1, i);
      ASSERT_NE(r, nullptr) << i;
      EXPECT_TRUE(Gathered(space, chains[1][i], *r) == Stored(space, chains[1][i])) << i;
    }
    // A save's mark.
    ASSERT_TRUE(CommitDrawing());
    addrSpcMarkSaved(space);
    EXPECT_EQ(gathered.At(1, 4), nullptr);
  }
}

// A gather begun while the working file was still being copied reads the
// drawing's own file; the copy settling meanwhile leaves none of that
// file's pages in memory once the gather ends, and the records read after
// the settling read as the store reads them.
TEST_F(RecordGatherTest, AGatherThatOutlivesTheSettlingLeavesNoPagesOfTheDrawingsFile) {
  // More records than the threads' room ahead of the walk, so that they
  // read on after the settling.
  MakeAndOpen(8, 6000);
  {
    RecordGather gathered(space, chains);
    ASSERT_TRUE(gathered.on());
    size_t first = 0;
    while (first < chains.size() && chains[first].empty()) ++first;
    ASSERT_LT(first, chains.size());
    ASSERT_NE(gathered.At(first, 0), nullptr);
    ASSERT_TRUE(addrSpcSettle(space));
    ASSERT_NE(space->settledView, nullptr);
    // The threads fill the rest of their room from the drawing's file.
    int differing = 0, taken = 0;
    for (size_t c = first; c < chains.size(); ++c)
      for (size_t i = 0; i < chains[c].size(); ++i)
        if (const RecordGather::Record* r = gathered.At(c, i)) {
          ++taken;
          differing += Gathered(space, chains[c][i], *r) != Stored(space, chains[c][i]);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(taken, 8 * 6000);
    EXPECT_GT(SettledResident(space), 0);
  }
  EXPECT_EQ(SettledResident(space), 0);
}

// Lines read aside from the drawing's own file, fed to the reading before
// and after its working file's copy settles, leave none of that file's
// pages in memory once the reading is waited for, and read as the store
// reads them.
TEST_F(RecordGatherTest, LinesReadAsideThroughTheSettlingLeaveNoPagesOfTheDrawingsFile) {
  MakeAndOpen(8, 6000);
  std::vector<size_t> counts;
  size_t most = 0;
  for (const std::vector<lgl_addr>& c : chains) {
    counts.push_back(c.size());
    most = std::max(most, c.size());
  }
  KeptLines lines;
  ASSERT_TRUE(lines.Begin(space, counts));
  const auto feed = [&](size_t from, size_t to) {
    for (size_t at = from; at < to; ++at)
      for (size_t c = 0; c < chains.size(); ++c)
        if (at < chains[c].size()) lines.Feed(c, at, chains[c][at]);
  };
  feed(0, most / 2);
  ASSERT_TRUE(addrSpcSettle(space));
  ASSERT_NE(space->settledView, nullptr);
  feed(most / 2, most);
  lines.EndFeed();
  lines.Wait();
  EXPECT_EQ(SettledResident(space), 0);
  const KeptRead read = ReadKept(lines);
  EXPECT_EQ(read.differing, 0);
  EXPECT_GT(read.kept, 8 * 6000 / 2);
}

// A walk of fewer records than gathering pays for reads the store itself;
// one over a drawing made in this session, whose pages its frames hold,
// takes them as the frames show them.
TEST_F(RecordGatherTest, AFewRecordsAreNotGatheredAndAFreshDrawingsReadAsStored) {
  MakeAndOpen(4, 100);
  record_gather_from = 401;
  {
    RecordGather few(space, chains);
    EXPECT_FALSE(few.on());
    EXPECT_EQ(few.At(0, 0), nullptr);
  }
  record_gather_from = 1;
  NewDrawing(path("New.kvd"));
  AddLines(50);
  TKVAddrSpace* made = ActiveAddrSpace();
  std::vector<std::vector<lgl_addr>> lines(1);
  for (const LyrRecord& l : Layers(made))
    ForEachEntity(made, l, [&](EntRecord& e) {
      lines[0].push_back(e.addr);
      return true;
    });
  ASSERT_EQ(lines[0].size(), 50u);
  RecordGather fresh(made, lines);
  int taken = 0, differing = 0;
  for (size_t i = 0; i < lines[0].size(); ++i)
    if (const RecordGather::Record* r = fresh.At(0, i)) {
      ++taken;
      differing += Gathered(made, lines[0][i], *r) != Stored(made, lines[0][i]);
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(taken, 50);
}

// The lines read aside, the chains' first entities first as the file
// holds them, read as the store reads them, byte for byte, while the
// working file is still being copied and once it settled; the records
// that are no lines, or lines with a matrix of their own, are kept too
// only where they read so.
TEST_F(RecordGatherTest, LinesReadAsideReadAsTheStoreReadsThem) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "still being copied");
    chains.clear();
    MakeAndOpen(12, 400, settled);
    KeptLines lines;
    lines.ReadAside(space, chains);
    lines.Wait();
    const KeptRead read = ReadKept(lines);
    EXPECT_EQ(read.differing, 0);
    // Every line reads so from its five blocks.
    EXPECT_EQ(read.kept, read.lineRecords);
  }
}

// The zoom to extents right after the first picture of a drawing read
// from its file lists the whole drawing from the lines read aside while
// that picture was drawn and the records gathered, and shows what the walk
// of the whole drawing shows; a line written after the first picture, on
// a page written since, is read from the store.
TEST_F(RecordGatherTest, TheFirstZoomToExtentsShowsWhatTheWholeWalkShows) {
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "a line edited" : "nothing edited");
    chains.clear();
    // Read from the working file: in the window the copy has settled by then.
    MakeAndOpen(10, 600, true);
    InstallDisplayHooks();
    auto surface = std::make_unique<DrawingSurface>(400, 300, 0xffffff);
    SetActiveSurface(surface.get());
    surface_layout_changed(*surface);
    view_clip_select(1);
    const int32_t from = first_view_walk_from;
    const auto picture = [&] { return surface->BackBuffer().convertToFormat(QImage::Format_RGB32); };
    // A view of a tenth of the drawing's width, first pictured from an empty
    // list, then the zoom.
    first_view_walk_from = 1;
    ScaleTable.currentIndex = 0;
    ScaleTable.currentFactor = 400.0 / 100.0;
    ScaleTable.cornerX = 450;
    ScaleTable.cornerY = 450;
    dl_clear(*surface->display_list);
    RedrawScaleTableView();
    EXPECT_EQ(surface->display_list->incomplete, kDLListedBox);
    if (edit) {
      // A line far left of the view, stretched across the drawing.
      EntRecord e;
      for (const lgl_addr a : chains[3])
        if (ent_getin(e, space, a, false) && e.kind == kEntLine && e.line.p1.x < 200) break;
      ASSERT_EQ(e.kind, kEntLine);
      e.line.p2 = point{900, 100, e.line.p2.z};
      ASSERT_TRUE(ent_write(e, false, nullptr, false, 0, nullptr));
    }
    const int64_t taken = RecordsGathered(), kept = KeptLinesRead();
    point lo{}, hi{}, centre{};
    dwg_extents(lo, hi, centre, false);
    ZoomWindow(lo, hi, false, true);
    EXPECT_GT(KeptLinesRead() - kept, 3000);
    EXPECT_EQ(RecordsGathered() - taken + KeptLinesRead() - kept, 6000);
    const QImage shown = picture();
    EXPECT_EQ(surface->display_list->incomplete, 0);
    // The whole walk's picture of the same view.
    first_view_walk_from = std::numeric_limits<int32_t>::max();
    dl_clear(*surface->display_list);
    RedrawScaleTableView();
    const QImage whole = picture();
    int differing = 0, inked = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        differing += shown.pixel(x, y) != whole.pixel(x, y);
        inked += (shown.pixel(x, y) & 0xffffff) != 0xffffff;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 5000);
    first_view_walk_from = from;
    SetActiveSurface(nullptr);
  }
}

}  // namespace
}  // namespace krvn
