#include "controls/icon_settings.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <optional>

#include "core/folders.h"
#include "core/settings.h"
#include "platform/toolbar_icons.h"

namespace krvn {

namespace {

struct IconConfig {
  int size = 16;
  bool external = false;
};
std::optional<IconConfig> g_icons;

const IconConfig& Icons() {
  if (!g_icons) icon_size_init();
  return *g_icons;
}

}  // namespace

void icon_size_init() {
  IconConfig c;
  c.size = platform::IconSizeRound(Read_Ini_Integer("KeyFile", "IconSize", 16));
  c.external = Read_Ini_Bool("KeyFile", "Use External Icons", false);
  g_icons = c;
}

int icon_size_get() { return Icons().size; }
bool ExternalIconsFirst() { return Icons().external; }

std::string ToolbarFolder() { return GetPathFolderDef(PATH_BMP, "Support Files\\Toolbars\\"); }

platform::IconSettings ToolbarIconSettings() { return {icon_size_get(), ExternalIconsFirst(), ToolbarFolder()}; }

QImage img_png_load(const std::string& name, const std::string& folder, bool exact, bool externalFirst) {
  return platform::IconLoad(name, folder, icon_size_get(), exact, externalFirst);
}

QImage img_png_load_ext(const std::string& name, const std::string& folder, bool exact) {
  return img_png_load(name, folder, exact, ExternalIconsFirst());
}

void btn_png_set(QAbstractButton& button, const std::string& name) {
  platform::ButtonIconSet(button, img_png_load_ext(name, ToolbarFolder(), true));
}

QImage png_graphic_load(const std::string& name, bool exact) {
  const QImage icon = img_png_load_ext(name, ToolbarFolder(), exact);
  QImage out(icon.size(), QImage::Format_ARGB32);
  out.fill(QApplication::palette().button().color());
  QPainter p(&out);
  p.drawImage(0, 0, icon);
  return out;
}

}  // namespace krvn
