// What the sun study's tabs and dialogs share: texts by number from the
// plug-in's message table, their warning boxes, the view and the main
// window they write to, and the support files they show.
#pragma once

#include <QFrame>
#include <QMessageBox>
#include <QString>
#include <functional>

#include "lumbrix/core/plugin_config.h"

namespace lumbrix {

class GraphicsPanel;
class MainWindowInterface;
class SunStudySettings;

namespace study {

// Messages this window code adds to the table.
constexpr int kMsgBadName = 363;
constexpr int kMsgCityOfOtherCountry = 364;
constexpr int kMsgTableNotWritten = 365;

// Entry n, or an empty entry while no message table is read.
MessageEntry message(int n);
QString text(int n);
// The text followed by ":", as labels show it.
QString label(int n);
QString tip(int n);

MainWindowInterface* mainWindow();
GraphicsPanel* view();
// A copy of the view's sun-study settings changed by one step and handed
// back; nothing without a view.
void changeSettings(const std::function<void(SunStudySettings&)>& change);
// The canonical plug-in folder + "/Support Files/" + relative, each part of
// relative matched on disk without regard to case.
QString supportPath(const QString& relative);

// The framed panel that fills a tab; the tab's controls are laid out in it.
QFrame* framedPanel(QWidget* tab);

// A warning box with the main window as parent; the button pressed.
QMessageBox::StandardButton warn(const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);

}  // namespace study
}  // namespace lumbrix
