// The options panel of the DWG/DXF export's save dialog: the heading, the
// colour-table, line-type, 3D, flatten, knock-out and symbol-layer boxes,
// the external-reference choice with "Self Xrefs Only" and the unit
// choice, each set from its DXF_DWG key. The DWF form shows only the
// heading, the colour-table box and the units.
#pragma once

#include <cstdint>
#include <memory>

#include "files/exchange_services.h"

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QGroupBox;

namespace krvn::dxf {

inline constexpr int32_t kMsgExportCustomLines = 2835;
inline constexpr int32_t kMsgExportExplode3D = 2822;
inline constexpr int32_t kMsgExportFlatten = 5726;
inline constexpr int32_t kMsgExportKnockOut = 5666;
inline constexpr int32_t kMsgExportMergeSymbolLayers = 4646;
inline constexpr int32_t kMsgExportXrefGroup = 5183;
inline constexpr int32_t kMsgExportSelfXrefsOnly = 5193;
inline constexpr int32_t kMsgExportUnitGroup = 3792;

// The unit item the panel starts with for a unit type.
int32_t ExportUnitItemOf(int32_t unitType, bool as1100AsMm);
// The unit type an item stands for.
int32_t ExportUnitTypeOfItem(int32_t item);

class TAcadExportDialog : public DrawingExportPanel {
 public:
  explicit TAcadExportDialog(bool dwf);
  // Writes "Self Xrefs Only".
  ~TAcadExportDialog() override;
  QWidget* Frame() override;
  void Answers(DrawingExportOptions& options) override;

 private:
  void Layout();
  std::unique_ptr<QFrame> frame_;
  bool dwf_;
  QLabel* heading_ = nullptr;
  QCheckBox* tblFile_ = nullptr;
  QCheckBox* customLines_ = nullptr;
  QCheckBox* explode3D_ = nullptr;
  QCheckBox* flatten_ = nullptr;
  QCheckBox* knockOut_ = nullptr;
  QCheckBox* mergeLayers_ = nullptr;
  QGroupBox* xrefGroup_ = nullptr;
  QRadioButton* xrefItems_[3]{};
  QCheckBox* selfXrefsOnly_ = nullptr;
  QGroupBox* unitGroup_ = nullptr;
  QRadioButton* unitItems_[5]{};
};

}  // namespace krvn::dxf
