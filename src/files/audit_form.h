// The options form of the drawing audit: the standard tests on the first
// page, the advanced repairs on the second (shown only when the audit was
// not asked for through the audit form of Open). Reading and writing the INI
// file is the caller's; the form only edits the options it is given.
#pragma once

#include <QDialog>

namespace krvn {

struct AuditOptions;

class TAuditForm : public QDialog {
 public:
  TAuditForm(const AuditOptions& o, bool advanced, QWidget* parent = nullptr);
  ~TAuditForm() override;
  // The options as the controls show them.
  AuditOptions Options() const;
  // Every control back to its default, enabling updated.
  void BtnDefaultsClick();
  // The three boxes that other options depend on update the enabling.
  void CBLyrAuditClick() { UpdateEnabling(); }
  void CBSSRebuildClick() { UpdateEnabling(); }
  void CBEnt2DFlatClick() { UpdateEnabling(); }
  // A text that is no exponent of 1 to 127 shows 40 again.
  void EMatExpChange();
  bool okFlag = false;

 private:
  struct Controls;
  void Show(const AuditOptions& o);
  void UpdateEnabling();
  Controls* c_;
};

// Modal; true with o edited on OK. Without a window system: false.
bool ShowAuditForm(AuditOptions& o, bool advanced);

}  // namespace krvn
