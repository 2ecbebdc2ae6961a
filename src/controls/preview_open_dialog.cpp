#include "controls/preview_open_dialog.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/key_queue.h"
#include "commands/function_labels.h"
#include "controls/file_select_dialogs.h"
#include "controls/preview_images.h"
#include "display/drawing_surface.h"
#include "core/path_parts.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"

namespace krvn {
namespace {

constexpr int32_t kPreviewDrawingExtMsgs[] = {4145, 15, 2853};

// One part of a material colour: a real 0..1 as 0..255.
int PreviewColourPart(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

QColor PreviewMaterialColour(const std::string& text) {
  const size_t first = text.find(',');
  const size_t second = first == std::string::npos ? std::string::npos : text.find(',', first + 1);
  const std::string r = text.substr(0, first);
  const std::string g = first == std::string::npos ? "0" : text.substr(first + 1, second - first - 1);
  const std::string b = second == std::string::npos ? "0" : text.substr(second + 1);
  return QColor(PreviewColourPart(r), PreviewColourPart(g), PreviewColourPart(b));
}

std::map<std::string, QImage>& PreviewThumbnailCache() {
  static std::map<std::string, QImage> cache;
  return cache;
}

// The size that fits w x h into side x side keeping the aspect.
QSize PreviewFit(int32_t w, int32_t h, int32_t side) {
  if (h < w) return {side, std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * h / w)))};
  return {std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * w / h))), side};
}

class PreviewPaintBox : public QWidget {
 public:
  PreviewPaintBox(TPreviewOpenDialog* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}
  QColor fill;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (fill.isValid()) {
      painter.fillRect(rect(), fill);
      return;
    }
    if (dialog_->PreviewKind == kPreviewDrawing && !dialog_->FPicture.isNull()) {
      painter.drawImage(0, 0, dialog_->FPicture);
    } else if (dialog_->PreviewKind == kPreviewImage && !dialog_->FPicture.isNull()) {
      const QImage& picture = dialog_->FPicture;
      painter.drawImage((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
    }
  }

 private:
  TPreviewOpenDialog* dialog_;
};

// Loads and selection changes nest while a load lets events run: one runs
// at a time, the latest request after it.
struct PreviewLoadGuard {
  bool loading = false;
  bool pending = false;
  QString pendingPath;
};
std::map<const TPreviewOpenDialog*, PreviewLoadGuard>& PreviewGuards() {
  static std::map<const TPreviewOpenDialog*, PreviewLoadGuard> guards;
  return guards;
}

}  // namespace

QString PreviewOpenFileName(QWidget* owner, const QString& title, const QString& start, const QStringList& filters) {
  TPreviewOpenDialog dialog(owner, Read_Ini_Bool("General", "Old File Dialogs", false));
  dialog.setWindowTitle(title);
  dialog.setNameFilters(filters);
  const QFileInfo at(start);
  if (at.isDir()) {
    dialog.setDirectory(start);
  } else if (!start.isEmpty()) {
    dialog.setDirectory(at.absolutePath());
    dialog.selectFile(at.fileName());
  }
  if (!dialog.Execute()) return {};
  return dialog.selectedFiles().value(0);
}

TPreviewOpenDialog::TPreviewOpenDialog(QWidget* owner, bool oldStyle)
    : QFileDialog(owner), OldStyle(oldStyle), savedHook_(AppMessageHookMode()) {
  // Keys typed into the dialog are the dialog's, not the drawing's.
  RemoveAppMessageHook();
  SetStandardFileDialogOptions(*this);
  setFileMode(QFileDialog::ExistingFile);
  setSizeGripEnabled(true);
  const int32_t side = OldStyle ? kOldPreviewSide : PreviewColumnWidth();

  FPicturePanel = new QWidget(this);
  FPicturePanel->setObjectName("PicturePanel");
  FPicturePanel->setFixedWidth(side + 4);
  FPaintPanel = new QFrame(FPicturePanel);
  FPaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FPaintPanel->setLineWidth(2);
  FPaintPanel->setAutoFillBackground(true);
  FPaintPanel->setBackgroundRole(QPalette::Base);
  FPaintPanel->setFixedHeight(side + 4);
  auto* paint = new PreviewPaintBox(this, FPaintPanel);
  FPaintBox = paint;
  FProgressBar = new QProgressBar(FPaintPanel);
  FProgressBar->setRange(0, 100);
  FProgressBar->hide();
  BtnCancelLoadDIB = new QPushButton(QStringLiteral("Cancel"), FPaintPanel);
  BtnCancelLoadDIB->hide();
  auto* paintLayout = new QVBoxLayout(FPaintPanel);
  paintLayout->setContentsMargins(2, 2, 2, 2);
  paintLayout->addWidget(FPaintBox, 1);
  paintLayout->addWidget(FProgressBar);
  paintLayout->addWidget(BtnCancelLoadDIB, 0, Qt::AlignHCenter);

  FViewModeCheck = new QCheckBox(platform::Cp1252ToQString(msg_get(kMsgPreviewIsometric)), FPicturePanel);
  FViewModeCheck->setChecked(Read_Ini_Bool("TemplateWindow", "IsometricOn", false));
  Isometric = FViewModeCheck->isChecked();
  FViewModeCheck->hide();
  ChkPreview = new QCheckBox(platform::Cp1252ToQString(msg_get(kMsgPreviewCheck)), FPicturePanel);
  ChkPreview->setChecked(Read_Ini_Bool(kFileDialogSection, PreviewKey, true));
  auto* column = new QVBoxLayout(FPicturePanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(FPaintPanel);
  column->addStretch();
  column->addWidget(FViewModeCheck);
  column->addWidget(ChkPreview);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(FPicturePanel, 0, grid->columnCount(), grid->rowCount(), 1);

  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { SelectionChange(path); });
  connect(ChkPreview, &QCheckBox::clicked, this, [this] {
    CancelLoad = true;
    FPicture = QImage();
    SelectionChange(QString::fromStdString(platform::ToNativePath(current_)));
  });
  connect(FViewModeCheck, &QCheckBox::clicked, this, [this](bool on) {
    Isometric = on;
    SelectionChange(QString::fromStdString(platform::ToNativePath(current_)));
  });
  connect(BtnCancelLoadDIB, &QPushButton::clicked, this, [this] { CancelLoad = true; });
}

TPreviewOpenDialog::~TPreviewOpenDialog() {
  PreviewGuards().erase(this);
  // The double click that chose a file must not reach the canvas beneath.
  if (!OldStyle) waitmouseup();
  if (savedHook_ != 0) SetAppMessageHook(savedHook_ == 1);
}

bool TPreviewOpenDialog::Execute() {
  const int32_t dpi = OldStyle ? 0 : DpiSetAwareness(1);
  const bool ok = exec() == QDialog::Accepted && !FileName().empty();
  if (!OldStyle) DpiSetAwareness(dpi);
  return ok;
}

void TPreviewOpenDialog::AddDefaultDrawingRow() {
  if (FDefBtnPanel) return;
  FDefBtnPanel = new QWidget(this);
  FDefBtnPanel->setObjectName("DefBtnPanel");
  FDefaultButton = new QPushButton(platform::Cp1252ToQString(lbl_caption(kLblDefaultDrawingButton)), FDefBtnPanel);
  FDefaultButton->setObjectName("DefaultButton");
  FDefCheck = new QCheckBox(platform::Cp1252ToQString(msg_get(kMsgDefaultDrawingCheck)), FDefBtnPanel);
  FDefCheck->setObjectName("DefCheck");
  FDefaultLabel = new QLabel(platform::Cp1252ToQString(msg_get(kMsgDefaultDrawingLabel)), FDefBtnPanel);
  FDef_FName = new QLabel(FDefBtnPanel);
  FDef_FName->setObjectName("DefFName");
  FDef_FName->setTextInteractionFlags(Qt::NoTextInteraction);
  auto* row = new QHBoxLayout(FDefBtnPanel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(FDefaultLabel);
  row->addWidget(FDef_FName, 1);
  row->addWidget(FDefCheck);
  row->addWidget(FDefaultButton);
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(FDefBtnPanel, grid->rowCount(), 0, 1, -1);
  setLabelText(QFileDialog::Accept, platform::Cp1252ToQString(lbl_caption(kLblDefaultDrawingOk)));
  connect(FDefCheck, &QCheckBox::clicked, this, [this](bool on) {
    UseDefaultDrawing = on;
    FDefaultButton->setEnabled(on);
    FDef_FName->setEnabled(on);
  });
  connect(FDefaultButton, &QPushButton::clicked, this, [this] {
    std::string chosen;
    if (!ChooseDefaultDrawing(chosen)) return;
    DefaultDrawingName = chosen;
    FDef_FName->setText(platform::Cp1252ToQString(platform::ToNativePath(chosen)));
  });
}

void TPreviewOpenDialog::ShowDefaultRow() {
  DefaultDrawingName =
      GetPathFolder(PATH_DEFAULT_DWG, false) + Read_Ini_String("General", "DEFAULT_DRAWING_NAME");
  UseDefaultDrawing = Read_Ini_Bool("General", "USE_DFLT_DWG", false);
  if (!FDefBtnPanel) return;
  FDefCheck->setChecked(UseDefaultDrawing);
  FDefaultButton->setEnabled(UseDefaultDrawing);
  FDef_FName->setEnabled(UseDefaultDrawing);
  FDef_FName->setText(platform::Cp1252ToQString(platform::ToNativePath(DefaultDrawingName)));
}

bool TPreviewOpenDialog::ChooseDefaultDrawing(std::string& chosen) {
  std::string filter = msg_get(kMsgDefaultDrawingFilter);
  for (size_t at = filter.find("??"); at != std::string::npos; at = filter.find("??", at + 2))
    filter.replace(at, 2, "21");
  std::string offered = Read_Ini_String("General", "DEFAULT_DRAWING_NAME");
  for (;;) {
    TPreviewOpenDialog chooser(this, OldStyle);
    chooser.setWindowTitle(platform::Cp1252ToQString(msg_get(kMsgDefaultDrawingTitle)));
    chooser.SetInitialDir(GetPathFolder(PATH_DEFAULT_DWG, false));
    chooser.setDefaultSuffix(platform::Cp1252ToQString(DwgExtension(false, false)));
    chooser.SetFilter(filter, 1);
    if (!offered.empty()) chooser.selectFile(platform::Cp1252ToQString(offered));
    if (!chooser.Execute()) return false;
    const std::string name = chooser.FileName();
    offered = FileNameOf(name);
    int32_t tail = kMsgDefaultDrawingMissing;
    if (platform::FileExists(name)) {
      if (PreviewExtensionOf(name) == DwgExtension(true, true)) {
        chosen = name;
        return true;
      }
      tail = kMsgDefaultDrawingNotDrawing;
    }
    platform::ShowMessageDialog(msg_get(kMsgDefaultDrawingBad) + name + msg_get(tail), platform::kMtError,
                                platform::kMbOK);
  }
}

std::string TPreviewOpenDialog::FileName() const {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return {};
  return platform::FromNativePath(platform::QStringToCp1252(files.front()));
}

void TPreviewOpenDialog::SetFileName(const std::string& fileName) {
  selectFile(platform::Cp1252ToQString(platform::ToNativePath(fileName)));
}

void TPreviewOpenDialog::SetInitialDir(const std::string& folder) {
  setDirectory(platform::Cp1252ToQString(platform::ToNativePath(folder)));
}

void TPreviewOpenDialog::SetFilter(const std::string& filter, int32_t filterIndex) {
  QStringList filters;
  const QStringList parts = platform::Cp1252ToQString(filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) continue;
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  setNameFilters(filters);
  if (filterIndex >= 1 && filterIndex <= filters.size()) selectNameFilter(filters[filterIndex - 1]);
}

void TPreviewOpenDialog::showEvent(QShowEvent* event) {
  ShowDefaultRow();
  ChkPreview->setChecked(Read_Ini_Bool(kFileDialogSection, PreviewKey, true));
  FPicture = QImage();
  QFileDialog::showEvent(event);
  if (SaveMode) ShowSavePicture();
}

void TPreviewOpenDialog::done(int result) {
  CancelLoad = true;
  FilePreviews().ClearPreviewFiles();
  Write_Ini_Bool(kFileDialogSection, PreviewKey, ChkPreview->isChecked());
  QFileDialog::done(result);
}

void TPreviewOpenDialog::SelectionChange(const QString& nativePath) {
  PreviewLoadGuard& guard = PreviewGuards()[this];
  if (guard.loading) {
    // A running load stops; the newest selection is previewed after it.
    CancelLoad = true;
    guard.pending = true;
    guard.pendingPath = nativePath;
    return;
  }
  current_ = nativePath.isEmpty() ? std::string() : platform::FromNativePath(platform::QStringToCp1252(nativePath));
  UpdatePreview(current_);
  if (OnFileSelected) OnFileSelected(*this, current_);
  if (guard.pending) {
    guard.pending = false;
    SelectionChange(guard.pendingPath);
  }
}

void TPreviewOpenDialog::FitIntoPicture(const QImage& image) {
  const int32_t side = std::max(1, FPaintBox->width());
  QSize size = image.size();
  if (side < size.width() || side < size.height()) size = PreviewFit(size.width(), size.height(), side);
  FPicture = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TPreviewOpenDialog::ShowMaterial(const std::string& fileName, std::string& imageFile) {
  PreviewKind = kPreviewNothing;
  TKVIniFile ini(fileName);
  const std::string name = ini.ReadString("Material", "Name", "");
  if (name.empty() || !ini.SectionExists(name)) return;
  std::string texture = ini.ReadString(name, "Testtextur", "");
  if (texture.empty()) {
    static_cast<PreviewPaintBox*>(FPaintBox)->fill = PreviewMaterialColour(ini.ReadString(name, "RGBDiffus", ""));
    return;
  }
  const bool absolute = (texture.size() > 2 && texture.compare(1, 2, ":\\") == 0) || texture.rfind("\\\\", 0) == 0;
  if (absolute) return;
  if (texture[0] == '<' || texture[0] == '>' || texture[0] == '\\') texture.erase(0, 1);
  imageFile = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false) + texture;
  PreviewKind = kPreviewImage;
}

void TPreviewOpenDialog::ShowScene(const std::string& fileName) {
  // Without a player scenes show nothing.
  if (OldStyle) return;
  if (!FO2c) {
    FO2c = FilePreviews().MakeScenePlayer(FPaintPanel);
    if (!FO2c) return;
    FO2c->setObjectName("FO2c");
    FO2c->installEventFilter(this);
    static_cast<QVBoxLayout*>(FPaintPanel->layout())->insertWidget(0, FO2c, 1);
  }
  FPaintBox->hide();
  FO2c->show();
  // A scene the player cannot read leaves the panel empty.
  FilePreviews().LoadScene(FO2c, platform::ToNativePath(fileName));
}

bool TPreviewOpenDialog::eventFilter(QObject* watched, QEvent* event) {
  if (FO2c && watched == FO2c && event->type() == QEvent::Wheel) {
    FilePreviews().SceneWheel(FO2c, static_cast<QWheelEvent*>(event));
    return true;
  }
  return QFileDialog::eventFilter(watched, event);
}

void TPreviewOpenDialog::DrawMiniature(const std::string& fileName) {
  // Drawings preview only while a drawing window gives the drawing state.
  if (!ActiveSurface()) return;
  const int32_t side = std::max(1, FPaintBox->width());
  // The older dialog reports nothing when a file cannot be opened.
  FilePreviews().DrawingPicture(fileName, side, side, !OldStyle, Isometric, FPicture);
}

void TPreviewOpenDialog::UpdatePreview(const std::string& fileName) {
  if (SaveMode) return;
  auto* paint = static_cast<PreviewPaintBox*>(FPaintBox);
  paint->fill = QColor();
  FPicture = QImage();
  // The files made for the previous preview go with it.
  FilePreviews().ClearPreviewFiles();
  if (FO2c) {
    FilePreviews().ClearScene(FO2c);
    FO2c->hide();
    FPaintBox->show();
  }
  const std::string ext = PreviewExtensionOf(fileName);
  bool drawing = false;
  for (int32_t msg : kPreviewDrawingExtMsgs)
    if (!ext.empty() && PreviewUpper(msg_get(msg)) == ext) drawing = true;
  std::string imageFile;
  if (!ChkPreview->isChecked() || !PreviewNameUsable(fileName)) {
    PreviewKind = kPreviewNothing;
  } else if (ext == ".O2C" || ext == ".ACO") {
    PreviewKind = kPreviewScene;
    ShowScene(fileName);
  } else if (ext == ".SKP" && !OldStyle) {
    PreviewKind = FilePreviews().SketchUpPicture(fileName, std::max(1, FPaintBox->width()), Isometric, FPicture)
                      ? kPreviewDrawing
                      : kPreviewNothing;
  } else if (drawing) {
    PreviewKind = kPreviewDrawing;
    DrawMiniature(fileName);
  } else {
    PreviewKind = kPreviewImage;
    imageFile = PreviewImageFor(fileName);
    if (imageFile.empty() && ext == ".INI" && !OldStyle) ShowMaterial(fileName, imageFile);
    if (imageFile.empty() && ext == DwgExtension(true, true)) {
      // A drawing saved without its picture beside it is drawn as it is.
      PreviewKind = kPreviewDrawing;
      DrawMiniature(fileName);
    } else if (imageFile.empty()) {
      PreviewKind = kPreviewNothing;
    }
  }
  if (PreviewKind == kPreviewImage && !imageFile.empty()) {
    PreviewLoadGuard& guard = PreviewGuards()[this];
    guard.loading = true;
    CancelLoad = false;
    FProgressBar->setValue(0);
    FProgressBar->show();
    BtnCancelLoadDIB->show();
    QCoreApplication::processEvents();
    DibBlock dib;
    if (LoadRasterFile(imageFile, dib, this, LoadProgress) && !CancelLoad) {
      DibInfo info;
      DibHeader(dib, info);
      const int32_t side = std::max(1, FPaintBox->width());
      int32_t w = info.width;
      int32_t h = info.height;
      if (side + 6 < w || side + 6 < h) {
        const QSize fit = PreviewFit(w, h, side);
        w = fit.width();
        h = fit.height();
      }
      if (DibResize(dib, w, h, kRasterForDisplay) && !CancelLoad) FPicture = DibToImage(dib);
    }
    FProgressBar->setValue(100);
    FProgressBar->hide();
    BtnCancelLoadDIB->hide();
    guard.loading = false;
  }
  FViewModeCheck->setVisible(PreviewKind == kPreviewDrawing);
  FPaintBox->update();
}

bool TPreviewOpenDialog::LoadProgress(int32_t percent, void* dialog) {
  if (!dialog) return true;
  auto* self = static_cast<TPreviewOpenDialog*>(dialog);
  if (percent == self->FProgressBar->value() || percent > 97) return !self->CancelLoad;
  self->FProgressBar->setValue(percent);
  QCoreApplication::processEvents();
  return !self->CancelLoad;
}

bool TPreviewOpenDialog::LoadThumbnail(const std::string& fileName, QImage& bitmap, const RasterProgress& progress,
                                       void* owner) {
  const std::string key = PreviewUpper(fileName);
  auto& cache = PreviewThumbnailCache();
  if (const auto found = cache.find(key); found != cache.end()) {
    bitmap = found->second;
    return true;
  }
  DibBlock dib;
  if (!LoadRasterFile(fileName, dib, owner, progress)) return false;
  DibInfo info;
  DibHeader(dib, info);
  int32_t w = info.width;
  int32_t h = info.height;
  if (w > kThumbnailSide || h > kThumbnailSide) {
    const QSize fit = PreviewFit(w, h, kThumbnailSide);
    w = fit.width();
    h = fit.height();
    if (!DibResize(dib, w, h, kRasterForDisplay)) return false;
  }
  if (owner && static_cast<TPreviewOpenDialog*>(owner)->CancelLoad) return false;
  const QImage thumbnail = DibToImage(dib);
  if (thumbnail.isNull()) return false;
  bitmap = thumbnail;
  cache.emplace(key, thumbnail);
  return true;
}

}  // namespace krvn
