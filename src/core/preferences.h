// Options read once at program start, before any window exists, that change
// how commands of every subsystem behave; and the conversion between paper
// and drawing sizes at the plot or view scale.
#pragma once

#include <cstdint>

namespace krvn {

// Whether free zooms and pan scrolls enter the view history.
class TRememberKey {
 public:
  TRememberKey();  // reads both keys
  bool RememberFreeZoom = false;
  bool RememberPanScroll = false;
};
// The one instance; null until CreateRememberKey.
TRememberKey* RememberKey();
void CreateRememberKey();

// One value per preference key, named after the key. Where the stored value is
// transformed, the field's name or comment says how.
struct Preferences {
#define KRVN_PREF_BOOL(Name, Section, Key, Def) bool Name = Def;
#define KRVN_PREF_INT(Name, Section, Key, Def) int32_t Name = Def;
#include "core/preference_keys.inc"
#undef KRVN_PREF_BOOL
#undef KRVN_PREF_INT
  // "Reverse Scroll Wheel Zoom": -1 when reversed, else 1.
  int32_t WheelDirection = 1;
  // "Select All Character": its first character in upper case, and whether
  // one was given.
  char SelectAllChar = 0;
  bool SelectAllCharSet = false;
  // "Max Zoom"; a missing or zero value gives 5000 (500 with the display list).
  double MaxZoom = 5000.0;
  // 2 when "No Scroll Keys" is on, else 0.
  int32_t ScrollKeyMode = 0;
  // Debug "InHouseTesting".
  bool InHouseTesting = false;
};
extern Preferences Prefs;

// Reads every preference key of the main INI file into Prefs, missing keys
// giving their defaults. displayListOn: the drawing's display list is in use
// (never at program start), which lowers the default zoom limit.
void LoadPreferences(bool displayListOn = false);
// Program start: the remember-key object, then the preferences.
void ReadStartupPreferences();

int32_t posdef(int32_t a, int32_t b);

// On while plotting and layout commands work: paper sizes then follow the
// drawing window's scale instead of the plot scale.
extern bool WindowScaleSwitch;

// The value converted to paper size (toPaper) or from paper size to drawing
// size, by the plot scale's paper factor or, with useWindowScale or
// WindowScaleSwitch when converting to drawing size, the window's.
double cvpaperdis(bool useWindowScale, bool toPaper, double v);

}  // namespace krvn
