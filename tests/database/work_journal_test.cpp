// The journal beside a working file, read as the next start reads it after
// a crash: the pages the drawing held at its last commit come back, pages
// made since go, and an image the crash cut short is left alone.
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "database/work_journal.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class WorkJournalTest : public test::KrvnTest {
 protected:
  static std::string Pages(const std::string& fill) {
    std::string out;
    for (char c : fill) out += std::string(8192, c);
    return out;
  }
  // Writes one page of the working file as the store does: the journal
  // hears of it first.
  // The working file's read mapping, where the store has one, gives the
  // journal the page's image.
  void WritePage(WorkJournal& j, int fd, int page, char c, const uint8_t* view = nullptr, size_t viewBytes = 0) {
    const std::string bytes(8192, c);
    EXPECT_TRUE(j.BeforeWrite(fd, int64_t{page} * 8192, 8192, bytes.data(), view, viewBytes));
    ASSERT_EQ(platform::WriteFullAt(fd, bytes.data(), bytes.size(), int64_t{page} * 8192).bytes, 8192);
  }
};

TEST_F(WorkJournalTest, ACrashLeavesTheWorkingFileAsItsLastCommitMadeIt) {
  const std::string work = path("Plan.kvw");
  const struct {
    const char* what;
    bool commitAfter;    // the edit was committed before the crash
    bool tornEntry;      // the crash cut an image as it was kept
    std::string result;  // the working file the next start finds
  } cases[] = {
      {"crash in the middle of an edit", false, false, Pages("abc")},
      {"crash as an image was kept", false, true, Pages("abc")},
      {"crash after the commit", true, false, Pages("aXcY")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("Plan.kvw", Pages("abc"));
    std::unique_ptr<WorkJournal> j = WorkJournal::Start(work, 3, path("Plan.kvd"));
    ASSERT_NE(j, nullptr);
    const platform::FileDescriptor fd =
        platform::OpenFile(platform::ToNativePath(work), platform::FileAccess::ReadWrite);
    ASSERT_TRUE(fd.valid());
    // A committed page given its own bytes again: nothing to keep or write.
    const std::string same(8192, 'a');
    EXPECT_FALSE(j->BeforeWrite(fd.get(), 0, 8192, same.data()));
    WritePage(*j, fd.get(), 1, 'X');
    WritePage(*j, fd.get(), 1, 'X');  // kept once
    WritePage(*j, fd.get(), 3, 'Y');  // a page made since: nothing to keep
    EXPECT_EQ(j->KeptPages(), 1);
    if (c.commitAfter) {
      ASSERT_TRUE(j->Commit(4, true));
    }
    if (c.tornEntry) {
      const std::string half(3000, 'Z');
      const int64_t end = platform::FileSize(WorkJournalName(work));
      const platform::FileDescriptor jf =
          platform::OpenFile(platform::ToNativePath(WorkJournalName(work)), platform::FileAccess::ReadWrite);
      ASSERT_EQ(platform::WriteFullAt(jf.get(), half.data(), half.size(), end).bytes, 3000);
    }
    j.reset();  // the process ends: the journal stays

    WorkJournalFacts facts;
    EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Restored);
    EXPECT_EQ(facts.drawingName, path("Plan.kvd"));
    EXPECT_EQ(facts.unsaved, c.commitAfter);
    EXPECT_TRUE(readFile("Plan.kvw") == c.result);
    // The head stays with the working file until that is dealt with: a
    // start that ends before finds the same file and the same facts.
    EXPECT_EQ(platform::FileSize(WorkJournalName(work)), 512);
    EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Restored);
    EXPECT_EQ(facts.drawingName, path("Plan.kvd"));
    EXPECT_EQ(facts.unsaved, c.commitAfter);
    EXPECT_TRUE(readFile("Plan.kvw") == c.result);
    platform::DeleteFile(WorkJournalName(work));
  }

  // No journal: nothing to say, the file as it is. A journal that could not
  // keep an image (a full disk): the working file is not to be trusted.
  WorkJournalFacts facts;
  EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::None);
  std::unique_ptr<WorkJournal> j = WorkJournal::Start(work, 4, path("Plan.kvd"));
  ASSERT_NE(j, nullptr);
  j->BeforeWrite(-1, 0, 8192);  // the image cannot be read
  j.reset();
  EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Broken);
}

// The journal names the file it was committed with. Another file put under
// the working file's name (a purge in place killed before the new file got
// a journal of its own) is left as it is, and the journal goes; a journal
// that a build before the file's identity was kept left is still read.
TEST_F(WorkJournalTest, AJournalIsAppliedOnlyToTheFileItWasCommittedWith) {
  const std::string work = path("Plan.kvw");
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "another file under the name" : "a journal of an older build");
    writeFile("Plan.kvw", Pages("abc"));
    std::unique_ptr<WorkJournal> j = WorkJournal::Start(work, 3, path("Plan.kvd"));
    ASSERT_NE(j, nullptr);
    const platform::FileDescriptor fd =
        platform::OpenFile(platform::ToNativePath(work), platform::FileAccess::ReadWrite);
    ASSERT_TRUE(fd.valid());
    ASSERT_TRUE(j->Commit(3, true, replaced ? fd.get() : -1));
    WritePage(*j, fd.get(), 1, 'X');
    j.reset();
    if (replaced) {
      writeFile("Copy.kvw", Pages("pq"));
      ASSERT_EQ(platform::RenameFile(path("Copy.kvw"), work), 0);
    } else {
      // The head as that build wrote it: the name right after the counts.
      std::string head = readFile("Plan.kvw.jnl").substr(0, 512);
      head[7] = '2';
      const std::string name = path("Plan.kvd");
      std::string older = head.substr(0, 20);
      const int32_t n = static_cast<int32_t>(name.size());
      older.append(reinterpret_cast<const char*>(&n), sizeof n);
      older += name;
      older.resize(512, '\0');
      const platform::FileDescriptor jf =
          platform::OpenFile(platform::ToNativePath(WorkJournalName(work)), platform::FileAccess::ReadWrite);
      ASSERT_EQ(platform::WriteFullAt(jf.get(), older.data(), older.size(), 0).bytes, 512);
    }
    WorkJournalFacts facts;
    EXPECT_EQ(RollBackWorkFile(work, facts), replaced ? JournalRollBack::None : JournalRollBack::Restored);
    EXPECT_EQ(facts.drawingName, path("Plan.kvd"));
    EXPECT_TRUE(readFile("Plan.kvw") == (replaced ? Pages("pq") : Pages("abc")));
    EXPECT_EQ(platform::FileExists(WorkJournalName(work)), !replaced);
    platform::DeleteFile(WorkJournalName(work));
  }
}

// A large edit keeps more images than the journal's first reserved room
// holds, and a second commit's images go over the first one's: each crash
// gives back the pages of the commit before it, byte for byte.
TEST_F(WorkJournalTest, ImagesBeyondTheFirstRoomAndOverAnOlderCommitsComeBackWhole) {
  const std::string work = path("Large.kvw");
  constexpr int kPages = 700;
  std::string original;
  for (int p = 0; p < kPages; ++p) {
    std::string page(8192, static_cast<char>('a' + p % 26));
    std::memcpy(page.data(), &p, sizeof p);
    original += page;
  }
  writeFile("Large.kvw", original);
  std::unique_ptr<WorkJournal> j = WorkJournal::Start(work, kPages, path("Large.kvd"));
  ASSERT_NE(j, nullptr);
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(work), platform::FileAccess::ReadWrite);
  ASSERT_TRUE(fd.valid());
  for (int p = 0; p < kPages; ++p) WritePage(*j, fd.get(), p, '#');
  EXPECT_EQ(j->KeptPages(), kPages);
  ASSERT_TRUE(j->Commit(kPages, true, fd.get()));
  const std::string committed = readFile("Large.kvw");
  // Fewer images this time: the older commit's stay behind them.
  for (int p = 0; p < kPages; p += 3) WritePage(*j, fd.get(), p, '%');
  j.reset();
  WorkJournalFacts facts;
  EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Restored);
  EXPECT_TRUE(readFile("Large.kvw") == committed);
  EXPECT_TRUE(committed == std::string(static_cast<size_t>(kPages) * 8192, '#'));

  // And before any commit: the file as the journal started with it.
  writeFile("Large.kvw", original);
  j = WorkJournal::Start(work, kPages, path("Large.kvd"));
  ASSERT_NE(j, nullptr);
  const platform::FileDescriptor again =
      platform::OpenFile(platform::ToNativePath(work), platform::FileAccess::ReadWrite);
  for (int p = kPages - 1; p >= 0; --p) WritePage(*j, again.get(), p, '!');
  j.reset();
  EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Restored);
  EXPECT_TRUE(readFile("Large.kvw") == original);
}

// The journal's file cut shorter under its mapping (by someone else, or a
// disk that could not give the page back) as an image goes in, from the
// working file's mapping or read from the file: the journal is broken, as
// when a write of it fails, the working file's write goes ahead, and the
// program goes on. The next commit maps the journal's room anew and keeps
// images again.
TEST_F(WorkJournalTest, AJournalCutUnderItsMappingIsBrokenAndTheWorkGoesOn) {
  const std::string work = path("Cut.kvw");
  writeFile("Cut.kvw", Pages("abcd"));
  std::unique_ptr<WorkJournal> j = WorkJournal::Start(work, 4, path("Cut.kvd"));
  ASSERT_NE(j, nullptr);
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(work), platform::FileAccess::ReadWrite);
  ASSERT_TRUE(fd.valid());
  constexpr size_t kBytes = 4 * 8192;
  void* mapped = ::mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, fd.get(), 0);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto* view = static_cast<const uint8_t*>(mapped);
  WritePage(*j, fd.get(), 0, 'P', view, kBytes);
  // The image went into the room reserved and mapped for it.
  ASSERT_EQ(platform::FileSize(WorkJournalName(work)), 256 << 10);
  {
    const platform::FileDescriptor jf =
        platform::OpenFile(platform::ToNativePath(WorkJournalName(work)), platform::FileAccess::ReadWrite);
    ASSERT_EQ(platform::SetFileSize(jf.get(), 512), 0);
  }
  WritePage(*j, fd.get(), 1, 'Q', view, kBytes);
  WritePage(*j, fd.get(), 2, 'R');
  EXPECT_EQ(j->KeptPages(), 1);
  EXPECT_TRUE(readFile("Cut.kvw") == Pages("PQRd"));
  // A crash now leaves nothing the next start could trust (a broken
  // journal's working file is left alone).
  WorkJournalFacts facts;
  EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Broken);
  EXPECT_TRUE(readFile("Cut.kvw") == Pages("PQRd"));

  ASSERT_TRUE(j->Commit(4, true, fd.get()));
  WritePage(*j, fd.get(), 3, 'S', view, kBytes);
  WritePage(*j, fd.get(), 1, 'T');
  EXPECT_EQ(j->KeptPages(), 2);
  j.reset();
  ::munmap(mapped, kBytes);
  EXPECT_EQ(RollBackWorkFile(work, facts), JournalRollBack::Restored);
  EXPECT_TRUE(readFile("Cut.kvw") == Pages("PQRd"));
}

}  // namespace
}  // namespace krvn
