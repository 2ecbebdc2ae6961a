#include <gtest/gtest.h>

#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

#include "core/message_lines.h"
#include "core/messages.h"
#include "platform/dialogs.h"
#include "shell/application.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"
#include "controls/message_dialogs.h"
#include "shell/shell_test.h"
#include "shell/splash_screen.h"
#include "core/version_info.h"

namespace krvn {
namespace {

class MainWindowTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSupportFiles();
    window = std::make_unique<TfTalvex>();
  }
  void TearDown() override {
    window.reset();
    ShellTest::TearDown();
  }
  std::unique_ptr<TfTalvex> window;
};

TEST_F(MainWindowTest, ThePanelsShowTheMessageAndErrorLines) {
  EXPECT_EQ(window->windowTitle().toStdString(), "Korvane 21");
  window->ShowPromptIcon(true);
  wrtmsg("Pick a point", false);
  wrterr("Nothing found", true);
  EXPECT_EQ(window->findChild<QLabel*>("PanelMessage")->text().toStdString(), "  Pick a point");
  EXPECT_EQ(window->findChild<QLabel*>("PanelError")->text().toStdString(), "  Nothing found");
  EXPECT_FALSE(window->PromptIconShown());  // a new message shows the information picture
  // Writing a message gives the keyboard back from the input field.
  window->SetInputFieldMode(true);
  EXPECT_TRUE(window->inputFieldVisible());
  wrtmsg("Next", false);
  EXPECT_FALSE(window->inputFieldVisible());
  EXPECT_EQ(AppMessageHookMode(), 1);
}

TEST_F(MainWindowTest, HandedOverArgumentsOpenInOrder) {
  // Names without a file: each becomes a new drawing of that name.
  struct Opener : FileHandoffTargets {
    bool OpenDrawing(const std::string& file, const std::string&, bool create, bool) override {
      if (create) opened.push_back(file);
      return true;
    }
    std::vector<std::string> opened;
  } opener;
  SetFileHandoffTargets(&opener);
  window->ReceiveArgument("\\nowhere\\a.kvd");
  window->ReceiveArgument("\\nowhere\\b.kvd");
  SetFileHandoffTargets(nullptr);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"\\nowhere\\a.kvd", "\\nowhere\\b.kvd"}));
  EXPECT_TRUE(window->PendingDrawings().empty());
}

TEST_F(MainWindowTest, ClosingWithoutDrawingsAndTheSessionQuestion) {
  EXPECT_TRUE(window->CloseAllDrawings());
  EXPECT_EQ(CloseAllState(), 4);
  dialogAnswers = {platform::kMrCancel, platform::kMrYes};
  EXPECT_FALSE(window->QueryEndSession());
  EXPECT_TRUE(window->QueryEndSession());
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtConfirmation);
  EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNoCancel);
  // An import or export in progress keeps the window open.
  window->show();
  SetCommandProgressState(10);
  EXPECT_FALSE(window->close());
  SetCommandProgressState(0);
  EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, EnableUIGreysTheMenuBar) {
  window->EnableUI(false);
  for (QAction* a : window->KorvaneMenu()->actions()) EXPECT_FALSE(a->isEnabled());
  window->EnableUI(true);
  // Hidden menus of the other modes count as disabled until they show.
  for (QAction* a : window->KorvaneMenu()->actions()) EXPECT_EQ(a->isEnabled(), a->isVisible());
  window->SetMenuMode(kMenuModeDrawing);
  EXPECT_TRUE(window->FindMenuItem("mFile", false)->isEnabled());
}

TEST_F(MainWindowTest, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn) {
  struct Thrower : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw std::runtime_error("broken handler");
      return QObject::event(e);
    }
  } thrower;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&thrower);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "broken handler");
  EXPECT_EQ(dialogs[0].kind, platform::kMtError);
  EXPECT_EQ(dialogs[0].buttons, platform::kMbOK);
}

class MessageDialogTest : public test::ShellTest {
 protected:
  // Shows the message dialog and answers it by pressing the button captioned
  // by message `press` (0: closes it with Escape); the captions shown.
  int show(const std::string& text, int type, int buttons, int press, std::vector<std::string>* captions = nullptr,
           QSize* size = nullptr) {
    whenModalShows([=](QWidget* w) {
      auto* d = qobject_cast<QDialog*>(w);
      if (captions)
        for (QPushButton* b : d->findChildren<QPushButton*>()) captions->push_back(b->text().toStdString());
      if (size) *size = d->size();
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (press && b->text().toStdString() == msg_get(press)) return b->click();
      d->reject();
    });
    return BuildMessageDialog(text, type, buttons, -1, -1, 0);
  }
};

TEST_F(MessageDialogTest, ButtonsInTheirOrderWithTheirResults) {
  setMessageTexts("KrvnWin.Msg", {{4520, "OK"}, {4521, "Cancel"}, {4522, "Yes"}, {4523, "No"}, {4528, "No to All"},
                                  {4529, "Yes to All"}, {4534, "Confirm"}});
  std::vector<std::string> captions;
  EXPECT_EQ(show("Save?", platform::kMtConfirmation, 779, 4528, &captions), platform::kMrNoToAll);
  EXPECT_EQ(captions, (std::vector<std::string>{"Yes", "No", "Cancel", "No to All", "Yes to All"}));
  EXPECT_EQ(show("Save?", platform::kMtConfirmation, platform::kMbYesNo, 4522), platform::kMrYes);
  EXPECT_EQ(show("Done.", platform::kMtInformation, platform::kMbOK, 4520), platform::kMrOk);
  // Closed without a button; also the only way out of a dialog without buttons.
  EXPECT_EQ(show("Stop.", platform::kMtWarning, 0, 0), platform::kMrCancel);
}

TEST_F(MessageDialogTest, LongTextsWrapAndManyButtonsWiden) {
  QSize one, many, wrapped;
  show("Short.", platform::kMtError, platform::kMbOK, 0, nullptr, &one);
  show("Short.", platform::kMtError, 779 | platform::kMbOK | platform::kMbRetry, 0, nullptr, &many);
  EXPECT_GT(many.width(), one.width());
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += "word ";
  show(longText, platform::kMtError, platform::kMbOK, 0, nullptr, &wrapped);
  EXPECT_GT(wrapped.height(), one.height());
}

TEST_F(MessageDialogTest, InputQuery) {
  std::string value = "old";
  whenModalShows([](QWidget* w) {
    w->findChild<QLineEdit*>("Edit")->setText("new");
    w->findChild<QPushButton*>("OK")->click();
  });
  EXPECT_TRUE(InputQueryDialog("Caption", "Name:", value));
  EXPECT_EQ(value, "new");
  whenModalShows([](QWidget* w) {
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit")->maxLength(), 255);
    w->findChild<QLineEdit*>("Edit")->setText("other");
    qobject_cast<QDialog*>(w)->reject();  // Escape
  });
  EXPECT_FALSE(InputQueryDialog("Caption", "Name:", value));
  EXPECT_EQ(value, "new");
}

class SplashAndVersionTest : public test::ShellTest {};

TEST_F(SplashAndVersionTest, SplashTimeIsAtLeast750Ms) {
  EXPECT_EQ(SplashDisplayMs(), 2500);
  for (const auto& [text, ms] : std::vector<std::pair<std::string, int>>{{"100", 750}, {"0", 750}, {"4000", 4000}}) {
    writeFile("KRVNWIN.Ini", "[General]\r\nSplash Screen=" + text + "\r\n");
    EXPECT_EQ(SplashDisplayMs(), ms) << text;
  }
}

TEST_F(SplashAndVersionTest, EveryCloseFadesOutFirst) {
  TSplashScreen splash;
  splash.show();
  EXPECT_EQ(splash.Phase(), 0);
  EXPECT_FALSE(splash.close());
  EXPECT_EQ(splash.Phase(), 1);
  EXPECT_EQ(splash.Alpha(), 255);
  EXPECT_TRUE(splash.isVisible());
}

TEST_F(SplashAndVersionTest, VersionTexts) {
  EXPECT_EQ(Korvane_Version(), 210308);
  EXPECT_EQ(VersionText(), "Version: 21.03.08.00");
  EXPECT_EQ(ProductTitle(), "Korvane 21");
  EXPECT_STREQ(VersionKeyName(vtLegalTradeMark), "LegalTradeMark");
  EXPECT_EQ(VersionBlockValue("LegalTrademark"), "");  // another spelling names no key
  EXPECT_EQ(TrpVersionInfo().ProductVersion(), "21.03.08.00");
}

}  // namespace
}  // namespace krvn
