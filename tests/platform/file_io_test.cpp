#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/file_io.h"
#include "platform/mapped_file.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn::platform {
namespace {

class FileIoTest : public test::KrvnTest {};

TEST(FileIo, ErrnoBecomesTheWindowsCode) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {0, 0},         {ENOENT, 2},   {ENOTDIR, 3},   {EMFILE, 4},   {ENFILE, 4},
      {EACCES, 5},    {EPERM, 5},    {EISDIR, 5},    {EBADF, 6},    {ENOMEM, 8},
      {ENXIO, 15},    {EROFS, 19},   {ESPIPE, 25},   {EIO, 31},     {ETXTBSY, 32},
      {EAGAIN, 33},   {ENOSPC, 112}, {EFBIG, 112},   {EDQUOT, 112}, {EEXIST, 80},
      {EINVAL, 87},   {EPIPE, 109},  {EILSEQ, 123},  {ENOTEMPTY, 145},
      {EBUSY, 170},   {ENAMETOOLONG, 206},           {ENOSYS, 50},  {EOPNOTSUPP, 50},
      {ELOOP, 31},  // anything else is a general failure
  };
  for (const Case& c : cases) EXPECT_EQ(WinErrorFromErrno(c.err), c.code) << "errno " << c.err;
}

TEST_F(FileIoTest, TheDescriptorIsClosedOnceByItsLastOwner) {
  int raw = -1;
  {
    FileDescriptor a = OpenFile(nativePath("KRVNWIN.Ini"), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(a.valid());
    raw = a.get();
    FileDescriptor b(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), raw);
    FileDescriptor c;
    c = std::move(b);
    EXPECT_EQ(c.get(), raw);
    // Letting go of a descriptor on an error path keeps the error.
    errno = ENOSPC;
    b.reset();
    a.reset();
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_NE(::fcntl(raw, F_GETFD), -1) << "closed while still owned";
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);

  FileDescriptor missing = OpenFile(nativePath("no such file"), O_RDONLY);
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(errno, ENOENT);
}

// The resident size of the mapping that starts at view, from the process's
// own map (kB); -1 when it is not found.
long MappingRssKb(const uint8_t* view) {
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool in = false;
  const unsigned long start = reinterpret_cast<unsigned long>(view);
  while (std::getline(maps, line)) {
    unsigned long a = 0, b = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &a, &b) == 2 && line.find(' ') < line.find(':')) {
      in = a == start;
      continue;
    }
    if (in && line.rfind("Rss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  }
  return -1;
}

// A drawing's view that the store no longer reads lets its pages go, and a
// pointer into it still reads the file's bytes.
TEST_F(FileIoTest, AViewLetsItsPagesGoAndStillReadsTheFile) {
  constexpr size_t kBytes = 8u << 20;
  std::string bytes(kBytes, '\0');
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
  writeFile("big.bin", bytes);
  FileDescriptor fd = OpenFile(nativePath("big.bin"), O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(fd.valid());
  const uint8_t* view = MapFileForReading(fd.get(), kBytes);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, bytes.data(), kBytes), 0);
  EXPECT_GE(MappingRssKb(view), 7 * 1024);
  DropFileViewPages(view, kBytes);
  EXPECT_LT(MappingRssKb(view), 1024);
  EXPECT_EQ(std::memcmp(view, bytes.data(), kBytes), 0);
  DropFileViewPages(nullptr, kBytes);  // ignored
  ReleaseFileView(view, kBytes);
}

TEST_F(FileIoTest, TransfersStopAtTheEndOrAtTheFirstError) {
  writeFile("five.bin", "01234");
  FileDescriptor fd = OpenFile(nativePath("five.bin"), O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(fd.valid());
  char buf[16] = {};
  IoResult r = ReadFullAt(fd.get(), buf, 10, 2);
  EXPECT_EQ(r.bytes, 3);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(std::string(buf, 3), "234");
  r = ReadFullAt(fd.get(), buf, 4, 99);
  EXPECT_EQ(r.bytes, 0);
  EXPECT_EQ(r.error, 0);
  // Writing to a descriptor opened for reading fails before the first byte.
  r = WriteFullAt(fd.get(), "x", 1, 0);
  EXPECT_EQ(r.bytes, 0);
  EXPECT_EQ(r.error, EBADF);
  r = WriteFull(fd.get(), "x", 1);
  EXPECT_EQ(r.error, EBADF);
  EXPECT_EQ(ReadFullAt(-1, buf, 1, 0).error, EBADF);
}

// A signal handler installed without SA_RESTART, so blocking calls of the
// thread it hits fail with EINTR.
std::atomic<int> gSignals{0};
void CountSignal(int) { ++gSignals; }

TEST(FileIo, APipeIsReadToItsEndThroughShortReadsAndInterruptions) {
  struct sigaction action = {}, previous = {};
  action.sa_handler = &CountSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor readEnd(fds[0]), writeEnd(fds[1]);

  std::string got;
  int rc = -1;
  std::thread reader([&] { rc = ReadToEnd(readEnd.get(), got, 100); });
  // Each pause leaves the reader blocked in read when the signal comes.
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  gSignals = 0;
  pause();
  ::pthread_kill(reader.native_handle(), SIGUSR1);
  pause();
  ASSERT_EQ(WriteFull(writeEnd.get(), "abc", 3).bytes, 3);
  pause();
  ::pthread_kill(reader.native_handle(), SIGUSR1);
  pause();
  ASSERT_EQ(WriteFull(writeEnd.get(), "defg", 4).bytes, 4);
  writeEnd.reset();
  reader.join();
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_EQ(gSignals, 2);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(got, "abcdefg");
}

TEST(FileIo, ReadingToTheEndStopsAtTheLimit) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor readEnd(fds[0]), writeEnd(fds[1]);
  ASSERT_EQ(WriteFull(writeEnd.get(), "0123456789", 10).error, 0);
  writeEnd.reset();
  std::string got = "old";
  EXPECT_EQ(ReadToEnd(readEnd.get(), got, 9), ENOMEM);
  EXPECT_TRUE(got.empty());
}

TEST_F(FileIoTest, AReplacedFileKeepsItsPermissions) {
  writeFile("kept.ini", "old");
  ASSERT_EQ(::chmod(nativePath("kept.ini").c_str(), 0640), 0);
  ASSERT_EQ(ReplaceFile(nativePath("kept.ini"), "new content"), 0);
  EXPECT_EQ(readFile("kept.ini"), "new content");
  struct stat st;
  ASSERT_EQ(::stat(nativePath("kept.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(nativePath("kept.ini.krvn-tmp")));
}

// A file size limit makes the first write short and the next one fail, as a
// disk that fills up during a save does.
TEST_F(FileIoTest, AFailedWriteLeavesTheOldFileInPlace) {
  writeFile("drawing.dat", "the user's work");
  const std::string big(5000, 'x');

  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  FileDescriptor fd = OpenFile(nativePath("direct.dat"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  const IoResult direct = fd.valid() ? WriteFull(fd.get(), big.data(), big.size()) : IoResult{};
  const int replaced = WriteWholeFile(programDir() + "drawing.dat", big);

  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(fd.valid());
  EXPECT_EQ(direct.bytes, 1000);
  EXPECT_EQ(direct.error, EFBIG);
  EXPECT_EQ(replaced, kErrDiskFull);
  EXPECT_EQ(readFile("drawing.dat"), "the user's work");
  EXPECT_FALSE(std::filesystem::exists(nativePath("drawing.dat.krvn-tmp")));
}

}  // namespace
}  // namespace krvn::platform
