// The icons of toolbars and dialog buttons: the icon settings read once from
// the main INI file, the toolbar folder they come from, and the loading of
// one icon at the set size.
#pragma once

#include <QtGui/QImage>
#include <string>

#include "platform/toolbar_image_list.h"

class QAbstractButton;

namespace krvn {

// "KeyFile"/"IconSize" rounded up to 16, 24, 32, 40 or 48 (default 16) and
// "KeyFile"/"Use External Icons", read on the first request.
int icon_size_get();
bool ExternalIconsFirst();
// Reads both again (at start and in tests).
void icon_size_init();
// The toolbar folder (PATH_BMP, created when missing), trailing backslash.
std::string ToolbarFolder();
platform::IconSettings ToolbarIconSettings();

QImage img_png_load(const std::string& name, const std::string& folder, bool exact, bool externalFirst);
QImage img_png_load_ext(const std::string& name, const std::string& folder, bool exact);
// A dialog's button shows the icon at its own size from the toolbar folder.
void btn_png_set(QAbstractButton& button, const std::string& name);
// The icon at its own size on the button-face colour.
QImage png_graphic_load(const std::string& name, bool exact);

}  // namespace krvn
