// What the plug-in's tool dialogs share: numbered texts, icons from the
// plug-in's image folder, the view they work on, and the host drawing's
// 8-bit text.
#pragma once

#include <QIcon>
#include <QString>
#include <cstddef>
#include <string>

#include "lumbrix/core/plugin_config.h"

namespace lumbrix {

class GraphicsPanel;

// Message n of the plug-in's table; an entry without texts while no table
// has been read.
MessageEntry toolMessage(int n);

// The canonical plug-in folder + "/Support Files/Images/" + file.
QString toolImagePath(const QString& file);
// That file's icon; a null icon while no configuration exists.
QIcon toolIcon(const QString& file);

// The main window's view, or null without a main window.
GraphicsPanel* toolView();

// The text as the drawing stores it (Windows-1252: characters it cannot
// hold become '?'), cut to at most maxBytes bytes.
std::string toHostText(const QString& text, size_t maxBytes);

}  // namespace lumbrix
