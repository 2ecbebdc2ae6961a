// File > New with the name of a drawing that another running copy of the
// program holds open and has not saved yet: nothing opens and a notice says
// who has it. The other copy is a process of its own holding the in-use
// file's lock, as a running window holds it.
#include <QtCore/QProcess>

#include <filesystem>
#include <memory>

#include "core/messages.h"
#include "files/drawing_names.h"
#include "files/lock_file.h"
#include "platform/paths.h"
#include "shell/drawing_windows.h"
#include "shell/drawform.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class NewDrawingInUseWindowTest : public RealWindowTest {
 protected:
  void TearDown() override {
    if (holder_) {
      holder_->closeWriteChannel();  // the holder ends when its input does
      holder_->waitForFinished(5000);
      holder_.reset();
    }
    RealWindowTest::TearDown();
  }
  // Another process takes the lock of the in-use file and keeps it until
  // its input closes.
  void HoldElsewhere(const std::string& nativeLock) {
    holder_ = std::make_unique<QProcess>();
    holder_->start("python3", {"-c",
                               "import fcntl, os, sys\n"
                               "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                               "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                               "print('held', flush=True)\n"
                               "sys.stdin.read()\n",
                               QString::fromStdString(nativeLock)});
    ASSERT_TRUE(holder_->waitForStarted(5000));
    ASSERT_TRUE(holder_->waitForReadyRead(5000));
    ASSERT_EQ(holder_->readLine().trimmed().toStdString(), "held");
  }
  std::unique_ptr<QProcess> holder_;
};

TEST_F(NewDrawingInUseWindowTest, ANameAnotherRunningCopyHoldsUnsavedOpensNothingAndSaysWhoHasIt) {
  ASSERT_NE(newDrawing("First.kvd"), nullptr);
  const std::string native = drawingFile("Held.kvd");
  const std::string name = platform::FromNativePath(native);
  // The other copy made the drawing new and has not saved it: its in-use
  // file exists, the drawing does not.
  { platform::FileDescriptor written = CreateLockFile(name); ASSERT_TRUE(written.valid()); }
  ASSERT_FALSE(std::filesystem::exists(native));
  HoldElsewhere(platform::ToNativePath(LockFileName(name)));

  const size_t windows = DrawingWindows().size();
  dialogs.clear();
  answerFileDialog(native);
  menu("mNew");
  EXPECT_EQ(DrawingWindows().size(), windows) << "nothing opens";
  EXPECT_EQ(FindDrawingWindow(name), nullptr);
  ASSERT_EQ(dialogs.size(), 1u) << "one notice";
  const std::string& text = dialogs.front().text;
  EXPECT_NE(text.find(msg_get(kMsgInUseBy)), std::string::npos) << text;
  EXPECT_NE(text.find(CurrentUserName()), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(native)) << "no drawing is written under the held name";
}

}  // namespace
}  // namespace krvn::test
