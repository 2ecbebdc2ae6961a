// The colours and fonts of the function-key column and the classic
// interface, read from the main INI file ("MenuTextColor", "BackGroundColor",
// "Hints", the fonts' sections): the column paints with them and the
// configuration dialog's pages show and change them.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <string>

namespace krvn {

// The colours of one button style: edges, face, face when pressed, and the
// hot-track text and face. An invalid colour keeps the system's.
struct ButtonStyleColors {
  QColor text;
  QColor top, bottom, up, down;
  QColor hotText, hot;
};

// The appearance settings of the column and the classic interface.
struct GuiColors {
  QColor functionKey;     // key-name labels
  ButtonStyleColors plain, on, off, special;
  QColor highLight;       // hot-track of plain keys, classic buttons, hovered status labels
  bool slowFade = false;
  QColor drawingArea;
  int hintDelay = 800;
  QColor hintColor;
  int hintHideDelay = 2500;
};

GuiColors& GuiColorSettings();
void gui_colors_default();
void gui_colors_load();
// A colour setting: three blank-separated numbers for red, green and blue;
// an empty or unreadable value keeps def.
QColor gui_color_read(const std::string& section, const std::string& key, const QColor& def);
// The font of a section's "FONTNAME", "POINT_SIZE" and "STYLE" keys over the
// system's icon font: an empty name keeps the icon font's, a size of 0 or
// less becomes 8, a style other than "BOLD", "ITALIC" or "BOLD ITALIC" is
// regular.
QFont gui_font_load(const std::string& section);

// The system's icon font and its point size (8 when it has none).
QFont GuiIconFont();
int GuiIconPointSize();

}  // namespace krvn
