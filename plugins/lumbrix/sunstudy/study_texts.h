// What the sun study's tabs and dialogs share: texts by number from the
// plug-in's message table, the view and the main window they write to, the
// support files they show, and the conversion of coordinates between
// decimal degrees and the digits of their fields.
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

#include "lumbrix/core/plugin_config.h"

namespace lumbrix {

class GraphicsPanel;
class MainWindow;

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

MainWindow* mainWindow();
GraphicsPanel* view();
// The canonical plug-in folder + "/Support Files/" + relative.
QString supportPath(const QString& relative);

// A warning box with the main window as parent; the button pressed.
QMessageBox::StandardButton warn(const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Degrees, minutes and seconds of v as D x 10000 + M x 100 + S, the seconds
// of a positive value rounded and carried, of a negative one cut; nothing
// when |v| exceeds the limit.
std::optional<int> coordinateDigits(double v, double limit);

// Field digits "DDDMMSS" (or "DDMMSS") read at the given character
// positions of a masked field's shown text, with the seconds' and
// minutes' carries; nothing when a part or the value exceeds its range.
std::optional<double> readCoordinateField(const QString& shown, int degreesAt, int degreesWidth, int minutesAt,
                                          int secondsAt, double limit);

}  // namespace study
}  // namespace lumbrix
