// The sun study's settings in three tabs (place, date and time, display).
// The tabs write every change into the view at once; the panel's Apply
// takes over the display tab's text fields, stops the animation and
// refreshes the results window, the main window's instance list and the
// view. It also loads its controls from a settings record and resets them
// to today and the default place.
#pragma once

#include <QString>
#include <QWidget>

#include "lumbrix/sunstudy/sun_calculator.h"

class QTabWidget;

namespace lumbrix {

class DateAndTimeTab;
class LocationTab;
class MiscTab;

class ShadowStudySettingsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ShadowStudySettingsPanel(QWidget* parent = nullptr);

  void loadSettings(SunStudySettings s);
  // False (after the warning of messages 357 and 358) when the user-defined
  // window is shorter than one step of the view's frequency.
  bool validateTimeWindow();
  void applyFieldValues();
  void retranslate();
  void useOwnNorth();
  QString locationText() const;
  QString dateText() const;
  // Today, the current time, every 15 minutes from sunrise to sunset at the
  // default place; the controls and the view's settings agree afterwards.
  void resetToNow();
  void resetToDefaults() { resetToNow(); }

  LocationTab* locationTab() const { return locationTab_; }
  DateAndTimeTab* dateAndTimeTab() const { return dateTimeTab_; }
  MiscTab* miscTab() const { return miscTab_; }
  QTabWidget* tabs() const { return tabs_; }

 public Q_SLOTS:
  void updateAllSlot();
  void settingsChangedSlot() {}
  void applySlot() { updateAllSlot(); }
  void okSlot();
  void cancelSlot() { close(); }

 private:
  LocationTab* locationTab_ = nullptr;
  DateAndTimeTab* dateTimeTab_ = nullptr;
  MiscTab* miscTab_ = nullptr;
  QTabWidget* tabs_ = nullptr;
};

// The panel of the main window's settings dialog, or null before it exists.
ShadowStudySettingsPanel* shadowStudyPanel();

}  // namespace lumbrix
