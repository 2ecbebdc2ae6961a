// A walk over a drawing read where its file's mapping (or its stream's
// memory) shows the pages asks for the next entity's blocks ahead of
// reading them. It must read what the drawing holds when it gets there, as
// a walk that asks for nothing: entities freed, moved or rewritten just
// ahead, pages evicted and written back, the copy settled, damage the
// drawing was stored with.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_layout.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "files/xref_fixture.h"
#include "files/xref_walk.h"
#include "platform/paths.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

constexpr int kAheadLayers = 3;
constexpr int kAheadLines = 240;

// Before the walk's n-th read the change may write the drawing.
using AheadChange = std::function<void(int n)>;

class WalkLoadAheadTest : public test::XrefTest {
 public:
  void SetUp() override {
    test::XrefTest::SetUp();
    // Few frames: the pages the walk meets are loaded anew as it goes, from
    // the mapping, and written pages are evicted into the working file.
    SetPageFramesPerSpace(4);
  }
  void TearDown() override {
    SetWalkFetchAhead(true);
    SetPageFramesPerSpace(0);
    test::XrefTest::TearDown();
  }

  // Lines round robin over the layers (line i has x i), saved as pages and
  // opened as File > Open opens it; or, for a stream, a scratch drawing on
  // it that the space reads in place.
  void MakeAndOpen(const std::string& name, bool onStream = false) {
    fileName = name;
    const std::string file = path(name);
    if (onStream) {
      streams.push_back(std::make_unique<TKVMemoryStream>());
      auto* s = new TKVAddrSpace;
      ASSERT_TRUE(addrSpcCreate(name, s, streams.back().get()));
      SetActiveAddrSpace(s);
      keepActive();
    } else {
      NewDrawing(file);
    }
    const std::vector<lgl_addr> made = test::NumberedLayers(kAheadLayers);
    ASSERT_EQ(made.size(), static_cast<size_t>(kAheadLayers));
    for (int i = 0; i < kAheadLines; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = point{static_cast<double>(i), 0, 0};
      e.line.p2 = point{static_cast<double>(i), 1, 0};
      ASSERT_TRUE(ent_add2lyr(e, StateRec.props, made[static_cast<size_t>(i % kAheadLayers)]));
    }
    if (onStream) {
      space = ActiveAddrSpace();
      ASSERT_TRUE(space->viewsStream);
    } else {
      ASSERT_TRUE(SaveAndOpenAsLarge(file));
      space = ActiveAddrSpace();
      // The open's own writes may have settled the copy already: then the
      // working file's mapping shows the pages.
      ASSERT_TRUE(space->fileView != nullptr);
    }
    layers.clear();
    for (const LyrRecord& l : Layers(space)) {
      const lgl_addr a = l.addr;  // copied: the record is packed
      layers.push_back(a);
    }
    lines.clear();
    lines.resize(kAheadLines);
    WalkAll([&](const EntRecord& e) {
      if (e.kind == kEntLine) lines[static_cast<size_t>(e.line.p1.x)] = e.addr;
    });
  }

  void WalkAll(const std::function<void(const EntRecord&)>& seen, const AheadChange& change = {}) {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    lgl_addr a;
    EntRecord e;
    int n = 0;
    for (ent_first(a, m); !isnil(a) && n < 4 * kAheadLines; ++n) {
      if (change) change(n);
      if (!ent_get(e, a, false)) break;
      ent_next(a, e, m);
      seen(e);
    }
  }

  // What the walk reads: each entity's address, kind and stored points.
  std::vector<std::string> Walked(const AheadChange& change = {}) {
    std::vector<std::string> got;
    WalkAll(
        [&](const EntRecord& e) {
          got.push_back(std::to_string(e.addr.page) + "." + std::to_string(e.addr.offset) + " k" +
                        std::to_string(e.kind) + " " + std::to_string(e.line.p1.x) + "," +
                        std::to_string(e.line.p2.y));
        },
        change);
    return got;
  }

  EntRecord Line(int i) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, lines[static_cast<size_t>(i)], false));
    return e;
  }

  // Writes n bytes at `at` of a block in the drawing's own file and in the
  // working file, whichever the pages are read from: damage the drawing was
  // stored with.
  void Stored(lgl_addr block, size_t at, const void* v, size_t n) {
    for (const std::string& native : {nativePath(fileName), platform::ToNativePath(space->fileName)}) {
      const int fd = ::open(native.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0) << native;
      const off_t pos = static_cast<off_t>(block.page) * kPageSize + block.offset + static_cast<off_t>(at);
      ASSERT_EQ(::pwrite(fd, v, n, pos), static_cast<ssize_t>(n));
      ::close(fd);
    }
  }

  std::string fileName;
  // They outlive the spaces on them, which the tear-down releases first.
  std::vector<std::unique_ptr<TKVMemoryStream>> streams;
  TKVAddrSpace* space = nullptr;
  std::vector<lgl_addr> layers;
  std::vector<lgl_addr> lines;
};

struct AheadCase {
  const char* name;
  // Done once the drawing is open, before either walk: damage it was stored with.
  std::function<void(WalkLoadAheadTest&)> stored;
  // Done before the walk's n-th read (the same in both walks).
  std::function<void(WalkLoadAheadTest&, int n)> during;
  // Also on a drawing in a stream (the cases that write no file).
  bool onStream;
};

// Each case is walked twice on a drawing opened afresh: once asking ahead,
// once not. The two must read the same, and the plain case every line
// layer by layer.
TEST_F(WalkLoadAheadTest, AskingAheadReadsWhatAWalkWithoutItReads) {
  const AheadCase cases[] = {
      {"plain", nullptr, nullptr, true},
      {"freed, moved and rewritten just ahead", nullptr,
       [](WalkLoadAheadTest& t, int n) {
         // The walk's 20th read is line 60 of layer 0: the three after it
         // have been asked for by then.
         if (n != 20) return;
         EntRecord gone = t.Line(63);
         ASSERT_TRUE(ent_del(gone));
         EntRecord moved = t.Line(66);
         moved.layer = t.layers[2];
         ASSERT_TRUE(ent_update(moved));
         EntRecord e = t.Line(69);
         e.line.p2.y = 7;
         ASSERT_TRUE(ent_update(e));
       },
       true},
      {"pages written and evicted as the walk goes", nullptr,
       [](WalkLoadAheadTest& t, int n) {
         if (n % 7 != 3 || n >= kAheadLines) return;
         EntRecord e = t.Line((n * 11) % kAheadLines);
         e.line.p2.y = 2 + n;
         ASSERT_TRUE(ent_update(e));
       },
       true},
      {"the copy settled in the middle of the walk", nullptr,
       [](WalkLoadAheadTest& t, int n) {
         if (n == 100) {
           ASSERT_TRUE(addrSpcSettle(t.space));
         }
       },
       false},
      {"a stored block marked free",
       [](WalkLoadAheadTest& t) {
         const lgl_addr a = t.lines[30];
         const int slot = a.offset / kBlockSize;
         uint32_t word = 0;
         std::memcpy(&word, addrSpcPtr(t.space, lgl_addr{a.page, 64}, false) - 64 + slot / 32 * 4, sizeof word);
         word &= ~(1u << (slot % 32));
         t.Stored(lgl_addr{a.page, 0}, static_cast<size_t>(slot / 32 * 4), &word, sizeof word);
       },
       nullptr, false},
      {"a stored kind out of range",
       [](WalkLoadAheadTest& t) {
         const uint8_t kind = 200;
         t.Stored(t.lines[91], 32, &kind, 1);
       },
       nullptr, false},
      {"a stored link beyond the store",
       [](WalkLoadAheadTest& t) {
         const lgl_addr beyond{t.space->pagesMade + 3, 64};
         t.Stored(t.lines[152], 8, &beyond, sizeof beyond);
       },
       nullptr, false},
  };
  std::vector<std::string> plain;
  for (int l = 0; l < kAheadLayers; ++l)
    for (int i = l; i < kAheadLines; i += kAheadLayers) plain.push_back(std::to_string(i));
  int run = 0;
  for (const AheadCase& c : cases)
    for (const bool onStream : {false, true}) {
      if (onStream && !c.onStream) continue;
      SCOPED_TRACE(std::string(c.name) + (onStream ? ", on a stream" : ", on a file"));
      std::vector<std::string> walked[2];
      for (int ahead = 0; ahead < 2; ++ahead) {
        SetWalkFetchAhead(ahead != 0);
        MakeAndOpen("W" + std::to_string(run++) + ".kvd", onStream);
        if (HasFatalFailure()) return;
        if (c.stored) c.stored(*this);
        walked[ahead] = Walked([&](int n) {
          if (c.during) c.during(*this, n);
        });
      }
      EXPECT_EQ(walked[1], walked[0]);
      if (!c.stored && !c.during) {
        ASSERT_EQ(walked[0].size(), plain.size());
        for (size_t k = 0; k < plain.size(); ++k)
          EXPECT_NE(walked[0][k].find(" k" + std::to_string(kEntLine) + " " + plain[k] + ".000000,"), std::string::npos)
              << walked[0][k];
      }
      if (c.stored) {
        EXPECT_LT(walked[0].size(), plain.size());
      }
    }
}

}  // namespace
}  // namespace krvn
