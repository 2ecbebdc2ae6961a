// The OpenGL information dialog over the view's context on the X server's
// OpenGL (Mesa under xvfb-run): its eighteen rows, the icons of the answers,
// and the print preview that Print and Ctrl+P open; and the version test
// behind the first row's icon.
#include "lumbrix/tools/ogl_debug_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/corelib/hardware_support.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "support/lumbrix_plugin.h"

namespace {

TEST(OglVersion, MajorAndMinorAreComparedAsNumbers) {
  struct Case {
    const char* text;
    bool supported;
  };
  const Case cases[] = {
      {"1.5.0", false},
      {"1.6.0", true},
      {"1.6", true},
      {"1.10", true},
      {"2.1.0", true},
      {"4.6.0 NVIDIA 535.54", true},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
      {"10.0", true},  // sorts before "1.6.0" as text
      {"0.9", false},
      {"", false},
      {"Mesa", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lumbrix::versionAtLeast(QString::fromLatin1(c.text), 1, 6), c.supported) << c.text;
}

class LumbrixWindowOglDebug : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    config = krvn::test::MakeLumbrixConfig(programDirNative());
    for (const auto& [file, colour] : {std::pair{"supported.png", Qt::green}, std::pair{"notsupported.png", Qt::red}}) {
      QImage image(16, 16, QImage::Format_RGB32);
      image.fill(colour);
      ASSERT_TRUE(image.save(QString::fromStdString(nativePath(std::string("Lumbrix/NX/Support Files/Images/") + file))));
    }
    window = std::make_unique<lumbrix::MainWindow>();
    lumbrix::state().mainWindow = window.get();
    ASSERT_TRUE(window->initialize());
    window->resize(1260, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(window->graphicsPanel()->context() != nullptr, 10000);
    dialog = lumbrix::OGLDebugDlg::createForView(window->graphicsPanel(), window.get());
  }
  void TearDown() override {
    window.reset();
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }

  QString value(int row) const { return dialog->table()->item(row, 1)->text(); }
  // 's' supported icon, 'n' not supported, '-' none.
  char iconOf(int row) const {
    const QIcon icon = dialog->table()->item(row, 1)->icon();
    if (icon.isNull()) return '-';
    const QRgb c = icon.pixmap(16, 16).toImage().pixel(8, 8);
    return c == QColor(Qt::green).rgb() ? 's' : c == QColor(Qt::red).rgb() ? 'n' : '?';
  }

  // Runs the trigger and closes the print preview it opens; true when one
  // opened.
  bool previewOpens(const std::function<void()>& trigger) {
    bool seen = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
        seen = true;
        preview->reject();
      }
    });
    closer.start();
    // Never left waiting: without a preview the trigger returns at once.
    QTimer::singleShot(60000, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    trigger();
    closer.stop();
    return seen;
  }

  std::unique_ptr<lumbrix::PluginConfig> config;
  std::unique_ptr<lumbrix::MainWindow> window;
  lumbrix::OGLDebugDlg* dialog = nullptr;
};

TEST_F(LumbrixWindowOglDebug, TheEighteenRowsShowWhatTheViewsContextOffers) {
  QTableWidget* table = dialog->table();
  ASSERT_EQ(table->rowCount(), 18);
  ASSERT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Parameter");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Value");
  EXPECT_EQ(table->item(0, 0)->text(), "OpenGL Version");
  EXPECT_EQ(table->item(12, 0)->text(), "DEPTH_CLAMP_SUPPORT");
  EXPECT_EQ(table->item(17, 0)->text(), "Max. supported auxiliary buffers");
  EXPECT_EQ(table->item(5, 0)->background().color(), QColor(Qt::lightGray));
  EXPECT_EQ(dialog->windowTitle(), "OpenGL Debug Info");

  EXPECT_TRUE(value(0).startsWith(QChar('1')) || value(0).at(0).isDigit()) << value(0).toStdString();
  EXPECT_EQ(iconOf(0), 's');
  EXPECT_TRUE(value(2).contains("llvmpipe") || !value(2).isEmpty()) << value(2).toStdString();
  auto* extensions = qobject_cast<QComboBox*>(table->cellWidget(3, 1));
  ASSERT_NE(extensions, nullptr);
  EXPECT_GT(extensions->count(), 10);
  EXPECT_GE(value(4).toInt(), 16);  // depth bits of the view's format
  EXPECT_EQ(value(5), "8");
  EXPECT_EQ(value(12), "True");
  EXPECT_EQ(iconOf(12), 's');
  EXPECT_EQ(value(13), QCoreApplication::applicationDirPath());
  const QStringList side = value(14).split('x');
  ASSERT_EQ(side.size(), 2);
  EXPECT_EQ(side[0], side[1]);
  EXPECT_GE(side[0].toInt(), 1024);
  EXPECT_TRUE(value(15) == "True" || value(15) == "False") << value(15).toStdString();
  EXPECT_EQ(iconOf(15), value(15) == "True" ? 's' : 'n');
  EXPECT_EQ(value(16), "False");
  EXPECT_EQ(iconOf(16), 'n');
  EXPECT_EQ(value(17), "0");
  EXPECT_EQ(iconOf(1), '-');
}

TEST_F(LumbrixWindowOglDebug, PrintAndCtrlPOpenThePrintPreview) {
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  // Without a window manager the server can miss a request to activate:
  // ask again, as a user clicks again. The shortcut needs the active window.
  ASSERT_TRUE(krvn::test::ShowActive(dialog));
  EXPECT_TRUE(previewOpens([&] { QTest::mouseClick(dialog->printButton(), Qt::LeftButton); }));
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == dialog, 10000);
  EXPECT_TRUE(previewOpens([&] { QTest::keyClick(dialog, Qt::Key_P, Qt::ControlModifier); }));
  QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
