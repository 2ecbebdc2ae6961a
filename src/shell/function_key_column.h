// The function-key column: the main window's text-menu window, docked left,
// with the menu-level caption, twenty rows of key name and button showing
// the labels the current state set, and the classic interface below them.
//
// The column is the label sink of the command machine while the main window
// exists. A button never runs anything itself: a left click delivers the
// key's code (F1..F10 315..324, Shift+F1..Shift+F10 340..349) through the
// command path, a right click anywhere on the column delivers the exit key.
// Whether a button looks pressed follows the label state, never the click.
//
// Sizes come from the label files (the widest caption of all labels), fonts
// and colours from the main INI file ("MenuBtn", "MenuTextColor", "Hints").
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QToolButton>
#include <QtCore/QSize>
#include <cstdint>
#include <memory>
#include <string>

#include "commands/function_labels.h"
#include "controls/gui_colors.h"

class QLabel;

namespace krvn {

class TClassicInterface;

// "F1" ... "F9", "F0" for key 10, "S1" ... "S9" for keys 11 to 19, "S0" for 20.
std::string fkey_name(int key);
// The code a key delivers: 315..324 for keys 1..10, 340..349 for 11..20.
int32_t fkey_code(int key);

class TBKorvaneMenu;

// One button of the column or of the classic interface's grouped buttons.
// Its tag is what a click delivers; it shows pressed only as its label state
// (or the classic interface) says.
class TColorSpeedButton : public QToolButton {
 public:
  TColorSpeedButton(QWidget* parent, int32_t tag, int32_t groupIndex);

  int32_t Tag() const { return tag_; }
  int32_t GroupIndex() const { return group_; }
  void SetPressedLook(bool down);
  bool PressedLook() const { return isChecked(); }
  // The colours of the style the button shows, flat or raised.
  void SetStyleColors(const ButtonStyleColors& colors, bool flat);
  const ButtonStyleColors& StyleColors() const { return colors_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int32_t tag_;
  int32_t group_;
  bool wasDown_ = false;
  ButtonStyleColors colors_;
  std::string sheetKey_;
};

class TBKorvaneMenu : public QDockWidget, public LabelSink {
 public:
  explicit TBKorvaneMenu(QWidget* parent);
  ~TBKorvaneMenu() override;

  // Lays out the whole column from the settings and the label files; run
  // when the main window is made and whenever the appearance changes.
  void fkey_column_build();
  // The button size: the widest caption of all labels in the menu font plus
  // "BTN_WIDTH" and "BTN_HEIGHT".
  QSize fkey_button_size() const;
  // The twenty key names and buttons made where missing and hidden; on the
  // window the labels go to, the labels are then cleared and shown.
  void fkey_controls_create();
  void fkey_controls_free();

  QLabel* LevelLabel() const { return level_; }
  TColorSpeedButton* Button(int key) const;
  QLabel* KeyName(int key) const;
  TClassicInterface* Classic() const { return classic_.get(); }
  const QFont& MenuFont() const { return menuFont_; }
  // The client area holding the rows.
  QWidget* Client() const { return client_; }

  // LabelSink
  void beginUpdate() override;
  void endUpdate(bool repaint) override;
  void showKey(int key, const KeyButton& button) override;
  void setLevelCaption(const std::string& caption) override;
  std::string levelCaption() const override;

  // The mouse handling every button of the column shares.
  void fkey_mouse_enter(TColorSpeedButton* button);
  void fkey_mouse_leave(TColorSpeedButton* button);
  void fkey_mouse_up(TColorSpeedButton* button, Qt::MouseButton which, bool wasDown, bool over);
  // A click on a key or grouped classic button.
  void fkey_click(TColorSpeedButton* button);

 private:
  QWidget* client_ = nullptr;
  QLabel* level_ = nullptr;
  TColorSpeedButton* buttons_[kLabelKeyCount] = {};
  QLabel* names_[kLabelKeyCount] = {};
  std::unique_ptr<TClassicInterface> classic_;
  QFont menuFont_;
  bool flat_ = true;
  int32_t enteredTag_ = 0;
  bool entered_ = false;
  int updateDepth_ = 0;
};

// The size of a text in a font on the main window's screen.
QSize font_text_extent(const QFont& font, const QString& text);

// The mouse-up handler of everything on the column and its message windows:
// the right button delivers the exit key.
void fkey_mouse_up_any(Qt::MouseButton which);

}  // namespace krvn
