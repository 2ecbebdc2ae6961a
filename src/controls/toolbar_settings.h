// What the toolbars keep outside themselves and the configuration reads
// before any toolbar exists: the toolbar font, the toolbar files of a
// folder, and the context list naming each context's toolbar file.
#pragma once

#include <QtGui/QFont>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace krvn {

// The context list is cut at its four-digit line numbers.
inline constexpr int32_t kMsgContextListFull = 7842;
// The number of lines the list may hold: the line numbers have four digits.
inline constexpr int32_t kCstMaxLines = 9999;

// The toolbar font: "Toolbars"/"FONTNAME" when the screen has that family
// (not as its first one), else the system's; "POINT_SIZE"; "STYLE".
// Reading it loads the context list too, as the program's start does.
void gui_fonts_init();
void gui_fonts_free();
const QFont& ToolbarFont();
// "Point_Size" of that section of the main INI file, else the
// application font's size.
int ToolbarPointSize(const char* section);
// Font of a toolbar: "FontToolbar" takes the toolbar point size, any other
// name the dialogs' one.
void toolbar_font_set(QWidget& toolbar, const std::string& name);
// Font of a tool window, as toolbar_font_set.
void toolwin_font_set(QWidget& window, const std::string& name);

// The context list: the lines of "Krvnwin.cst" (line N names the file of
// context N), loaded at start when the file exists.
std::string CstFileName();
std::vector<std::string>& ContextList();
void ContextListLoad();
// Writes the list back; false when the file cannot be written.
bool ContextListSave();
// The base names of the ".KEY" and ".KTB" files of the folder (the toolbar
// folder when empty), each once, sorted.
std::vector<std::string> ListKeyFiles(const std::string& folder);

}  // namespace krvn
