#include "lumbrix/output/insert_bitmap_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <memory>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/output/output_messages.h"
#include "lumbrix/output/save_screenshot_dlg.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kPreviewWidth = 400;

GraphicsPanel* outputView() {
  MainWindowInterface* mw = mainWindowPtr();
  return mw ? mw->graphicsPanel() : nullptr;
}

double lengthFactor() {
  const PluginConfig* config = state().config;
  return config && config->lengthFactor() > 0 ? config->lengthFactor() : 1.0;
}

QString lengthUnitLabel() {
  const PluginConfig* config = state().config;
  return config ? config->lengthUnitLabel() : QString();
}

QString imageFile(const char* name) {
  const PluginConfig* config = state().config;
  return config ? config->pluginDir().canonicalPath() + QStringLiteral("/Support Files/Images/") + QString::fromLatin1(name)
                : QString();
}

QString number(double v) { return QString::number(v, 'g', 6); }

QString defaultFileName() { return outputText(212) + QStringLiteral(".png"); }

}  // namespace

InsertBitmapDlg::InsertBitmapDlg(QWidget* parent) : QDialog(parent) {
  preSuperimposeView.setName("PreSuperimposeView");
  const QSize view = outputViewSize();
  const double ratio = view.height() > 0 ? static_cast<double>(view.width()) / view.height() : 1.0;
  preview = new QLabel;
  preview->setFixedSize(kPreviewWidth, static_cast<int>(kPreviewWidth / ratio));
  preview->setFrameShadow(QFrame::Sunken);
  preview->setAlignment(Qt::AlignCenter);
  preview->setPixmap(QPixmap(imageFile("SplashDefault.png")));
  refreshButton = new QToolButton(preview);
  refreshButton->setIcon(QIcon(imageFile("refresh.png")));
  refreshButton->move(preview->width() - refreshButton->sizeHint().width(), 0);

  saveDialog = new SaveScreenshotDlg(mainWindowPtr() ? static_cast<QWidget*>(mainWindowPtr()) : this);
  saveDialog->setModal(true);
  saveButton = new QToolButton;
  saveButton->setIcon(QIcon(imageFile("camera.png")));
  fileNameEdit = new QLineEdit(defaultFileName());
  pictureGroup = new QGroupBox;
  auto* pictureColumn = new QVBoxLayout(pictureGroup);
  pictureColumn->addWidget(preview);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(saveButton);
  fileRow->addWidget(fileNameEdit);
  pictureColumn->addLayout(fileRow);

  superimposeCheck = new QCheckBox;
  restoreViewCheck = new QCheckBox;
  geometrySketch = new QLabel;
  geometrySketch->setPixmap(QPixmap(imageFile("bitmapGeom.png")));
  geometrySketch->setFixedSize(100, 100);
  geometrySketch->setAlignment(Qt::AlignCenter);
  xLabel = new QLabel;
  yLabel = new QLabel;
  widthLabel = new QLabel;
  heightLabel = new QLabel;
  elevationLabel = new QLabel;
  keepAspectCheck = new QCheckBox;
  for (QLineEdit** edit : {&xEdit, &yEdit, &widthEdit, &heightEdit, &elevationEdit}) {
    *edit = new QLineEdit;
    (*edit)->setValidator(new QDoubleValidator(*edit));
  }
  elevationEdit->setFixedWidth(50);
  for (QLabel*& unit : unitLabels) unit = new QLabel;

  geometryGroup = new QGroupBox;
  auto* geometryGrid = new QGridLayout(geometryGroup);
  geometryGrid->setColumnMinimumWidth(0, 100);
  geometryGrid->addWidget(geometrySketch, 0, 0, 3, 1);
  geometryGrid->addWidget(xLabel, 0, 1);
  geometryGrid->addWidget(xEdit, 0, 2);
  geometryGrid->addWidget(unitLabels[0], 0, 3);
  geometryGrid->addWidget(yLabel, 0, 4);
  geometryGrid->addWidget(yEdit, 0, 5);
  geometryGrid->addWidget(unitLabels[1], 0, 6);
  geometryGrid->addWidget(keepAspectCheck, 1, 1, 1, 6);
  geometryGrid->addWidget(widthLabel, 2, 1);
  geometryGrid->addWidget(widthEdit, 2, 2);
  geometryGrid->addWidget(unitLabels[2], 2, 3);
  geometryGrid->addWidget(heightLabel, 2, 4);
  geometryGrid->addWidget(heightEdit, 2, 5);
  geometryGrid->addWidget(unitLabels[3], 2, 6);
  insertGroup = new QGroupBox;
  auto* insertGrid = new QGridLayout(insertGroup);
  insertGrid->addWidget(superimposeCheck, 0, 0);
  insertGrid->addWidget(restoreViewCheck, 0, 1);
  insertGrid->addWidget(geometryGroup, 1, 0, 1, 2);
  auto* elevationRow = new QHBoxLayout;
  elevationRow->addWidget(elevationLabel);
  elevationRow->addWidget(elevationEdit);
  elevationRow->addWidget(unitLabels[4]);
  elevationRow->addStretch();
  insertGrid->addLayout(elevationRow, 2, 0, 1, 2);

  buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal);
  buttonBox->button(QDialogButtonBox::Save)->setAutoDefault(true);
  auto* column = new QVBoxLayout(this);
  column->addWidget(pictureGroup);
  column->addWidget(insertGroup);
  column->addStretch();
  column->addWidget(buttonBox);

  applyTexts();

  connect(refreshButton, &QToolButton::clicked, this, &InsertBitmapDlg::refreshPreviewSlot);
  connect(saveButton, &QToolButton::clicked, this, &InsertBitmapDlg::_invokeSaveScreenShotFileDlgSlot);
  connect(superimposeCheck, &QCheckBox::toggled, this, &InsertBitmapDlg::_superimposeToggledSlot);
  connect(keepAspectCheck, &QCheckBox::toggled, this, &InsertBitmapDlg::_preserveAspectRatioToggledSlot);
  connect(widthEdit, &QLineEdit::textChanged, this, &InsertBitmapDlg::_widthLEChangedSlot);
  connect(heightEdit, &QLineEdit::textChanged, this, &InsertBitmapDlg::_heightLEChangedSlot);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &InsertBitmapDlg::_okSlot);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &InsertBitmapDlg::_cancelSlot);

  column->activate();
  setFixedSize(minimumSize().expandedTo(minimumSizeHint()));
}

void InsertBitmapDlg::applyTexts() {
  const MessageEntry refresh = outputMessageEntry(339);
  refreshButton->setText(refresh.text());
  refreshButton->setToolTip(refresh.tip());
  saveDialog->setWindowTitle(outputText(346));
  saveDialog->setLabelText(QFileDialog::Accept, outputText(42));
  saveButton->setText(outputText(346));
  saveButton->setToolTip(outputText(346));
  pictureGroup->setTitle(outputText(340));
  const MessageEntry superimpose = outputMessageEntry(341);
  superimposeCheck->setText(superimpose.text());
  superimposeCheck->setToolTip(superimpose.tip());
  restoreViewCheck->setText(outputText(344));
  geometrySketch->setToolTip(outputMessageEntry(340).tip());
  xLabel->setText(outputText(53) + QStringLiteral(":"));
  yLabel->setText(outputText(54) + QStringLiteral(":"));
  keepAspectCheck->setText(outputText(207));
  widthLabel->setText(outputText(167) + QStringLiteral(":"));
  heightLabel->setText(outputText(166) + QStringLiteral(":"));
  for (QLabel* unit : unitLabels) unit->setText(lengthUnitLabel());
  elevationLabel->setText(outputText(342) + QStringLiteral(":"));
  insertGroup->setTitle(outputText(343));
  setWindowTitle(outputText(345));
}

void InsertBitmapDlg::retranslate() {
  applyTexts();
  fileNameEdit->setText(defaultFileName());
}

double InsertBitmapDlg::viewRatio() const {
  const QSize view = outputViewSize();
  return view.height() > 0 ? static_cast<double>(view.width()) / view.height() : 1.0;
}

void InsertBitmapDlg::refreshPreviewSlot() {
  GraphicsPanel* view = outputView();
  // A view first drawn before its window shows keeps a context the window
  // never composes, and stays black on screen: the dialog made at start-up
  // takes its first picture when it is opened.
  if (!view || !view->isVisible()) return;
  view->update();
  const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  preview->setPixmap(QPixmap::fromImage(frame.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void InsertBitmapDlg::reset() {
  refreshPreviewSlot();
  if (const PluginConfig* config = state().config) saveDialog->setFolderPath(config->drawingFolder());
  takeFileNameFromSaveDialog();
  xEdit->setText(QStringLiteral("0"));
  yEdit->setText(QStringLiteral("0"));
  keepAspectCheck->setChecked(true);
  widthEdit->setText(QStringLiteral("10"));
  elevationEdit->setText(QStringLiteral("0"));
  superimposeCheck->setChecked(false);
  restoreViewCheck->setChecked(true);
}

void InsertBitmapDlg::takeFileNameFromSaveDialog() {
  saveDialog->proposeFileName();
  const QStringList files = saveDialog->selectedFiles();
  if (!files.isEmpty()) fileNameEdit->setText(files.first());
}

void InsertBitmapDlg::_invokeSaveScreenShotFileDlgSlot() {
  saveDialog->proposeFileName();
  const QSize view = outputViewSize();
  saveDialog->setWidth(view.width());
  saveDialog->setHeight(view.height());
  const int result = saveDialog->exec();
  saveDialog->activateWindow();
  const QStringList files = saveDialog->selectedFiles();
  if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) fileNameEdit->setText(files.first());
}

void InsertBitmapDlg::_widthLEChangedSlot() {
  if (!keepAspectCheck->isChecked()) return;
  const bool blocked = heightEdit->blockSignals(true);
  heightEdit->setText(number(widthEdit->text().toDouble() / viewRatio()));
  heightEdit->blockSignals(blocked);
}

void InsertBitmapDlg::_heightLEChangedSlot() {
  if (!keepAspectCheck->isChecked()) return;
  const bool blocked = widthEdit->blockSignals(true);
  widthEdit->setText(number(heightEdit->text().toDouble() * viewRatio()));
  widthEdit->blockSignals(blocked);
}

void InsertBitmapDlg::_preserveAspectRatioToggledSlot(bool on) {
  if (on) heightEdit->setText(number(widthEdit->text().toDouble() / viewRatio()));
}

void InsertBitmapDlg::superimpose() {
  GraphicsPanel* view = outputView();
  MainWindowInterface* mw = mainWindowPtr();
  if (!view || !mw) return;
  const std::array<double, 16> m = view->modelViewMatrix();
  preSuperimposeView.setModelViewMatrix(m.data());
  double l, r, b, t, n, f;
  bool ortho;
  view->projectionBox(l, r, b, t, n, f, ortho);
  preSuperimposeView.setProjection(l, r, b, t, n, f, ortho);
  preSuperimposeView.setFixedDistance(view->isFixedDistance());
  preSuperimposeView.setCameraDistance(view->cameraDistance());

  mw->orthoAction()->setChecked(true);
  mw->orthoAction()->activate(QAction::Trigger);
  view->topViewSlot();
  refreshPreviewSlot();
  view->setNavigationMode(1);

  std::array<double, 3> a{}, c{};
  if (view->windowToModel({0, 0, 0}, a) &&
      view->windowToModel({static_cast<double>(view->width()), static_cast<double>(view->height()), 0}, c)) {
    const double k = lengthFactor();
    xEdit->setText(number(a[0] / k));
    yEdit->setText(number(a[1] / k));
    widthEdit->setText(number(std::fabs(c[0] - a[0]) / k));
    heightEdit->setText(number(std::fabs(c[1] - a[1]) / k));
  }
  geometryGroup->setEnabled(false);
}

void InsertBitmapDlg::_superimposeToggledSlot(bool on) {
  if (on) {
    superimpose();
    return;
  }
  if (GraphicsPanel* view = outputView()) view->setNavigationMode(3);
  geometryGroup->setEnabled(true);
}

void InsertBitmapDlg::viewResized(int width, int height) {
  saveDialog->setWidth(width);
  saveDialog->setHeight(height);
  // The view calls this before it takes its new size: the corners are
  // read once it has.
  if (superimposeCheck->isChecked())
    QMetaObject::invokeMethod(
        this, [this] { if (superimposeCheck->isChecked()) superimpose(); }, Qt::QueuedConnection);
}

bool InsertBitmapDlg::writePictureFile() {
  GraphicsPanel* view = outputView();
  const QString file = fileNameEdit->text();
  auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Save Image"),
                                           QStringLiteral("Generating Image. Please wait..."), QMessageBox::NoButton, this);
  box->setStandardButtons(QMessageBox::NoButton);
  box->setModal(false);
  if (view) view->setCursor(Qt::WaitCursor);
  box->show();
  QCoreApplication::processEvents();
  QImage image;
  if (view) {
    view->update();
    view->renderToImage(saveDialog->width(), saveDialog->height(), image);
  }
  box->close();
  box.reset();
  const int level = saveDialog->compressionLevel();
  const bool saved = !image.isNull() && image.save(file, nullptr, level == -1 ? -1 : 100 - level);
  if (view) view->setCursor(Qt::ArrowCursor);
  if (!saved)
    QMessageBox::warning(this, QStringLiteral("Save Image"), outputText(kMsgPictureNotSaved) + QStringLiteral(": ") + file,
                         QMessageBox::Ok);
  return saved;
}

void InsertBitmapDlg::_okSlot() {
  // A picture that is not on disk is not placed: the drawing would show
  // a fill whose file is missing.
  if (!writePictureFile()) return;
  const double k = lengthFactor();
  const auto value = [k](const QLineEdit* e) { return static_cast<float>(e->text().toDouble() * k); };
  GraphicsPanel* view = outputView();
  if (!view) return;
  view->addPictureToDrawing(fileNameEdit->text(), value(xEdit), value(yEdit), value(widthEdit), value(heightEdit),
                            value(elevationEdit));
  if (restoreViewCheck->isChecked() && superimposeCheck->isChecked()) view->applyView(preSuperimposeView);
  view->setNavigationMode(3);
  close();
}

void InsertBitmapDlg::_cancelSlot() {
  if (GraphicsPanel* view = outputView()) view->setNavigationMode(3);
  close();
}

void InsertBitmapDlg::closeEvent(QCloseEvent* e) {
  if (GraphicsPanel* view = outputView()) view->setNavigationMode(3);
  e->accept();
}

}  // namespace lumbrix
