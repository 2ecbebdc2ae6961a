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

  // The handlers of the options, the copy button and the column headers.
  void RGLyrSrchClick(int scope);
  void QuantitiesCheckBoxClick();
  void LayersCheckboxClick();
  void CopyButtonClick() { CopyPage(); }
  // Sorts a page by a column; a second click on it sorts the other way.
  void OnColumnClick(int page, int column);
  // The order of two rows of a page: the sorted column by its type, or
  // every column as text before a column was clicked; descending negates.
  int OnCompare(int page, int row1, int row2) const;

 private:
  void Fill(QTableWidget* table, const AttrReportPage& page);

  QTabWidget* pages_;
  QButtonGroup* scope_;
  QCheckBox* quantities_;
  QCheckBox* layers_;
  std::vector<AttrReportPage> report_;
  std::vector<std::vector<bool>> descending_;
  NumberFormat format_;
  int sortColumn_ = -1;
  CellType sortType_ = CellType::Text;
  bool ascending_ = true;
  bool busy_ = false;
};

void ShowAttrDefReport(QWidget* parent);

}  // namespace krvn
