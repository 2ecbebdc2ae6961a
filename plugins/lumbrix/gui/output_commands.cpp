// The main window's picture commands. The screenshot: the user names the
// picture file and chooses its format, size and compression in the picture
// save dialog; the view renders the picture at that size and the file's
// suffix picks the format. Insert picture: the modeless dialog made by the
// second construction stage, opened with a fresh preview and a free name.
#include <QCoreApplication>
#include <QMessageBox>

#include "lumbrix/core/ini_file.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/output/insert_bitmap_dlg.h"
#include "lumbrix/output/output_messages.h"
#include "lumbrix/output/save_screenshot_dlg.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

void MainWindow::saveScreenshotSlot() {
  GraphicsPanel* view = graphicsPanel_;
  if (!saveScreenshotDlg) {
    saveScreenshotDlg = new SaveScreenshotDlg(this);
    saveScreenshotDlg->setModal(true);
    if (const PluginConfig* config = state().config) {
      const std::string ini = config->supportFile(QStringLiteral("LumbrixNX.ini")).toLocal8Bit().toStdString();
      if (hasIniKey(ini, "SCREENSHOT", "LOCATION"))
        saveScreenshotDlg->setFolderPath(QString::fromLocal8Bit(readIniValue("LOCATION", "SCREENSHOT", ini)));
      if (hasIniKey(ini, "SCREENSHOT", "TYPE"))
        saveScreenshotDlg->setSuffix(QString::fromLocal8Bit(readIniValue("TYPE", "SCREENSHOT", ini)));
    }
  }
  SaveScreenshotDlg* dlg = saveScreenshotDlg;
  dlg->proposeFileName();
  if (dlg->useViewSize()) {
    dlg->setWidth(view->width());
    dlg->setHeight(view->height());
  }
  const int result = dlg->exec();
  dlg->activateWindow();
  const QStringList files = dlg->selectedFiles();
  const QString file = files.isEmpty() ? QString() : files.first();
  if (file.isEmpty() || result != QDialog::Accepted) return;

  QMessageBox busy(QMessageBox::Information, QStringLiteral("Save Image"), QStringLiteral("Generating Image. Please wait..."),
                   QMessageBox::NoButton, this);
  busy.setStandardButtons(QMessageBox::NoButton);
  busy.setModal(false);
  view->setCursor(Qt::WaitCursor);
  busy.show();
  QCoreApplication::processEvents();
  QImage image;
  view->update();
  view->renderToImage(dlg->width(), dlg->height(), image);
  busy.close();

  const int level = dlg->compressionLevel();
  const bool saved = !image.isNull() && image.save(file, nullptr, level == -1 ? -1 : 100 - level);
  view->setCursor(Qt::ArrowCursor);
  dlg->update();
  // A picture that did not reach the disk is said so, naming the file.
  if (!saved)
    QMessageBox::warning(this, QStringLiteral("Save Image"), outputText(kMsgPictureNotSaved) + QStringLiteral(": ") + file,
                         QMessageBox::Ok);
}

void MainWindow::invokeInsertBitmapDlgSlot() {
  if (!insertBitmapDlg) return;
  insertBitmapDlg->refreshPreviewSlot();
  insertBitmapDlg->takeFileNameFromSaveDialog();
  insertBitmapDlg->show();
  insertBitmapDlg->activateWindow();
}

}  // namespace lumbrix
