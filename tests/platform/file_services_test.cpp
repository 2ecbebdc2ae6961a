#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/directory_list.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/file_status.h"
#include "support/krvn_test.h"

namespace krvn::platform {
namespace {

class FileServicesTest : public test::KrvnTest {};

// Callers outside this layer name no system flags: what they ask for must be
// exactly the flags the open used to be given.
TEST_F(FileServicesTest, AccessAndOptionsOpenWithTheSystemsFlags) {
  const std::string file = nativePath("open.bin");
  struct Case {
    FileAccess access;
    unsigned options;
    int accmode;
    int nonBlocking;
    bool closeOnExec;
  } cases[] = {
      {FileAccess::Write, kOpenCreate | kOpenTruncate, O_WRONLY, 0, true},
      {FileAccess::Read, 0, O_RDONLY, 0, true},
      {FileAccess::ReadWrite, kOpenNonBlocking, O_RDWR, O_NONBLOCK, true},
      {FileAccess::Write, kOpenInheritable, O_WRONLY, 0, false},
  };
  for (const Case& c : cases) {
    const FileDescriptor fd = OpenFile(file, c.access, c.options);
    ASSERT_TRUE(fd.valid()) << static_cast<int>(c.access) << " " << c.options;
    const int fl = ::fcntl(fd.get(), F_GETFL);
    EXPECT_EQ(fl & O_ACCMODE, c.accmode);
    EXPECT_EQ(fl & O_NONBLOCK, c.nonBlocking);
    EXPECT_EQ((::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC) != 0, c.closeOnExec);
  }
  // Exclusive creation refuses an existing file with the system's error.
  errno = 0;
  EXPECT_FALSE(OpenFile(file, FileAccess::Write, kOpenCreate | kOpenExclusive).valid());
  EXPECT_EQ(errno, EEXIST);
  // A link as the last name is refused when asked.
  ASSERT_EQ(::symlink(file.c_str(), nativePath("link.bin").c_str()), 0);
  EXPECT_TRUE(OpenFile(nativePath("link.bin"), FileAccess::Read).valid());
  EXPECT_FALSE(OpenFile(nativePath("link.bin"), FileAccess::Read, kOpenNoFollow).valid());
  EXPECT_EQ(errno, ELOOP);
  EXPECT_TRUE(FlagsAskForWriting(O_RDWR));
  EXPECT_FALSE(FlagsAskForWriting(O_RDONLY));
  EXPECT_EQ(WithCloseOnExec(O_RDONLY), O_RDONLY | O_CLOEXEC);
}

TEST_F(FileServicesTest, StatusListingAndUniqueNamesAgreeWithTheFileSystem) {
  const std::string file = nativePath("status.bin");
  {
    const FileDescriptor fd = OpenFile(file, FileAccess::Write, kOpenCreate | kOpenTruncate);
    ASSERT_EQ(WriteFull(fd.get(), "12345", 5).error, 0);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  FileStatus byPath, byLink, byFile;
  ASSERT_EQ(StatusOfPath(file, byPath), 0);
  ASSERT_EQ(StatusOfLink(file, byLink), 0);
  const FileDescriptor fd = OpenFile(file, FileAccess::Read);
  ASSERT_EQ(StatusOfFile(fd.get(), byFile), 0);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  for (const FileStatus& s : {byPath, byLink, byFile}) {
    EXPECT_TRUE(s.IsRegular());
    EXPECT_EQ(s.size, 5);
    EXPECT_EQ(s.permissions, 0444);
    EXPECT_FALSE(s.OwnerMayWrite());
    EXPECT_EQ(s.number, static_cast<uint64_t>(st.st_ino));
    EXPECT_EQ(s.modified.seconds, st.st_mtim.tv_sec);
    EXPECT_EQ(s.modified.nanoseconds, st.st_mtim.tv_nsec);
    EXPECT_EQ(s.changed.nanoseconds, st.st_ctim.tv_nsec);
    EXPECT_TRUE(s.SameFileAs(byPath));
  }
  FileStatus folder;
  ASSERT_EQ(StatusOfPath(programDirNative(), folder), 0);
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_FALSE(folder.SameFileAs(byPath));
  EXPECT_EQ(StatusOfPath(nativePath("missing"), folder), ENOENT);

  std::string pattern = nativePath("unique-XXXXXX.tmp");
  const std::string before = pattern;
  const FileDescriptor unique = CreateUniqueFile(pattern, 4);
  ASSERT_TRUE(unique.valid());
  EXPECT_NE(pattern, before);
  EXPECT_EQ(pattern.size(), before.size());
  EXPECT_EQ(pattern.substr(pattern.size() - 4), ".tmp");

  std::vector<std::string> names;
  ASSERT_EQ(ListFolder(programDirNative(), names), 0);
  const std::string uniqueName = pattern.substr(pattern.rfind('/') + 1);
  for (const std::string& n : {std::string("."), std::string(".."), std::string("status.bin"), uniqueName})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_EQ(ListFolder(nativePath("missing"), names), ENOENT);
}

TEST_F(FileServicesTest, AWholeFileLockIsSeenByAnotherOpenOnly) {
  const std::string file = nativePath("locked.bin");
  const FileDescriptor holder = OpenFile(file, FileAccess::ReadWrite, kOpenCreate);
  ASSERT_TRUE(holder.valid());
  const FileDescriptor other = OpenFile(file, FileAccess::ReadWrite);
  EXPECT_FALSE(WholeFileLockedElsewhere(other.get()));
  ASSERT_TRUE(LockWholeFile(holder.get()));
  EXPECT_TRUE(WholeFileLockedElsewhere(other.get()));
  EXPECT_FALSE(WholeFileLockedElsewhere(holder.get()));
  EXPECT_FALSE(LockWholeFile(other.get()));
  // The advisory lock is of another kind and taken once.
  EXPECT_TRUE(TryExclusiveLock(holder.get()));
  EXPECT_FALSE(TryExclusiveLock(other.get()));
}

}  // namespace
}  // namespace krvn::platform
