// Pen tables per plot scale and per layout view: a drawing can name its
// own pen-assignment file for each of its plot scales ("KV-PLTSCL" + the
// scale's number, on the header) and for each layout view ("KV-PLOT_PEN"
// on the view). TFPenTableScales edits them; the plot run picks the file by
// PlotPenTableFor.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

class QTableWidget;

namespace krvn {

class FormDpi;

inline constexpr const char* kAtrPlotScalePen = "KV-PLTSCL";
inline constexpr const char* kAtrPlotViewPen = "KV-PLOT_PEN";

// The pen table a plot uses: for a layout view its own, else its plot
// scale's; for a plot at scale n that scale's. Empty: the drawing's own.
std::string PlotPenTableFor(bool layoutView, lgl_addr view, int32_t scale);

struct TScaleRec {
  std::string fileName;
  lgl_addr view{-1, 0};
};

class TFPenTableScales : public QDialog {
 public:
  explicit TFPenTableScales(QWidget* parent = nullptr);
  ~TFPenTableScales() override;

  bool viewMode = false;
  uint8_t sheet = 0;
  lgl_addr viewAddr{-1, 0};  // nil: every layout view of the sheet

  int exec() override;
  // The rows: key and value, as the dialog shows them.
  std::vector<std::pair<std::string, std::string>> Rows() const;
  void SetRowValue(int row, const std::string& value);

 private:
  void FillRows();
  void OnEllipsis(int row);
  void OnOk();
  void OnClearAll();

  std::unique_ptr<FormDpi> dpi_;
  QTableWidget* table_ = nullptr;
  std::vector<TScaleRec> recs_;
};

// The layout view's popup item: its pen table chosen in the dialog.
void ShowLayoutViewPenTable(lgl_addr view);

}  // namespace krvn
