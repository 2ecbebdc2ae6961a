// Routines the pages of the configuration dialog share, and that a few
// windows outside it use as well: correcting a combo box left with a text
// that is not in its list, turning a section listing into bare values, and
// the font frames' caption and storage.
#pragma once

#include <QtGui/QFont>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QString;
class QWidget;

namespace krvn {

struct Preferences;

// A page's check box over an INI key that is read where it is used: the
// page only shows the key and writes it.
struct IniCheckRow {
  const char* control;
  int32_t caption;
  const char* section;
  const char* key;
  bool def;
  bool reset;  // the box's reset state
};
// A page's check box over a switch of the running program, written with
// its key (section General).
struct PrefCheckRow {
  const char* control;
  int32_t caption;
  const char* key;
  bool Preferences::*field;
  bool reset;
};

// A page's body: a grid in an area that scrolls when the page is smaller
// than its controls. body receives the grid's widget.
QGridLayout* ScrollingPageGrid(QWidget* page, QWidget*& body);
// A captioned group box in the grid's cell (spanning span columns), its
// controls stacked.
QGroupBox* PageGroup(QWidget* body, QGridLayout* grid, const QString& caption, int row, int col, int span = 1);
// The page scrolls down, never across: it asks for the width of its
// widest row, so that the dialog opens wide enough to show it.
void ScrollDownOnly(QWidget* body);

class TKVIniFile;

// Leaving a combo with a text not in its list: the entry of that text
// (without regard to case), else the entry chosen before, else empty (one
// entry or none) or the first entry.
void AnyComboExitVerify(QComboBox& combo);

// Lines "key=value" become "value"; a line left empty goes, a line without
// "=" stays as it is.
void IniValuesOnly(std::vector<std::string>& list);

// "BOLD", "ITALIC", "BOLD ITALIC" or "" for any other style.
std::string FontStyleText(const QFont& font);
// The style text back onto a font (anything else: regular).
void SetFontStyleText(QFont& font, const std::string& style);

// The font frame shows the font and describes it: message 3936, the name,
// a line break, message 3937 and the point size, with the style named when
// asked. Underline and strike-out never stay; without the style the font
// becomes regular.
void ShowFontCaption(QFont& font, QFrame& panel, QLabel& caption, bool withStyle);
// FONTNAME, POINT_SIZE and STYLE of the section.
void WriteFontSection(TKVIniFile& ini, const std::string& section, const QFont& font);
// The same three keys read back; def for what is missing.
QFont ReadFontSection(const TKVIniFile& ini, const std::string& section, const QFont& def);

// A left click released on the widget (a frame's panel) runs fn.
void OnPanelClick(QWidget* panel, std::function<void()> fn);

}  // namespace krvn
