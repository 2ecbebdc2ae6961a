// What the settings pages share: the view they edit, the numbered texts,
// the image folder, the colour style sheets and the number format of their
// edits.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

namespace lumbrix {

class GraphicsPanel;

// The main window's view, or null before the main window exists.
GraphicsPanel* pageView();
// The view's eight lights exist once its first GL set-up has run; before
// that a page shows default lights and writes none.
bool viewHasLights(const GraphicsPanel* view);

// The main window, as parent of the pages' dialogs; null before it exists.
QWidget* pageDialogParent();

// Text and tip of message n; empty without a message table.
QString pageText(int n);
QString pageTip(int n);
// Message n followed by ":".
QString pageLabel(int n);

// A file of the plug-in's image folder. Names are matched ignoring case,
// so "lighton.png" and "lightOn.png" reach the same file.
QString pageImageFile(const QString& name);
QIcon pageIcon(const QString& name);

// Host display unit: internal units per unit and the unit's name.
double pageLengthFactor();
QString pageLengthUnitLabel();

// "background-color: " and the colour's #rrggbb name.
QString colourStyleSheet(const QColor& c);

// Six significant digits in the general format.
QString pageNumber(double v);

}  // namespace lumbrix
