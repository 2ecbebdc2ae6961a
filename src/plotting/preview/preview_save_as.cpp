#include "plotting/preview/preview_save_as.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSaveFilterPdf = 3091;
constexpr int32_t kMsgPdfExtension = 3093;
constexpr int32_t kMsgSaveFilterEmf = 3095;
constexpr int32_t kMsgPdfOptions = 4251;
constexpr int32_t kMsgPdfNoLayers = 4252;
constexpr int32_t kMsgPdfLayers = 4253;
constexpr int32_t kMsgPdfViews = 4254;

QButtonGroup* ButtonsOf(const QGroupBox* g) { return g ? g->findChild<QButtonGroup*>() : nullptr; }

}  // namespace

int32_t& LastSaveFilterIndex() {
  static int32_t index = 1;
  return index;
}

int32_t& PdfOptionIndex() {
  static int32_t index = Read_Ini_Integer("Plot Preview", "PDFLayering", 0);
  return index;
}

QGroupBox* BuildPdfOptionsGroup(QWidget* parent, bool viewsAllowed) {
  auto* group = new QGroupBox(platform::Cp1252ToQString(msg_get(kMsgPdfOptions)), parent);
  group->setObjectName("FPDfPDFOptionsGroup");
  auto* layout = new QGridLayout(group);
  auto* buttons = new QButtonGroup(group);
  int32_t column = 0;
  for (int32_t n : {kMsgPdfNoLayers, kMsgPdfLayers, kMsgPdfViews}) {
    auto* b = new QRadioButton(platform::Cp1252ToQString(msg_get(n)), group);
    buttons->addButton(b, column);
    layout->addWidget(b, 0, column++);
  }
  buttons->button(2)->setEnabled(viewsAllowed);
  int32_t index = PdfOptionIndex();
  while (index > 0 && (index > 2 || !buttons->button(index)->isEnabled())) --index;
  if (index < 0) index = 0;
  buttons->button(index)->setChecked(true);
  return group;
}

uint8_t PdfOptionMode(const QGroupBox* group) {
  const QButtonGroup* b = ButtonsOf(group);
  const int id = b ? b->checkedId() : 0;
  return id == 1 ? 2 : id == 2 ? 4 : 1;
}

TPlotPreviewSaveAs::TPlotPreviewSaveAs(QWidget* owner, bool viewsAllowed) : QFileDialog(owner) {
  setObjectName("PlotPreviewSaveAs");
  // Our own dialog, so that the options panel can sit in it.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilters({platform::Cp1252ToQString(msg_get(kMsgSaveFilterPdf)), platform::Cp1252ToQString(msg_get(kMsgSaveFilterEmf))});
  setDefaultSuffix(platform::Cp1252ToQString(msg_get(kMsgPdfExtension)));
  const int32_t last = LastSaveFilterIndex() == 2 ? 1 : 0;
  selectNameFilter(nameFilters().value(last));
  auto* panel = new QWidget(this);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  group_ = BuildPdfOptionsGroup(panel, viewsAllowed);
  panelLayout->addWidget(group_);
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
  group_->setEnabled(FilterIndex() == 1);
  connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
    group_->setEnabled(FilterIndex() == 1);
    // The file's extension follows the type.
    setDefaultSuffix(FilterIndex() == 1 ? platform::Cp1252ToQString(msg_get(kMsgPdfExtension)) : QStringLiteral("emf"));
  });
}

int32_t TPlotPreviewSaveAs::FilterIndex() const {
  return static_cast<int32_t>(nameFilters().indexOf(selectedNameFilter())) == 1 ? 2 : 1;
}

bool TPlotPreviewSaveAs::Execute(uint8_t& mode) {
  if (exec() != QDialog::Accepted) return false;
  mode = PdfOptionMode(group_);
  return true;
}

}  // namespace krvn
