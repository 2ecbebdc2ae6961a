// The program as a user meets it: the real main window with its menu bar,
// function-key column and drawing windows, started from a copy of the
// shipped program folder (settings, messages, labels, fonts), driven by Qt's
// own mouse, key and wheel events sent to the drawing canvas, and checked
// by the canvas's pixels and the stored drawing.
//
// Points on the canvas are Qt's: pixels of the canvas widget counted down
// from its top-left corner, as a user sees them.
#pragma once

#include <QtCore/QPoint>
#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/point.h"
#include "support/krvn_test.h"

class QWidget;

namespace krvn {
class TfTalvex;
class TDrawform;
}  // namespace krvn

namespace krvn::test {

// The program's application object for the whole test program (offscreen
// unless the environment names a platform), made on first use.
void EnsureApplication();
// Runs fn with the next modal dialog once it shows (from inside its event
// loop).
void WhenModalShows(std::function<void(QWidget*)> fn);
// Shows w and makes it the active window (keys and shortcuts go there).
// Without a window manager the server can miss a request to activate while
// the last test's window goes: it is asked again, as a user clicks again.
bool ShowActive(QWidget* w);

class RealWindowTest : public KrvnTest {
 protected:
  RealWindowTest();
  ~RealWindowTest() override;
  void SetUp() override;
  void TearDown() override;
  // Runs once the settings are read, before the main window is built (a
  // case that needs a setting the menus are built from sets it here).
  virtual void beforeMainWindow() {}

  TfTalvex& mainWindow() const { return *main_; }
  // File > New, answering the name dialog with a file of the program
  // folder's "Drawings" folder; the new drawing's window, or null.
  TDrawform* newDrawing(const std::string& fileName);
  // The current layer's grid snap switched off, as the drawing was made (no
  // step to undo), so that points compare with the pixels clicked.
  static void gridSnapOff();
  // File > Open of a drawing file of the same folder.
  TDrawform* openDrawing(const std::string& fileName);
  // The native path of a file in the drawings folder.
  std::string drawingFile(const std::string& fileName) const;
  // Chooses the menu item of that name ("mUndo", "mSave"), as a click on it
  // does; fails the test when it is missing or disabled.
  void menu(const char* itemName);
  // The next file dialog is answered with the native file name.
  void answerFileDialog(const std::string& nativeName);
  static void whenModalShows(std::function<void(QWidget*)> fn) { WhenModalShows(std::move(fn)); }

  TDrawform* window() const;
  QWidget* canvas() const;

  // Mouse and keys, as Qt delivers them to the canvas and the application.
  void moveTo(QPoint at, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void release(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier);
  // Moves there, presses and releases.
  void click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void type(const std::string& text);
  // One wheel step at the point: positive away from the user.
  void wheel(QPoint at, int steps);
  // Lets queued events and timers run.
  static void settle();

  // What the canvas shows now.
  QImage screen() const;
  QRgb background() const;
  // The canvas pixel of a drawing point in the current view, and back.
  QPoint pixelOf(const point& p) const;
  point drawingAt(QPoint pixel) const;
  // A pixel other than the background within radius of the point.
  bool inkNear(const QImage& image, QPoint at, int radius = 1) const;
  // The share (0..1) of points along the segment, one per pixel, with ink
  // within radius; the end pixels themselves are left out.
  double inkAlong(const QImage& image, QPoint a, QPoint b, int radius = 1) const;
  // Pixels other than the background inside the rectangle.
  int inkCount(const QImage& image, const QRect& area) const;
  // The captions of function keys 1 to 20 as the key column shows them
  // (empty for a hidden key).
  std::vector<std::string> keyCaptions() const;
  std::string messageLine() const;

 private:
  std::unique_ptr<TfTalvex> main_;
  Qt::MouseButtons held_ = Qt::NoButton;
};

}  // namespace krvn::test
