// The frame of the style dialogs.
#include "dialogs/arch_style_dialog.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPainter>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolTip>

#include "architecture/opening_settings.h"
#include "attributes/properties/property_rows.h"
#include "commands/status_readouts.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/drawing_texts.h"
#include "database/iteration_modes.h"
#include "database/object_lists.h"
#include "database/object_entities.h"
#include "database/object_regen.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_previews.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/active_drawing.h"
#include "styles/arch/style_undo.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

constexpr int kStyleRole = Qt::UserRole + 1;
constexpr int32_t kMsgNew = -1497, kMsgLoad = -1498, kMsgSave = -1499, kMsgSetActive = -1500, kMsgApply = -1501,
                  kMsgRevert = -1502, kMsgOk = -1503, kMsgCancel = -1504;
constexpr int32_t kMsgAttrLabels[] = {-1490, -1491, -1492, -1493, -1494, -1495, -1496};
constexpr int32_t kMsgCountActive = 6602, kMsgCountOn = 6601, kMsgCountAll = 6600;
// Redraw flags of a changed drawing: the multi-view windows and everything.
constexpr uint16_t kRedrawAllFlags = 0x2C0;

// The caption part of a message: the text before the first "|".
QString Caption(int32_t n) {
  const std::string t = msg_get(n);
  return Cp1252ToQString(t.substr(0, t.find('|')));
}

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && SameTextIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

// The names without extension of the files of folder that end in ext,
// sorted without regard to case, each once.
std::vector<std::string> StyleFilesIn(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(platform::ToNativePath(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string file = it->path().filename().string();
    if (!EndsWithNoCase(file, ext) || file.size() == ext.size()) continue;
    const std::string name = file.substr(0, file.size() - ext.size());
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameTextIgnoringCase(n, name); }))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  return names;
}

bool DefaultAskName(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& answer) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, Cp1252ToQString(caption), Cp1252ToQString(prompt),
                                             QLineEdit::Normal, QString(), &ok);
  answer = QStringToCp1252(text);
  return ok;
}

// The material files the user chooses in the materials folder, read into
// the drawing's table: a material the table holds is found by its file name.
bool DefaultLoadMaterialFiles(QWidget* parent, std::vector<std::string>& chosen) {
  const QStringList files = QFileDialog::getOpenFileNames(
      parent, Caption(kMsgMaterialLoad),
      Cp1252ToQString(platform::ToNativePath(GetPathFolder(PATH_O2CMATERIALBASEPATH, false))));
  for (const QString& f : files) chosen.push_back(platform::FromNativePath(QStringToCp1252(f)));
  std::vector<std::string> known = GetLoadedMaterials(false, false);
  std::string last;
  MatStoreIniFiles(chosen, known, last);
  return !chosen.empty();
}

// Width of the disk icon before an external file.
constexpr int kDiskWidth = 16;

// The list's items are painted by the dialog.
class StyleItemDelegate : public QStyledItemDelegate {
 public:
  StyleItemDelegate(const TStyleDialog* dialog, QObject* parent) : QStyledItemDelegate(parent), dialog_(dialog) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    dialog_->LBStylesDrawItem(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
  }

 private:
  const TStyleDialog* dialog_;
};

bool DefaultAskFolder(QWidget* parent, const std::string& title, std::string& folder) {
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, Cp1252ToQString(title), Cp1252ToQString(platform::ToNativePath(folder)));
  if (chosen.isEmpty()) return false;
  folder = platform::FromNativePath(QStringToCp1252(chosen));
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return true;
}

}  // namespace

std::string CurrentStyleName(uint8_t kind) {
  if (kind == kStyleWall) return SavevarWallStyle();
  if (kind == kStyleDoor) return SavevarDoorStyle();
  return SavevarWindowStyle();
}

void SetCurrentStyleName(uint8_t kind, const std::string& name) {
  const std::string cut = name.substr(0, 255);
  if (kind == kStyleWall) SetSavevarWallStyle(cut);
  else if (kind == kStyleDoor) SetSavevarDoorStyle(cut);
  else SetSavevarWindowStyle(cut);
}

bool SillReference(uint8_t kind) { return kind == kStyleDoor ? OpeningZAtSill() : WindowZAtSill(); }

bool StyleNameAcceptable(const std::string& name) {
  if (name.find_first_of("\"*/<>?|") != std::string::npos) return false;
  return StyleNameIsFileSafe(name);
}

// ---- building ----------------------------------------------------------------------------------

TStyleDialog::TStyleDialog(const StyleDialogKind& kind, QWidget* parent) : QDialog(parent), kind_(kind) {
  AskName = [this](const std::string& c, const std::string& p, std::string& a) { return DefaultAskName(this, c, p, a); };
  AskFolder = [this](const std::string& t, std::string& f) { return DefaultAskFolder(this, t, f); };
  LoadMaterialFiles = [this](std::vector<std::string>& chosen) { return DefaultLoadMaterialFiles(this, chosen); };
  BuildFrame();
}

TStyleDialog::~TStyleDialog() {
  // A dialog freed while it shows drops what it had not committed.
  if (shown_ && !closed_) {
    SettleExternalLoads(true, true);
    FormClose();
  }
}

void TStyleDialog::BuildFrame() {
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  LBStyles = new QListWidget(this);
  LBStyles->setObjectName("LBStyles");
  LBStyles->setMouseTracking(true);
  LBStyles->setItemDelegate(new StyleItemDelegate(this, LBStyles));
  left->addWidget(LBStyles, 1);
  auto* extRow = new QHBoxLayout;
  ChkExternal = new QCheckBox(this);
  ChkExternal->setChecked(true);
  BtnBrowse = new QPushButton(this);
  BtnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  extRow->addWidget(ChkExternal, 1);
  extRow->addWidget(BtnBrowse);
  left->addLayout(extRow);
  top->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  PageControl1 = new QTabWidget(this);
  right->addWidget(PageControl1, 3);
  auto* lower = new QHBoxLayout;
  GroupBox1 = new QGroupBox(this);
  auto* grid = new QGridLayout(GroupBox1);
  ComboColor = new TKVColorCombo(GroupBox1);
  EWeight = new TKVEditInteger(GroupBox1);
  ESpacing = new TKVEditDistance(GroupBox1);
  ComboLinetype = new TKVLinetypeCombo(GroupBox1);
  ComboWinLinetype = new TKVLinetypeCombo(GroupBox1);
  EWinSpacing = new TKVEditDistance(GroupBox1);
  ComboMaterials = new QComboBox(GroupBox1);
  BtnMatLoad = new QPushButton(GroupBox1);
  QWidget* fields[] = {ComboColor, EWeight, ComboLinetype, ESpacing, ComboWinLinetype, EWinSpacing, ComboMaterials};
  for (int i = 0; i < 7; ++i) {
    grid->addWidget(new QLabel(Caption(kMsgAttrLabels[i]), GroupBox1), i, 0);
    grid->addWidget(fields[i], i, 1);
  }
  grid->addWidget(BtnMatLoad, 6, 2);
  lower->addWidget(GroupBox1, 1);
  Panel1 = new TStylePreview(this);
  Panel1->setMinimumSize(160, 160);
  lower->addWidget(Panel1, 1);
  // The panel's player is there before the dialog shows: an OpenGL widget
  // added to a window on screen makes the window anew, and a modal one
  // would lose its modality on the way.
  PanelPlayer(Panel1, false);
  right->addLayout(lower, 2);
  top->addLayout(right, 3);

  auto* buttons = new QHBoxLayout;
  auto button = [&](QPushButton*& b, int32_t msg) {
    b = new QPushButton(Caption(msg), this);
    b->setAutoDefault(false);
    buttons->addWidget(b);
  };
  button(BtnNew, kMsgNew);
  button(BtnLoad, kMsgLoad);
  button(BtnSave, kMsgSave);
  button(BtnSaveAs, kind_.saveAsCaption);
  button(BtnSetActive, kMsgSetActive);
  button(BtnPurge, kind_.purgeCaption);
  buttons->addStretch(1);
  button(BtnApply, kMsgApply);
  button(BtnRevert, kMsgRevert);
  button(BtnOk, kMsgOk);
  button(BtnCancel, kMsgCancel);

  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  QMenu* count = PopupMenu1->addMenu(Caption(kMsgCountMenu));
  const std::pair<int32_t, int32_t> scopes[] = {{kMsgCountActive, 0}, {kMsgCountOn, 1}, {kMsgCountAll, 2}};
  for (const auto& [msg, scope] : scopes) {
    QAction* a = count->addAction(Caption(msg));
    const int32_t s = scope;
    connect(a, &QAction::triggered, this, [this, s] { pCountClick(s); });
  }

  connect(LBStyles, &QListWidget::itemClicked, this, [this] { LBStylesClick(); });
  connect(LBStyles, &QListWidget::itemActivated, this, [this] { LBStylesDblClick(); });
  connect(ChkExternal, &QCheckBox::clicked, this, [this] { ChkExternalClick(); });
  connect(BtnBrowse, &QPushButton::clicked, this, [this] { BtnBrowseClick(); });
  connect(BtnNew, &QPushButton::clicked, this, [this] { BtnNewClick(); });
  connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveAsClick(); });
  connect(BtnSetActive, &QPushButton::clicked, this, [this] { BtnSetActiveClick(); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  connect(BtnRevert, &QPushButton::clicked, this, [this] { BtnRevertClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(BtnPurge, &QPushButton::clicked, this, [this] { BtnPurgeClick(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  connect(ComboColor, &QComboBox::activated, this, [this] {
    if (FAttrOffset >= 0 && FEditStyle)
      WriteField<int32_t>(EditBytes(), static_cast<size_t>(FAttrOffset) + offsetof(EntProps, color),
                          ComboColor->GetColor());
    ValueChanged(ComboColor);
  });
  connect(ComboLinetype, &QComboBox::activated, this, [this] { ComboLinetypeChange(); });
  connect(ComboWinLinetype, &QComboBox::activated, this, [this] { ComboWinLinetypeChange(); });
  connect(ComboMaterials, &QComboBox::activated, this, [this] { ComboMaterialsChange(); });
  connect(BtnMatLoad, &QPushButton::clicked, this, [this] { BtnMaterialLoadClick(BtnMatLoad); });
  for (auto* e : {ESpacing, EWinSpacing}) e->OnExit = [this](QObject* s) { ValueChanged(s); };
  EWeight->OnExit = [this](QObject* s) { ValueChanged(s); };
}

TStyleStringList& TStyleDialog::DrawingList() const { return *SpaceStyleLists(ActiveAddrSpace())->List(kind_.kind); }

uint8_t* TStyleDialog::EditBytes() const { return FEditStyle ? RecordBytes(*FEditStyle) : nullptr; }

FieldRef TStyleDialog::Field(size_t offset) { return {[this] { return EditBytes(); }, offset}; }

void TStyleDialog::Bind(TKVEditDistance* e, size_t offset) {
  e->Bind(Field(offset));
  e->OnExit = [this](QObject* s) { ValueChanged(s); };
}

void TStyleDialog::Bind(TKVEditInteger* e, size_t offset) {
  e->Bind(Field(offset));
  e->OnExit = [this](QObject* s) { ValueChanged(s); };
}

void TStyleDialog::Bind(TStyleCheckBox* c, size_t offset) {
  c->Bind(Field(offset));
  c->OnClick = [this](QObject* s) { CheckChanged(s); };
}

// ---- page building ------------------------------------------------------------------------------

namespace {

QGridLayout* GridOf(QWidget* container) {
  if (auto* g = qobject_cast<QGridLayout*>(container->layout())) return g;
  auto* g = new QGridLayout(container);
  g->setColumnStretch(1, 1);
  return g;
}

int NextRow(QGridLayout* g) { return g->count() == 0 ? 0 : g->rowCount(); }

}  // namespace

QWidget* TStyleDialog::AddPage(int32_t captionMsg) {
  auto* page = new QWidget;
  GridOf(page);
  PageControl1->addTab(page, Caption(captionMsg));
  return page;
}

QGroupBox* TStyleDialog::AddGroup(QWidget* container, int32_t tag, int32_t captionMsg) {
  auto* box = new QGroupBox(Caption(captionMsg), container);
  SetTag(box, tag);
  GridOf(box);
  QGridLayout* g = GridOf(container);
  g->addWidget(box, NextRow(g), 0, 1, 2);
  return box;
}

TStyleCheckBox* TStyleDialog::AddCheck(QWidget* container, int32_t tag, size_t offset, int32_t captionMsg) {
  auto* c = new TStyleCheckBox(container);
  if (captionMsg != 0) c->setText(Caption(captionMsg));
  SetTag(c, tag);
  QGridLayout* g = GridOf(container);
  g->addWidget(c, NextRow(g), 0, 1, 2);
  bindings_.push_back({c, offset});
  return c;
}

TKVEditDistance* TStyleDialog::AddDistance(QWidget* container, int32_t tag, size_t offset, int32_t labelMsg,
                                           QLabel** label) {
  QGridLayout* g = GridOf(container);
  const int row = NextRow(g);
  auto* l = new QLabel(labelMsg != 0 ? Caption(labelMsg) : QString(), container);
  auto* e = new TKVEditDistance(container);
  SetTag(l, tag);
  SetTag(e, tag);
  g->addWidget(l, row, 0);
  g->addWidget(e, row, 1);
  if (label) *label = l;
  bindings_.push_back({e, offset});
  return e;
}

TKVEditInteger* TStyleDialog::AddInteger(QWidget* container, int32_t tag, size_t offset, int32_t labelMsg,
                                         QLabel** label) {
  QGridLayout* g = GridOf(container);
  const int row = NextRow(g);
  auto* l = new QLabel(labelMsg != 0 ? Caption(labelMsg) : QString(), container);
  auto* e = new TKVEditInteger(container);
  SetTag(l, tag);
  SetTag(e, tag);
  g->addWidget(l, row, 0);
  g->addWidget(e, row, 1);
  if (label) *label = l;
  bindings_.push_back({e, offset});
  return e;
}

QGroupBox* TStyleDialog::AddRadioGroup(QWidget* container, int32_t captionMsg, const std::vector<int32_t>& itemMsgs) {
  auto* box = AddGroup(container, 0, captionMsg);
  QGridLayout* g = GridOf(box);
  int row = 0;
  for (int32_t m : itemMsgs) g->addWidget(new QRadioButton(Caption(m), box), row++, 0);
  return box;
}

int32_t TStyleDialog::RadioIndex(const QGroupBox* group) {
  const auto buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  for (int i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return i;
  return -1;
}

void TStyleDialog::SetRadioIndex(QGroupBox* group, int32_t index) {
  const auto buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  for (int i = 0; i < buttons.size(); ++i) {
    const QSignalBlocker quiet(buttons[i]);
    buttons[i]->setChecked(i == index);
  }
}

bool TStyleDialog::BindControl(QWidget* control, size_t offset) {
  if (auto* d = dynamic_cast<TKVEditDistance*>(control)) {
    Bind(d, offset);
  } else if (auto* i = dynamic_cast<TKVEditInteger*>(control)) {
    Bind(i, offset);
  } else if (auto* c = dynamic_cast<TStyleCheckBox*>(control)) {
    Bind(c, offset);
  } else {
    platform::ShowMessageDialog("Not yet implemented", platform::kMtInformation, platform::kMbOK);
    return false;
  }
  return true;
}

void TStyleDialog::BindAll() {
  for (const Binding& b : bindings_) BindControl(b.control, b.offset);
}

std::string TStyleDialog::StylePath(const std::string& name) const { return FExtFolder + name + msg_get(kind_.extMsg); }

TStyleStringListObject* TStyleDialog::ItemStyle(int32_t index) const {
  if (index < 0 || index >= LBStyles->count()) return nullptr;
  return reinterpret_cast<TStyleStringListObject*>(LBStyles->item(index)->data(kStyleRole).value<quintptr>());
}

std::string TStyleDialog::ItemText(int32_t index) const {
  if (index < 0 || index >= LBStyles->count()) return {};
  return QStringToCp1252(LBStyles->item(index)->text());
}

void TStyleDialog::Recorded(const std::function<void()>& change) {
  RecordStyleListChange(ActiveAddrSpace(), QStringToCp1252(windowTitle()), change);
}

// ---- showing and closing -----------------------------------------------------------------------

void TStyleDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!shown_) FormShow();
}

void TStyleDialog::FormShow() {
  if (shown_) return;
  shown_ = true;
  closed_ = false;
  FSaving = false;
  entprops_init(FScratchAttr);
  FScratchAttr.color = 1;
  FEditStyle = NewStyle(false);
  FCurIndex = -1;
  FExtLoads = std::make_unique<TExternalLoadedFiles>(ActiveAddrSpace());
  ComboWinLinetype->SetDoWinLineTypes(true);
  FExtFolder = GetPathFolder(kind_.folder, true);
  setWindowTitle(Caption(kind_.formCaption));
  ChkExternal->setText(Caption(kind_.externalCaption));
  GroupBox1->setTitle(Caption(kMsgAttrGroup));
  BtnMatLoad->setText(Caption(kMsgMaterialLoad));
  SetCaptions();
  ShowSettings();
  ChkExternal->setChecked(Read_Ini_Bool("External Types", kind_.externalKey, true));
  FillStyleList();
  AfterShowSettings();
  PageControl1->setCurrentIndex(0);
  PageControl1Change();
  // The keys and buttons that act as OK and Cancel reach whichever control
  // holds the focus: every control of the dialog reports to it.
  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TStyleDialog::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TStyleDialog::reject() {
  // Closing by the window frame drops what was not committed, as Cancel does.
  if (shown_ && !closed_) SettleExternalLoads(true, true);
  QDialog::reject();
}

void TStyleDialog::FormClose() {
  if (!shown_ || closed_) return;
  closed_ = true;
  StylePreviewRelease(Panel1, true);
  Write_Ini_Bool("External Types", kind_.externalKey, ChkExternal->isChecked());
  FCurIndex = -1;
  FBound = false;
  FExtLoads.reset();
  FEditStyle.reset();
  FListStyle = nullptr;
  if (FChanged) UpdateDrawing();
}

namespace {

// Every object entity of the kind in the active drawing: erased, rebuilt
// from its style, drawn again. The walk reads records without their
// objects; each one's live object comes from the drawing's registry.
void RegenerateKind(int32_t kind) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || !space->objects) return;
  ForEachEntityOfKind(kind, [space](EntRecord& e) {
    TKVEntityObj* obj = space->objects->ObjectOf(e.addr);
    if (!obj) return;
    EntObjectPart part = e.obj;
    part.obj = obj->Id();
    e.obj = part;
    Display().EntDrawDl(e, 0, true);
    obj->RebuildIfNeeded(e, false);
    Display().EntDrawDl(e, 1, true);
  });
}

}  // namespace

void TStyleDialog::UpdateDrawing() {
  // Generated entities are kept until their object regenerates: a door or
  // window style regenerates every door or window, then the walls whose
  // openings may have changed size; a wall style redraws the walls and the
  // openings in them.
  if (!Read_Ini_Bool("General", "New Smart Object Generation", true)) {
    SetDrawingChanged(kRedrawAllFlags, false);
    return;
  }
  if (kind_.kind == kEntDoor || kind_.kind == kEntWindow) {
    RegenerateKind(kind_.kind);
    RegenerateKind(kEntWall);
  } else {
    RedrawArchObjects();
  }
}

// ---- the list ------------------------------------------------------------------------------------

void TStyleDialog::AddExternalItems() {
  for (const std::string& name : StyleFilesIn(FExtFolder, msg_get(kind_.extMsg))) {
    auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DriveHDIcon), Cp1252ToQString(name));
    item->setData(kStyleRole, QVariant::fromValue<quintptr>(0));
    LBStyles->addItem(item);
  }
}

void TStyleDialog::FillStyleList() {
  BtnBrowse->setEnabled(ChkExternal->isChecked());
  TStyleStringList& list = DrawingList();
  std::string keepText;
  TStyleStringListObject* keepStyle = nullptr;
  if (FCurIndex == -1) {
    std::string name = CurrentStyleName(kind_.kind);
    int32_t at = list.IndexOf(name);
    if (at < 0 && list.Count() == 0) {
      Recorded([&] { list.GetStyle(name); });
      at = list.IndexOf(name);
    }
    if (at < 0) at = 0;
    keepText = list.Name(at);
    keepStyle = list.StyleAt(at);
    if (keepText != CurrentStyleName(kind_.kind)) Recorded([&] { SetCurrentStyleName(kind_.kind, keepText); });
  } else {
    keepText = ItemText(FCurIndex);
    keepStyle = ItemStyle(FCurIndex);
  }
  {
    const QSignalBlocker quiet(LBStyles);
    LBStyles->setUpdatesEnabled(false);
    LBStyles->clear();
    if (ChkExternal->isChecked()) AddExternalItems();
    FExtCount = LBStyles->count();
    for (int32_t i = 0; i < list.Count(); ++i) InsertStyleItem(list.Name(i), list.StyleAt(i));
    int32_t select = LBStyles->count() > 0 ? 0 : -1;
    for (int32_t i = 0; i < LBStyles->count(); ++i)
      if (SameTextIgnoringCase(ItemText(i), keepText) && ItemStyle(i) == keepStyle) {
        select = i;
        break;
      }
    LBStyles->setCurrentRow(select);
    LBStyles->setUpdatesEnabled(true);
  }
  BtnPurge->setEnabled(StyleHasUnused(ActiveAddrSpace(), kind_.kind));
  ShowCurrentMarks();
  LBStylesClick();
}

int32_t TStyleDialog::InsertStyleItem(const std::string& name, TStyleStringListObject* style) {
  int32_t at = LBStyles->count();
  if (LoadedStylesOnTop()) at -= FExtCount;
  while (at > 0 && CompareNoCase(ItemText(at - 1), name) > 0) --at;
  auto* item = new QListWidgetItem(Cp1252ToQString(name));
  item->setData(kStyleRole, QVariant::fromValue(reinterpret_cast<quintptr>(style)));
  LBStyles->insertItem(at, item);
  if (at <= FCurIndex) ++FCurIndex;
  ShowCurrentMarks();
  return at;
}

// The drawing style that is the current style is written in red and bold.
void TStyleDialog::ShowCurrentMarks() {
  const std::string current = CurrentStyleName(kind_.kind);
  for (int32_t i = 0; i < LBStyles->count(); ++i) {
    QListWidgetItem* item = LBStyles->item(i);
    const bool mark = ItemStyle(i) && SameTextIgnoringCase(ItemText(i), current);
    QFont f = LBStyles->font();
    f.setBold(mark);
    item->setFont(f);
    item->setForeground(mark ? QBrush(Qt::red) : LBStyles->palette().text());
  }
}

void TStyleDialog::LBStylesClick() {
  if (FCurIndex != -1) CommitStyle(!FSaving);
  FCurIndex = LBStyles->currentRow();
  FListStyle = ItemStyle(FCurIndex);
  if (FListStyle) {
    FEditStyle->Assign(*FListStyle);
  } else if (FCurIndex >= 0) {
    // The working copy is read over, not reset: keys the file lacks keep
    // what the style selected before held.
    FEditStyle->LoadFromFile(StylePath(ItemText(FCurIndex)), FExtLoads.get());
  }
  const bool drawing = FListStyle != nullptr;
  BtnLoad->setEnabled(!drawing && FCurIndex >= 0);
  BtnSave->setEnabled(drawing);
  BtnSaveAs->setEnabled(drawing);
  BtnSetActive->setEnabled(drawing);
  FBound = false;
  BindPages(drawing);
  FBound = true;
  RefreshState();
  PageControl1Change();
  clrerr();
}

void TStyleDialog::LBStylesDblClick() {
  if (DrawingList().IndexOf(ItemText(LBStyles->currentRow())) < 0)
    BtnLoadClick();
  else
    BtnSetActiveClick();
}

// ---- committing ----------------------------------------------------------------------------------

void TStyleDialog::SettleExternalLoads(bool forget, bool rollBack) {
  if (!FExtLoads) return;
  if (rollBack || !FEditStyle)
    FExtLoads->MarkUsed(forget, {});
  else
    FExtLoads->MarkUsed(forget, FEditStyle->AllProps());
}

void TStyleDialog::CommitStyle(bool ask) {
  bool commit = BtnApply->isEnabled() && FListStyle && FEditStyle;
  if (commit && ask)
    commit = platform::ShowMessageDialog(msg_get(kind_.commitQuestion), platform::kMtConfirmation,
                                         platform::kMbYesNo) == platform::kMrYes;
  if (!commit) {
    SettleExternalLoads(true, true);
  } else {
    SettleExternalLoads(true, false);
    // A symbol the style uses comes into the drawing now; one that cannot
    // be had is no longer used.
    uint8_t* rec = EditBytes();
    for (const SymbolUse& use : SymbolsUsed()) {
      if (!ReadField<uint8_t>(rec, use.flagOffset)) continue;
      uint8_t raw[256];
      std::memcpy(raw, rec + use.nameOffset, sizeof raw);
      const std::string name(reinterpret_cast<const char*>(raw + 1), raw[0]);
      SymRec sym{};
      if (!name.empty() && FindSymbolByName(ActiveAddrSpace(), name, sym)) continue;
      if (name.empty() || InsertSymbolFile(sym, name, name, false) != 0) {
        WriteField<uint8_t>(rec, use.flagOffset, 0);
        if (use.box) {
          const QSignalBlocker quiet(use.box);
          use.box->setChecked(false);
        }
      }
    }
    TStyleStringListObject* target = FListStyle;
    Recorded([&] { target->Assign(*FEditStyle); });
    FChanged = true;
  }
  BtnApply->setEnabled(false);
  BtnRevert->setEnabled(false);
}

void TStyleDialog::RefreshState() {
  if (!FBound) return;
  DialogRefreshState();
  const bool differs = WorkingCopyDiffers();
  BtnApply->setEnabled(differs);
  BtnRevert->setEnabled(differs);
  // The working copy as a scene where the player can draw; the panel's
  // own plan drawing shows otherwise.
  StylePreviewEnt(Panel1, FEditStyle.get());
  Panel1->update();
}

bool TStyleDialog::WorkingCopyDiffers() const {
  return FListStyle && FEditStyle &&
         std::memcmp(RecordBytes(*FListStyle), RecordBytes(*FEditStyle), RecordSize()) != 0;
}

// ---- pages and the attribute group ------------------------------------------------------------

void TStyleDialog::PageControl1Change() {
  if (!FEditStyle) return;
  const int32_t page = PageControl1->currentIndex();
  const int32_t block = PageBlock(page);
  const bool editable = PageEditable(page) && BtnSetActive->isEnabled() && block >= 0;
  FAttrOffset = block;
  EntProps props = FScratchAttr;
  if (block >= 0) std::memcpy(&props, EditBytes() + block, sizeof props);
  ComboColor->SetColor(props.color);
  ComboLinetype->SetLineTypeNumber(props.ltype);
  ComboWinLinetype->SetLineTypeNumber(props.winltype);
  ShowMaterialEntryText();
  const QSignalBlocker quiet(ComboMaterials);
  ComboMaterials->setCurrentIndex(0);
  std::string name;
  if (props.material != 0 && Materials().MaterialName(ActiveAddrSpace(), props.material, name)) {
    const int i = ComboMaterials->findText(Cp1252ToQString(name), Qt::MatchFixedString);
    if (i > 0) ComboMaterials->setCurrentIndex(i);
  }
  if (block >= 0) {
    const size_t at = static_cast<size_t>(block);
    EWeight->Bind(Field(at + offsetof(EntProps, weight)));
    ESpacing->Bind(Field(at + offsetof(EntProps, spacing)));
    EWinSpacing->Bind(Field(at + offsetof(EntProps, factor)));
  } else {
    EWeight->Unbind();
    ESpacing->Unbind();
    EWinSpacing->Unbind();
    EWeight->SetValue(props.weight);
    ESpacing->SetValue(props.spacing);
    EWinSpacing->SetValue(props.factor);
  }
  for (QWidget* w : GroupBox1->findChildren<QWidget*>()) w->setEnabled(editable);
  GroupBox1->setEnabled(editable);
  PageChanged();
}

void TStyleDialog::ShowMaterialEntryText() {
  const QString current = ComboMaterials->currentText();
  const QSignalBlocker quiet(ComboMaterials);
  ComboMaterials->clear();
  ComboMaterials->addItem(Caption(kMsgNoMaterialEntry));
  std::vector<std::string> names = Materials().LoadedMaterials();
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  for (const std::string& n : names) ComboMaterials->addItem(Cp1252ToQString(n));
  const int i = ComboMaterials->findText(current, Qt::MatchFixedString);
  ComboMaterials->setCurrentIndex(i > 0 ? i : 0);
}

void TStyleDialog::ComboLinetypeChange() {
  if (FAttrOffset < 0 || !FEditStyle) return;
  const int32_t n = FExtLoads->LineTypeByName(QStringToCp1252(ComboLinetype->currentText()));
  WriteField<int32_t>(EditBytes(), static_cast<size_t>(FAttrOffset) + offsetof(EntProps, ltype), n);
  SettleExternalLoads(false, false);
  RefreshState();
}

void TStyleDialog::ComboWinLinetypeChange() {
  if (FAttrOffset < 0 || !FEditStyle) return;
  const int32_t n = FExtLoads->WinLineTypeByName(QStringToCp1252(ComboWinLinetype->currentText()));
  WriteField<uint8_t>(EditBytes(), static_cast<size_t>(FAttrOffset) + offsetof(EntProps, winltype),
                      static_cast<uint8_t>(n));
  SettleExternalLoads(false, false);
  RefreshState();
}

void TStyleDialog::ComboMaterialsChange() {
  if (FAttrOffset < 0 || !FEditStyle) return;
  const int32_t n =
      ComboMaterials->currentIndex() <= 0 ? 0 : FExtLoads->MaterialByName(QStringToCp1252(ComboMaterials->currentText()));
  WriteField<int16_t>(EditBytes(), static_cast<size_t>(FAttrOffset) + offsetof(EntProps, material),
                      static_cast<int16_t>(n));
  SettleExternalLoads(false, false);
  RefreshState();
}

void TStyleDialog::ValueChanged(QObject* sender) {
  DialogValueChanged(sender);
  RefreshState();
}

// ---- enabling ------------------------------------------------------------------------------------

void TStyleDialog::SetContainerEnabled(QWidget* container, bool enabled, std::vector<TStyleCheckBox*>* met) {
  std::vector<TStyleCheckBox*> own;
  std::vector<TStyleCheckBox*>& boxes = met ? *met : own;
  auto visit = [&](QWidget* w) {
    if (qobject_cast<QGroupBox*>(w)) {
      SetContainerEnabled(w, enabled, &boxes);
      return;
    }
    w->setEnabled(enabled);
    if (auto* box = dynamic_cast<TStyleCheckBox*>(w); box && enabled) boxes.push_back(box);
  };
  if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
    for (int i = 0; i < tabs->count(); ++i) SetContainerEnabled(tabs->widget(i), enabled, &boxes);
  } else {
    for (QObject* child : container->children())
      if (auto* w = qobject_cast<QWidget*>(child)) visit(w);
  }
  if (!met)
    for (TStyleCheckBox* box : own)
      if (box->OnClick) box->OnClick(box);
}

void TStyleDialog::ApplyTagGroup(QWidget* container, TStyleCheckBox* box, bool state,
                                 std::vector<TStyleCheckBox*>& work) {
  const int32_t tag = Tag(box);
  for (QObject* child : container->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w == box) continue;
    if ((tag & Tag(w)) == tag) {
      w->setEnabled(state);
      if (auto* b = dynamic_cast<TStyleCheckBox*>(w);
          b && state && std::find(work.begin(), work.end(), b) == work.end())
        work.push_back(b);
    }
    if (qobject_cast<QGroupBox*>(w)) ApplyTagGroup(w, box, state, work);
  }
}

void TStyleDialog::CheckChanged(QObject* sender) {
  auto* first = dynamic_cast<TStyleCheckBox*>(sender);
  if (first) {
    std::vector<TStyleCheckBox*> work{first};
    for (size_t i = 0; i < work.size(); ++i) {
      TStyleCheckBox* b = work[i];
      bool s = b->isChecked();
      if (Inverts(b)) s = !s;
      if (AlwaysEnables(b)) s = true;
      if (!WalksNoGroup(b) && b->parentWidget()) ApplyTagGroup(b->parentWidget(), b, s, work);
    }
  }
  DialogCheckChanged(sender);
  RefreshState();
}

// ---- buttons -----------------------------------------------------------------------------------

void TStyleDialog::BtnApplyClick() {
  CommitStyle(false);
  RefreshState();
  BtnPurge->setEnabled(StyleHasUnused(ActiveAddrSpace(), kind_.kind));
  if (FChanged) {
    UpdateDrawing();
    FChanged = false;
  }
}

void TStyleDialog::BtnRevertClick() {
  if (FListStyle) FEditStyle->Assign(*FListStyle);
  SettleExternalLoads(true, true);
  FCurIndex = -1;
  LBStylesClick();
}

void TStyleDialog::BtnOkClick() {
  CommitStyle(false);
  done(QDialog::Accepted);
}

void TStyleDialog::BtnCancelClick() {
  SettleExternalLoads(true, true);
  done(QDialog::Rejected);
}

void TStyleDialog::BtnSetActiveClick() {
  if (LBStyles->currentRow() != FCurIndex) LBStylesClick();
  if (ItemStyle(FCurIndex)) {
    const std::string name = ItemText(FCurIndex);
    Recorded([&] { SetCurrentStyleName(kind_.kind, name); });
    ShowCurrentMarks();
  }
  AfterSetActive();
}

void TStyleDialog::BtnBrowseClick() {
  std::string folder = FExtFolder;
  if (!AskFolder || !AskFolder(msg_get(kind_.browseTitle), folder)) return;
  FExtFolder = folder;
  SetPathFolder(folder, kind_.folder, true);
  FillStyleList();
}

void TStyleDialog::BtnNewClick() {
  CommitStyle(true);
  TStyleStringList& list = DrawingList();
  std::string name;
  for (;;) {
    std::string answer;
    if (!AskName || !AskName(msg_get(kind_.newCaption), msg_get(kind_.newPrompt), answer)) return;
    name = Trimmed(answer);
    if (name.empty()) return;
    if (!StyleNameAcceptable(name)) {
      platform::ShowMessageDialog(msg_get(kMsgStyleNameRefused), platform::kMtError, platform::kMbOK);
      continue;
    }
    if (list.IndexOf(name) >= 0) {
      platform::ShowMessageDialog(msg_get(kind_.nameInUse), platform::kMtError, platform::kMbOK);
      continue;
    }
    break;
  }
  // The new style and its becoming the current one are one step.
  Recorded([&] {
    list.Add(name, NewStyle(true));
    SetCurrentStyleName(kind_.kind, name);
  });
  FListStyle = list.StyleAt(list.IndexOf(name));
  const int32_t at = InsertStyleItem(name, FListStyle);
  FCurIndex = -1;
  LBStyles->setCurrentRow(at);
  LBStylesClick();
  BtnSetActiveClick();
}

void TStyleDialog::BtnLoadClick() {
  CommitStyle(true);
  const std::string name = ItemText(LBStyles->currentRow());
  if (name.empty()) return;
  TStyleStringList& list = DrawingList();
  const int32_t existing = list.IndexOf(name);
  if (existing >= 0) {
    if (platform::ShowMessageDialog(msg_get(kind_.loadQuestion), platform::kMtConfirmation, platform::kMbYesNo) !=
        platform::kMrYes)
      return;
    bool listed = false;
    for (int32_t i = 0; i < LBStyles->count(); ++i) listed = listed || ItemStyle(i) == list.StyleAt(existing);
    if (!listed) return;
  }
  // The style, what its file names (loaded into the drawing for good) and
  // its becoming the current style are one step.
  TStyleStringListObject* target = nullptr;
  Recorded([&] {
    if (existing < 0) list.Add(name, NewStyle(true));
    target = list.StyleAt(list.IndexOf(name));
    target->LoadFromFile(StylePath(name), nullptr);
    SetCurrentStyleName(kind_.kind, name);
  });
  int32_t at = -1;
  for (int32_t i = 0; i < LBStyles->count(); ++i)
    if (ItemStyle(i) == target) at = i;
  if (at < 0) {
    FCurIndex = -1;
    at = InsertStyleItem(name, target);
  }
  FListStyle = target;
  FCurIndex = -1;
  LBStyles->setCurrentRow(at);
  LBStylesClick();
  ShowCurrentMarks();
  BtnApply->setEnabled(true);
  BtnApplyClick();
  AfterLoad();
}

void TStyleDialog::BtnSaveClick() {
  const std::string name = ItemText(LBStyles->currentRow());
  std::string path = StylePath(name);
  if (FileIsReadOnly(path)) {
    BtnSaveAsClick();
    return;
  }
  if (!FEditStyle->SaveToFile(path, false)) return;
  FSaving = true;
  FillStyleList();
  FSaving = false;
}

void TStyleDialog::RefillFromFolder(const std::string& folder) {
  FExtFolder = folder;
  const QSignalBlocker quiet(LBStyles);
  LBStyles->clear();
  AddExternalItems();
  FExtCount = LBStyles->count();
  TStyleStringList& list = DrawingList();
  FCurIndex = -1;
  for (int32_t i = 0; i < list.Count(); ++i) InsertStyleItem(list.Name(i), list.StyleAt(i));
}

void TStyleDialog::BtnSaveAsClick() {
  std::string path = StylePath(ItemText(LBStyles->currentRow()));
  if (!FEditStyle->SaveToFile(path, true)) return;
  BtnApply->setEnabled(false);
  BtnRevert->setEnabled(false);
  const std::string newName = StyleFileStem(path);
  const std::string oldFolder = FExtFolder;
  const std::string newFolder = path.substr(0, path.size() - StyleFileName(path).size());
  RefillFromFolder(newFolder);
  for (int32_t i = 0; i < LBStyles->count(); ++i)
    if (!ItemStyle(i) && SameTextIgnoringCase(ItemText(i), newName)) {
      LBStyles->setCurrentRow(i);
      FCurIndex = i;
      break;
    }
  BtnLoadClick();
  if (!SameTextIgnoringCase(newFolder, oldFolder)) {
    const std::string keep = CurrentStyleName(kind_.kind);
    RefillFromFolder(oldFolder);
    for (int32_t i = 0; i < LBStyles->count(); ++i)
      if (ItemStyle(i) && SameTextIgnoringCase(ItemText(i), keep)) LBStyles->setCurrentRow(i);
    LBStylesClick();
  }
}

void TStyleDialog::BtnPurgeClick() {
  const std::string question = msg_get(kind_.purgeQuestion) + "\r\r" + msg_get(kMsgPurgeSecondLine);
  if (platform::ShowMessageDialog(question, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) return;
  TStyleStringList& list = DrawingList();
  Recorded([&] {
    PurgeUnusedStyles(kind_.kind, true, ActiveAddrSpace());
    if (list.IndexOf(CurrentStyleName(kind_.kind)) < 0)
      SetCurrentStyleName(kind_.kind, GetDefaultStyleFile(kind_.kind, false));
    // The list is never left empty; the style it gets belongs to this step.
    if (list.Count() == 0) {
      std::string name = CurrentStyleName(kind_.kind);
      list.GetStyle(name);
    }
  });
  FCurIndex = -1;
  FListStyle = nullptr;
  FillStyleList();
}

void TStyleDialog::pCountClick(int32_t scope) {
  double width = 0.0;
  const bool fixed = FixedWidth(width);
  std::string text;
  StyleUseCountText2(text, ItemText(LBStyles->currentRow()), fixed, kind_.kind, scope, width);
  wrterr(text, true);
}

// ---- keys and mouse buttons --------------------------------------------------------------------

// The value being typed belongs to the working copy before a commit: the
// edit the key arrived at takes its text first.
bool TStyleDialog::AcceptKey(QWidget* origin) {
  if (auto* d = dynamic_cast<TKVEditDistance*>(origin); d && d->isEnabled()) d->Leave();
  if (auto* i = dynamic_cast<TKVEditInteger*>(origin); i && i->isEnabled()) i->Leave();
  CommitStyle(false);
  done(QDialog::Accepted);
  return true;
}

void TStyleDialog::CloseAsCancel() {
  SettleExternalLoads(true, true);
  done(QDialog::Rejected);
}

// Every control reports to the dialog, so a key or button arrives first at
// the control it is meant for; what acts as OK or Cancel is consumed there.
bool TStyleDialog::eventFilter(QObject* watched, QEvent* event) { return AppMessage(watched, event); }

bool TStyleDialog::InPreview(const QWidget* w) const { return w == Panel1 || Panel1->isAncestorOf(w); }

bool TStyleDialog::AppMessage(QObject* watched, QEvent* event) {
  if (closed_ || !shown_) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || (w != this && !isAncestorOf(w))) return false;
  if (event->type() == QEvent::MouseMove && w == LBStyles->viewport()) {
    LBStylesMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return AcceptKey(w);
    if (key == Qt::Key_Escape) {
      CloseAsCancel();
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* me = static_cast<QMouseEvent*>(event);
  QWidget* under = childAt(mapFromGlobal(me->globalPosition().toPoint()));
  if (!under) under = w;
  if (me->button() == Qt::MiddleButton) return AcceptKey(w);
  if (me->button() != Qt::RightButton) return false;
  // Doors and windows keep the right button on the list for the Count
  // menu; the wall dialog has none, so there it cancels as anywhere else.
  if (kind_.kind != kStyleWall && (under == LBStyles || LBStyles->isAncestorOf(under))) {
    if (ItemStyle(LBStyles->currentRow())) PopupMenu1->popup(me->globalPosition().toPoint());
    return false;
  }
  // The preview keeps its mouse buttons.
  if (InPreview(under)) return false;
  CloseAsCancel();
  return true;
}

// ---- the list's painting and hints -------------------------------------------------------------

void TStyleDialog::LBStylesDrawItem(QPainter& painter, const QRect& rect, int32_t index, bool selected) const {
  const QPalette& pal = LBStyles->palette();
  painter.save();
  painter.fillRect(rect, selected ? pal.highlight() : pal.base());
  const TStyleStringListObject* drawing = ItemStyle(index);
  QFont font = LBStyles->font();
  QColor ink = selected ? pal.highlightedText().color() : pal.text().color();
  if (drawing && SameTextIgnoringCase(ItemText(index), CurrentStyleName(kind_.kind))) {
    font.setBold(true);
    ink = Qt::red;
  }
  if (!drawing && index >= 0 && index < LBStyles->count())
    style()->standardIcon(QStyle::SP_DriveHDIcon)
        .paint(&painter, QRect(rect.left(), rect.top(), kDiskWidth, rect.height()));
  painter.setFont(font);
  painter.setPen(ink);
  const QRect text(rect.left() + kDiskWidth + 4, rect.top(), rect.width() - kDiskWidth - 4, rect.height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, Cp1252ToQString(ItemText(index)));
  painter.restore();
}

void TStyleDialog::LBStylesMouseMove(const QPoint& pos) {
  const QModelIndex at = LBStyles->indexAt(pos);
  const int32_t index = at.isValid() ? at.row() : -1;
  if (index != FHintIndex) QToolTip::hideText();
  FHintIndex = index;
  LBStyles->setToolTip(index >= 0 ? Cp1252ToQString(ItemText(index)) : QString());
}

// ---- materials -----------------------------------------------------------------------------------

// Selects the material a chosen file stands for in list; false when the
// drawing has no such material.
bool TStyleDialog::SelectChosenMaterial(QComboBox* list, const std::vector<std::string>& chosen) {
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const int i = list->findText(Cp1252ToQString(StyleFileStem(*it)), Qt::MatchFixedString);
    if (i > 0) {
      const QSignalBlocker quiet(list);
      list->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

void TStyleDialog::BtnMaterialLoadClick(QObject*) {
  std::vector<std::string> chosen;
  if (!LoadMaterialFiles || !LoadMaterialFiles(chosen)) return;
  ShowMaterialEntryText();
  SelectChosenMaterial(ComboMaterials, chosen);
  ComboMaterialsChange();
}

}  // namespace krvn
