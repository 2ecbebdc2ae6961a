// The password prompt, the permissions dialog and the PDF image settings
// dialog as real widgets: their boxes' ties, their keys and buttons, and
// what they hand back or store.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "core/drawing_state.h"
#include "files/drawing_password.h"
#include "files/password_dialog.h"
#include "plotting/pdf/pdf_dialogs.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PdfDialogsTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
  }
};

// Types into the prompt's edit once it shows, then presses the key.
void TypeThenKey(const std::string& text, int key) {
  WhenModalShows([text, key](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("EPassword"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(edit, static_cast<Qt::Key>(key));
  });
}

TEST_F(PdfDialogsTest, PasswordPromptConfirmsCutsAndCancels) {
  std::string result;
  TypeThenKey(std::string(100, 'k'), Qt::Key_Return);
  EXPECT_TRUE(AskPassword("Caption", "Label", "Hint", 81, result));
  EXPECT_EQ(result, std::string(81, 'k'));

  // Esc: false and an empty result, whatever was typed.
  TypeThenKey("typed", Qt::Key_Escape);
  result = "before";
  EXPECT_FALSE(AskPassword("Caption", "Label", "Hint", 81, result));
  EXPECT_EQ(result, "");

  // The right mouse button cancels, the middle one confirms, anywhere.
  WhenModalShows([](QWidget* w) {
    QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("EPassword")), "abc");
    QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("LblHint")), Qt::MiddleButton);
  });
  EXPECT_TRUE(AskPassword("Caption", "Label", "Hint", 81, result));
  EXPECT_EQ(result, "abc");
  WhenModalShows([](QWidget* w) {
    QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("EPassword")), "abc");
    QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("PassLabel")), Qt::RightButton);
  });
  EXPECT_FALSE(AskPassword("Caption", "Label", "Hint", 81, result));
  EXPECT_EQ(result, "");
}

TEST_F(PdfDialogsTest, PasswordPromptShowsHintPrefillAndPlainText) {
  TFPassword dialog;
  dialog.SetTexts("Caption", "Label", "The hint");
  EXPECT_EQ(dialog.LblHint()->text(), QStringLiteral("The hint"));
  EXPECT_EQ(dialog.EPassword()->echoMode(), QLineEdit::Password);
  dialog.SetText("secret");
  dialog.CBShowPass()->click();
  EXPECT_EQ(dialog.EPassword()->echoMode(), QLineEdit::Normal);
  dialog.CBShowPass()->click();
  EXPECT_EQ(dialog.EPassword()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.Text(), "secret");

  // The edit starts with the caller's text only with the prefill switch on
  // and its block off.
  const struct {
    uint8_t prefill, block;
    const char* shown;
  } cases[] = {{0, 0, ""}, {1, 0, "kept"}, {1, 1, ""}};
  for (const auto& c : cases) {
    g_passwordPrefill = c.prefill;
    g_passwordPrefillBlock = c.block;
    QString seen;
    WhenModalShows([&seen](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>(QStringLiteral("EPassword"));
      seen = edit->text();
      QTest::keyClick(edit, Qt::Key_Return);
    });
    std::string result = "kept";
    AskPassword("Caption", "Label", "Hint", 81, result);
    EXPECT_EQ(seen.toStdString(), c.shown) << +c.prefill << +c.block;
  }
}

TEST_F(PdfDialogsTest, PermissionBoxesAreTiedAndOnlyOkConfirms) {
  TPDFPermissions d;
  EXPECT_TRUE(d.CBCanExtractPages->isChecked());
  d.CBPrint->click();
  EXPECT_TRUE(d.CBPrintFull->isChecked());
  EXPECT_FALSE(d.CBPrintFull->isEnabled());
  d.CBPrint->click();
  EXPECT_TRUE(d.CBPrintFull->isChecked());
  EXPECT_TRUE(d.CBPrintFull->isEnabled());
  d.CBChange->click();
  for (QCheckBox* b : {d.CBAnnotate, d.CBFill, d.CBAssemble}) {
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(b->isEnabled());
  }
  d.CBCanExtractPages->click();
  EXPECT_TRUE(d.CBCanExtractPages->isChecked());
  d.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
  EXPECT_EQ(d.confirmed, 1);
  // print, copy, change, annotate, fill, copy access, assemble, print full
  EXPECT_EQ(d.flags, (PdfDisableFlags{false, false, true, true, true, false, true, true}));

  // Enter closes the dialog without confirming: the securing does nothing.
  WhenModalShows([](QWidget* w) {
    w->findChild<QCheckBox*>(QStringLiteral("CBPrint"))->click();
    QTest::keyClick(w, Qt::Key_Return);
  });
  PdfDisableFlags flags{};
  EXPECT_FALSE(AskPdfPermissions(flags));
  EXPECT_EQ(flags, PdfDisableFlags{});
}

TEST_F(PdfDialogsTest, SettingsDialogShowsClampsAndStores) {
  SetSavevarPdfImageResolutionCode(0);
  SetSavevarPdfImageResolution(1200);
  SetSavevarPdfImageType(4);
  TPDFSettings d;
  EXPECT_EQ(d.RGResolution->checkedId(), 6);
  EXPECT_EQ(d.EditDpi->text(), QStringLiteral("1200"));
  EXPECT_EQ(d.RGImageType->checkedId(), 3);
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"50", "72"}, {"5000", "1200"}, {"300", "300"}, {"", "1200"}};
  for (const auto& c : cases) {
    d.EditDpi->setText(QString::fromLatin1(c.typed));
    d.EditDpiExit();
    EXPECT_EQ(d.EditDpi->text().toStdString(), c.shown) << c.typed;
  }
  // Letters are not taken.
  d.EditDpi->clear();
  QTest::keyClicks(d.EditDpi, "4a0");
  EXPECT_EQ(d.EditDpi->text(), QStringLiteral("40"));

  // Choosing "300" stores choice 3 and leaves the custom value.
  d.RGResolution->button(2)->click();
  d.RGImageType->button(0)->click();
  d.BtnOkClick();
  EXPECT_EQ(+SavevarPdfImageResolutionCode(), 3);
  EXPECT_EQ(SavevarPdfImageResolution(), 1200);
  EXPECT_EQ(+SavevarPdfImageType(), 1);
  // An emptied custom value keeps the previous one.
  TPDFSettings again;
  again.RGResolution->button(6)->click();
  again.EditDpi->clear();
  again.BtnOkClick();
  EXPECT_EQ(+SavevarPdfImageResolutionCode(), 0);
  EXPECT_EQ(SavevarPdfImageResolution(), 1200);
}

}  // namespace
}  // namespace krvn::test
