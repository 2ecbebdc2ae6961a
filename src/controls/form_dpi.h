// Per-monitor scaling and placement of the program's forms. Qt scales every
// window by its monitor; on top of that each form is laid out for the user's
// dialog size (ScaledPPI = the monitor's logical DPI x DialogScale) and
// reopens where the user left it: size, position, monitor and font live in
// "KrvnwinDialogs.gui" under a section named after the form's component name.
//
// Holding Shift alone while a form opens ignores its saved placement; Ctrl
// and Shift together (or INI General/"CenterDialogBoxes") centre it on its
// owner. The operating system's awareness calls have nothing to do here.
#pragma once

#include <QtCore/QRect>
#include <cstdint>
#include <string>

class QScreen;
class QWidget;

namespace krvn {

class TKVIniFile;

class FormDpi {
 public:
  int32_t ScaledPPI = 96;
  double ScaleFactor = 1.0;
  int32_t MonitorNum = 0;
  int32_t WindowPPI = 96;
  bool OnPrimary = true;
  bool Sizeable = true;
  QRect DesignRect;
  bool Restored = false;
  bool Activated = false;
  bool Shown = false;
  int32_t PointSize = 9;
  // 0 scale the controls and resize; 1 scale the whole form; 2 controls and
  // scaled bounds; 3 controls and window placement; 4 the main window.
  uint8_t Mode = 0;
  bool ScaleOnShow = false;
  bool ScaleConstraints = false;
  std::string OwnerName = "fTalvex";
};

// Monitors in the order the system lists them.
int32_t MonitorCount();
QScreen* MonitorAt(int32_t index);
int32_t PrimaryMonitorIndex();
int32_t PrimaryMonitorDpi();
int32_t DpiOfMonitor(const QScreen* screen);
int32_t DpiOfWindow(const QWidget* window);
// "[%d]%d(%d,%d,%d,%d)": number, DPI, left, top, width, height.
std::string MonitorText(int32_t index);
// Every monitor "[%d]%d(%s,%d,%d,%d,%d)" with "True"/"False" for primary,
// joined by ":".
std::string DesktopText();
bool PointOffScreen(const QPoint& p);
QWidget* FindFormByName(const std::string& name);
void SetScaledPPI(FormDpi& dpi, int32_t ppi);
// Nothing to set on this system; the previous context is always 0.
int32_t DpiSetAwareness(int32_t context);

void DialogCreateHook(QWidget* form, FormDpi& dpi, const std::string& ownerName);
bool SavedOnSameMonitor(const QWidget* form);
void RestoreDialogPlacement(QWidget* form, FormDpi& dpi, const std::string& ownerName, uint8_t mode,
                            bool scaleConstraints);
void FormDpiAfterConstruction(QWidget* form, FormDpi& dpi, QWidget* ownerForm, bool scaleOnShow);
void RestoreFormPlacement(QWidget* form, FormDpi& dpi);
void SaveFormPlacement(QWidget* form, FormDpi& dpi);
// The part of the form's monitor that windows may cover, less the room its
// frame takes (the title bar as well while the form has never shown).
QRect AvailableAreaFor(const QWidget* form);
// A form larger than that area shrinks to it, and one that reaches past its
// edges moves back onto it: a button off the screen cannot be pressed.
void KeepOnScreen(QWidget* form);
// Keeps a saved dialog rectangle on the desktop; writes back what it moves.
void FixDialogRect(TKVIniFile& ini, const std::string& section, const QRect& def);

}  // namespace krvn
