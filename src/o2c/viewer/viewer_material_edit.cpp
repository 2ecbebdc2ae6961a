// The object viewer's material tool windows: Edit Material (coefficients,
// opacity, refraction, switches, texture file), Edit Color (colour cube,
// brightness gradient, RGB fields, eye dropper) and the catalogue window
// with the object's material list, material files, textures and palette.
// Every edit changes the current material, or every material while Apply
// to all is down; selection mode picks a material in the scene.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "controls/colour_picker.h"
#include "controls/folder_browser.h"
#include "controls/preview_open_dialog.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/view_manager.h"
#include "o2c/viewer/viewer_colour_cube.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "controls/icon_settings.h"

namespace krvn {

namespace {

// The eye dropper's picture from the picture folder, at the size the
// window's density asks for; none where the file is missing.
QPixmap EyeDropperPicture(int ppi) {
  const char* suffix = ppi < 144 ? "" : ppi < 192 ? "24" : ppi < 288 ? "32" : "48";
  const std::string file = PathInFolder(PATH_BMP, std::string("kvEyeDropper") + suffix + ".png");
  return QPixmap(QString::fromStdString(platform::ToNativePath(file)));
}

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}
uint32_t FromQRgb(QRgb c) { return FromQColor(QColor(c)); }

// A list box whose items the viewer draws and whose mouse and keys it serves.
class ViewerListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void(QPainter&, const QRect&, int, bool)> draw;
  std::function<void(Qt::MouseButton, int)> pressed;
  std::function<void(Qt::MouseButton)> released;
  std::function<void()> renamed;
  std::function<void(int)> hovered;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    const int row = indexAt(e->position().toPoint()).row();
    if (pressed) pressed(e->button(), row);
    QListWidget::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QListWidget::mouseReleaseEvent(e);
    if (released) released(e->button());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (hovered) hovered(indexAt(e->position().toPoint()).row());
    QListWidget::mouseMoveEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QListWidget::mouseDoubleClickEvent(e);
    if (renamed) renamed();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && renamed) {
      renamed();
      return;
    }
    QListWidget::keyPressEvent(e);
  }
};

class ViewerItemDelegate : public QStyledItemDelegate {
 public:
  ViewerItemDelegate(ViewerListBox* box, std::function<int()> height) : QStyledItemDelegate(box), box_(box), height_(std::move(height)) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (box_->draw) box_->draw(*p, o.rect, i.row(), (o.state & QStyle::State_Selected) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(64, height_()); }

 private:
  ViewerListBox* box_;
  std::function<int()> height_;
};

// The gradient's marker: dragged up and down with the left button.
class GradientMarker : public QFrame {
 public:
  using QFrame::QFrame;
  std::function<void(int)> pressed, moved;  // screen rows

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (pressed) pressed(e->globalPosition().toPoint().y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    if (moved) moved(e->globalPosition().toPoint().y());
  }
};

// A label that reports its mouse.
class MouseLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void(QMouseEvent*)> press, move, release;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (press) press(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (move) move(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (release) release(e);
  }
};

template <typename T>
T* Named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

std::string FileTitle(const std::string& path) {
  std::string name = path.substr(path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// ---- building the tool windows ----------------------------------------------------------------

void TfObjViewer::BuildMaterialWindows(QDockWidget* material, QDockWidget* colour, QDockWidget* materials) {
  // Edit Material.
  {
    QWidget* page = material->widget();
    auto* layout = new QGridLayout(page);
    auto* name = Named<QLabel>(page, "LblMaterialName");
    layout->addWidget(name, 0, 0, 1, 4);
    struct Bar {
      const char* caption;
      const char* scroll;
      const char* label;
      int lo, hi, start;
    };
    // Refraction runs 1 to 64: bits 10 to 15 hold no more.
    constexpr Bar kBars[] = {{"LblAmb", "ScrollAmb", "LAmb", 0, 100, 100},
                             {"LblDif", "ScrollDif", "LDif", 0, 100, 100},
                             {"LblSpec", "ScrollSpec", "LSpec", 0, 100, 100},
                             {"LblOpa", "ScrollAlpha", "LAlpha", 1, 100, 100},
                             {"LblRef", "ScrollRefIdx", "LRefIdx", 1, 64, 64}};
    int row = 1;
    for (const Bar& b : kBars) {
      auto* bar = Named<QScrollBar>(page, b.scroll);
      bar->setOrientation(Qt::Horizontal);
      bar->setRange(b.lo, b.hi);
      bar->setValue(b.start);
      auto* value = Named<QLabel>(page, b.label);
      value->setText(QString::number(b.start));
      // Room for the widest value, so the bar does not move as it changes.
      value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("100")));
      auto* caption = Named<QLabel>(page, b.caption);
      caption->setBuddy(bar);
      layout->addWidget(caption, row, 0);
      layout->addWidget(bar, row, 1, 1, 2);
      layout->addWidget(value, row++, 3);
      connect(bar, &QScrollBar::valueChanged, this, [this, bar, value](int v) {
        value->setText(QString::number(v));
        const std::string n = platform::QStringToCp1252(bar->objectName());
        if (n == "ScrollAmb") ScrollAmbChange();
        else if (n == "ScrollDif") ScrollDifChange();
        else if (n == "ScrollSpec") ScrollSpecChange();
        else if (n == "ScrollAlpha") ScrollAlphaChange();
        else ScrollRefIdxChange();
      });
    }
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    // Two columns: a caption of two words needs half the window's width.
    int col = 0;
    for (const char* box : {"ChkSelfLit", "ChkBothFace", "ChkRefIdeal", "ChkTexMask", "ChkTexCol", "ChkTexRefl"}) {
      auto* c = Named<QCheckBox>(page, box);
      if (col % 2 == 0) layout->addWidget(c, row + col / 2, 0, 1, 2);
      else layout->addWidget(c, row + col / 2, 2, 1, 2);
      ++col;
      const std::string name = box;
      connect(c, &QCheckBox::clicked, this, [this, name] {
        if (name == "ChkSelfLit") ChkSelfLitClick();
        else if (name == "ChkBothFace") ChkBothFaceClick();
        else if (name == "ChkRefIdeal") ChkRefIdealClick();
        else if (name == "ChkTexMask") ChkTexMaskClick();
        else if (name == "ChkTexCol") ChkTexColClick();
        else ChkTexReflClick();
      });
    }
    row += 3;
    auto* tex = Named<QLineEdit>(page, "EditTexName");
    tex->setReadOnly(true);
    tex->installEventFilter(this);
    layout->addWidget(tex, row, 0, 1, 3);
    connect(tex, &QLineEdit::textChanged, this, [this] { EditTexNameChange(); });
    auto* browse = Named<QToolButton>(page, "SBTexName");
    layout->addWidget(browse, row++, 3);
    connect(browse, &QToolButton::clicked, this, [this] { SBTexNameClick(); });
    auto* all = Named<QToolButton>(page, "SBtnApplyToAll");
    all->setCheckable(true);
    layout->addWidget(all, row, 0, 1, 2);
    layout->addWidget(Named<QLabel>(page, "LblMatSchemeName"), row, 2, 1, 2);
  }
  // Edit Color.
  {
    QWidget* page = colour->widget();
    auto* layout = new QGridLayout(page);
    auto* cubePanel = Named<QFrame>(page, "PanelClrCube");
    auto* cubeLayout = new QVBoxLayout(cubePanel);
    cubeLayout->setContentsMargins(0, 0, 0, 0);
    auto* cube = Named<MouseLabel>(cubePanel, "ImageColorCube");
    cube->setMinimumSize(64, 64);
    cube->setScaledContents(false);
    // The picture is drawn to the label's size: its own size must not push
    // the panel, or each picture would grow the next.
    cube->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    cube->installEventFilter(this);
    cubeLayout->addWidget(cube);
    cube->press = [this](QMouseEvent* e) { ImageColorCubeMouseDown(e->button(), e->position().toPoint()); };
    cube->move = [this](QMouseEvent* e) { ImageColorCubeMouseMove(e->buttons(), e->position().toPoint()); };
    cube->release = [this](QMouseEvent* e) { ImageColorCubeMouseUp(e->button(), e->position().toPoint()); };
    layout->addWidget(cubePanel, 0, 0, 1, 4);
    auto* grad = Named<QFrame>(page, "PanelColorGrad");
    grad->setFixedWidth(24);
    grad->setMinimumHeight(64);
    auto* gradImage = Named<QLabel>(grad, "ImageColorGrad");
    auto* marker = Named<GradientMarker>(grad, "ShapeColorGrad");
    marker->setFrameShape(QFrame::Box);
    marker->pressed = [this](int y) { ShapeColorGradMouseDown(y); };
    marker->moved = [this](int y) { ShapeColorGradMouseMove(y); };
    layout->addWidget(grad, 0, 4);
    auto* gradLabel = qobject_cast<QLabel*>(gradImage);
    gradLabel->installEventFilter(this);
    grad->installEventFilter(this);
    // Below the cube the eye dropper, then the three spins in its row.
    int col = 1;
    for (const char* s : {"SpinR", "SpinG", "SpinB"}) {
      auto* spin = Named<QSpinBox>(page, s);
      spin->setRange(0, 255);
      spin->setValue(255);
      layout->addWidget(spin, 1, col++);
      connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (!FSpinsDetached) SpinRGBChange();
      });
      connect(spin, &QSpinBox::editingFinished, this, [this] { SpinRGBExit(); });
    }
    auto panelPair = [&](const char* outer, const char* inner, int column, bool lowered) {
      auto* o = Named<QFrame>(page, outer);
      o->setFrameStyle(QFrame::Panel | (lowered ? QFrame::Sunken : QFrame::Raised));
      o->setLineWidth(2);
      auto* l = new QVBoxLayout(o);
      l->setContentsMargins(3, 3, 3, 3);
      auto* i = Named<QLabel>(o, inner);
      i->setAutoFillBackground(true);
      i->setMinimumSize(24, 16);
      l->addWidget(i);
      layout->addWidget(o, 2, column, 1, 2);
      i->installEventFilter(this);
    };
    panelPair("PanelOldColDif", "PanelColDif", 0, true);
    panelPair("PanelOldColSpec", "PanelColSpec", 2, false);
    auto* dropper = Named<QFrame>(page, "PanelEyeDropper");
    dropper->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* dl = new QVBoxLayout(dropper);
    auto* dropperIcon = Named<QLabel>(dropper, "ImgEyeDropperIcon");
    dropperIcon->setPixmap(EyeDropperPicture(page->logicalDpiX()));
    dl->addWidget(dropperIcon);
    dropper->installEventFilter(this);
    layout->addWidget(dropper, 1, 0);
    // Height the window gains goes to the cube, not to the colour panels.
    layout->setRowStretch(0, 1);
  }
  // The information bar's material read-out.
  if (auto* info = findChild<QToolBar*>("TBInformation")) {
    auto* swatch = Named<QLabel>(info, "PanelAppColorHint");
    swatch->setAutoFillBackground(true);
    swatch->setFixedSize(16, 16);
    swatch->hide();
    info->addWidget(swatch);
    info->addWidget(Named<QLabel>(info, "LabelApplicationHint"));
  }
  // The catalogue: four pages.
  {
    QWidget* page = materials->widget();
    auto* layout = new QVBoxLayout(page);
    auto* pages = Named<QToolBar>(page, "TBToolbarMatTex");
    layout->addWidget(pages);
    for (const char* n : {"TBItemMo", "TBItemM", "TBItemTx", "TBItemCP"}) {
      QAction* a = NewButton(pages, n, true);
      connect(a, &QAction::triggered, this, [this, n] { PageButtonClick(n); });
    }
    auto box = [this](QWidget* parent, const char* name, bool catalogue) {
      auto* b = Named<ViewerListBox>(parent, name);
      b->setMouseTracking(true);
      b->setItemDelegate(new ViewerItemDelegate(b, [this, catalogue] {
        return catalogue ? ThumbnailItemHeight() : icon_size_get() + 4;
      }));
      b->setUniformItemSizes(true);
      return b;
    };
    // Page of the object's materials.
    auto* avail = Named<QWidget>(page, "PanelAvailMat");
    auto* al = new QVBoxLayout(avail);
    al->setContentsMargins(0, 0, 0, 0);
    auto* list = box(avail, "LBAvailMat", false);
    al->addWidget(list);
    LBAvailMat = list;
    list->draw = [this](QPainter& p, const QRect& r, int i, bool s) { DrawMatItem(p, r, i, s); };
    list->pressed = [this](Qt::MouseButton b, int i) {
      LBAvailMatMouseDown(b, i);
      if (b == Qt::LeftButton && i >= 0) LBAvailMatClick(i);
    };
    list->released = [this](Qt::MouseButton b) { LBAvailMatMouseUp(b); };
    list->renamed = [this] { mEditMatNameClick(); };
    auto* matMenu = Menu("PopupMenuMatNameEdit");
    if (matMenu) {
      constexpr std::pair<const char*, int32_t> kNameItems[] = {
          {"mEditMatName", 6854}, {"mClearMatName", 6852}, {"mSaveMaterial", 6873}};
      for (const auto& [n, caption] : kNameItems) {
        auto* a = new QAction(Msg(caption), matMenu);
        a->setObjectName(QString::fromLatin1("pm") + n);
        matMenu->addAction(a);
      }
    }
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
      if (QMenu* m = Menu("PopupMenuMatNameEdit")) m->popup(list->viewport()->mapToGlobal(at));
    });
    layout->addWidget(avail, 1);
    // Material files and textures.
    auto filesPage = [&](const char* panel, const char* listName, const char* folderBtn, const char* recurseBtn) {
      auto* w = Named<QWidget>(page, panel);
      auto* l = new QVBoxLayout(w);
      l->setContentsMargins(0, 0, 0, 0);
      auto* row = new QHBoxLayout;
      auto* f = Named<QToolButton>(w, folderBtn);
      auto* r = Named<QToolButton>(w, recurseBtn);
      r->setCheckable(true);
      row->addWidget(f);
      row->addWidget(r);
      row->addStretch(1);
      l->addLayout(row);
      auto* b = box(w, listName, true);
      b->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& at) {
        if (QMenu* m = Menu("PopupMenuIconSize")) m->popup(b->viewport()->mapToGlobal(at));
      });
      l->addWidget(b);
      layout->addWidget(w, 1);
      w->hide();
      return b;
    };
    auto* ini = filesPage("PanelIniNames", "LBIniNames", "SBMatFolder", "SBRecurseMat");
    auto* texs = filesPage("PanelTexNames", "LBTexNames", "SBTexFolder", "SBRecurseTex");
    ini->draw = [ini](QPainter& p, const QRect& r, int i, bool s) {
      const std::string file = platform::QStringToCp1252(ini->item(i)->text());
      p.fillRect(r, s ? ini->palette().highlight() : ini->palette().base());
      const QRect square(r.left(), r.top() + 1, r.height(), r.height() - 2);
      const std::string png = file.substr(0, file.find_last_of('.')) + ".png";
      QImage thumb;
      if (platform::FileExists(png)) thumb.load(QString::fromStdString(platform::ToNativePath(png)));
      if (!thumb.isNull()) p.drawImage(square, thumb.convertToFormat(QImage::Format_RGB888));
      else p.drawText(QRect(r.left() + 3, r.top(), r.width() - 3, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      platform::Cp1252ToQString(FileTitle(file)));
    };
    texs->draw = [texs](QPainter& p, const QRect& r, int i, bool s) {
      const platform::BusyCursor busy;
      const std::string file = platform::QStringToCp1252(texs->item(i)->text());
      p.fillRect(r, s ? texs->palette().highlight() : texs->palette().base());
      QImage thumb;
      if (TPreviewOpenDialog::LoadThumbnail(file, thumb, RasterProgress{}, nullptr) && !thumb.isNull())
        p.drawImage(QRect(r.left(), r.top() + 1, r.height(), r.height() - 2), thumb);
    };
    for (auto* b : {ini, texs})
      b->hovered = [this, b](int row) {
        if (auto* l = Control<QLabel>("LabelApplicationHint"))
          l->setText(row < 0 ? QString()
                             : platform::Cp1252ToQString(FileTitle(platform::QStringToCp1252(b->item(row)->text()))));
      };
    connect(ini, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { LBIniNamesClick(platform::QStringToCp1252(it->text())); });
    connect(texs, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { LBTexNamesClick(platform::QStringToCp1252(it->text())); });
    auto folderButton = [this](const char* button, const char* listName, int32_t title, int32_t prompt, bool textures) {
      connect(Control<QToolButton>(button), &QToolButton::clicked, this, [=, this] {
        auto* l = Control<QListWidget>(listName);
        std::string folder = platform::QStringToCp1252(l->toolTip());
        if (!FolderBrowse(msg_get(title), msg_get(prompt), folder)) return;
        if (SameTextIgnoringCase(folder, platform::QStringToCp1252(l->toolTip()))) return;
        textures ? FillTextureFiles(folder) : FillMaterialFiles(folder);
      });
    };
    folderButton("SBMatFolder", "LBIniNames", 6939, 6940, false);
    folderButton("SBTexFolder", "LBTexNames", 6941, 6942, true);
    connect(Control<QToolButton>("SBRecurseMat"), &QToolButton::clicked, this,
            [this] { FillMaterialFiles(platform::QStringToCp1252(Control<QListWidget>("LBIniNames")->toolTip())); });
    connect(Control<QToolButton>("SBRecurseTex"), &QToolButton::clicked, this,
            [this] { FillTextureFiles(platform::QStringToCp1252(Control<QListWidget>("LBTexNames")->toolTip())); });
    // The palette grid.
    auto* grid = Named<QTableWidget>(page, "KVColorGrid");
    grid->setRowCount(17);
    grid->setColumnCount(15);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setShowGrid(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
      if (QMenu* m = Menu("PopupMenuColorPal")) m->popup(grid->viewport()->mapToGlobal(at));
    });
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int column) { KVColorGridSelect(column, row); });
    grid->hide();
    layout->addWidget(grid, 1);
    auto* icons = new QMenu(this);
    icons->setObjectName("PopupMenuIconSize");
    auto* palettes = new QMenu(this);
    palettes->setObjectName("PopupMenuColorPal");
    for (const char* n : {"mIconSmall", "mIconLarge"})
      if (QAction* a = Item(n)) {
        icons->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] {
          Item("mIconSmall")->setChecked(a == Item("mIconSmall"));
          Item("mIconLarge")->setChecked(a == Item("mIconLarge"));
          SetThumbnailSize();
        });
      }
  }
}

void TfObjViewer::ConnectMaterialItems() {
  auto on = [this](const char* name, std::function<void()> fn) {
    if (QAction* a = Item(name)) connect(a, &QAction::triggered, this, [fn] { fn(); });
  };
  for (const char* n : {"mCopyMaterial", "BtnEditCopy"}) on(n, [this] { mCopyMaterialClick(); });
  for (const char* n : {"mPasteMaterial", "BtnEditPaste"}) on(n, [this] { mPasteMaterialClick(); });
  for (const char* n : {"mUndo", "BtnEditUndo"}) on(n, [this] { mUndoClick(); });
  for (const char* n : {"mRedo", "BtnEditRedo"}) on(n, [this] { mRedoClick(); });
  for (const char* n : {"mResetObject", "BtnEditReset"}) on(n, [this] { mResetObjectClick(); });
  for (const char* n : {"mEditMatName", "pmmEditMatName"}) on(n, [this] { mEditMatNameClick(); });
  for (const char* n : {"mClearMatName", "pmmClearMatName"}) on(n, [this] { mClearMatNameClick(); });
  for (const char* n : {"mSaveMaterial", "pmmSaveMaterial"}) on(n, [this] { mSaveMaterialClick(); });
  on("mSaveScheme", [this] { mSaveSchemeClick(); });
  on("mSaveAsScheme", [this] {
    if (SaveSchemeAs(false)) TreeViewCreateItems();
  });
  on("mSchemeNone", [this] { SelectScheme(0); });
  on("BtnSelection", [this] { BtnSelectionClick(); });
  // The tree's popup acts on the scheme under the mouse.
  on("mPopUpDeleteScheme", [this] {
    DeleteScheme(PopupSchemeItem());
    TreeViewCreateItems();
  });
  on("mPopUpRenameScheme", [this] {
    const int32_t item = PopupSchemeItem();
    QAction* a = SchemeItem(item);
    const std::string before = a ? platform::QStringToCp1252(a->text()) : std::string();
    RenameScheme(item);
    const std::string after = a ? platform::QStringToCp1252(a->text()) : std::string();
    if (after != before) FViewMgr->RenameSchemeInViews(before, after);
    TreeViewCreateItems();
  });
  for (const char* n : {"mPopUpLockScheme", "mPopUpUnlockScheme"})
    on(n, [this] {
      ToggleSchemeLock(PopupSchemeItem());
      TreeViewCreateItems();
    });
  // The filters: the material parameter items have their own handlers.
  const std::pair<const char*, void (TfObjViewer::*)()> own[] = {
      {"None", &TfObjViewer::mFilterNoneClick},     {"Transparent", &TfObjViewer::mFilterTransparentClick},
      {"Bright", &TfObjViewer::mFilterBrightClick}, {"Dark", &TfObjViewer::mFilterDarkClick},
      {"Metal", &TfObjViewer::mFilterMetalClick},   {"Lit", &TfObjViewer::mFilterLitClick},
      {"Mix", &TfObjViewer::mFilterMixClick}};
  for (QAction* a : findChildren<QAction*>()) {
    const std::string name = platform::QStringToCp1252(a->objectName());
    const bool object = name.rfind("mFilter", 0) == 0 || name.rfind("mpFilter", 0) == 0;
    const bool material = name.rfind("pmMat", 0) == 0;
    if (!object && !material) continue;
    const std::string stem = name.substr(name.rfind("Filter") == std::string::npos ? 5 : name.rfind("Filter") + 6);
    if (material && name == "pmMatFilterNone") {
      connect(a, &QAction::triggered, this, [this] { pmMatFilterNoneClick(); });
      continue;
    }
    bool handled = false;
    if (object)
      for (const auto& [key, fn] : own)
        if (stem == key) {
          connect(a, &QAction::triggered, this, [this, fn = fn] { (this->*fn)(); });
          handled = true;
        }
    if (handled || ViewerFilterKey(name).empty()) continue;
    if (object) connect(a, &QAction::triggered, this, [this, a] { FilterObjectClick(a); });
    else connect(a, &QAction::triggered, this, [this, a] { FilterMaterialClick(a); });
  }
  if (FPlayer) {
    connect(FPlayer, &TO2CPlayer::SubObjectPicked, this, [this](int32_t i) { PlayerSubObjectPicked(i); });
    connect(FPlayer, &TO2CPlayer::MouseDown, this, [this](int32_t b, int32_t, int32_t, int32_t) { PlayerMouseDown(b); });
    connect(FPlayer, &TO2CPlayer::MouseReleased, this, [this](int32_t, int32_t, int32_t, int32_t) { PlayerMouseReleased(); });
    connect(FPlayer, &TO2CPlayer::Click, this, [this] { PlayerClick(); });
  }
}

bool TfObjViewer::MaterialControlEvent(QObject* watched, QEvent* e) {
  const QString n = watched->objectName();
  if (e->type() == QEvent::KeyRelease && n == QLatin1String("EditTexName")) {
    EditTexNameKeyUp(static_cast<QKeyEvent*>(e)->key());
    return true;
  }
  if (e->type() == QEvent::KeyPress && n == QLatin1String("EditTexName")) return true;
  // The cube is drawn to the picture's own size once it has it, and again
  // when its window is shown: one opened from the Toolbars menu keeps its
  // size and gets no resize.
  if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && n == QLatin1String("ImageColorCube")) {
    PanelClrCubeResize();
    return false;
  }
  // The gradient fills its panel at whatever height the cube beside it gets.
  if (e->type() == QEvent::Resize && n == QLatin1String("PanelColorGrad")) {
    PanelColorGradResize();
    return false;
  }
  if (e->type() == QEvent::MouseButtonPress && n == QLatin1String("ImageColorGrad")) {
    auto* press = static_cast<QMouseEvent*>(e);
    if (press->button() != Qt::LeftButton) return false;
    ImageColorGradMouseDown(press->globalPosition().toPoint().y());
    return true;
  }
  if (e->type() == QEvent::MouseMove && n == QLatin1String("ImageColorGrad")) {
    auto* move = static_cast<QMouseEvent*>(e);
    if (!(move->buttons() & Qt::LeftButton)) return false;
    ShapeColorGradMouseMove(move->globalPosition().toPoint().y());
    return true;
  }
  if (e->type() == QEvent::MouseButtonPress) {
    if (n == QLatin1String("PanelColDif")) PanelColDifClick();
    else if (n == QLatin1String("PanelColSpec")) PanelColSpecClick();
    else if (n == QLatin1String("PanelEyeDropper")) PanelEyeDropperClick();
    else return false;
    return true;
  }
  return false;
}

// ---- filling the windows --------------------------------------------------------------------

void TfObjViewer::ShowMaterial() {
  const ViewerMaterialRec m = CurMaterial();
  if (auto* l = Control<QLabel>("LblMaterialName")) {
    l->setText(platform::Cp1252ToQString(CurMaterialName()));
    l->setToolTip(l->text());
  }
  FEditReady = false;
  SetColourPanels(static_cast<uint32_t>(m.diffuse), static_cast<uint32_t>(m.specular));
  auto set = [this](const char* name, int v) {
    if (auto* s = Control<QScrollBar>(name)) s->setValue(v);
  };
  set("ScrollAmb", static_cast<int>(std::lround(m.ambientCoef * 100)));
  set("ScrollDif", static_cast<int>(std::lround(m.diffuseCoef * 100)));
  set("ScrollSpec", static_cast<int>(std::lround(m.specularCoef * 100)));
  set("ScrollRefIdx", ((m.flags >> 10) & 0x3F) + 1);
  set("ScrollAlpha", m.opacity);
  const uint32_t f = static_cast<uint32_t>(m.flags);
  const bool textured = m.texture >= 0 && BitTest(f, kVmTextured);
  auto box = [this](const char* name, bool enabled, bool checked) {
    if (auto* c = Control<QCheckBox>(name)) {
      c->setEnabled(enabled);
      c->setChecked(checked);
    }
  };
  box("ChkTexMask", textured, textured && BitTest(f, kVmMask));
  box("ChkTexCol", textured, textured && BitTest(f, kVmMix));
  box("ChkTexRefl", textured, textured && BitTest(f, kVmTexRefl));
  box("ChkBothFace", true, BitTest(f, kVmBothFace));
  box("ChkSelfLit", true, BitTest(f, kVmSelfLit));
  box("ChkRefIdeal", true, BitTest(f, kVmRefIdeal));
  if (auto* e = Control<QLineEdit>("EditTexName")) {
    e->setEnabled(textured);
    e->setText(platform::Cp1252ToQString(TextureName(m.texture)));
  }
  if (auto* b = Control<QToolButton>("SBTexName")) b->setEnabled(textured);
  FEditReady = true;
}

static void PanelColour(QLabel* l, uint32_t c) {
  if (!l) return;
  QPalette p = l->palette();
  p.setColor(QPalette::Window, ToQColor(c));
  l->setPalette(p);
  l->setProperty("colour", static_cast<uint32_t>(c));
}

static uint32_t PanelColourOf(QLabel* l) { return l ? l->property("colour").toUInt() : 0; }

bool TfObjViewer::EditingDiffuse() const {
  auto* o = Control<QFrame>("PanelOldColDif");
  return o && o->frameShadow() == QFrame::Sunken;
}

uint32_t TfObjViewer::EditedColour() const {
  return PanelColourOf(Control<QLabel>(EditingDiffuse() ? "PanelColDif" : "PanelColSpec"));
}

void TfObjViewer::SetColourPanels(uint32_t diffuse, uint32_t specular) {
  PanelColour(Control<QLabel>("PanelColDif"), diffuse);
  PanelColour(Control<QLabel>("PanelColSpec"), specular);
  FGradBase = EditingDiffuse() ? diffuse : specular;
  PanelColorGradResize();
  SetRGBSpins(FGradBase, false);
}

void TfObjViewer::SetRGBSpins(uint32_t colour, bool apply) {
  FSpinsDetached = true;
  if (apply) ApplyColour(colour);
  const char* names[] = {"SpinR", "SpinG", "SpinB"};
  for (int i = 0; i < 3; ++i)
    if (auto* s = Control<QSpinBox>(names[i])) s->setValue(static_cast<int>((colour >> (8 * i)) & 0xFF));
  FSpinsDetached = false;
}

void TfObjViewer::ApplyColour(uint32_t colour) {
  colour &= 0xFFFFFF;
  const bool diffuse = EditingDiffuse();
  auto* panel = Control<QLabel>(diffuse ? "PanelColDif" : "PanelColSpec");
  if (PanelColourOf(panel) == colour) return;
  auto* editWindow = Bar("TBEditMaterial");
  const bool single = !ApplyToAll() || !editWindow || editWindow->isHidden();
  if (single) {
    if (!FEditReady || FCurMat < 0 || FCurMat >= MaterialCount()) return;
    NoteUndo(false);
    ViewerMaterialRec& r = FMatList[static_cast<size_t>(FCurMat)].rec;
    (diffuse ? r.diffuse : r.specular) = static_cast<int32_t>(colour);
    PanelColour(panel, colour);
    ApplyMaterial(true);
    if (diffuse) RedrawMatItem(FCurMat);
  } else {
    if (!FEditReady) return;
    EditAll([&](ViewerMaterialRec& r) { (diffuse ? r.diffuse : r.specular) = static_cast<int32_t>(colour); });
  }
}

// One edit: of the current material (with an undo entry), or of every material.
void TfObjViewer::EditCurrentOrAll(const std::function<void(ViewerMaterialRec&)>& change) {
  if (!FEditReady) return;
  if (ApplyToAll()) {
    EditAll(change);
    return;
  }
  if (FCurMat < 0 || FCurMat >= MaterialCount()) return;
  NoteUndo(false);
  change(FMatList[static_cast<size_t>(FCurMat)].rec);
  ApplyMaterial(true);
}

void TfObjViewer::EditAll(const std::function<void(ViewerMaterialRec&)>& change) {
  if (FPlayer) FPlayer->EnableUpdate(false);
  for (int32_t i = 0; i < MaterialCount(); ++i) {
    change(FMatList[static_cast<size_t>(i)].rec);
    SendMaterial(i, MaterialAt(i));
  }
  if (FPlayer) FPlayer->EnableUpdate(true);
  FSchemeDirty = FObjectLoaded;
  AfterEveryMaterial();
}

int TfObjViewer::ScrollValue(const char* name) const {
  auto* s = Control<QScrollBar>(name);
  return s ? s->value() : 0;
}

void TfObjViewer::ScrollAmbChange() {
  const float v = ScrollValue("ScrollAmb") / 100.0f;
  EditCurrentOrAll([v](ViewerMaterialRec& r) { r.ambientCoef = v; });
}
void TfObjViewer::ScrollDifChange() {
  const float v = ScrollValue("ScrollDif") / 100.0f;
  EditCurrentOrAll([v](ViewerMaterialRec& r) { r.diffuseCoef = v; });
}
void TfObjViewer::ScrollSpecChange() {
  const float v = ScrollValue("ScrollSpec") / 100.0f;
  EditCurrentOrAll([v](ViewerMaterialRec& r) { r.specularCoef = v; });
}
void TfObjViewer::ScrollAlphaChange() {
  const int v = ScrollValue("ScrollAlpha");
  EditCurrentOrAll([v](ViewerMaterialRec& r) { r.opacity = v; });
}
void TfObjViewer::ScrollRefIdxChange() {
  const int v = std::clamp(ScrollValue("ScrollRefIdx"), 1, 64);
  EditCurrentOrAll([v](ViewerMaterialRec& r) {
    r.flags = (r.flags & ~kVmRefractionMask) | ((v - 1) << 10);
    r.refraction = v / 100.0f;
  });
}

void TfObjViewer::FlagBoxClick(const char* name, int32_t bit) {
  auto* box = Control<QCheckBox>(name);
  if (!box) return;
  const bool on = box->isChecked();
  EditCurrentOrAll([on, bit](ViewerMaterialRec& r) {
    r.flags = static_cast<int32_t>(on ? BitSet(static_cast<uint32_t>(r.flags), bit)
                                      : BitClear(static_cast<uint32_t>(r.flags), bit));
  });
}

void TfObjViewer::ChkTexMaskClick() { FlagBoxClick("ChkTexMask", kVmMask); }
void TfObjViewer::ChkSelfLitClick() { FlagBoxClick("ChkSelfLit", kVmSelfLit); }
void TfObjViewer::ChkTexColClick() { FlagBoxClick("ChkTexCol", kVmMix); }
void TfObjViewer::ChkBothFaceClick() { FlagBoxClick("ChkBothFace", kVmBothFace); }
void TfObjViewer::ChkTexReflClick() { FlagBoxClick("ChkTexRefl", kVmTexRefl); }
void TfObjViewer::ChkRefIdealClick() { FlagBoxClick("ChkRefIdeal", kVmRefIdeal); }

void TfObjViewer::SBTexNameClick() {
  auto* e = Control<QLineEdit>("EditTexName");
  if (!e || !FEditReady) return;
  TPreviewOpenDialog dialog(this);
  dialog.setWindowTitle(Msg(6935));
  dialog.SetFilter(BuildFilter({3452, 3453}), 1);
  const std::string current = platform::QStringToCp1252(e->text());
  dialog.SetFileName(current);
  if (!dialog.Execute()) return;
  const std::string chosen = platform::ToNativePath(dialog.FileName());
  if (!SameTextIgnoringCase(chosen, current)) NoteUndo(true);
  e->setText(platform::Cp1252ToQString(chosen));
}

void TfObjViewer::EditTexNameChange() {
  auto* e = Control<QLineEdit>("EditTexName");
  if (!e || !FEditReady) return;
  if (!e->isEnabled()) {
    const QSignalBlocker block(e);
    e->clear();
    return;
  }
  const int32_t t = CurMaterial().texture;
  if (FCurMat < 0 || t < 0 || t >= static_cast<int32_t>(FTexList.size())) return;
  const std::string text = platform::QStringToCp1252(e->text());
  if (SameTextIgnoringCase(text, FTexList[static_cast<size_t>(t)]) && !text.empty() == !FTexList[static_cast<size_t>(t)].empty())
    return;
  if (!ApplyToAll()) {
    FTexList[static_cast<size_t>(t)] = text;
    ApplyTexture(t, text);
  } else {
    const platform::BusyCursor busy;
    for (size_t k = 0; k < FTexList.size(); ++k) {
      if (FTexList[k].empty()) continue;
      FTexList[k] = text;
      if (FPlayer) FPlayer->ReplaceTexture(static_cast<int32_t>(k), text);
    }
    if (FPlayer) FPlayer->EnableUpdate(true);
    FSchemeDirty = FObjectLoaded;
    AfterEveryMaterial();
  }
  if (LBAvailMat) LBAvailMat->viewport()->update();
}

void TfObjViewer::EditTexNameKeyUp(int key) {
  if (key != Qt::Key_Backspace && key != Qt::Key_Delete) return;
  auto* e = Control<QLineEdit>("EditTexName");
  if (!e || !FEditReady || !e->isEnabled()) return;
  NoteUndo(true);
  e->clear();
}

void TfObjViewer::SpinRGBChange() {
  uint32_t colour = 0;
  const char* names[] = {"SpinR", "SpinG", "SpinB"};
  for (int i = 0; i < 3; ++i)
    if (auto* s = Control<QSpinBox>(names[i])) colour |= static_cast<uint32_t>(std::clamp(s->value(), 0, 255)) << (8 * i);
  FGradBase = colour;
  PanelColorGradResize();
  SetRGBSpins(colour, true);
}

void TfObjViewer::PanelColDifClick() {
  if (auto* o = Control<QFrame>("PanelOldColDif")) o->setFrameShadow(QFrame::Sunken);
  if (auto* o = Control<QFrame>("PanelOldColSpec")) o->setFrameShadow(QFrame::Raised);
  SetColourPanels(PanelColourOf(Control<QLabel>("PanelColDif")), PanelColourOf(Control<QLabel>("PanelColSpec")));
}

void TfObjViewer::PanelColSpecClick() {
  if (auto* o = Control<QFrame>("PanelOldColDif")) o->setFrameShadow(QFrame::Raised);
  if (auto* o = Control<QFrame>("PanelOldColSpec")) o->setFrameShadow(QFrame::Sunken);
  SetColourPanels(PanelColourOf(Control<QLabel>("PanelColDif")), PanelColourOf(Control<QLabel>("PanelColSpec")));
}

void TfObjViewer::PanelEyeDropperClick() {
  auto* p = Control<QFrame>("PanelEyeDropper");
  if (!p || p->frameShadow() != QFrame::Raised) return;
  p->setFrameShadow(QFrame::Sunken);
  const uint32_t colour = PickScreenColour();
  FGradBase = colour;
  PanelColorGradResize();
  SetRGBSpins(colour, true);
  p->setFrameShadow(QFrame::Raised);
}

// ---- colour cube and gradient ----------------------------------------------------------------

void TfObjViewer::RenderColourCube() {
  auto* cube = Control<QLabel>("ImageColorCube");
  if (!cube) return;
  const QImage image = RenderColourCubeImage(cube->width(), cube->height(), FCubeRotX, FCubeRotY);
  if (!image.isNull()) cube->setPixmap(QPixmap::fromImage(image));
}

void TfObjViewer::ImageColorCubeMouseDown(Qt::MouseButton button, QPoint at) {
  if (button != Qt::RightButton) return;
  FCubeDragStart = at;
  FCubeDragging = true;
}

void TfObjViewer::ImageColorCubeMouseMove(Qt::MouseButtons buttons, QPoint at) {
  if ((buttons & Qt::RightButton) && FCubeDragging) {
    FCubeRotY = (at.x() + FCubeRotY - FCubeDragStart.x()) % 360;
    FCubeRotX = (at.y() + FCubeRotX - FCubeDragStart.y()) % 360;
    FCubeDragStart = at;
    RenderColourCube();
  } else if (buttons == Qt::LeftButton) {
    PickCubeColour(at);
  }
}

void TfObjViewer::ImageColorCubeMouseUp(Qt::MouseButton button, QPoint at) {
  if (button == Qt::LeftButton) {
    PickCubeColour(at);
  } else {
    FCubeDragging = false;
    RenderColourCube();
  }
}

void TfObjViewer::PickCubeColour(QPoint at) {
  auto* cube = Control<QLabel>("ImageColorCube");
  if (!cube) return;
  const QPixmap pm = cube->pixmap();
  if (pm.isNull()) return;
  const QImage image = pm.toImage();
  if (!image.rect().contains(at)) return;
  FGradBase = FromQRgb(image.pixel(at));
  PanelColorGradResize();
  SetRGBSpins(FGradBase, true);
}

void TfObjViewer::PanelColorGradResize() {
  auto* panel = Control<QFrame>("PanelColorGrad");
  auto* image = Control<QLabel>("ImageColorGrad");
  auto* marker = Control<QFrame>("ShapeColorGrad");
  if (!panel || !image || !marker) return;
  image->setGeometry(panel->contentsRect());
  const QImage g = RenderGradientImage(image->width(), image->height(), FGradBase);
  if (!g.isNull()) image->setPixmap(QPixmap::fromImage(g));
  FGradTop = image->y() - 2;
  FGradBottom = image->y() + image->height() - 3;
  marker->setGeometry(image->x(), (FGradTop + FGradBottom) / 2, image->width(), 5);
  marker->raise();
}

uint32_t TfObjViewer::GradientColourAt(int y) const {
  if (y <= FGradTop) return 0xFFFFFF;
  if (y >= FGradBottom) return 0;
  auto* image = Control<QLabel>("ImageColorGrad");
  if (!image || image->pixmap().isNull()) return FGradBase;
  const QImage g = image->pixmap().toImage();
  const int py = std::clamp(y - image->y(), 0, g.height() - 1);
  return FromQRgb(g.pixel(std::min(2, g.width() - 1), py));
}

void TfObjViewer::ShapeColorGradMouseDown(int y) { FGradDragY = y; }

void TfObjViewer::ShapeColorGradMouseMove(int y) {
  auto* marker = Control<QFrame>("ShapeColorGrad");
  const int dy = y - FGradDragY;
  FGradDragY = y;
  if (!marker) return;
  const int row = std::clamp(marker->y() + dy, FGradTop, FGradBottom);
  marker->move(marker->x(), row);
  SetRGBSpins(GradientColourAt(row), true);
  QApplication::processEvents();
}

void TfObjViewer::ImageColorGradMouseDown(int y) { ShapeColorGradMouseDown(y); }

void TfObjViewer::PanelClrCubeResize() {
  // A hidden window draws when it is shown and laid out.
  auto* panel = Control<QWidget>("PanelClrCube");
  if (panel && panel->isVisible()) RenderColourCube();
}

void TfObjViewer::SpinRGBExit() {
  for (const char* name : {"SpinR", "SpinG", "SpinB"})
    if (auto* s = Control<QSpinBox>(name); s && s->text().trimmed().isEmpty()) s->setValue(0);
}

// ---- selection mode and picking ----------------------------------------------------------------

void TfObjViewer::BtnSelectionClick() {
  QAction* b = Item("BtnSelection");
  if (!b || !FPlayer) return;
  if (b->isChecked()) {
    FPlayer->SetCursorMode(5);
    FPlayer->DisableUserMovements(15);
  } else {
    FPlayer->SetCursorMode(1);
    FPlayer->DisableUserMovements(0);
  }
}

void TfObjViewer::PlayerSubObjectPicked(int32_t index) {
  auto* swatch = Control<QLabel>("PanelAppColorHint");
  auto* label = Control<QLabel>("LabelApplicationHint");
  if (index >= 0 && index < MaterialCount()) {
    const ViewerMaterialRec m = MaterialAt(index);
    if (swatch) {
      PanelColour(swatch, static_cast<uint32_t>(m.diffuse));
      swatch->show();
    }
    const std::string tex = TextureName(m.texture);
    if (label)
      label->setText(QStringLiteral("Mat No.: %1 Texture: %2 Flags: %3")
                         .arg(index + 1)
                         .arg(platform::Cp1252ToQString(tex.substr(tex.find_last_of("\\/") == std::string::npos ? 0 : tex.find_last_of("\\/") + 1)))
                         .arg(m.flags));
    FPickedMat = index;
  } else {
    if (swatch) swatch->hide();
    if (label) label->clear();
    FPickedMat = -1;
  }
}

void TfObjViewer::PlayerMouseDown(int32_t button) {
  if (button == 1 && FPickedMat != -1 && Checked("BtnSelection")) HighlightMaterial(FPickedMat);
}

void TfObjViewer::PlayerMouseReleased() { EndHighlight(); }

void TfObjViewer::PlayerClick() {
  if (FSelMat != -1 && Checked("BtnSelection")) LBAvailMatClick(FSelMat);
}

// ---- the catalogue -----------------------------------------------------------------------------

int TfObjViewer::ThumbnailItemHeight() const {
  const int size = Checked("mIconLarge") ? 128 : 64;
  const int dpi = Bar("TBMaterials") ? DpiOfWindow(Bar("TBMaterials")) : 96;
  return size * dpi / 96 + 1;
}

void TfObjViewer::SetThumbnailSize() {
  for (const char* n : {"LBIniNames", "LBTexNames"})
    if (auto* l = Control<QListWidget>(n)) l->doItemsLayout();
}

void TfObjViewer::LoadCatalogueSettings() {
  const bool large = Read_Ini_Bool("o2cViewer", "Large Thumbnails", false);
  if (QAction* a = Item("mIconLarge")) a->setChecked(large);
  if (QAction* a = Item("mIconSmall")) a->setChecked(!large);
  if (auto* b = Control<QToolButton>("SBRecurseMat"))
    b->setChecked(Read_Ini_Bool("o2cViewer", "Show Materials In Sub-Folders", false));
  if (auto* b = Control<QToolButton>("SBRecurseTex"))
    b->setChecked(Read_Ini_Bool("o2cViewer", "Show Textures In Sub-Folders", false));
}

void TfObjViewer::FillFileList(const char* listName, const char* button, const char* recurse, int32_t hintMsg,
                               const std::string& folder, const std::vector<std::string>& extensions) {
  auto* l = Control<QListWidget>(listName);
  if (!l) return;
  l->clear();
  l->setSortingEnabled(false);
  l->setToolTip(platform::Cp1252ToQString(folder));
  if (auto* b = Control<QToolButton>(button)) b->setToolTip(Msg(hintMsg) + platform::Cp1252ToQString(folder));
  auto* r = Control<QToolButton>(recurse);
  std::vector<std::string> found;
  SearchFiles(folder, extensions, found, r && r->isChecked());
  for (const std::string& f : found) l->addItem(platform::Cp1252ToQString(f));
  l->setSortingEnabled(true);
  l->sortItems();
}

void TfObjViewer::FillMaterialFiles(const std::string& folder) {
  FillFileList("LBIniNames", "SBMatFolder", "SBRecurseMat", 6936, folder, {".ini"});
}

void TfObjViewer::FillTextureFiles(const std::string& folder) {
  FillFileList("LBTexNames", "SBTexFolder", "SBRecurseTex", 6937, folder, {".bmp", ".jpg", ".jpeg"});
}

void TfObjViewer::PageButtonClick(const char* name) {
  constexpr std::pair<const char*, const char*> kPages[] = {
      {"TBItemMo", "PanelAvailMat"}, {"TBItemM", "PanelIniNames"}, {"TBItemTx", "PanelTexNames"}, {"TBItemCP", "KVColorGrid"}};
  for (const auto& [button, page] : kPages) {
    if (QAction* a = Item(button)) a->setChecked(false);
    if (auto* w = Control<QWidget>(page)) w->hide();
  }
  for (const auto& [button, page] : kPages) {
    if (std::string(name) != button) continue;
    if (QAction* a = Item(button)) a->setChecked(true);
    if (auto* w = Control<QWidget>(page)) w->show();
  }
  if (auto* grid = Control<QTableWidget>("KVColorGrid")) {
    QWidget* window = Bar("TBMaterials");
    const int cell = std::max(4, (window ? window->width() : 150) / 15);
    for (int c = 0; c < 15; ++c) grid->setColumnWidth(c, cell);
    for (int r = 0; r < 17; ++r) grid->setRowHeight(r, cell);
    PaintPalette();
  }
}

void TfObjViewer::PaintPalette() {
  auto* grid = Control<QTableWidget>("KVColorGrid");
  if (!grid) return;
  for (int r = 0; r < 17; ++r)
    for (int c = 0; c < 15; ++c) {
      auto* it = grid->item(r, c);
      if (!it) {
        it = new QTableWidgetItem;
        grid->setItem(r, c, it);
      }
      const int32_t index = PaletteIndex(c, r);
      it->setBackground(index > 0 ? ToQColor(FPalette[static_cast<size_t>(index)]) : QColor(Qt::transparent));
    }
}

int32_t TfObjViewer::PaletteIndex(int32_t column, int32_t row) {
  const int32_t i = column + 15 * row + 1;
  return i < 0 || i > 255 ? 0 : i;
}

bool TfObjViewer::LoadPalette(std::array<uint32_t, 256>& colours, const std::string& name) {
  std::string text;
  if (!platform::FileExists(name) || platform::ReadWholeFile(name, text, 1 << 20) != 0) return false;
  size_t at = 0;
  for (size_t i = 0; i < 256 && at < text.size(); ++i) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    int values[3] = {0, 0, 0};
    std::string cur;
    int k = 0;
    for (size_t p = 0; p <= line.size() && k < 3; ++p) {
      const char c = p < line.size() ? line[p] : ' ';
      if (c == ' ' || c == '\t') {
        if (!cur.empty()) {
          char* e = nullptr;
          const long v = std::strtol(cur.c_str(), &e, 10);
          values[k++] = *e == '\0' ? static_cast<int>(std::clamp<long>(v, 0, 255)) : 0;
          cur.clear();
        }
      } else {
        cur += c;
      }
    }
    colours[i] = static_cast<uint32_t>(values[0]) | (static_cast<uint32_t>(values[1]) << 8) |
                 (static_cast<uint32_t>(values[2]) << 16);
  }
  return true;
}

void TfObjViewer::LoadPaletteMenu() {
  const std::string chosen = Read_Ini_String("PaletteFile", "RGBFile");
  const std::string folder = GetPathFolder(PATH_PALETTES, false);
  std::vector<std::string> found;
  SearchFiles(folder, {".rgb"}, found, false);
  std::vector<std::string> names;
  for (const std::string& f : found) {
    std::string n = FileTitle(f);
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!n.empty()) n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  QMenu* menu = Menu("PopupMenuColorPal");
  if (!menu) return;
  menu->clear();
  for (const std::string& n : names) {
    QAction* a = menu->addAction(platform::Cp1252ToQString(n));
    a->setCheckable(true);
    a->setChecked(SameTextIgnoringCase(n, FileTitle(chosen)) || SameTextIgnoringCase(n, chosen));
    connect(a, &QAction::triggered, this, [this, a, menu, folder, n] {
      for (QAction* o : menu->actions()) o->setChecked(o == a);
      LoadPalette(FPalette, folder + n + ".rgb");
      PaintPalette();
    });
  }
  if (!chosen.empty()) {
    std::string file = chosen;
    if (FileTitle(file) == file) file += ".rgb";
    LoadPalette(FPalette, PathJoinIfRel(folder, file));
  }
  PaintPalette();
}

void TfObjViewer::KVColorGridSelect(int32_t column, int32_t row) {
  const int32_t index = PaletteIndex(column, row);
  if (index <= 0 || FCurMat < 0) return;
  const uint32_t colour = FPalette[static_cast<size_t>(index)];
  FGradBase = colour;
  PanelColorGradResize();
  SetRGBSpins(colour, true);
}

uint32_t TfObjViewer::PickScreenColour() {
  uint32_t colour = 0;
  RunScreenEyeDropper(colour);
  return colour;
}

bool TfObjViewer::FolderBrowse(const std::string& title, const std::string& prompt, std::string& folder) {
  return BrowseForFolder(title, prompt, folder);
}

std::string TfObjViewer::FormatHundredths(int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", value);
  std::string s = digits;
  s.insert(s.size() - 2, ".");
  return s;
}

std::string TfObjViewer::FormatRGBFractions(uint32_t colour) {
  // Always with ".": the three fractions are joined by commas and must
  // split apart again.
  std::string out;
  for (int i = 0; i < 3; ++i) out += (i ? "," : "") + ViewerRealText(((colour >> (8 * i)) & 0xFF) / 255.0);
  return out;
}

void TfObjViewer::PasteClip(bool noteUndo) {
  if (FCurMat < 0 || FCurMat >= MaterialCount() || !FClipValid) return;
  if (noteUndo) NoteUndo(true);
  ViewerMaterialRec& cur = FMatList[static_cast<size_t>(FCurMat)].rec;
  const int32_t texture = cur.texture, flags = cur.flags;
  cur = FMatClip.rec;
  cur.index = FCurMat;
  cur.texture = texture;
  cur.flags = (flags & ~kVmRefractionMask) | (FMatClip.paste.refraction & kVmRefractionMask);
  auto setBox = [this](const char* name, bool on) {
    if (auto* b = Control<QCheckBox>(name))
      if (b->isChecked() != on) b->click();
  };
  setBox("ChkSelfLit", FMatClip.paste.selfLit);
  setBox("ChkBothFace", FMatClip.paste.backFace);
  auto* tex = Control<QLineEdit>("EditTexName");
  if (tex && tex->isEnabled()) {
    tex->setText(platform::Cp1252ToQString(FMatClip.paste.texture));
    setBox("ChkTexMask", FMatClip.paste.texMask);
    setBox("ChkTexCol", FMatClip.paste.texMix);
    setBox("ChkTexRefl", FMatClip.paste.texRefl);
  }
  ShowMaterial();
  ApplyMaterial(true);
  RedrawMatItem(FCurMat);
}

void TfObjViewer::LBTexNamesClick(const std::string& file) {
  if (FCurMat < 0) return;
  if (auto* e = Control<QLineEdit>("EditTexName")) {
    NoteUndo(true);
    e->setText(platform::Cp1252ToQString(platform::ToNativePath(file)));
  }
}

void TfObjViewer::LBIniNamesClick(const std::string& file) {
  if (FCurMat < 0 || FCurMat >= MaterialCount()) return;
  const TKVIniFile ini(file);
  const std::string section = ini.ReadString("Material", "Name", "");
  if (TrimBlanks(section).empty()) return;
  NoteUndo(true);
  const ViewerMatClip saved = FMatClip;
  const bool savedValid = FClipValid;
  ViewerMaterialRec r;
  auto real = [&](const char* key, double def) {
    double v = 0;
    std::string t = TrimBlanks(ini.ReadString(section, key, ""));
    std::replace(t.begin(), t.end(), ',', '.');
    char* e = nullptr;
    v = std::strtod(t.c_str(), &e);
    return (t.empty() || *e != '\0' || !std::isfinite(v)) ? def : v;
  };
  r.diffuseCoef = static_cast<float>(real("kdiffus", 0.4));
  r.ambientCoef = static_cast<float>(real("kambient", 0.5));
  r.specularCoef = static_cast<float>(real("kspiegel", 0.1));
  r.flags = ini.ReadInteger(section, "bits", 0);
  r.opacity = static_cast<int32_t>(std::lround((1 - real("alpha", 0)) * 100));
  auto rgb = [&](const char* key) {
    std::string t = ini.ReadString(section, key, "") + ",";
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const size_t comma = t.find(',');
      std::string part = TrimBlanks(comma == std::string::npos ? std::string() : t.substr(0, comma));
      t = comma == std::string::npos ? std::string() : t.substr(comma + 1);
      char* e = nullptr;
      double v = std::strtod(part.c_str(), &e);
      if (part.empty() || *e != '\0' || !std::isfinite(v)) v = 1;
      out |= static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << (8 * c);
    }
    return static_cast<int32_t>(out);
  };
  r.diffuse = rgb("RGBDiffus");
  r.specular = rgb("RGBSpiegel");
  r.texture = -1;
  FMatClip.rec = r;
  const uint32_t f = static_cast<uint32_t>(r.flags);
  FMatClip.paste = TCopyPaste{BitTest(f, kVmSelfLit), BitTest(f, kVmBothFace), BitTest(f, kVmMask),
                              BitTest(f, kVmMix),     BitTest(f, kVmTexRefl),  r.flags & kVmRefractionMask,
                              ini.ReadString(section, "Testtextur", "")};
  FClipValid = true;
  PasteClip(false);
  FMatClip = saved;
  FClipValid = savedValid;
}

bool TfObjViewer::SaveMaterialFile(const std::string& file) {
  const std::string name = FileTitle(file);
  try {
    TKVIniFile ini(file);
    ini.WriteString("Material", "Name", name);
    ini.WriteString(name, "kdiffus", FormatHundredths(ScrollValue("ScrollDif")));
    ini.WriteString(name, "kambient", FormatHundredths(ScrollValue("ScrollAmb")));
    ini.WriteString(name, "kspiegel", FormatHundredths(ScrollValue("ScrollSpec")));
    ini.WriteString(name, "alpha", FormatHundredths(100 - ScrollValue("ScrollAlpha")));
    const ViewerMaterialRec m = CurMaterial();
    ini.WriteString(name, "RGBDiffus", FormatRGBFractions(m.diffuse));
    ini.WriteString(name, "RGBSpiegel", FormatRGBFractions(m.specular));
    ini.WriteInteger(name, "Bits", m.flags);
    std::string texture;
    if (auto* e = Control<QLineEdit>("EditTexName")) texture = platform::QStringToCp1252(e->text());
    const std::string program = ProgramFolder();
    if (!program.empty() && AnsiUpperCase(texture).rfind(program, 0) == 0) texture = texture.substr(program.size());
    ini.WriteString(name, "Testtextur", texture);
  } catch (const EIniFileError&) {
    return false;
  }
  if (auto* l = Control<QListWidget>("LBIniNames")) FillMaterialFiles(platform::QStringToCp1252(l->toolTip()));
  return true;
}

void TfObjViewer::mSaveMaterialClick() {
  if (FCurMat < 0) return;
  const int32_t awareness = DpiSetAwareness(0);
  auto* l = Control<QListWidget>("LBIniNames");
  const std::string folder = l ? platform::QStringToCp1252(l->toolTip()) : std::string();
  const QString chosen = QFileDialog::getSaveFileName(
      this, Msg(6943), QString::fromStdString(platform::ToNativePath(folder + CurMaterialName())),
      Msg(3872));
  DpiSetAwareness(awareness);
  if (chosen.isEmpty()) return;
  std::string file = platform::FromNativePath(platform::QStringToCp1252(chosen));
  if (FileTitle(file) == file.substr(file.find_last_of('\\') + 1)) file += ".INI";
  SaveMaterialFile(file);
}

}  // namespace krvn
