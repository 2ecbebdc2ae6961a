#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QLocalSocket>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/single_instance.h"

namespace krvn::platform {
namespace {

void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char arg0[] = "platform_tests";
  static char* argv[] = {arg0, nullptr};
  new QCoreApplication(argc, argv);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureCoreApplication();
    name = "krvntest-single-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // Serves events until the receiver has n texts or a second has passed.
  void serve(size_t n) {
    QElapsedTimer t;
    t.start();
    while (received.size() < n && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
  }
  // Raw bytes written to the running instance, as a faulty or hostile peer would.
  void sendRaw(const std::string& bytes) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(name));
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write(bytes.data(), static_cast<qint64>(bytes.size()));
    s.waitForBytesWritten(1000);
    s.disconnectFromServer();
  }
  std::string name;
  std::vector<std::string> received;
};

TEST_F(SingleInstanceTest, TheSecondHandsOverInOrder) {
  SingleInstance first(name);
  ASSERT_TRUE(first.Claim());
  first.SetReceiver([this](const std::string& t) { received.push_back(t); });
  SingleInstance second(name);
  EXPECT_FALSE(second.Claim());
  EXPECT_TRUE(second.HandOver({"one.kvd", "", "two \xE9.kvd"}));
  serve(3);
  EXPECT_EQ(received, (std::vector<std::string>{"one.kvd", "", "two \xE9.kvd"}));
}

TEST_F(SingleInstanceTest, LongAndIncompleteMessagesAreDropped) {
  SingleInstance first(name);
  ASSERT_TRUE(first.Claim());
  first.SetReceiver([this](const std::string& t) { received.push_back(t); });
  const std::string limit(kMaxHandOverBytes, 'a');
  sendRaw(EncodeHandOver("kept") + EncodeHandOver(limit));
  serve(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].size(), limit.size());
  received.clear();
  // Longer than the limit: it and whatever follows it on that connection.
  sendRaw(EncodeHandOver(std::string(kMaxHandOverBytes + 1, 'b')) + EncodeHandOver("after"));
  // Cut short by the close.
  sendRaw(EncodeHandOver("whole").substr(0, 6));
  sendRaw(EncodeHandOver("next"));
  serve(1);
  EXPECT_EQ(received, std::vector<std::string>{"next"});
  // The sender never sends what the receiver would drop.
  SingleInstance second(name);
  EXPECT_FALSE(second.HandOver({std::string(kMaxHandOverBytes + 1, 'c')}));
}

// Nobody answers and the name cannot be taken: the program runs all the
// same (it used to end at once, silently, as if another instance ran).
TEST_F(SingleInstanceTest, AStartWhoseNameIsTakenByAFolderStillRuns) {
  const QString path = QDir::tempPath() + "/" + QString::fromStdString(name);
  ASSERT_TRUE(QDir().mkpath(path));
  SingleInstance first(name);
  EXPECT_TRUE(first.Claim());
  QDir(path).removeRecursively();
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver) {
  // A socket file whose owner is gone.
  const std::string path = (QDir::tempPath() + "/").toStdString() + name;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  SingleInstance next(name);
  EXPECT_TRUE(next.Claim());
  next.SetReceiver([this](const std::string& t) { received.push_back(t); });
  SingleInstance later(name);
  EXPECT_FALSE(later.Claim());
  EXPECT_TRUE(later.HandOver({"x"}));
  serve(1);
  EXPECT_EQ(received, std::vector<std::string>{"x"});
}

TEST_F(SingleInstanceTest, TheNameComesFromProductVersionAndUserUnlessGiven) {
  ::unsetenv(kInstanceNameVariable);
  const std::string a = InstanceName("Korvane 21", "21.03.08.00");
  EXPECT_EQ(a, InstanceName("Korvane 21", "21.03.08.00"));
  EXPECT_NE(a, InstanceName("Korvane 21", "21.03.09.00"));
  EXPECT_EQ(a.find(' '), std::string::npos);
  ::setenv(kInstanceNameVariable, "mine", 1);
  EXPECT_EQ(InstanceName("Korvane 21", "21.03.08.00"), "mine");
  ::unsetenv(kInstanceNameVariable);
}

}  // namespace
}  // namespace krvn::platform
