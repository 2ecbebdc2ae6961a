// The displays the status readouts write to: the status toolbar, the
// classic interface's panels, the coordinate toolbar, the types toolbar and
// the toggle toolbars, all of them windows of the shell above the command
// machine and each of them possibly absent. One interface with do-nothing
// defaults that answer as a program without those windows does (nothing is
// shown, no drawing window is open); the shell installs its implementation
// at start-up and tests install theirs. The installer keeps ownership;
// nullptr puts the do-nothing one back, and the global reset does too.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

struct LyrRecord;

class StatusDisplays {
 public:
  virtual ~StatusDisplays() = default;

  // At least one drawing window is open: only then does wrtall refresh.
  virtual bool DrawingWindowOpen() { return false; }
  // The function-key window shows all twenty keys (the second ten beside
  // the first) rather than ten with Shift.
  virtual bool TwentyKeyLayout() { return false; }

  // The status toolbar's fields.
  virtual void StatusLayer(const LyrRecord& /*layer*/) {}
  virtual void StatusViewScale(const std::string& /*text*/) {}
  virtual void StatusPlotScale(const std::string& /*text*/) {}
  virtual void StatusSelSet(const std::string& /*text*/) {}
  virtual void StatusLineType(const std::string& /*text*/) {}
  virtual void StatusViewName(const std::string& /*text*/) {}

  // The classic interface's panels.
  virtual void ClassicLayer(const LyrRecord& /*layer*/) {}
  virtual void ClassicScale(const std::string& /*text*/) {}
  virtual void ClassicSelSet(const std::string& /*text*/) {}
  virtual void ClassicLineType(const std::string& /*text*/) {}
  virtual void ClassicToggles() {}

  // The one-letter key toolbar, its icon variant and the object-snap
  // toolbar show the current toggle states.
  virtual void ToggleToolbarsRefresh() {}

  // The coordinate toolbar: one text in a field (0 the prompt field), or an
  // absolute and an offset text together in one field.
  virtual void CoordinateField(int32_t /*field*/, const std::string& /*text*/) {}
  virtual void CoordinateFieldPair(int32_t /*field*/, const std::string& /*absolute*/,
                                   const std::string& /*offset*/) {}
  // One text in a field under a caption of its own in place of the field's
  // (a running length shown where the Z base stands is no Z).
  virtual void CoordinateFieldCaptioned(int32_t field, const std::string& /*caption*/, const std::string& text) {
    CoordinateField(field, text);
  }

  // Every field of the status toolbar, the classic interface's readouts and
  // all six coordinate fields emptied: no drawing remains.
  virtual void ClearAll() {}

  // Entry n of the types toolbar.
  virtual void TypesEntryRefresh(int32_t /*entry*/) {}

  // The hover hint over the active drawing window, shown at once at the
  // mouse.
  virtual void SnapHint(const std::string& /*text*/) {}
};

StatusDisplays& Displays();
StatusDisplays* SetStatusDisplays(StatusDisplays* displays);

// What a new input style shows in the main window's toolbars: the status
// toolbar's list selects it and the coordinate fields of the point being
// entered empty. The toolbars hand it in when they are made and take it
// back when they go, so that it shows wherever they exist, with or without
// the shell's other services.
using InputStyleShownFn = void (*)(int32_t style);
void SetInputStyleShown(InputStyleShownFn shown);
void InputStyleShown(int32_t style);

}  // namespace krvn
