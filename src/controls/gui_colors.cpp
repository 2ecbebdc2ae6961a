#include "controls/gui_colors.h"

#include <QtGui/QFontDatabase>
#include <sstream>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/settings.h"
#include "platform/qt_text.h"

namespace krvn {

using platform::Cp1252ToQString;

namespace {

GuiColors g_colors;
bool g_colorsSet = false;

void ResetGuiColors() { g_colorsSet = false; }
KRVN_GLOBAL_RESET(&ResetGuiColors);

}  // namespace

QFont GuiIconFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

int GuiIconPointSize() {
  const int pt = GuiIconFont().pointSize();
  return pt > 0 ? pt : 8;
}

GuiColors& GuiColorSettings() {
  if (!g_colorsSet) gui_colors_default();
  return g_colors;
}

void gui_colors_default() {
  g_colorsSet = true;
  GuiColors& g = g_colors;
  g = GuiColors();
  const QColor white(255, 255, 255), black(0, 0, 0), blue(43, 72, 160);
  g.functionKey = QColor(148, 148, 128);
  g.highLight = blue;
  const auto base = [&](ButtonStyleColors& s, const QColor& text, const QColor& hot) {
    s = ButtonStyleColors();
    s.text = text;
    s.top = white;
    s.bottom = black;
    s.hotText = white;
    s.hot = hot;
  };
  base(g.plain, black, blue);
  base(g.on, QColor(90, 117, 42), blue);
  base(g.off, QColor(153, 0, 51), blue);
  base(g.special, blue, blue);
  g.slowFade = false;
  g.drawingArea = black;
  g.hintDelay = 800;
  g.hintColor = QColor(251, 233, 167);
  g.hintHideDelay = 2500;
}

QColor gui_color_read(const std::string& section, const std::string& key, const QColor& def) {
  const std::string text = Read_Ini_String(section, key);
  std::istringstream in(text);
  int r = 0, g = 0, b = 0;
  if (!(in >> r >> g >> b)) return def;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return def;
  return QColor(r, g, b);
}

void gui_colors_load() {
  GuiColors& g = GuiColorSettings();
  const std::string s = "MenuTextColor";
  const auto rd = [&](const char* key, QColor& c) { c = gui_color_read(s, key, c); };
  rd("FunctionKey", g.functionKey);
  rd("NormalButton", g.plain.text);
  rd("ToggleButtonOn", g.on.text);
  rd("ToggleButtonOff", g.off.text);
  rd("LayerButtonActive", g.special.text);
  rd("HighLight", g.highLight);
  g.plain.hot = g.highLight;
  struct Keys {
    ButtonStyleColors& style;
    const char *top, *bottom, *up, *down, *hotText, *hot;
  } keys[] = {
      {g.plain, "TopColor", "BottomColor", "UpColor", "DownColor", "HighLightTextClr", nullptr},
      {g.on, "ToggleOnTopColor", "ToggleOnBottomColor", "ToggleOnUpColor", "ToggleOnDownColor",
       "HighLightOnTextClr", "HighLightOnClr"},
      {g.off, "ToggleOffTopColor", "ToggleOffBottomColor", "ToggleOffUpColor", "ToggleOffDownColor",
       "HighLightOffTextClr", "HighLightOffClr"},
      {g.special, "ActiveLyrTopColor", "ActiveLyrBottomColor", "ActiveLyrUpColor", "ActiveLyrDownColor",
       "HighLightActiveLyrTextClr", "HighLightActiveLyrClr"},
  };
  for (Keys& k : keys) {
    rd(k.top, k.style.top);
    rd(k.bottom, k.style.bottom);
    rd(k.up, k.style.up);
    rd(k.down, k.style.down);
    rd(k.hotText, k.style.hotText);
    if (k.hot) rd(k.hot, k.style.hot);
  }
  g.slowFade = Read_Ini_Bool(s, "SlowFade", false);
  g.drawingArea = gui_color_read("BackGroundColor", "DrawingAreaColor", g.drawingArea);
  // A colour chosen in the configuration dialog paints the drawing windows.
  const QColor chosen = gui_color_read("BackGroundColor", "DrawingAreaColor", QColor());
  if (chosen.isValid())
    SetSessionBackgroundColor(static_cast<int32_t>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16));
  g.hintDelay = Read_Ini_Integer("Hints", "Delay", 800);
  g.hintColor = gui_color_read("Hints", "Color", g.hintColor);
  g.hintHideDelay = Read_Ini_Integer("Hints", "Hide Delay", 2500);
}

QFont gui_font_load(const std::string& section) {
  QFont font = GuiIconFont();
  const std::string name = Read_Ini_String(section, "FONTNAME");
  if (!name.empty()) font.setFamily(Cp1252ToQString(name));
  int size = Read_Ini_Integer(section, "POINT_SIZE", GuiIconPointSize());
  if (size <= 0) size = 8;
  font.setPointSize(size);
  const QString style = Cp1252ToQString(Read_Ini_String(section, "STYLE")).trimmed().toUpper();
  font.setBold(style == QLatin1String("BOLD") || style == QLatin1String("BOLD ITALIC"));
  font.setItalic(style == QLatin1String("ITALIC") || style == QLatin1String("BOLD ITALIC"));
  return font;
}

}  // namespace krvn
