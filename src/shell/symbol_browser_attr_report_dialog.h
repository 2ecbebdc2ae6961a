// The attribute report window of the symbol browser: one tab per
// combination of attribute tags, a table of the placed symbols' values on
// each, with the layer scope, the quantities and the layer column as
// options, and the active page copied to the clipboard as text.
#pragma once

#include <vector>

#include <QtWidgets/QDialog>

#include "layers_symbols/symbol_browser_attr_report.h"

class QButtonGroup;
class QCheckBox;
class QTabWidget;
class QTableWidget;

namespace krvn {

class TAttrDef_Reporter : public QDialog {
 public:
  explicit TAttrDef_Reporter(QWidget* parent = nullptr);

  // The pages again from the drawing; the page shown stays shown when a
  // page of its key is still there.
  void Rebuild();
  void CopyPage();
  QTabWidget* Pages() const { return pages_; }
  const std::vector<AttrReportPage>& Report() const { return report_; }
  void SetScope(int scope);
  void SetQuantities(bool on);
  void SetLayers(bool on);

 private:
  void Fill(QTableWidget* table, const AttrReportPage& page);
  void ColumnClick(int page, int column);

  QTabWidget* pages_;
  QButtonGroup* scope_;
  QCheckBox* quantities_;
  QCheckBox* layers_;
  std::vector<AttrReportPage> report_;
  std::vector<std::vector<bool>> descending_;
  NumberFormat format_;
  bool busy_ = false;
};

void ShowAttrDefReport(QWidget* parent);

}  // namespace krvn
