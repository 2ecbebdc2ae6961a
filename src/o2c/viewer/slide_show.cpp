// The "Publish to Web" dialog and the page it writes.
#include "o2c/viewer/slide_show.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/messages.h"
#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "display/raster_images.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/render_dialogs.h"
#include "o2c/viewer/view_manager.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "controls/desktop_open.h"

namespace krvn {

namespace {

constexpr int32_t kMsgNothingToPublish = 6952, kMsgDefaultScheme = 6876;
constexpr const char* kClassId = "B1953AD6-C50E-11D3-B020-00A0C9251384";
constexpr const char* kCodeBase = "http://www.o2c.de/download/o2cplayer.cab#version=1,9,9,135";
constexpr const char* kSiteLabel = "Krvn Publish";
constexpr const char* kHomePage = "https://www.o2c.de/";
// Page labels 9 to 18.
constexpr const char* kLabels[10] = {"Object:", "Slide Show", "First slide", "Previous slide", "Start",
                                     "Next slide", "Last slide", "Start or stop the slide show", "Views",
                                     "Schemes"};

std::string Text(const QString& s) { return platform::QStringToCp1252(s); }

std::string SlideFileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string SlideStem(const std::string& path) {
  std::string name = SlideFileName(path);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// "<" and ">" would open tags in the page.
std::string Safe(std::string s) {
  for (char& c : s)
    if (c == '<' || c == '>') c = '_';
  return s;
}

// Up to 15 significant digits with "." whatever the locale.
std::string Real(double v) { return ViewerRealText(v); }

std::string Fixed2(double v) { return ViewerFixedText(v, 2); }

std::string Label(int n) { return Safe(kLabels[n - 9]); }

// The page: one element a line, three blanks per level.
struct Page {
  std::string text;
  int level = 0;
  void Line(const std::string& s) { text += std::string(static_cast<size_t>(level) * 3, ' ') + s + "\r\n"; }
  void Open(const std::string& s) {
    Line(s);
    ++level;
  }
  void Close(const std::string& s) {
    if (level > 0) --level;
    Line(s);
  }
};

int32_t SizeOf(const QLineEdit* e, int32_t def) {
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  return ok && v > 0 ? v : def;
}

}  // namespace

void SetSlideShowTexts(TFSlideShow& d) {
  d.setWindowTitle("Publish to Web");
  d.RGPublish->setTitle(QString());
  d.LblView->setText("Views: ");
  d.LblScheme->setText("Schemes: ");
  d.Lblo2cWd->setText("Width: ");
  d.Lblo2cht->setText("Height: ");
  d.LblImgWd->setText("W: ");
  d.LblImgHt->setText("H: ");
  d.LblOutputFormat->setText("Output type: ");
  d.LblDelay->setText("Slide Delay (Sec.): ");
  FillImageTypeCombo(d.ComboFiletype, 1);
  d.ChkResizeAll->setText("Uniform slide proportions");
  d.GrpImageResize->setTitle("Slide Proportions");
  d.RBSameWidth->setText("Uniform width");
  d.RBSameHeight->setText("Uniform height");
  d.RBWidthHeight->setText("Uniform width and height");
  d.BtnGenerateHTML->setText("Publish");
  d.BtnClose->setText("Close");
  d.CSBImageAdd->setToolTip("Add bitmap to slideshow");
  d.CSBImageUp->setToolTip("Move slide toward top of list");
  d.CSBImageDown->setToolTip("Move slide toward bottom of list");
  d.CSBImageRemove->setToolTip("Remove selected slide from list");
  d.VLEditor->setHorizontalHeaderLabels({"File", "Slide Label"});
}

TFSlideShow::TFSlideShow(TfObjViewer* viewer) : QDialog(viewer), viewer_(viewer) {
  setObjectName("FSlideShow");
  setModal(true);
  auto* grid = new QGridLayout(this);
  auto label = [this] { return new QLabel(this); };
  auto sizeEdit = [this](const char* name, int value) {
    auto* e = new QLineEdit(QString::number(value), this);
    e->setObjectName(name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
  };
  RGPublish = new QGroupBox(this);
  RGPublish->setObjectName("RGPublish");
  auto* radios = new QHBoxLayout(RGPublish);
  const char* items[3] = {"Views and schemes", "Images", "Both"};
  for (int i = 0; i < 3; ++i) {
    publish[i] = new QRadioButton(QString::fromLatin1(items[i]), RGPublish);
    radios->addWidget(publish[i]);
    connect(publish[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) RGPublishClick();
    });
  }
  PanelViews = new QWidget(this);
  auto* views = new QGridLayout(PanelViews);
  LblView = label();
  LblScheme = label();
  Lblo2cWd = label();
  Lblo2cht = label();
  ChkLBView = new QListWidget(PanelViews);
  ChkLBView->setObjectName("ChkLBView");
  ChkLBSchemes = new QListWidget(PanelViews);
  ChkLBSchemes->setObjectName("ChkLBSchemes");
  Eo2cWd = sizeEdit("Eo2cWd", 640);
  Eo2cHt = sizeEdit("Eo2cHt", 480);
  views->addWidget(LblView, 0, 0);
  views->addWidget(LblScheme, 0, 1);
  views->addWidget(ChkLBView, 1, 0);
  views->addWidget(ChkLBSchemes, 1, 1);
  views->addWidget(Lblo2cWd, 2, 0);
  views->addWidget(Eo2cWd, 2, 1);
  views->addWidget(Lblo2cht, 3, 0);
  views->addWidget(Eo2cHt, 3, 1);

  PanelImages = new QWidget(this);
  auto* images = new QGridLayout(PanelImages);
  VLEditor = new QTableWidget(0, 2, PanelImages);
  VLEditor->setObjectName("VLEditor");
  VLEditor->horizontalHeader()->setStretchLastSection(true);
  auto tool = [this](const char* name, const char* text) {
    auto* b = new QToolButton(PanelImages);
    b->setObjectName(name);
    b->setText(QString::fromLatin1(text));
    return b;
  };
  CSBImageAdd = tool("CSBImageAdd", "+");
  CSBImageUp = tool("CSBImageUp", "^");
  CSBImageDown = tool("CSBImageDown", "v");
  CSBImageRemove = tool("CSBImageRemove", "-");
  LblDelay = label();
  SpinDelay = new QSpinBox(PanelImages);
  SpinDelay->setObjectName("SpinDelay");
  SpinDelay->setRange(0, 300);
  SpinDelay->setValue(5);
  LblOutputFormat = label();
  ComboFiletype = new QComboBox(PanelImages);
  ComboFiletype->setObjectName("ComboFiletype");
  ChkResizeAll = new QCheckBox(PanelImages);
  ChkResizeAll->setObjectName("ChkResizeAll");
  GrpImageResize = new QGroupBox(PanelImages);
  auto* resize = new QGridLayout(GrpImageResize);
  RBSameWidth = new QRadioButton(GrpImageResize);
  RBSameHeight = new QRadioButton(GrpImageResize);
  RBWidthHeight = new QRadioButton(GrpImageResize);
  RBSameWidth->setChecked(true);
  LblImgWd = label();
  LblImgHt = label();
  EImgWd = sizeEdit("EImgWd", 640);
  EImgHt = sizeEdit("EImgHt", 480);
  resize->addWidget(RBSameWidth, 0, 0, 1, 2);
  resize->addWidget(RBSameHeight, 1, 0, 1, 2);
  resize->addWidget(RBWidthHeight, 2, 0, 1, 2);
  resize->addWidget(LblImgWd, 3, 0);
  resize->addWidget(EImgWd, 3, 1);
  resize->addWidget(LblImgHt, 4, 0);
  resize->addWidget(EImgHt, 4, 1);
  auto* buttons = new QVBoxLayout;
  for (QToolButton* b : {CSBImageAdd, CSBImageUp, CSBImageDown, CSBImageRemove}) buttons->addWidget(b);
  images->addWidget(VLEditor, 0, 0, 4, 1);
  images->addLayout(buttons, 0, 1, 4, 1);
  images->addWidget(LblDelay, 4, 0);
  images->addWidget(SpinDelay, 4, 1);
  images->addWidget(LblOutputFormat, 5, 0);
  images->addWidget(ComboFiletype, 5, 1);
  images->addWidget(ChkResizeAll, 6, 0, 1, 2);
  images->addWidget(GrpImageResize, 7, 0, 1, 2);

  BtnGenerateHTML = new QPushButton(this);
  BtnGenerateHTML->setObjectName("BtnGenerateHTML");
  BtnClose = new QPushButton(this);
  BtnClose->setObjectName("BtnClose");
  grid->addWidget(RGPublish, 0, 0, 1, 2);
  grid->addWidget(PanelViews, 1, 0);
  grid->addWidget(PanelImages, 1, 1);
  grid->addWidget(BtnGenerateHTML, 2, 0);
  grid->addWidget(BtnClose, 2, 1);

  SetSlideShowTexts(*this);
  ComboFiletype->setCurrentIndex(1);  // JPG
  connect(BtnGenerateHTML, &QPushButton::clicked, this, [this] { BtnGenerateHTMLClick(); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
  connect(CSBImageAdd, &QToolButton::clicked, this, [this] { CSBImageAddClick(); });
  connect(CSBImageRemove, &QToolButton::clicked, this, [this] { CSBImageRemoveClick(); });
  connect(CSBImageUp, &QToolButton::clicked, this, [this] { CSBImageMoveUpClick(); });
  connect(CSBImageDown, &QToolButton::clicked, this, [this] { CSBImageMoveDownClick(); });
  connect(ChkResizeAll, &QCheckBox::toggled, this, [this] { ChkResizeAllClick(); });
  for (QRadioButton* r : {RBSameWidth, RBSameHeight, RBWidthHeight})
    connect(r, &QRadioButton::toggled, this, [this] { RBResizeWidthHeightClick(); });

  // The lists from the viewer.
  if (viewer_) {
    auto fill = [](QListWidget* list, QMenu* menu) {
      if (!menu) return;
      for (QAction* a : menu->actions()) {
        auto* item = new QListWidgetItem(a->text(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
      }
    };
    fill(ChkLBView, viewer_->Menu("mAvailViews"));
    fill(ChkLBSchemes, viewer_->Menu("mSchemes"));
    if (TO2CPlayer* player = viewer_->Player()) {
      // The player holds a plain path; a "file:" URL is one too.
      std::string url = player->ObjectURL();
      if (StartsWithIgnoringCase(url, "file:")) url = Text(QUrl(platform::Cp1252ToQString(url)).toLocalFile());
      if (!url.empty()) objectPath_ = platform::FromNativePath(url);
    }
  }
  publish[2]->setChecked(true);
  ChkResizeAllClick();
  setFixedSize(sizeHint());
  RestoreDialogPlacement(this, dpi_, "fTalvex", 0, true);
}

TFSlideShow::~TFSlideShow() = default;

int TFSlideShow::PublishItem() const {
  for (int i = 0; i < 3; ++i)
    if (publish[i]->isChecked()) return i;
  return 2;
}

void TFSlideShow::RGPublishClick() {
  const int item = PublishItem();
  PanelViews->setEnabled(item == 0 || item == 2);
  PanelImages->setEnabled(item == 1 || item == 2);
  if (PanelImages->isEnabled()) ChkResizeAllClick();
}

void TFSlideShow::ChkResizeAllClick() {
  GrpImageResize->setEnabled(ChkResizeAll->isChecked());
  if (ChkResizeAll->isChecked()) RBResizeWidthHeightClick();
}

void TFSlideShow::RBResizeWidthHeightClick() {
  EImgWd->setEnabled(RBSameWidth->isChecked() || RBWidthHeight->isChecked());
  EImgHt->setEnabled(RBSameHeight->isChecked() || RBWidthHeight->isChecked());
}

void TFSlideShow::AddSlide(const std::string& file) {
  const std::string stem = SlideStem(file);
  for (int r = 0; r < VLEditor->rowCount(); ++r)
    if (SameTextIgnoringCase(SlideStem(Text(VLEditor->item(r, 0)->text())), stem)) return;
  const int row = VLEditor->rowCount();
  VLEditor->insertRow(row);
  VLEditor->setItem(row, 0, new QTableWidgetItem(platform::Cp1252ToQString(file)));
  VLEditor->setItem(row, 1, new QTableWidgetItem(platform::Cp1252ToQString(stem)));
}

void TFSlideShow::BtnCloseClick() { close(); }

void TFSlideShow::CSBImageAddClick() {
  const QStringList filters = ViewerImageFilters();
  const QStringList files = QFileDialog::getOpenFileNames(
      this, "Select one or more files...",
      QString::fromStdString(platform::ToNativePath(ViewerIniPath("Paths", "BatchRender", ""))), filters.join(";;"));
  for (const QString& f : files) AddSlide(platform::FromNativePath(f.toStdString()));
}

void TFSlideShow::CSBImageRemoveClick() {
  const int row = VLEditor->currentRow();
  if (row >= 0 && row < VLEditor->rowCount()) VLEditor->removeRow(row);
}

void TFSlideShow::CSBImageMoveClick(int step) {
  const int row = VLEditor->currentRow(), to = row + step;
  if (row < 0 || to < 0 || to >= VLEditor->rowCount()) return;
  for (int c = 0; c < 2; ++c) {
    QTableWidgetItem* a = VLEditor->takeItem(row, c);
    QTableWidgetItem* b = VLEditor->takeItem(to, c);
    VLEditor->setItem(row, c, b);
    VLEditor->setItem(to, c, a);
  }
  VLEditor->setCurrentCell(to, VLEditor->currentColumn());
}

void TFSlideShow::BtnGenerateHTMLClick() {
  const size_t cut = objectPath_.find_last_of('\\');
  FileDialogQuestion q{FileDialogKind::Save, "htm", "Save As", "HTML Files (*.htm)|*.htm", 1,
                       cut == std::string::npos ? std::string() : objectPath_.substr(0, cut + 1),
                       SlideStem(objectPath_)};
  std::string file;
  int32_t index = 1;
  const int32_t awareness = DpiSetAwareness(2);
  const bool chosen = AskFileDialog(q, file, index);
  DpiSetAwareness(awareness);
  if (!chosen || file.empty()) return;
  if (file.find('.', file.find_last_of('\\') == std::string::npos ? 0 : file.find_last_of('\\')) == std::string::npos)
    file += ".htm";
  PublishHtml(file);
}

bool TFSlideShow::PublishHtml(const std::string& pageFile, bool open) {
  if (objectPath_.empty() || !viewer_) return false;
  const int item = PublishItem();
  const bool wantViews = item == 0 || item == 2;
  const bool wantImages = (item == 1 || item == 2) && VLEditor->rowCount() > 0;
  if (!wantViews && !wantImages) {
    platform::ShowMessageDialog(msg_get(kMsgNothingToPublish), platform::kMtInformation, platform::kMbOK);
    return false;
  }
  const size_t cut = pageFile.find_last_of('\\');
  const std::string folder = cut == std::string::npos ? std::string() : pageFile.substr(0, cut + 1);
  const std::string stem = SlideStem(pageFile);
  const std::string filesName = stem + "_files";
  const std::string filesFolder = folder + filesName + "\\";
  platform::MakeFolder(filesFolder.substr(0, filesFolder.size() - 1));
  // A file of the page: copied into its folder unless a copy is there.
  auto copyIn = [&](const std::string& source) {
    const std::string target = filesFolder + SlideFileName(source);
    if (!platform::FileExists(target) && platform::FileExists(source)) platform::CopyFile(source, target);
    return filesName + "//" + SlideFileName(source);
  };

  Page p;
  p.Line("<!---   DOCUMENT GENERATED BY o2c Vistamo.   ---!>");
  p.Open("<HTML>");
  p.Open("<HEAD>");
  p.Line(std::string("<TITLE>") + kSiteLabel + " -- o2c Vistamo</TITLE>");
  p.Line("");
  if (wantViews) {
    p.Open("<SCRIPT LANGUAGE=javascript>");
    p.Line("if ((navigator.appName == \"Microsoft Internet Explorer\") || (navigator.appName == \"Netscape\" && "
           "parseInt(navigator.appVersion) <= 4)) {");
    p.Line("   if (!navigator.javaEnabled()) alert(\"Your browser does not support Java or Java is not enabled.\");");
    p.Line("} else {");
    p.Line("   alert(\"The o2c Player control requires Internet Explorer.\\n\");");
    p.Line("}");
    p.Close("</SCRIPT>");
  }
  if (wantImages) {
    p.Open("<SCRIPT LANGUAGE=javascript>");
    p.Line("var rotate_delay = " + std::to_string(SpinDelay->value() * 1000) + ";");
    p.Line("current = 0;");
    p.Line("function setcurrent(newcurrent) { current = newcurrent; "
           "document.images.show.src = document.SlideShowForm.ImageSelector[current].value; "
           "document.SlideShowForm.ImageSelector.selectedIndex = current; }");
    p.Line("function next() { var n = document.SlideShowForm.ImageSelector.length; setcurrent(current + 1 < n ? "
           "current + 1 : 0); }");
    p.Line("function previous() { var n = document.SlideShowForm.ImageSelector.length; setcurrent(current > 0 ? "
           "current - 1 : n - 1); }");
    p.Line("function first() { setcurrent(0); }");
    p.Line("function last() { setcurrent(document.SlideShowForm.ImageSelector.length - 1); }");
    p.Line("function ap(text) { document.SlideShowForm.slidebutton.value = (text == \"Stop\") ? \"Start\" : "
           "\"Stop\"; rotate(); }");
    p.Line("function change() { setcurrent(document.SlideShowForm.ImageSelector.selectedIndex); }");
    p.Line("function rotate() { if (document.SlideShowForm.slidebutton.value == \"Stop\") { next(); "
           "window.setTimeout(\"rotate()\", rotate_delay); } }");
    p.Close("</SCRIPT>");
  }

  std::vector<std::pair<std::string, int>> viewLinks, schemeLinks;  // name, function number
  std::string firstView;
  if (wantViews) {
    // The scheme files change the viewer's lists: they are kept and put
    // back afterwards, so unsaved edits survive publishing.
    viewer_->KeepMaterialLists();
    std::map<std::string, int> written;  // upper-cased scheme name -> number
    const QList<QAction*> schemes = viewer_->Menu("mSchemes") ? viewer_->Menu("mSchemes")->actions() : QList<QAction*>();
    auto schemeFunction = [&](const std::string& name) -> int {
      std::string file, key = AnsiUpperCase(name);
      bool found = false;
      for (QAction* a : schemes)
        if (SameTextIgnoringCase(Text(a->text()), name)) {
          file = Text(a->toolTip());
          found = true;
          break;
        }
      if (!found) {
        file = msg_get(kMsgDefaultScheme);
        key = AnsiUpperCase(file);
      }
      if (auto at = written.find(key); at != written.end()) return at->second;
      viewer_->ReadSchemeFile(file);
      const int number = static_cast<int>(written.size());
      written[key] = number;
      p.Line("function o2c_vistamo_schemem_" + std::to_string(number) + "()");
      p.Line("{");
      for (int32_t i = 0; i < viewer_->MaterialCount(); ++i) {
        const ViewerMaterialRec r = viewer_->MaterialAt(i);
        const double alpha = r.opacity >= 100 ? 0.0 : r.opacity / 100.0;
        p.Line("   o2c.ReplaceMaterial(" + std::to_string(i) + "," + std::to_string(r.diffuse) + "," +
               std::to_string(r.specular) + "," + Fixed2(alpha) + "," + Fixed2(r.diffuseCoef) + "," +
               Fixed2(r.ambientCoef) + "," + Fixed2(r.specularCoef) + "," + std::to_string(r.flags) + ");");
      }
      const std::vector<std::string>& textures = viewer_->TextureList();
      const std::vector<std::string>& originals = viewer_->TextureOrig();
      for (size_t t = 0; t < textures.size(); ++t) {
        std::string ref;
        if (t < originals.size() && SameTextIgnoringCase(textures[t], originals[t]))
          ref = ReplaceAll(platform::FromNativePath(textures[t]), "\\", "\\\\");
        else if (!textures[t].empty())
          ref = copyIn(platform::FromNativePath(textures[t]));
        p.Line("   o2c.ReplaceTexture(" + std::to_string(t) + ",\"" + ref + "\");");
      }
      p.Line("}");
      p.Line("");
      return number;
    };
    p.Open("<SCRIPT LANGUAGE=javascript>");
    for (int i = 0; i < ChkLBSchemes->count(); ++i) {
      if (ChkLBSchemes->item(i)->checkState() != Qt::Checked) continue;
      const std::string name = Text(ChkLBSchemes->item(i)->text());
      schemeLinks.emplace_back(name, schemeFunction(name));
    }
    for (int i = 0; i < ChkLBView->count(); ++i) {
      SavedViewRec v;
      if (ChkLBView->item(i)->checkState() != Qt::Checked || !viewer_->ViewManager().GetViewAt(i, v)) continue;
      const int number = static_cast<int>(viewLinks.size());
      viewLinks.emplace_back(v.name, number);
      const int scheme = v.scheme.empty() ? -1 : schemeFunction(v.scheme);
      const std::string fn = "o2c_vistamo_view_" + std::to_string(number) + "()";
      if (firstView.empty()) firstView = fn;
      p.Line("function " + fn);
      p.Line("{");
      p.Line("   o2c.SetViewing3DEx(" + Real(v.focal[0]) + "," + Real(v.focal[1]) + "," + Real(v.focal[2]) + "," +
             Real(v.eye[0]) + "," + Real(v.eye[1]) + "," + Real(v.eye[2]) + "," + Real(v.tanHalf) +
             (v.parallel ? ",1);" : ",0);"));
      p.Line("   o2c.phi = " + Real(v.zRot) + ";");
      p.Line("   o2c.psi = " + Real(v.xRot) + ";");
      p.Line("   o2c.zoom = " + Real(v.zoom) + ";");
      p.Line("   o2c.lights = " + std::to_string(v.lights) + ";");
      p.Line("   o2c.BackColor = " + std::to_string(v.backColor) + ";");
      if (!v.backImage.empty()) {
        p.Line("   o2c.BackPictureURL = \"" + copyIn(v.backImage) + "\";");
        if (v.tiled) {
          p.Line("   o2c.BackPicMode = 2;");
          p.Line("   o2c.BackPicOffsetX = " + std::to_string(v.offsetX) + ";");
          p.Line("   o2c.BackPicOffsetY = " + std::to_string(v.offsetY) + ";");
        } else {
          p.Line("   o2c.BackPicMode = 1;");
        }
      } else {
        p.Line("   o2c.BackPictureURL = \"\";");
        p.Line("   o2c.BackPicMode = 0;");
      }
      p.Line(scheme >= 0 ? "   o2c_vistamo_schemem_" + std::to_string(scheme) + "();" : "   ;");
      p.Line("}");
      p.Line("");
    }
    p.Close("</SCRIPT>");
    viewer_->RestoreMaterialLists();
    if (!firstView.empty()) {
      p.Open("<SCRIPT LANGUAGE=javascript FOR=o2c EVENT=ObjectLoaded>");
      p.Line(firstView + ";");
      p.Close("</SCRIPT>");
      p.Line("");
    }
  }
  p.Close("</HEAD>");
  p.Open("<BODY background=\"" + filesName + "\\\\Tile.bmp\"" + (wantImages ? " onload=\"first()\"" : "") + ">");
  if (wantViews) {
    const std::string objectRef = copyIn(objectPath_);
    p.Open("<TABLE ALIGN=\"center\" WIDTH=\"512\" BGCOLOR=\"#73176C\">");
    p.Line("<TR><TD ALIGN=\"center\"><FONT FACE=\"Verdana\" SIZE=\"2\" COLOR=\"#FFFFFF\"><B>" + Label(9) + " " +
           Safe(SlideStem(objectPath_)) + "</B></FONT></TD></TR>");
    p.Line("<TR><TD BGCOLOR=\"#CC99FF\"></TD></TR>");
    p.Open("<TR><TD ALIGN=\"center\">");
    p.Open(std::string("<OBJECT CLASSID=\"CLSID:") + kClassId + "\" CODEBASE=\"" + kCodeBase +
           "\" NAME=\"o2c\" ID=\"o2c\" WIDTH=\"" + std::to_string(SizeOf(Eo2cWd, 640)) + "\" HEIGHT=\"" +
           std::to_string(SizeOf(Eo2cHt, 480)) + "\" ALIGN=\"center\">");
    p.Line("<PARAM NAME=\"ObjectURL\" VALUE=\"" + objectRef + "\">");
    p.Line("<PARAM NAME=\"LOADOBJECTMENUENABLED\" VALUE=\"0\">");
    p.Line("<PARAM NAME=\"FILTER\" VALUE=\"0\">");
    if (viewer_->Player() && !viewer_->Player()->HideControls()) p.Line("<PARAM NAME=\"HIDECONTROLS\" VALUE=\"0\">");
    p.Close("</OBJECT>");
    p.Close("</TD></TR>");
    p.Line("<TR><TD BGCOLOR=\"#CC99FF\"></TD></TR>");
    p.Line("<TR><TD></TD></TR>");
    p.Close("</TABLE>");
    if (!viewLinks.empty() || !schemeLinks.empty()) {
      const int columns = (viewLinks.empty() ? 0 : 1) + (schemeLinks.empty() ? 0 : 1);
      p.Open("<TABLE ALIGN=\"center\" WIDTH=\"320\" BGCOLOR=\"#FBE14D\">");
      p.Line("<TR><TD COLSPAN=\"" + std::to_string(columns) + "\"></TD></TR>");
      std::string heading = "<TR>";
      const std::string cell = "<TD BGCOLOR=\"#FFFF99\" WIDTH=\"50%\" HEIGHT=\"18\"><FONT FACE=\"Verdana\" SIZE=\"1\"><B>";
      if (!viewLinks.empty()) heading += cell + Label(17) + "</B></FONT></TD>";
      if (!schemeLinks.empty()) heading += cell + Label(18) + "</B></FONT></TD>";
      p.Line(heading + "</TR>");
      const size_t rows = std::max(viewLinks.size(), schemeLinks.size());
      auto link = [](const std::vector<std::pair<std::string, int>>& list, size_t r, const char* fn) {
        if (r >= list.size()) return std::string("<TD>&nbsp;</TD>");
        return "<TD><A HREF=\"JavaScript:" + std::string(fn) + std::to_string(list[r].second) + "()\">" +
               Safe(list[r].first) + "</A></TD>";
      };
      for (size_t r = 0; r < rows; ++r) {
        std::string row = "<TR>";
        if (!viewLinks.empty()) row += link(viewLinks, r, "o2c_vistamo_view_");
        if (!schemeLinks.empty()) row += link(schemeLinks, r, "o2c_vistamo_schemem_");
        p.Line(row + "</TR>");
      }
      p.Line("<TR><TD COLSPAN=\"" + std::to_string(columns) + "\"></TD></TR>");
      p.Close("</TABLE>");
    }
  }
  if (wantImages) {
    const std::string ext = ImageTypeExtension(ComboFiletype);
    const bool resize = ChkResizeAll->isChecked();
    int32_t w = SizeOf(EImgWd, 640), h = SizeOf(EImgHt, 480);
    if (RBSameWidth->isChecked()) h = 0;
    if (RBSameHeight->isChecked()) w = 0;
    const bool keep = !RBWidthHeight->isChecked();
    p.Open("<FORM NAME=\"SlideShowForm\">");
    p.Open("<TABLE ALIGN=\"center\" BGCOLOR=\"#73176C\">");
    p.Line("<TR><TD ALIGN=\"center\"><FONT FACE=\"Verdana\" SIZE=\"2\" COLOR=\"#FFFFFF\"><B>" + Label(10) +
           "</B></FONT></TD></TR>");
    p.Line("<TR><TD WIDTH=\"100\" HEIGHT=\"100\" ALIGN=\"center\"><IMG NAME=\"show\" SRC=\"\"></TD></TR>");
    p.Open("<TR><TD BGCOLOR=\"#FBE14D\" ALIGN=\"center\">");
    p.Open("<SELECT NAME=\"ImageSelector\" onChange=\"change()\">");
    for (int r = 0; r < VLEditor->rowCount(); ++r) {
      const std::string source = Text(VLEditor->item(r, 0)->text());
      const std::string label = VLEditor->item(r, 1) ? Text(VLEditor->item(r, 1)->text()) : std::string();
      const std::string name = SlideStem(source) + ext;
      const std::string target = filesFolder + name;
      if (resize) ConvertImageFile(source, target, false, w, h, keep);
      else ConvertImageFile(source, target, false, 0, 0, true);
      p.Line("<OPTION VALUE=\"" + filesName + "\\" + name + "\">" + Safe(label) + "</OPTION>");
    }
    p.Close("</SELECT>");
    p.Close("</TD></TR>");
    p.Line("<TR><TD ALIGN=\"center\">"
           "<INPUT TYPE=\"button\" VALUE=\"|<<\" TITLE=\"" + Label(11) + "\" onClick=\"first()\">"
           "<INPUT TYPE=\"button\" VALUE=\"<<\" TITLE=\"" + Label(12) + "\" onClick=\"previous()\">"
           "<INPUT TYPE=\"button\" NAME=\"slidebutton\" VALUE=\"" + Label(13) + "\" TITLE=\"" + Label(16) +
           "\" onClick=\"ap(this.value)\">"
           "<INPUT TYPE=\"button\" VALUE=\">>\" TITLE=\"" + Label(14) + "\" onClick=\"next()\">"
           "<INPUT TYPE=\"button\" VALUE=\">>|\" TITLE=\"" + Label(15) + "\" onClick=\"last()\"></TD></TR>");
    p.Close("</TABLE>");
    p.Close("</FORM>");
  }
  p.Line(std::string("<P ALIGN=\"center\"><A HREF=\"") + kHomePage + "\" TARGET=\"_blank\">o2c_Vistamo Home</A></P>");
  p.Close("</BODY>");
  p.Close("</HTML>");
  if (platform::WriteWholeFile(pageFile, p.text) != 0) return false;
  if (open) ShellOpenFile(pageFile, false, false, false);
  return true;
}

}  // namespace krvn
