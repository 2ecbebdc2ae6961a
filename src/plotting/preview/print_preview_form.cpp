#include "plotting/preview/print_preview_form.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "files/drawing_names.h"
#include "platform/dialogs.h"
#include "platform/emf_file.h"
#include "platform/emf_player.h"
#include "platform/emf_records.h"
#include "platform/outside_viewer.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "platform/qt_text.h"
#include "plotting/pdf/emf_to_pdf.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/preview/preview_save_as.h"
#include "platform/toolbar_icons.h"
#include "controls/menu_caption.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr int32_t kMsgClipCopy = 3070;
constexpr int32_t kMsgSave = 3071;
constexpr int32_t kMsgZoomInButton = 3072;
constexpr int32_t kMsgZoomOutButton = 3073;
constexpr int32_t kMsgFullPage = 3074;
constexpr int32_t kMsgPlot = 3075;
constexpr int32_t kMsgCancel = 3076;
constexpr int32_t kMsgFileMenu = 3077;
constexpr int32_t kMsgViewMenu = 3079;
constexpr int32_t kMsgSaveItem = 3080;
constexpr int32_t kMsgCopyItem = 3081;
constexpr int32_t kMsgCopying = 3082;
constexpr int32_t kMsgCopied = 3083;
constexpr int32_t kMsgSaving = 3084;
constexpr int32_t kMsgSaved = 3085;
constexpr int32_t kMsgCaption = 3086;
constexpr int32_t kMsgExit = 3087;
constexpr int32_t kMsgZoomIn = 3089;
constexpr int32_t kMsgZoomOut = 3090;
constexpr int32_t kMsgSaveFailed = 3094;
constexpr int32_t kMsgBatchPdfExt = 3093;
constexpr int32_t kMsgViewerItem = 3599;
// The Edit menu: 3078 already names another dialog's item.
constexpr int32_t kMsgEditMenu = 4255;
constexpr int32_t kPreviewFolder = 46;

int32_t Rnd(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
QString Text(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

}  // namespace

double ZoomFactor(int32_t level) { return level >= 0 ? level + 1.0 : 1.0 / (1.0 - level); }

QCursor ZoomCursor(bool out) {
  // The magnifier of the zoom buttons, pointing with the middle of its glass.
  const QImage icon = platform::IconLoad(out ? "ZOOMOUT" : "ZOOMIN", std::string(), 32, false, false);
  if (icon.isNull()) return QCursor(Qt::CrossCursor);
  return QCursor(QPixmap::fromImage(icon), icon.width() * 2 / 5, icon.height() * 2 / 5);
}

// The client area below the button bar: lays the page out when resized.
class TPrintPreviewForm::ViewArea : public QWidget {
 public:
  explicit ViewArea(TPrintPreviewForm* form) : QWidget(form), form_(form) {
    setObjectName("ViewArea");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { form_->BuildForm(); }

 private:
  TPrintPreviewForm* form_;
};

// The white paper with the page images painted on it; a left click zooms.
class TPrintPreviewForm::Paper : public QWidget {
 public:
  explicit Paper(TPrintPreviewForm* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("WhitePaper");
    setCursor(ZoomCursor(false));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setClipRect(e->rect());
    const QRect paper = form_->PaperRect();
    for (size_t i = 0; i < form_->PageImages().size(); ++i) {
      const QRect r = form_->ImageRect(i).translated(-paper.topLeft());
      platform::EmfHeader h;
      if (!platform::DecodeEmfHeader(form_->PageImages()[i], h) || h.deviceWidth <= 0 || h.deviceHeight <= 0) continue;
      p.save();
      p.translate(r.topLeft());
      p.scale(double(r.width()) / h.deviceWidth, double(r.height()) / h.deviceHeight);
      platform::PlayEmf(form_->PageImages()[i], p);
      p.restore();
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->MouseZoom(e->position().toPoint(), e->modifiers());
  }

 private:
  TPrintPreviewForm* form_;
};

TPrintPreviewForm::TPrintPreviewForm(const std::vector<std::string>& recorded, const PreviewPaper& paper,
                                     QWidget* parent)
    : QDialog(parent), recorded_(recorded), printer_(paper) {
  setObjectName("PrintPreviewForm");
  setWindowTitle(Text(kMsgCaption));
  noSpacebar_ = Read_Ini_Bool("Plot Preview", "No Spacebar", false);
  layers_ = BuildLayerList();

  // Page images: the recorded pages as the printer prints them. Only pages
  // the printer recorded turned against its paper (one lying across while
  // the paper stands, or the other way) are turned a quarter back, about
  // the first one's width; the sheet is then upright on its paper in the
  // preview and in the PDF file alike.
  platform::EmfHeader first;
  if (!recorded_.empty() && platform::DecodeEmfHeader(recorded_.front(), first)) {
    firstWidth_ = first.deviceWidth;
    firstHeight_ = first.deviceHeight;
  }
  turned_ = firstWidth_ > 0 && firstHeight_ > 0 && firstWidth_ != firstHeight_ && printer_.physicalWidth > 0 &&
            printer_.physicalHeight > 0 && printer_.physicalWidth != printer_.physicalHeight &&
            (firstWidth_ > firstHeight_) != (printer_.physicalWidth > printer_.physicalHeight);
  for (const std::string& m : recorded_) {
    if (!turned_) {
      pages_.push_back(m);
      continue;
    }
    std::string turned;
    platform::TurnEmfQuarter(m, firstWidth_, turned);
    if (!turned.empty()) pages_.push_back(std::move(turned));
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* menu = new QMenuBar(this);
  layout->setMenuBar(menu);
  // The menus' captions: a message may carry its item's shortcut too.
  const auto caption = [](QAction* item, const char* name, int32_t n) {
    item->setObjectName(name);
    SetMenuCaption(item, msg_get(n));
    return item;
  };
  QMenu* mFile = menu->addMenu(QString());
  mFile->setObjectName("mFile");
  caption(mFile->menuAction(), "mFile", kMsgFileMenu);
  QAction* mSave = caption(mFile->addAction(QString(), this, [this] { SaveButtonClick(); }), "mSave", kMsgSaveItem);
  mFile->addSeparator();
  caption(mFile->addAction(QString(), this, [this] { reject(); }), "mExit", kMsgExit);
  QMenu* mEdit = menu->addMenu(QString());
  caption(mEdit->menuAction(), "mEdit", kMsgEditMenu);
  QAction* mCopy =
      caption(mEdit->addAction(QString(), this, [this] { ClipCopyButtonClick(); }), "mCopytoClipboard", kMsgCopyItem);
  QMenu* mPens = menu->addMenu(QStringLiteral("&Pens"));
  mPens->addAction(QStringLiteral("&Pen Table"))->setObjectName("mPenTable");
  QMenu* mView = menu->addMenu(QString());
  caption(mView->menuAction(), "mView", kMsgViewMenu);
  QAction* mFullPage = caption(mView->addAction(QString(), this, [this] { BuildForm(); }), "mFullPage", kMsgFullPage);
  mZoomIn_ = caption(mView->addAction(QString(), this,
                                      [this] {
                                        ZoomAbout(view_->width() / 2 - paperNow_.left(),
                                                  view_->height() / 2 - paperNow_.top(), 1);
                                      }),
                     "mZoomIn", kMsgZoomIn);
  mZoomOut_ = caption(mView->addAction(QString(), this,
                                       [this] {
                                         ZoomAbout(view_->width() / 2 - paperNow_.left(),
                                                   view_->height() / 2 - paperNow_.top(), -1);
                                       }),
                      "mZoomOut", kMsgZoomOut);
  QAction* viewer = caption(mView->addAction(QString()), "mViewer", kMsgViewerItem);
  viewer->setEnabled(platform::ezViewerExists());

  auto* bar = new QWidget(this);
  bar->setObjectName("ButtonBar");
  auto* barLayout = new QHBoxLayout(bar);
  const auto button = [&](const char* name, const QString& text, auto fn) {
    auto* b = new QPushButton(text, bar);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, fn);
    barLayout->addWidget(b);
    return b;
  };
  button("ClipCopyButton", Text(kMsgClipCopy), [this] { ClipCopyButtonClick(); })->setToolTip(mCopy->text());
  button("SaveButton", Text(kMsgSave), [this] { SaveButtonClick(); })->setToolTip(mSave->text());
  zoomIn_ = button("ZoomInButton", Text(kMsgZoomInButton), [this] { mZoomIn_->trigger(); });
  zoomOut_ = button("ZoomOutButton", Text(kMsgZoomOutButton), [this] { mZoomOut_->trigger(); });
  button("FullPageButton", mFullPage->text(), [this] { BuildForm(); });
  plot_ = button("PlotButton", Text(kMsgPlot), [this] { PlotButtonClick(); });
  button("CancelButton", Text(kMsgCancel), [this] { reject(); });
  status_ = new QLabel(bar);
  status_->setObjectName("StatusLine");
  barLayout->addWidget(status_, 1);
  layout->addWidget(bar);

  view_ = new ViewArea(this);
  layout->addWidget(view_, 1);
  shadow_ = new QWidget(view_);
  shadow_->setObjectName("PaperShadow");
  shadow_->setAutoFillBackground(true);
  QPalette sp = shadow_->palette();
  sp.setColor(QPalette::Window, Qt::black);
  shadow_->setPalette(sp);
  paper_ = new Paper(this, view_);

  // The paper as the page images lie on it: across and down, with the
  // printable area's offsets; a turned page exchanges the printer's axes.
  // The PDF page is that paper, each axis by its own resolution, and the
  // page images stand on it where the preview shows them: from the
  // printable corner, down to the paper's lower edge.
  const double resX = printer_.resolutionX > 0 ? printer_.resolutionX : 1;
  const double resY = printer_.resolutionY > 0 ? printer_.resolutionY : 1;
  const double resAcross = turned_ ? resY : resX, resDown = turned_ ? resX : resY;
  paperAcross_ = turned_ ? printer_.physicalHeight : printer_.physicalWidth;
  paperDown_ = turned_ ? printer_.physicalWidth : printer_.physicalHeight;
  offAcross_ = turned_ ? printer_.offsetY : printer_.offsetX;
  offDown_ = turned_ ? printer_.offsetX : printer_.offsetY;
  imageWidth_ = turned_ ? firstHeight_ : firstWidth_;
  imageHeight_ = turned_ ? firstWidth_ : firstHeight_;
  refInches_ = imageWidth_ / resAcross;
  xOffInches_ = offAcross_ / resAcross;
  yOffInches_ = std::max(0, paperDown_ - offDown_ - imageHeight_) / resDown;
  pageWInches_ = paperAcross_ / resAcross;
  pageHInches_ = paperDown_ / resDown;
  aspect_ = paperAcross_ != 0 && paperDown_ != 0 ? double(paperDown_) / paperAcross_ : -1;
  SetZoomLevel(0);
  resize(900, 700);
}

TPrintPreviewForm::~TPrintPreviewForm() {
  if (hooked_) qApp->removeEventFilter(this);
}

void TPrintPreviewForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (Shell().HasActiveDrawing())
    setWindowTitle(Text(kMsgCaption) + QStringLiteral(" - ") + platform::Cp1252ToQString(Shell().ActiveDrawingName()));
  if (!hooked_) {
    // No autosave while the preview holds the drawing's pages.
    savedAutosave_ = SavevarAutosaveInterval();
    SetSavevarAutosaveInterval(0);
    qApp->installEventFilter(this);
    hooked_ = true;
  }
  BuildForm();
  SetStatus(std::string());
  plot_->setFocus();
}

void TPrintPreviewForm::done(int r) {
  if (hooked_) {
    qApp->removeEventFilter(this);
    SetSavevarAutosaveInterval(savedAutosave_);
    hooked_ = false;
  }
  QDialog::done(r);
}

void TPrintPreviewForm::SetZoomLevel(int32_t z) {
  zoomlevel_ = z;
  zoomIn_->setEnabled(z < 10);
  mZoomIn_->setEnabled(z < 10);
  zoomOut_->setEnabled(z >= -9);
  mZoomOut_->setEnabled(z >= -9);
}

void TPrintPreviewForm::SetStatus(const std::string& text) { status_->setText(platform::Cp1252ToQString(text)); }

QRect TPrintPreviewForm::PaperRect() const { return paperNow_; }
QRect TPrintPreviewForm::ImageRect(size_t i) const { return i < imagesNow_.size() ? imagesNow_[i] : QRect(); }

void TPrintPreviewForm::LayOut(QRect paper, const std::vector<QRect>& images) {
  paperNow_ = paper;
  imagesNow_ = images;
  paper_->setGeometry(paper);
  shadow_->setGeometry(paper.translated(4, 4));
  paper_->update();
}

void TPrintPreviewForm::BuildForm() {
  if (aspect_ < 0.01 || !view_) {
    paper_->hide();
    return;
  }
  QRect r = view_->rect().adjusted(10, 10, -10, -10);
  const int32_t b = Rnd(r.width() * aspect_);
  const int32_t c = (r.height() - b) / 2;
  if (c > 0) {
    r.adjust(0, c, 0, -c);
  } else {
    const int32_t e = Rnd(r.height() / aspect_);
    const int32_t f = (r.width() - e) / 2;
    if (f > 0) r.adjust(f, 0, -f, 0);
  }
  paper_->show();
  shadow_->show();
  const double s = paperAcross_ != 0 ? r.width() / double(paperAcross_) : 0;
  std::vector<QRect> images;
  for (const std::string& page : pages_) {
    platform::EmfHeader h;
    platform::DecodeEmfHeader(page, h);
    images.emplace_back(r.left() + Rnd(offAcross_ * s), r.top() + Rnd(offDown_ * s), Rnd(h.deviceWidth * s),
                        Rnd(h.deviceHeight * s));
  }
  paper0_ = r;
  shadow0_ = r.translated(4, 4);
  images0_ = images;
  LayOut(r, images);
  SetZoomLevel(0);
}

void TPrintPreviewForm::ZoomAbout(double a, double b, int32_t step) {
  if (std::abs(zoomlevel_ + step) > 10) step = (step > 0 ? 1 : -1) * (10 - std::abs(zoomlevel_));
  const double e = ZoomFactor(zoomlevel_);
  if (step != 0) SetZoomLevel(zoomlevel_ + step);
  const double f = ZoomFactor(zoomlevel_);
  if (step == 0 && a == 0 && b == 0) return;
  const int32_t cx = view_->width() / 2, cy = view_->height() / 2;
  QRect paper(cx - Rnd(f * a / e), cy - Rnd(f * b / e), Rnd(f * paper0_.width()), Rnd(f * paper0_.height()));
  std::vector<QRect> images;
  for (const QRect& i0 : images0_)
    images.emplace_back(paper.left() + Rnd(f * (i0.left() - paper0_.left())),
                        paper.top() + Rnd(f * (i0.top() - paper0_.top())), Rnd(f * i0.width()), Rnd(f * i0.height()));
  LayOut(paper, images);
}

void TPrintPreviewForm::MouseZoom(QPoint atPaper, Qt::KeyboardModifiers mods) {
  const int32_t step = mods & (Qt::ShiftModifier | Qt::ControlModifier) ? -1 : 1;
  if (std::abs(zoomlevel_ + step) > 10) return;
  ZoomAbout(atPaper.x(), atPaper.y(), step);
}

void TPrintPreviewForm::ShowZoomCursor(bool out) {
  if (paper_) paper_->setCursor(ZoomCursor(out));
  // Set where the pointer is, so that it shows without a move.
  QCursor::setPos(QCursor::pos());
}

bool TPrintPreviewForm::eventFilter(QObject* watched, QEvent* e) {
  // Only what reaches this window: other windows keep their keys.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this || !isVisible()) return false;
  // Shift or Ctrl held: a click on the paper zooms out, and the cursor
  // says so.
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (!k->isAutoRepeat() && (k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control)) {
      const Qt::KeyboardModifiers others =
          k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier) &
          ~(k->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier);
      ShowZoomCursor(e->type() == QEvent::KeyPress || others != Qt::NoModifier);
    }
  }
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      case Qt::Key_Escape:
        reject();
        return true;
      case Qt::Key_Space:
        return noSpacebar_;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down: {
        const double dx = k->key() == Qt::Key_Left ? -0.2 : k->key() == Qt::Key_Right ? 0.2 : 0;
        const double dy = k->key() == Qt::Key_Up ? -0.2 : k->key() == Qt::Key_Down ? 0.2 : 0;
        const int32_t sx = Rnd(view_->width() * dx), sy = Rnd(view_->height() * dy);
        if (sx == 0 && sy == 0) return false;
        ZoomAbout(view_->width() / 2 + sx - paperNow_.left(), view_->height() / 2 + sy - paperNow_.top(), 0);
        return true;
      }
      default:
        return false;
    }
  }
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    reject();
    return true;
  }
  return false;
}

std::string TPrintPreviewForm::CombinedMetafile() const {
  // The picture as the preview shows it now: the first image's zoomed size
  // in screen pixels, each page scaled from its printer units onto its own
  // image's size.
  const QRect first = ImageRect(0);
  if (pages_.empty() || first.width() <= 0 || first.height() <= 0) return std::string();
  platform::EmfBuilder b(first.width(), first.height(), logicalDpiX(), logicalDpiY());
  uint32_t handles = 1;
  for (size_t i = 0; i < pages_.size(); ++i) {
    platform::EmfHeader ph;
    if (!platform::DecodeEmfHeader(pages_[i], ph) || ph.deviceWidth <= 0 || ph.deviceHeight <= 0) continue;
    platform::EmfOp scale;
    scale.type = platform::kEmfSetWorldTransform;
    scale.xform[0] = static_cast<float>(double(ImageRect(i).width()) / ph.deviceWidth);
    scale.xform[3] = static_cast<float>(double(ImageRect(i).height()) / ph.deviceHeight);
    b.Add(scale);
    platform::WalkEmf(pages_[i], ph, [&](const platform::EmfOp& op) {
      if (op.type != platform::kEmfHeaderRec && op.type != platform::kEmfEof) b.Add(op);
      return true;
    });
    handles = std::max(handles, ph.handles);
  }
  return b.Finish(handles);
}

void TPrintPreviewForm::ClipCopyButtonClick() {
  SetStatus(msg_get(kMsgCopying));
  const std::string emf = CombinedMetafile();
  QImage image(paper_->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    paper_->render(&p);
  }
  auto* mime = new QMimeData;
  mime->setImageData(image);
  mime->setData(QStringLiteral("image/emf"), QByteArray(emf.data(), static_cast<qsizetype>(emf.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
  SetStatus(msg_get(kMsgCopied));
}

void TPrintPreviewForm::WritePdf(const std::string& file, uint8_t mode) {
  layers_.mode = mode;
  SavePreviewAsPdf(file, pages_, imageWidth_, layers_, imageHeight_, refInches_, yOffInches_, xOffInches_,
                   pageHInches_, pageWInches_);
}

void TPrintPreviewForm::SaveButtonClick() {
  if (!saveDialog_) {
    // Layout views as groups only when the job marked one.
    saveDialog_ = std::make_unique<TPlotPreviewSaveAs>(this, KRVNPrinter().KindSeen(2));
    saveDialog_->setDirectory(QString::fromStdString(platform::ToNativePath(GetPathFolder(kPreviewFolder, false))));
  }
  uint8_t mode = layers_.mode;
  bool saved = false;
  while (!saved && saveDialog_->Execute(mode)) {
    const QStringList files = saveDialog_->selectedFiles();
    if (files.isEmpty()) break;
    const std::string file = platform::QStringToCp1252(files.front());
    repaint();
    SetStatus(msg_get(kMsgSaving) + file);
    try {
      if (saveDialog_->FilterIndex() == 1) {
        WritePdf(file, mode);
      } else {
        const std::string native = platform::ToNativePath(file), temp = native + ".part";
        const int err = platform::WriteEmfFile(temp, CombinedMetafile());
        if (err != 0 || std::rename(temp.c_str(), native.c_str()) != 0) {
          std::remove(temp.c_str());
          throw PdfWriteError(std::strerror(err != 0 ? err : errno));
        }
      }
      SetStatus(msg_get(kMsgSaved));
      LastSaveFilterIndex() = saveDialog_->FilterIndex();
      if (LastSaveFilterIndex() == 1) {
        PdfOptionIndex() = mode == 2 ? 1 : mode == 4 ? 2 : 0;
        Write_Ini_Integer("Plot Preview", "PDFLayering", PdfOptionIndex());
      }
      SetPathFolder(std::filesystem::path(file).parent_path().string(), kPreviewFolder, true);
      saved = true;
    } catch (const std::exception&) {
      SetStatus(std::string());
      MsgBeep(1);
      platform::ShowMessageDialog(msg_get(kMsgSaveFailed) + file, platform::kMtError, platform::kMbOK);
    }
  }
}

void TPrintPreviewForm::PlotButtonClick() {
  if (KRVNPrinter().Printing()) return;
  std::unique_ptr<QPrinter> job = platform::MakePrintJob(KRVNPrinter().Title(), std::string());
  if (job && job->isValid()) {
    QPainter p(job.get());
    // The pages as recorded, in the printer's own units.
    for (const std::string& m : recorded_) platform::PlayEmf(m, p);
  }
  accept();
}

bool TPrintPreviewForm::SaveForBatch() {
  TBatcher& b = Batcher();
  std::string ext = TrimBlanks(msg_get(kMsgBatchPdfExt));
  if (ext.empty()) ext = "pdf";
  const std::string file = b.DrivenFileName(Shell().ActiveDrawingTitle(), ext);
  if (file.empty()) return false;
  b.SetPlotFileName(file);
  SetStatus(msg_get(kMsgSaving) + file);
  try {
    WritePdf(file, b.PdfLayering());
    SetStatus(msg_get(kMsgSaved));
    return true;
  } catch (const std::exception&) {
    SetStatus(std::string());
    b.SetErrorText(msg_get(kMsgSaveFailed) + file);
    return false;
  }
}

void ShowPlotPreview(const std::vector<std::string>& recorded, const PreviewPaper& paper) {
  TPrintPreviewForm form(recorded, paper, QApplication::activeWindow());
  // Nobody watches a batch run: its page is saved as PDF at once.
  if (Batcher().SourceKind() == 1) {
    form.SaveForBatch();
    return;
  }
  form.exec();
}

}  // namespace krvn
