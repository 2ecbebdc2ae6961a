#include "lumbrix/output/save_screenshot_dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/output/output_messages.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kLargestSide = 10000000;

struct FilterRow {
  int messageNumber;
  const char* pattern;
};
constexpr FilterRow kFilters[] = {{198, " (*.jpg)"}, {199, " (*.png)"}, {200, " (*.jpeg)"}, {201, " (*.bmp)"},
                                  {202, " (*.ppm)"}, {203, " (*.tiff)"}, {204, " (*.xbm)"}, {205, " (*.xpm)"}};

int fieldValue(const QLineEdit* edit) { return edit->text().toInt(); }

// The other side at the view's shape, truncated. Integer arithmetic: the
// view's own size gives back exactly the view's other side, which a
// rounded ratio does not (a 1260 x 779 view would come back 1259 wide).
// Kept to what the fields accept.
int coupled(int64_t side, int64_t times, int64_t over) {
  if (over <= 0 || times <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(side * times / over, 0, kLargestSide));
}

QString sizeLabelText(int n) { return outputText(n) + QStringLiteral(":"); }

}  // namespace

QSize outputViewSize() {
  const MainWindowInterface* mw = mainWindowPtr();
  const GraphicsPanel* view = mw ? mw->graphicsPanel() : nullptr;
  return view ? view->size() : QSize(0, 0);
}

QStringList SaveScreenshotDlg::filterTexts() {
  QStringList filters;
  for (const FilterRow& row : kFilters) filters << outputText(row.messageNumber) + QString::fromLatin1(row.pattern);
  return filters;
}

const QStringList& SaveScreenshotDlg::filterSuffixes() {
  static const QStringList suffixes{QStringLiteral("jpg"),  QStringLiteral("png"),  QStringLiteral("jpeg"),
                                    QStringLiteral("bmp"),  QStringLiteral("ppm"),  QStringLiteral("tiff"),
                                    QStringLiteral("xbm"),  QStringLiteral("xpm")};
  return suffixes;
}

SaveScreenshotDlg::SaveScreenshotDlg(QWidget* parent) : QFileDialog(parent, QString(), QString(), QString()) {
  // Our own panel goes into the dialog's grid: only Qt's own dialog has one.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setWindowTitle(outputText(206));
  selectFile(QStringLiteral("screenshot1"));
  setDefaultSuffix(QStringLiteral("jpg"));
  QList<QUrl> places;
  for (QStandardPaths::StandardLocation where :
       {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::AppDataLocation,
        QStandardPaths::HomeLocation})
    places << QUrl::fromLocalFile(QStandardPaths::writableLocation(where));
  setSidebarUrls(places);
  setAcceptMode(QFileDialog::AcceptSave);
  setNameFilters(filterTexts());
  connect(this, &QFileDialog::filterSelected, this, &SaveScreenshotDlg::setImageFileSuffixSlot);
  const QSize view = outputViewSize();
  width_ = view.width();
  height_ = view.height();
  buildPanel();
}

void SaveScreenshotDlg::buildPanel() {
  widthLabel = new QLabel(sizeLabelText(167));
  heightLabel = new QLabel(sizeLabelText(166));
  widthUnitLabel = new QLabel(outputText(208));
  heightUnitLabel = new QLabel(outputText(208));
  keepAspectCheck = new QCheckBox(outputText(207));
  keepAspectCheck->setChecked(true);
  keepAspectCheck->hide();
  defaultSizeCheck = new QCheckBox(outputText(210));
  defaultSizeCheck->setChecked(true);
  widthEdit = new QLineEdit(QString::number(width_));
  heightEdit = new QLineEdit(QString::number(height_));
  for (QLineEdit* e : {widthEdit, heightEdit}) {
    e->setValidator(new QIntValidator(0, kLargestSide, e));
    e->setFixedWidth(50);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{widthLabel, heightLabel, widthEdit, heightEdit, widthUnitLabel,
                                                    heightUnitLabel})
    w->setEnabled(false);
  defaultCompressionCheck = new QCheckBox(outputText(210));
  defaultCompressionCheck->setChecked(true);
  compressionLabel = new QLabel(outputText(211));
  compressionSlider = new QSlider(Qt::Horizontal);
  compressionSlider->setRange(0, 100);
  compressionSlider->setSingleStep(1);
  compressionSlider->setValue(20);
  compressionSpin = new QSpinBox;
  compressionSpin->setRange(0, 100);
  compressionSpin->setSingleStep(1);
  compressionSpin->setValue(20);
  compressionSpin->setFixedWidth(50);
  for (QWidget* w : std::initializer_list<QWidget*>{compressionLabel, compressionSlider, compressionSpin})
    w->setEnabled(false);

  connect(keepAspectCheck, &QCheckBox::stateChanged, this, &SaveScreenshotDlg::presAspRatCBStateChangedSlot);
  connect(defaultSizeCheck, &QCheckBox::toggled, this, &SaveScreenshotDlg::defaultImageSizeCBToggledSlot);
  connect(widthEdit, &QLineEdit::textChanged, this, &SaveScreenshotDlg::widthLEChangedSlot);
  connect(heightEdit, &QLineEdit::textChanged, this, &SaveScreenshotDlg::heightLEChangedSlot);
  connect(defaultCompressionCheck, &QCheckBox::toggled, this, &SaveScreenshotDlg::defaultCompressionLevelCBToggledSlot);
  connect(compressionSpin, &QSpinBox::valueChanged, this, &SaveScreenshotDlg::compressionLevelChangedSlot);
  connect(compressionSlider, &QSlider::valueChanged, compressionSpin, &QSpinBox::setValue);
  connect(compressionSpin, &QSpinBox::valueChanged, compressionSlider, &QSlider::setValue);

  auto* sizeGroup = new QGroupBox(outputText(209));
  auto* sizeGrid = new QGridLayout(sizeGroup);
  sizeGrid->addWidget(defaultSizeCheck, 0, 0, 1, 2);
  sizeGrid->addWidget(widthLabel, 1, 0);
  sizeGrid->addWidget(widthEdit, 1, 1);
  sizeGrid->addWidget(widthUnitLabel, 1, 2);
  sizeGrid->addWidget(heightLabel, 2, 0);
  sizeGrid->addWidget(heightEdit, 2, 1);
  sizeGrid->addWidget(heightUnitLabel, 2, 2);
  auto* compressionGroup = new QGroupBox(outputText(211));
  auto* compressionGrid = new QGridLayout(compressionGroup);
  compressionGrid->addWidget(defaultCompressionCheck, 0, 0, 1, 2);
  compressionGrid->addWidget(compressionLabel, 1, 0);
  compressionGrid->addWidget(compressionSpin, 1, 1);
  compressionGrid->addWidget(compressionSlider, 2, 0, 1, 2);

  auto* panel = new QFrame;
  panel->setFrameShape(QFrame::NoFrame);
  auto* column = new QVBoxLayout(panel);
  column->addWidget(sizeGroup);
  column->addWidget(compressionGroup);
  column->addStretch();
  // The hidden box keeps its place in the panel: its state takes part.
  column->addWidget(keepAspectCheck);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(panel, 1, 3);
  else
    panel->setParent(this);
}

void SaveScreenshotDlg::proposeFileName() {
  const QString folder = folderPath(), base = outputText(212), type = defaultSuffix();
  for (int n = 0; n < 1000; ++n) {
    const QString path = folder + tr("/") + base + QString::number(n) + tr(".") + type;
    if (!QFileInfo::exists(path)) {
      selectFile(base + QString::number(n));
      return;
    }
  }
}

void SaveScreenshotDlg::setWidth(int w) {
  width_ = w;
  widthEdit->setText(QString::number(w));
}

void SaveScreenshotDlg::setHeight(int h) {
  height_ = h;
  heightEdit->setText(QString::number(h));
}

QString SaveScreenshotDlg::folderPath() const { return directory().path(); }

void SaveScreenshotDlg::setFolderPath(const QString& path) { setDirectory(path); }

void SaveScreenshotDlg::setSuffix(const QString& type) {
  setDefaultSuffix(type);
  const int row = filterSuffixes().indexOf(type);
  selectNameFilter(filterTexts().at(row >= 0 ? row : 0));
}

void SaveScreenshotDlg::retranslate() {
  setNameFilters(filterTexts());
  setWindowTitle(outputText(206));
  keepAspectCheck->setText(outputText(207));
  widthLabel->setText(sizeLabelText(167));
  heightLabel->setText(sizeLabelText(166));
  widthUnitLabel->setText(outputText(208));
  heightUnitLabel->setText(outputText(208));
  defaultCompressionCheck->setText(outputText(210));
  compressionLabel->setText(outputText(211));
}

void SaveScreenshotDlg::takeSizeFromFields() {
  width_ = fieldValue(widthEdit);
  height_ = fieldValue(heightEdit);
}

void SaveScreenshotDlg::widthLEChangedSlot() {
  if (keepAspectCheck->isChecked()) {
    const QSize view = outputViewSize();
    const bool blocked = heightEdit->blockSignals(true);
    heightEdit->setText(QString::number(coupled(fieldValue(widthEdit), view.height(), view.width())));
    heightEdit->blockSignals(blocked);
  }
  takeSizeFromFields();
}

void SaveScreenshotDlg::heightLEChangedSlot() {
  if (keepAspectCheck->isChecked()) {
    const QSize view = outputViewSize();
    const bool blocked = widthEdit->blockSignals(true);
    widthEdit->setText(QString::number(coupled(fieldValue(heightEdit), view.width(), view.height())));
    widthEdit->blockSignals(blocked);
  }
  takeSizeFromFields();
}

void SaveScreenshotDlg::presAspRatCBStateChangedSlot() {
  const QSize view = outputViewSize();
  const bool blocked = heightEdit->blockSignals(true);
  heightEdit->setText(QString::number(coupled(fieldValue(widthEdit), view.height(), view.width())));
  heightEdit->blockSignals(blocked);
}

void SaveScreenshotDlg::defaultImageSizeCBToggledSlot(bool b) {
  for (QWidget* w : std::initializer_list<QWidget*>{widthLabel, heightLabel, widthEdit, heightEdit, widthUnitLabel,
                                                    heightUnitLabel})
    w->setEnabled(!b);
  if (b) {
    const QSize view = outputViewSize();
    width_ = view.width();
    height_ = view.height();
    widthEdit->setText(QString::number(width_));
    heightEdit->setText(QString::number(height_));
  }
  useViewSize_ = b;
}

void SaveScreenshotDlg::setImageFileSuffixSlot(const QString& filter) {
  const int row = filterTexts().indexOf(filter);
  setDefaultSuffix(row >= 0 ? filterSuffixes().at(row) : QStringLiteral("jpg"));
  proposeFileName();
}

void SaveScreenshotDlg::defaultCompressionLevelCBToggledSlot(bool b) {
  for (QWidget* w : std::initializer_list<QWidget*>{compressionLabel, compressionSlider, compressionSpin})
    w->setEnabled(!b);
  compressionLevel_ = b ? -1 : compressionSlider->value();
}

void SaveScreenshotDlg::compressionLevelChangedSlot() {
  QCoreApplication::processEvents();
  compressionLevel_ = compressionSpin->value();
}

// ---- PrintView -------------------------------------------------------------------------------

PrintView::PrintView() : QTableView(nullptr) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PrintView::print(QPrinter* printer) {
  if (!printer) return;
  resize(printer->width(), printer->height());
  render(printer, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

}  // namespace lumbrix
