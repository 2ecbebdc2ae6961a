#include "display/display_settings.h"

#include <cmath>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "core/global_state.h"
#include "core/settings.h"

namespace krvn {

namespace {

DisplaySettings g_settings;
bool g_loaded = false;

KRVN_GLOBAL_RESET([] {
  g_settings = DisplaySettings{};
  g_loaded = false;
});

double ScreenDpi() {
  if (!QGuiApplication::instance()) return 96.0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

double marker_factor_read() {
  const char* kSection = "Display";
  const char* kKey = "Auto Adjust Marker Size Percentage";
  if (!Ini_KeyExists(kSection, kKey)) {
    const double f = ScreenDpi() / 96.0;
    return std::isfinite(f) && f > 1e-12 ? f : 1.0;
  }
  const double f = Read_Ini_aFloat(kSection, kKey, 100.0) / 100.0;
  if (!std::isfinite(f) || f <= 1e-12) {
    Write_Ini_Integer(kSection, kKey, 100);
    return 1.0;
  }
  return f;
}

DisplaySettings& display_settings() {
  if (!g_loaded) {
    g_loaded = true;
    g_settings.logical_pen_width = Read_Ini_Bool("General", "Logical Pen Width", true);
    g_settings.logical_pen_adjust = Read_Ini_Integer("General", "Logical Pen Width Adjustment", 0);
    g_settings.show_attributes_dragging = Read_Ini_Bool("General", "Show Visible Attributes When Dragging", false);
    g_settings.print_overshoots = Read_Ini_Bool("Printer", "Print Overshoots", false);
    g_settings.marker_factor = marker_factor_read();
    g_settings.aspect = Read_Ini_aFloat("General", "Aspect Ratio", 1.0);
  }
  return g_settings;
}

}  // namespace krvn
