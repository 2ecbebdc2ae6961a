#include "o2c/export/file_preview_frame.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/folders.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "files/drawing_preview.h"
#include "controls/preview_images.h"
#include "display/raster_images.h"
#include "display/drawing_surface.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/drawing_names.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/scene_previews.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/quick_viewer.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ExtensionOf(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Upper(file.substr(dot));
}

bool IsDrawingOrSymbol(const std::string& ext) {
  if (ext.empty()) return false;
  if (ext == DwgExtension(true, true)) return true;
  for (const int32_t msg : {4145, 15, 2853})
    if (Upper(msg_get(msg)) == ext) return true;
  return false;
}

// The name without folder, whichever separator it uses.
std::string WithoutFolder(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// A name the file test passes: none of " * < > ? | and an existing file.
bool NameUsable(const std::string& file) {
  return !file.empty() && file.find_first_of("\"*<>?|") == std::string::npos && platform::FileExists(file);
}

class FilePreviewPaintBox : public QWidget {
 public:
  FilePreviewPaintBox(const TFrFilePreview* frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const QImage& picture = frame_->Picture();
    if (picture.isNull() || frame_->State() == kFilePreviewScene) return;
    QPainter painter(this);
    painter.drawImage((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
  }

 private:
  const TFrFilePreview* frame_;
};

}  // namespace

double FilePreviewZoomFactor(bool ctrl, bool shift) {
  if (ctrl && shift) return 1.5;
  if (ctrl) return 1.05;
  if (shift) return 1.2;
  return 1.1;
}

TFrFilePreview::TFrFilePreview(QWidget* parent) : QFrame(parent) {
  setObjectName("FrFilePreview");
  const int32_t side = std::max(16, PreviewColumnWidth());
  PaintPanel = new QFrame(this);
  PaintPanel->setObjectName("PaintPanel");
  PaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PaintPanel->setFixedSize(side + 4, side + 4);
  auto* paintLayout = new QVBoxLayout(PaintPanel);
  paintLayout->setContentsMargins(2, 2, 2, 2);
  paintBox_ = new FilePreviewPaintBox(this, PaintPanel);
  paintLayout->addWidget(paintBox_, 1);
  ProgressBar = new QProgressBar(PaintPanel);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->hide();
  BitBtnCancelLoad = new QPushButton(platform::Cp1252ToQString(msg_get(kMsgFilePreviewCancel)), PaintPanel);
  BitBtnCancelLoad->setObjectName("BitBtnCancelLoad");
  BitBtnCancelLoad->hide();
  paintLayout->addWidget(ProgressBar);
  paintLayout->addWidget(BitBtnCancelLoad, 0, Qt::AlignHCenter);
  if (PlayerAvailable) {
    FO2c = new TO2CPlayer(PaintPanel);
    FO2c->setObjectName("FO2c");
    FO2c->SetLoadObjectMenuEnabled(false);
    paintLayout->addWidget(FO2c, 1);
    FO2c->hide();
    FO2c->installEventFilter(this);
    // Kept hidden between previews; closing it only hides it.
    quick_ = new TFo2cQuickForm(this);
    quick_->setAttribute(Qt::WA_DeleteOnClose, false);
    quick_->installEventFilter(this);
    quick_->hide();
  }
  held_ = std::make_unique<PreviewFileHold>();

  ChkPreview = new QCheckBox(platform::Cp1252ToQString(msg_get(kMsgFilePreviewCheck)), this);
  ChkPreview->setObjectName("ChkPreview");
  ChkViewMode = new QCheckBox(platform::Cp1252ToQString(msg_get(kMsgFilePreviewIsometric)), this);
  ChkViewMode->setObjectName("ChkViewMode");
  Chko2cViewer = new QCheckBox(platform::Cp1252ToQString(msg_get(kMsgFilePreviewQuickView)), this);
  Chko2cViewer->setObjectName("Chko2cViewer");
  // Enabled only while a drawing or symbol is previewed.
  Chko2cViewer->setEnabled(false);
  ChkPreview->setChecked(Read_Ini_Bool(kFileDialogSection, "Preview", true));
  Chko2cViewer->setChecked(Read_Ini_Bool(kFileDialogSection, "o2c Preview", false));
  ChkViewMode->setChecked(Read_Ini_Bool("TemplateWindow", "IsometricOn", false));
  ChkViewMode->setEnabled(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 4);
  column->setSpacing(4);
  column->addWidget(PaintPanel);
  for (QCheckBox* box : {ChkPreview, ChkViewMode, Chko2cViewer}) {
    box->setContentsMargins(4, 0, 0, 0);
    column->addWidget(box);
  }
  column->addStretch(1);

  QObject::connect(ChkPreview, &QCheckBox::clicked, this, [this] { ShowFilePreview(fileName_); });
  QObject::connect(ChkViewMode, &QCheckBox::clicked, this, [this] {
    if (ChkPreview->isChecked()) ShowFilePreview(fileName_);
  });
  QObject::connect(Chko2cViewer, &QCheckBox::clicked, this, [this] { UpdateQuickView(); });
  QObject::connect(BitBtnCancelLoad, &QPushButton::clicked, this, [this] { CancelLoad = true; });
  adjustSize();
}

TFrFilePreview::~TFrFilePreview() {
  Write_Ini_Bool(kFileDialogSection, "Preview", ChkPreview->isChecked());
  Write_Ini_Bool(kFileDialogSection, "o2c Preview", Chko2cViewer->isChecked());
  Write_Ini_Bool("TemplateWindow", "IsometricOn", ChkViewMode->isChecked());
  Clear();
  if (quick_) {
    quick_->removeEventFilter(this);
    quick_->close();
    delete quick_;
    quick_ = nullptr;
  }
}

std::string TFrFilePreview::TempFolder() { return GetPathFolder(PATH_TEMP, false) + "o2c\\"; }

int32_t TFrFilePreview::Side() const { return std::max(1, PaintPanel->width() - 4); }

void TFrFilePreview::Clear() {
  if (FO2c) {
    FO2c->SetObjectURL("");
    FO2c->hide();
  }
  held_->Close();
  picture_ = QImage();
  state_ = kFilePreviewNone;
  FilePreviewClearTemp();
}

void TFrFilePreview::ShowFilePreview(const std::string& fileName) {
  fileName_ = fileName;
  const bool wanted = ChkPreview->isChecked() && NameUsable(fileName);
  Clear();
  if (wanted) {
    const std::string ext = ExtensionOf(fileName);
    if (ext == ".O2C" || ext == ".ACO") {
      if (FO2c) {
        state_ = kFilePreviewScene;
        FO2c->show();
        // A scene the player cannot read leaves the panel empty.
        FO2c->LoadObject(platform::ToNativePath(fileName));
      }
    } else if (IsDrawingOrSymbol(ext)) {
      // Drawings are drawn with the drawing state of a drawing window.
      if (ActiveSurface() &&
          PreviewDrawingFile(fileName, 0, picture_, Side(), Side(), false, ChkViewMode->isChecked(), held_.get()))
        state_ = kFilePreviewSymbol;
    } else if (ext == ".SKP") {
      ShowSketchUp(fileName);
    } else {
      ShowImage(PreviewImageFor(fileName));
    }
  }
  ChkViewMode->setEnabled(state_ == kFilePreviewSymbol);
  Chko2cViewer->setEnabled(quick_ && state_ == kFilePreviewSymbol);
  paintBox_->update();
  UpdateQuickView();
}

void TFrFilePreview::UpdateQuickView() {
  if (!quick_) return;
  quick_->LoadFile(std::string());
  quick_->setWindowTitle(QString());
  if (state_ == kFilePreviewSymbol && Chko2cViewer->isChecked() && held_->Held()) {
    // The symbol's name is its file's without extension.
    const std::string title = WithoutFolder(SymName(held_->Symbol()));
    const std::string scene = TempFolder() + title + ".$o2c";
    std::error_code ec;
    std::filesystem::create_directories(platform::ToNativePath(TempFolder()), ec);
    TViewVazez exporter(false);
    symPreviewO2c(exporter, held_->Symbol(), held_->Chains(), scene, false, false, std::string());
    if (platform::FileExists(scene)) {
      quick_->LoadFile(scene);
      quick_->setWindowTitle(platform::Cp1252ToQString(title));
      quick_->show();
      return;
    }
  }
  quick_->hide();
}

void TFrFilePreview::ShowSketchUp(const std::string& fileName) {
  if (FilePreviewSketchUp(fileName, Side(), ChkViewMode->isChecked(), picture_)) state_ = kFilePreviewSymbol;
}

void TFrFilePreview::ShowImage(const std::string& imageFile) {
  if (imageFile.empty() || !NameUsable(imageFile)) return;
  state_ = kFilePreviewImage;
  CancelLoad = false;
  ProgressBar->setValue(0);
  ProgressBar->show();
  BitBtnCancelLoad->show();
  DibBlock dib;
  const bool loaded = LoadRasterFile(imageFile, dib, this, [](int32_t percent, void* owner) {
    auto* frame = static_cast<TFrFilePreview*>(owner);
    if (percent != frame->ProgressBar->value() && percent <= 97) {
      frame->ProgressBar->setValue(percent);
      QCoreApplication::processEvents();
    }
    return !frame->CancelLoad;
  });
  ProgressBar->hide();
  BitBtnCancelLoad->hide();
  if (!loaded || CancelLoad) {
    state_ = kFilePreviewNone;
    return;
  }
  QImage image = DibToImage(dib);
  const int32_t side = Side();
  // Within 6 pixels of the panel the image is drawn as it is.
  if (std::abs(image.width() - side) > 6 || std::abs(image.height() - side) > 6) {
    const bool wide = image.width() >= image.height();
    const int32_t other = static_cast<int32_t>(
        std::nearbyint(static_cast<double>(side) * (wide ? image.height() : image.width()) /
                       std::max(1, wide ? image.width() : image.height())));
    image = image.scaled(wide ? side : std::max(1, other), wide ? std::max(1, other) : side, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  }
  QImage square(side, side, QImage::Format_RGB32);
  square.fill(palette().color(QPalette::Base));
  QPainter painter(&square);
  painter.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
  painter.end();
  picture_ = square;
}

bool TFrFilePreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == quick_ && event->type() == QEvent::Close) {
    event->ignore();
    quick_->hide();
    Chko2cViewer->setChecked(false);
    return true;
  }
  if (watched == FO2c && event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void TFrFilePreview::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (state_ == kFilePreviewScene) FilePreviewWheel(FO2c, event);
}

void FilePreviewWheel(TO2CPlayer* player, const QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (!player || delta == 0) return;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const double factor = FilePreviewZoomFactor(mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
  bool towardsUser = delta < 0;
  if (Prefs.WheelDirection < 0) towardsUser = !towardsUser;
  player->SetZoom(towardsUser ? player->Zoom() * factor : player->Zoom() / factor);
}

void FilePreviewClearTemp() {
  std::error_code ec;
  std::filesystem::remove_all(platform::ToNativePath(TFrFilePreview::TempFolder()), ec);
}

bool FilePreviewSketchUp(const std::string& fileName, int32_t side, bool isometric, QImage& image) {
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeSketchUp, settings);
  // Textures would only serve the quick viewer.
  settings.extractTextures = 0;
  settings.overwriteTextures = 0;
  std::snprintf(settings.texturePath, sizeof settings.texturePath, "%s",
                platform::ToNativePath(TFrFilePreview::TempFolder()).c_str());
  SkpScratchSpace scratch;
  SymRec symbol;
  if (!SkpImportFile(fileName, settings, symbol, scratch)) return false;
  if (DrawDrawingPreview(side, side, image, symbol, isometric)) return true;
  image = QImage();
  return false;
}

namespace {

// The open dialogs' preview column gets its drawings, models and scenes
// drawn here.
class DialogFilePreviews : public FilePreviewHooks {
 public:
  bool DrawingPicture(const std::string& fileName, int32_t width, int32_t height, bool report, bool isometric,
                      QImage& image) override {
    return PreviewDrawingFile(fileName, 0, image, height, width, report, isometric);
  }
  bool SketchUpPicture(const std::string& fileName, int32_t side, bool isometric, QImage& image) override {
    return FilePreviewSketchUp(fileName, side, isometric, image);
  }
  QWidget* MakeScenePlayer(QWidget* parent) override {
    if (!PlayerAvailable) return nullptr;
    auto* player = new TO2CPlayer(parent);
    player->SetLoadObjectMenuEnabled(false);
    return player;
  }
  void LoadScene(QWidget* player, const std::string& nativePath) override {
    if (auto* p = qobject_cast<TO2CPlayer*>(player)) p->LoadObject(nativePath);
  }
  void ClearScene(QWidget* player) override {
    if (auto* p = qobject_cast<TO2CPlayer*>(player)) p->SetObjectURL("");
  }
  void SceneWheel(QWidget* player, const QWheelEvent* event) override {
    FilePreviewWheel(qobject_cast<TO2CPlayer*>(player), event);
  }
  void ClearPreviewFiles() override { FilePreviewClearTemp(); }
};

DialogFilePreviews g_dialogFilePreviews;

}  // namespace

void InstallFilePreviews() { SetFilePreviewHooks(&g_dialogFilePreviews); }

}  // namespace krvn
