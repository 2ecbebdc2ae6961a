// The export options panel.
#include "exchange/dwg/export_dialog.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "style_tables/colours/colour_table.h"

namespace krvn::dxf {

namespace {

constexpr int32_t kMsgTableBox = 2833;
constexpr int32_t kXrefItemMsgs[3] = {5180, 5181, 5182};
constexpr int32_t kUnitItemMsgs[5] = {3789, 3790, 3848, 3849, 3791};

QString PanelText(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

std::string TableFileName() {
  std::string path = ColourTableFilePath();
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = "KRVNWIN.TBL";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

bool IniBool(const char* key, bool def) { return Read_Ini_Bool(kDxfSection, key, def); }

}  // namespace

int32_t ExportUnitItemOf(int32_t unitType, bool as1100AsMm) {
  switch (unitType) {
    case 0:
    case 4: return 0;
    case 1:
    case 2:
    case 5: return 1;
    case 6: return 3;
    case 7: return 2;
    case 10: return as1100AsMm ? 2 : 0;
    default: return 4;
  }
}

int32_t ExportUnitTypeOfItem(int32_t item) {
  switch (item) {
    case 1: return 1;
    case 2: return 7;
    case 3: return 6;
    case 4: return 3;
    default: return 0;
  }
}

TAcadExportDialog::TAcadExportDialog(bool dwf) : frame_(std::make_unique<QFrame>()), dwf_(dwf) {
  frame_->setObjectName("AcadExportOptions");
  auto* root = new QVBoxLayout(frame_.get());
  heading_ = new QLabel(dwf ? QStringLiteral("DWF Export Options:") : QStringLiteral("DXF/DWG Export Options:"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  root->addWidget(heading_);

  auto box = [&](const char* name, const QString& caption, bool checked) {
    auto* b = new QCheckBox(caption);
    b->setObjectName(name);
    b->setChecked(checked);
    root->addWidget(b);
    return b;
  };
  tblFile_ = box("ChkClrTbl", platform::Cp1252ToQString(msg_get(kMsgTableBox) + " -> " + TableFileName()),
                 IniBool("TBL File", false));
  // The stored value says whether lines keep their types; the box asks
  // the opposite way round.
  customLines_ = box("ChkCustomLines", PanelText(kMsgExportCustomLines), !IniBool("Custom Lines", true));
  explode3D_ = box("ChkExplode3D", PanelText(kMsgExportExplode3D), IniBool("Explode 3D", false));
  flatten_ = box("CBFlattenAll", PanelText(kMsgExportFlatten), IniBool("Flatten All Entities", false));
  knockOut_ = box("ChkKnockOut", PanelText(kMsgExportKnockOut), IniBool("KnockOut Borders On", SavevarTextKnockBorder()));
  mergeLayers_ = box("ChkMergeSymLayers", PanelText(kMsgExportMergeSymbolLayers), IniBool("Merge Symbol Layers", false));

  xrefGroup_ = new QGroupBox(PanelText(kMsgExportXrefGroup));
  xrefGroup_->setObjectName("RGXref");
  auto* xl = new QVBoxLayout(xrefGroup_);
  for (int32_t i = 0; i < 3; ++i) {
    xrefItems_[i] = new QRadioButton(PanelText(kXrefItemMsgs[i]));
    xrefItems_[i]->setObjectName(QStringLiteral("RBXref%1").arg(i));
    xl->addWidget(xrefItems_[i]);
  }
  selfXrefsOnly_ = new QCheckBox(PanelText(kMsgExportSelfXrefsOnly));
  selfXrefsOnly_->setObjectName("ChkSelfXrefsOnly");
  selfXrefsOnly_->setChecked(IniBool("Self Xrefs Only", false));
  xl->addWidget(selfXrefsOnly_);
  const int32_t xrefItem = IniBool("Xref Export", false) ? 1 : IniBool("Bind XRefs to Symbols", false) ? 2 : 0;
  xrefItems_[xrefItem]->setChecked(true);
  selfXrefsOnly_->setEnabled(xrefItem == 2);
  QObject::connect(xrefItems_[2], &QRadioButton::toggled, selfXrefsOnly_, &QCheckBox::setEnabled);
  root->addWidget(xrefGroup_);

  unitGroup_ = new QGroupBox(PanelText(kMsgExportUnitGroup));
  unitGroup_->setObjectName("RGUnits");
  auto* ul = new QHBoxLayout(unitGroup_);
  for (int32_t i = 0; i < 5; ++i) {
    unitItems_[i] = new QRadioButton(PanelText(kUnitItemMsgs[i]));
    unitItems_[i]->setObjectName(QStringLiteral("RBUnit%1").arg(i));
    ul->addWidget(unitItems_[i]);
  }
  unitItems_[ExportUnitItemOf(SavevarUnitSystem(), As1100ExportsAsMm())]->setChecked(true);
  root->addWidget(unitGroup_);

  if (dwf) {
    for (QWidget* w : std::initializer_list<QWidget*>{customLines_, explode3D_, flatten_, knockOut_, mergeLayers_,
                                                     xrefGroup_})
      w->setVisible(false);
  }
  Layout();
}

TAcadExportDialog::~TAcadExportDialog() {
  if (selfXrefsOnly_) Write_Ini_Bool(kDxfSection, "Self Xrefs Only", selfXrefsOnly_->isChecked());
}

void TAcadExportDialog::Layout() {
  // Margins of 4 pixels at 96 dpi, scaled to the panel's screen.
  const int32_t dpi = std::max(96, DpiOfWindow(frame_.get()));
  const int margin = 4 * dpi / 96;
  frame_->layout()->setContentsMargins(margin, margin, margin, margin);
  const int text = QFontMetrics(frame_->font()).height();
  frame_->setMinimumHeight(text * (dwf_ ? 4 : 11) + 4 * margin);
  frame_->adjustSize();
}

QWidget* TAcadExportDialog::Frame() { return frame_.get(); }

void TAcadExportDialog::Answers(DrawingExportOptions& o) {
  o.useTable = tblFile_->isChecked();
  o.customLines = !customLines_->isChecked();
  o.explode3D = explode3D_->isChecked();
  o.flattenAll = flatten_->isChecked();
  o.knockOutBorders = knockOut_->isChecked();
  o.mergeSymbolLayers = mergeLayers_->isChecked();
  o.selfXrefsOnly = selfXrefsOnly_->isChecked();
  o.xrefChoice = xrefItems_[1]->isChecked() ? 1 : xrefItems_[2]->isChecked() ? 2 : 0;
  int32_t item = 0;
  for (int32_t i = 0; i < 5; ++i)
    if (unitItems_[i]->isChecked()) item = i;
  o.unitType = ExportUnitTypeOfItem(item);
}

}  // namespace krvn::dxf
