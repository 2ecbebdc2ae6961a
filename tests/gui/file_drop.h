// The real-window fixture with a file dropped on the drawing canvas.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <string>

#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {

class FileDropTest : public RealWindowTest {
 protected:
  // Drags the file over the canvas and drops it there.
  void Drop(const std::string& nativeFile) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(nativeFile))});
    const QPoint at = canvas()->mapTo(&mainWindow(), QPoint(20, 20));
    // Handed to the window itself: the application routes a drop only to
    // the target of a drag the platform runs, which a test cannot start.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(mainWindow()).event(&enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(mainWindow()).event(&drop);
    settle();
  }
};

}  // namespace krvn::test
