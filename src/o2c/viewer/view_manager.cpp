// The view manager: the view file of the shown model, the views menu, views
// applied to and captured from the player, the manager's dialog and the
// batch sections of the same file.
#include "o2c/viewer/view_manager.h"

#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "controls/colour_palette_dialog.h"
#include "controls/name_entry_dialog.h"
#include "display/redraw.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"

namespace krvn {

namespace {

constexpr int32_t kMsgNewName = 6913, kMsgSchemeLabel = 6914, kMsgPictureLabel = 6915, kMsgColourLabel = 6916;
constexpr int32_t kMsgDelete = 6917, kMsgMoveUp = 6918, kMsgMoveDown = 6919, kMsgColourHint = 6920,
                  kMsgPictureHint = 6921;
constexpr int32_t kMsgManageCaption = 6860, kMsgOk = 3728, kMsgCancel = 3729;
constexpr int32_t kMsgDuplicateName = 6949, kMsgDeleteView = 6951, kMsgDeleteCaption = 6947;
constexpr int32_t kMsgPlayAll = 7072, kMsgPlayAllCaption = 6862, kMsgNewBatch = 6950;
constexpr int32_t kNameNewView = 1;
constexpr int32_t kBatchNamesPerLine = 10;
constexpr const char* kBatchSection = "BatchRender";
constexpr const char* kBatchNamesSection = "BatchNames";

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
std::string Text(const QString& s) { return platform::QStringToCp1252(s); }

std::string Cut(const std::string& s, int32_t width) {
  return s.size() > static_cast<size_t>(width) ? s.substr(0, static_cast<size_t>(width)) : s;
}

// A real with "." or ","; def when it is none.
float RealOf(const std::string& text, float def) {
  std::string t = TrimBlanks(text);
  std::replace(t.begin(), t.end(), ',', '.');
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return def;
  // A view keeps single precision: a number beyond it is no value of a view.
  if (std::fabs(v) > std::numeric_limits<float>::max()) return def;
  return static_cast<float>(v);
}

// Up to 15 significant digits, always with ".".
std::string General(double v) { return ViewerRealText(v); }

// Three reals of one key, split at blanks; a part that is missing or no
// number gives 0.
std::array<float, 3> Triple(const std::string& text) {
  std::array<float, 3> out{};
  size_t at = 0;
  for (float& part : out) {
    const size_t blank = text.find(' ', at);
    const std::string word = at <= text.size() ? text.substr(at, blank == std::string::npos ? std::string::npos : blank - at)
                                               : std::string();
    part = RealOf(word, 0);
    at = blank == std::string::npos ? text.size() + 1 : blank + 1;
  }
  return out;
}

std::string TripleText(float a, float b, float c) { return General(a) + " " + General(b) + " " + General(c); }

bool IsZeroPoint(const std::array<float, 3>& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The value of a key, or the three keys of its parts when it is missing
// or empty.
std::array<float, 3> ReadTriple(const TKVIniFile& ini, const std::string& section, const char* key,
                                const char* k0, const char* k1, const char* k2) {
  const std::string joined = ini.ReadString(section, key, "");
  if (!TrimBlanks(joined).empty()) return Triple(joined);
  return {RealOf(ini.ReadString(section, k0, ""), 0), RealOf(ini.ReadString(section, k1, ""), 0),
          RealOf(ini.ReadString(section, k2, ""), 0)};
}

bool SameName(const std::string& a, const std::string& b) { return SameTextIgnoringCase(a, b); }

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameName(s, name); });
}

}  // namespace

// ---- the record and its section --------------------------------------------------------------

int32_t ViewFlags(const SavedViewRec& v) {
  return (v.lights & 31) | (v.parallel ? 64 : 0) | (v.tiled ? 128 : 0);
}

void SetViewFlags(SavedViewRec& v, int32_t flags) {
  v.lights = flags & 31;
  v.parallel = (flags & 64) ? 1 : 0;
  v.tiled = (flags & 128) ? 1 : 0;
}

std::string StoredPicturePath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  const std::string folder = ProgramFolder();
  if (StartsWithIgnoringCase(p, folder)) p.erase(0, folder.size());
  return p;
}

std::string PictureFromStored(const std::string& stored) {
  std::string p = stored;
  std::replace(p.begin(), p.end(), '/', '\\');
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.empty()) return p;
  if ((p.size() > 2 && p.compare(1, 2, ":\\") == 0) || p.rfind("\\\\", 0) == 0) return p;
  // Here a path from the root of the file system is absolute too, when it
  // names a file.
  if (p[0] == '\\' && platform::FileExists(p)) return p;
  if (p[0] == '\\') p.erase(0, 1);
  return ProgramFolder() + p;
}

std::string ViewFileNamePart(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '_';
  // ".." would climb out of the folder; a name of dots alone names none.
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..")) out.replace(at, 2, "__");
  if (out.empty() || out == ".") out = "_";
  return out;
}

bool ReadViewSection(const TKVIniFile& ini, const std::string& section, SavedViewRec& v) {
  v = SavedViewRec{};
  std::string name = TrimBlanks(ini.ReadString(section, "Name", ""));
  if (name.empty()) name = section;
  v.name = Cut(name, kSavedViewNameWidth);
  v.scheme = Cut(ini.ReadString(section, "Schm", ""), kSavedViewNameWidth);
  v.focal = ReadTriple(ini, section, "Vrp", "Vrpx", "Vrpy", "Vrpz");
  v.eye = ReadTriple(ini, section, "Eye", "Eyex", "Eyey", "Eyez");
  if (IsZeroPoint(v.focal) && IsZeroPoint(v.eye)) return false;
  const std::array<float, 3> rot = ReadTriple(ini, section, "Rot", "TanA", "XRot", "ZRot");
  v.tanHalf = rot[0];
  v.xRot = rot[1];
  v.zRot = rot[2];
  v.zoom = RealOf(ini.ReadString(section, "Zoom", ""), 1.0f);
  int32_t flags = 31;
  if (!IniTextToInteger(TrimBlanks(ini.ReadString(section, "Flags", "")), flags)) flags = 31;
  SetViewFlags(v, flags);
  v.backImage = Cut(PictureFromStored(TrimBlanks(ini.ReadString(section, "BackImage", ""))), kSavedViewPictureWidth);
  std::string colour = ini.ReadString(section, "BackColor", "");
  std::replace(colour.begin(), colour.end(), '\t', ' ');
  v.backColor = ColorFromText(colour, 128, 128, 128);
  const std::string offsets = ini.ReadString(section, "TileOffset", "");
  int32_t xy[2] = {0, 0};
  size_t at = 0;
  for (int32_t& part : xy) {
    const size_t b = offsets.find_first_not_of(' ', at);
    if (b == std::string::npos) break;
    const size_t e = offsets.find(' ', b);
    int32_t n = 0;
    if (IniTextToInteger(offsets.substr(b, e == std::string::npos ? std::string::npos : e - b), n)) part = n;
    at = e == std::string::npos ? offsets.size() : e;
  }
  v.offsetX = xy[0];
  v.offsetY = xy[1];
  return true;
}

void WriteViewSection(TKVIniFile& ini, const std::string& section, const SavedViewRec& v) {
  if (!v.scheme.empty()) ini.WriteString(section, "Schm", Cut(v.scheme, kSavedViewNameWidth));
  ini.WriteString(section, "Vrp", TripleText(v.focal[0], v.focal[1], v.focal[2]));
  ini.WriteString(section, "Eye", TripleText(v.eye[0], v.eye[1], v.eye[2]));
  ini.WriteString(section, "Rot", TripleText(v.tanHalf, v.xRot, v.zRot));
  if (v.zoom != 1.0f) ini.WriteString(section, "Zoom", General(v.zoom));
  ini.WriteInteger(section, "Flags", ViewFlags(v));
  if (!v.backImage.empty()) ini.WriteString(section, "BackImage", StoredPicturePath(v.backImage));
  ini.WriteString(section, "BackColor", std::to_string(v.backColor & 0xFF) + " " +
                                            std::to_string((v.backColor >> 8) & 0xFF) + " " +
                                            std::to_string((v.backColor >> 16) & 0xFF));
  if (v.tiled) ini.WriteString(section, "TileOffset", std::to_string(v.offsetX) + " " + std::to_string(v.offsetY));
}

// ---- the form -------------------------------------------------------------------------------

TFViewMgr::TFViewMgr(QWidget* owner) : QDialog(owner), FDpi(std::make_unique<FormDpi>()) {
  setObjectName("FViewMgr");
  setModal(true);
  auto* grid = new QGridLayout(this);
  LBViewName = new QListWidget(this);
  LBViewName->setObjectName("LBViewName");
  LBViewName->setDragDropMode(QAbstractItemView::InternalMove);
  LBViewName->viewport()->installEventFilter(this);
  LblName = new QLabel(this);
  EditVName = new QLineEdit(this);
  EditVName->setObjectName("EditVName");
  EditVName->installEventFilter(this);
  LblScheme = new QLabel(this);
  CBSchemes = new QComboBox(this);
  CBSchemes->setObjectName("CBSchemes");
  CBSchemes->setEditable(true);
  CBSchemes->setInsertPolicy(QComboBox::NoInsert);
  LblBackImage = new QLabel(this);
  EditBackImage = new QLineEdit(this);
  EditBackImage->setObjectName("EditBackImage");
  CSBBackImage = new QToolButton(this);
  CSBBackImage->setObjectName("CSBBackImage");
  CSBBackImage->setText("...");
  LblBackColor = new QLabel(this);
  CSBBackColor = new QToolButton(this);
  CSBBackColor->setObjectName("CSBBackColor");
  CSBBackColor->setMinimumWidth(48);
  BtnDelete = new QPushButton(this);
  BtnDelete->setObjectName("BtnDelete");
  BtnMoveUp = new QPushButton(this);
  BtnMoveUp->setObjectName("BtnMoveUp");
  BtnMoveDown = new QPushButton(this);
  BtnMoveDown->setObjectName("BtnMoveDown");
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName("BtnOk");
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  grid->addWidget(LBViewName, 0, 0, 9, 1);
  grid->addWidget(LblName, 0, 1, 1, 2);
  grid->addWidget(EditVName, 1, 1, 1, 2);
  grid->addWidget(LblScheme, 2, 1, 1, 2);
  grid->addWidget(CBSchemes, 3, 1, 1, 2);
  grid->addWidget(LblBackImage, 4, 1, 1, 2);
  grid->addWidget(EditBackImage, 5, 1);
  grid->addWidget(CSBBackImage, 5, 2);
  grid->addWidget(LblBackColor, 6, 1);
  grid->addWidget(CSBBackColor, 6, 2);
  grid->addWidget(BtnMoveUp, 7, 1);
  grid->addWidget(BtnMoveDown, 7, 2);
  grid->addWidget(BtnDelete, 8, 1);
  grid->addWidget(BtnOk, 9, 1);
  grid->addWidget(BtnCancel, 9, 2);

  connect(LBViewName, &QListWidget::currentRowChanged, this, [this](int) { LBViewNameClick(); });
  connect(EditVName, &QLineEdit::editingFinished, this, [this] { EditVNameExit(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
  connect(BtnMoveUp, &QPushButton::clicked, this, [this] { BtnMoveUpClick(); });
  connect(BtnMoveDown, &QPushButton::clicked, this, [this] { BtnMoveDownClick(); });
  connect(CBSchemes->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBSchemesExit(); });
  connect(CBSchemes, qOverload<int>(&QComboBox::activated), this, [this](int) { CBSchemesExit(); });
  connect(CSBBackImage, &QToolButton::clicked, this, [this] { CSBBackImageClick(); });
  connect(EditBackImage, &QLineEdit::editingFinished, this, [this] { EditBackImageExit(); });
  connect(CSBBackColor, &QToolButton::clicked, this, [this] { CSBBackColorClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(LBViewName->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int from, int, const QModelIndex&, int to) { LBViewNameDragDrop(from, to); });
  RestoreDialogPlacement(this, *FDpi, "fTalvex", 0, true);
}

TFViewMgr::~TFViewMgr() = default;

void TFViewMgr::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (FFirstShow) {
    FFirstShow = false;
    setWindowTitle(Msg(kMsgManageCaption));
    LblName->setText(Msg(kMsgNewName));
    LblScheme->setText(Msg(kMsgSchemeLabel));
    LblBackImage->setText(Msg(kMsgPictureLabel));
    LblBackColor->setText(Msg(kMsgColourLabel));
    const std::pair<QPushButton*, int32_t> buttons[] = {
        {BtnOk, kMsgOk}, {BtnCancel, kMsgCancel}, {BtnDelete, kMsgDelete}, {BtnMoveUp, kMsgMoveUp}, {BtnMoveDown, kMsgMoveDown}};
    for (const auto& [b, n] : buttons) {
      b->setText(Msg(n));
      b->setToolTip(Msg(n));
    }
    CSBBackColor->setToolTip(Msg(kMsgColourHint));
    CSBBackImage->setToolTip(Msg(kMsgPictureHint));
  }
  FOldHookMode = AppMessageHookMode();
  RemoveAppMessageHook();
}

void TFViewMgr::closeEvent(QCloseEvent* e) {
  SaveFormPlacement(this, *FDpi);
  if (FOldHookMode != 0) SetAppMessageHook(FOldHookMode == 1);
  FOldHookMode = 0;
  // Hidden, not freed: the viewer keeps the manager.
  e->accept();
  hide();
  if (isModal()) done(FOk ? Accepted : Rejected);
}

bool TFViewMgr::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditVName && e->type() == QEvent::KeyPress && EditVNameKeyPress(static_cast<QKeyEvent*>(e)->key()))
    return true;
  if (watched == LBViewName->viewport() && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove))
    LBViewNameDragOver(static_cast<QDragMoveEvent*>(e));
  return QDialog::eventFilter(watched, e);
}

bool TFViewMgr::EditVNameKeyPress(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  EditVNameExit();
  return true;
}

void TFViewMgr::LBViewNameDragOver(QDragMoveEvent* e) {
  // Every place of the list takes a view; below the last item is the last place.
  e->acceptProposedAction();
}

void TFViewMgr::LBViewNameDragDrop(int from, int to) {
  // The list has moved its item already; the working list follows.
  if (from < 0 || from >= static_cast<int>(FWork.size())) return;
  const int target = to > from ? to - 1 : to;
  const SavedViewRec moved = FWork[static_cast<size_t>(from)];
  FWork.erase(FWork.begin() + from);
  FWork.insert(FWork.begin() + std::clamp(target, 0, static_cast<int>(FWork.size())), moved);
  FChanged = true;
}

// ---- the menu ---------------------------------------------------------------------------------

void TFViewMgr::ClearMenu(QMenu* menu) {
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    menu->removeAction(a);
    a->deleteLater();
  }
  menu->setEnabled(false);
}

void TFViewMgr::AddMenuItem(QMenu* menu, const std::string& caption, const ViewHandler& handler) {
  if (!menu) return;
  auto* a = new QAction(platform::Cp1252ToQString(caption), menu);
  // Items 16, 31, 46, ... start a column; Qt lays out the columns itself.
  if (!menu->actions().empty() && menu->actions().size() % kViewsPerMenuColumn == 0) a->setProperty("columnBreak", true);
  menu->addAction(a);
  if (handler) connect(a, &QAction::triggered, menu, [handler, a] { handler(a); });
  menu->setEnabled(true);
}

void TFViewMgr::RebuildMenu(QMenu* menu, const ViewHandler& handler) {
  ClearMenu(menu);
  for (const SavedViewRec& v : FViews) AddMenuItem(menu, v.name, handler);
}

// ---- the view file ----------------------------------------------------------------------------

void TFViewMgr::LoadViews(const std::string& modelFile, QMenu* menu, const ViewHandler& handler) {
  ClearMenu(menu);
  FViews.clear();
  FViewSections.clear();
  FHandler = handler;
  const size_t dot = modelFile.find_last_of('.');
  const size_t slash = modelFile.find_last_of("\\/");
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? modelFile.substr(0, dot) : modelFile;
  FViewFile = modelFile.empty() ? std::string() : stem + kViewFileExtension;
  FReadOnly = FViewFile.empty() || FileNotWritable(FViewFile, true);
  FErase.clear();
  FLastValid = false;
  if (FViewFile.empty()) return;
  const TKVIniFile ini(FViewFile);
  FLastValid = ReadViewSection(ini, kLastViewSection, FLast);
  if (FLastValid) FLast.name = kLastViewSection;
  for (const std::string& section : ini.ReadSections()) {
    if (SameName(section, kLastViewSection)) continue;
    SavedViewRec v;
    if (!ReadViewSection(ini, section, v)) continue;
    FViews.push_back(v);
    FErase.push_back(section);
    FViewSections.push_back(section);
    AddMenuItem(menu, v.name, handler);
  }
}

void TFViewMgr::SaveViews() {
  if (!CanWriteViews()) return;
  try {
    if (FViews.empty()) {
      platform::DeleteFile(FViewFile);
    } else {
      TKVIniFile ini(FViewFile);
      std::vector<std::string> remove = FViewSections;
      remove.insert(remove.end(), FErase.begin(), FErase.end());
      remove.push_back("General");
      for (const std::string& s : remove)
        if (ini.SectionExists(s)) ini.EraseSection(s);
      for (const SavedViewRec& v : FViews) WriteViewSection(ini, v.name, v);
    }
  } catch (const EIniFileError&) {
    // A file that cannot be written keeps what it held; the list stays.
  }
  FErase.clear();
  FViewSections.clear();
  for (const SavedViewRec& v : FViews) FViewSections.push_back(v.name);
}

bool TFViewMgr::GetViewAt(int32_t index, SavedViewRec& v) const {
  if (index < 0 || index >= ViewCount()) return false;
  v = FViews[static_cast<size_t>(index)];
  return true;
}

// ---- the player -------------------------------------------------------------------------------

void TFViewMgr::ApplyView(TO2CPlayer& player, const SavedViewRec& v, QMenu* schemes) {
  player.EnableUpdate(false);
  player.SetViewing3DEx({v.focal[0], v.focal[1], v.focal[2]}, {v.eye[0], v.eye[1], v.eye[2]}, v.tanHalf,
                        v.parallel != 0);
  player.SetPhi(v.zRot);
  player.SetPsi(v.xRot);
  player.SetZoom(v.zoom);
  player.SetLights(v.lights);
  player.SetBackColor(v.backColor);
  player.SetBackPictureURL(v.backImage.empty() ? std::string() : platform::ToNativePath(v.backImage));
  player.SetBackPicMode(v.backImage.empty() ? 0 : v.tiled ? 2 : 1);
  player.SetBackPicOffsetX(v.offsetX);
  player.SetBackPicOffsetY(v.offsetY);
  QCoreApplication::processEvents();
  if (schemes && !schemes->actions().empty()) {
    QAction* chosen = schemes->actions().first();
    for (QAction* a : schemes->actions())
      if (SameName(Text(a->text()), v.scheme)) {
        chosen = a;
        break;
      }
    chosen->trigger();
  }
  player.EnableUpdate(true);
  player.Refresh();
}

bool TFViewMgr::ApplyViewByName(TO2CPlayer& player, const std::string& name, QMenu* schemes) {
  if (name.empty()) {
    if (!FLastValid) return false;
    ApplyView(player, FLast, schemes);
    return true;
  }
  // A menu caption may be longer than the stored name.
  const std::string wanted = Cut(name, kSavedViewNameWidth);
  for (const SavedViewRec& v : FViews) {
    if (!SameName(v.name, wanted)) continue;
    const SavedViewRec copy = v;  // the scheme's handler may reload the list
    ApplyView(player, copy, schemes);
    return true;
  }
  return false;
}

bool TFViewMgr::CaptureView(const TO2CPlayer& player, const std::string& scheme, SavedViewRec& v) const {
  v = SavedViewRec{};
  if (!player.ObjectIsLoaded(0)) return false;
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  bool parallel = false;
  player.GetViewing3DEx(focal, eye, tanHalf, parallel);
  for (int i = 0; i < 3; ++i) {
    v.focal[static_cast<size_t>(i)] = static_cast<float>(focal[static_cast<size_t>(i)]);
    v.eye[static_cast<size_t>(i)] = static_cast<float>(eye[static_cast<size_t>(i)]);
  }
  v.tanHalf = static_cast<float>(tanHalf);
  v.parallel = parallel ? 1 : 0;
  v.zRot = static_cast<float>(player.Phi());
  v.xRot = static_cast<float>(player.Psi());
  v.zoom = static_cast<float>(player.Zoom());
  v.lights = player.Lights();
  v.backColor = player.BackColor();
  if (player.BackPicMode() != 0) {
    // The player holds a plain path; a "file:" URL is turned into one.
    std::string url = player.BackPictureURL();
    if (StartsWithIgnoringCase(url, "file:"))
      url = Text(QUrl(platform::Cp1252ToQString(url)).toLocalFile());
    const std::string path = url.empty() ? std::string() : platform::FromNativePath(url);
    v.backImage = Cut(path, kSavedViewPictureWidth);
    v.tiled = player.BackPicMode() == 2 ? 1 : 0;
    v.offsetX = player.BackPicOffsetX();
    v.offsetY = player.BackPicOffsetY();
  }
  v.scheme = Cut(scheme, kSavedViewNameWidth);
  return true;
}

// ---- commands -------------------------------------------------------------------------------

bool TFViewMgr::AddCurrentView(const TO2CPlayer& player, const std::string& scheme, const ViewHandler& handler,
                               QMenu* menu) {
  if (!CanWriteViews()) return false;
  SavedViewRec v;
  if (!CaptureView(player, scheme, v)) return false;
  std::vector<std::string> captions;
  if (menu)
    for (QAction* a : menu->actions()) captions.push_back(Text(a->text()));
  int n = 1;
  while (Contains(captions, msg_get(kMsgNewName) + std::to_string(n))) ++n;
  std::string name = msg_get(kMsgNewName) + std::to_string(n);
  if (!GetName(kNameNewView, captions, name)) return false;
  v.name = Cut(name, kSavedViewNameWidth);
  FViews.push_back(v);
  AddMenuItem(menu, name, handler);
  SaveViews();
  return true;
}

bool TFViewMgr::UpdateView(const TO2CPlayer& player, const std::string& scheme, const std::string& name) {
  if (!CanWriteViews() || name.empty()) return false;
  SavedViewRec v;
  if (!CaptureView(player, scheme, v)) return false;
  for (SavedViewRec& stored : FViews) {
    if (!SameName(stored.name, Cut(name, kSavedViewNameWidth))) continue;
    v.name = Cut(name, kSavedViewNameWidth);
    stored = v;
    SaveViews();
    return true;
  }
  return false;
}

bool TFViewMgr::DeleteViewAt(int32_t index, QMenu* menu) {
  if (index < 0 || index >= ViewCount() || !CanWriteViews()) return false;
  const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
  const std::string caption =
      index < items.size() ? Text(items.at(index)->text()) : FViews[static_cast<size_t>(index)].name;
  if (!AskYesNo(msg_get(kMsgDeleteView) + " " + caption, msg_get(kMsgDeleteCaption))) return false;
  FErase.push_back(FViews[static_cast<size_t>(index)].name);
  FViews.erase(FViews.begin() + index);
  RebuildMenu(menu, FHandler);
  SaveViews();
  return true;
}

bool TFViewMgr::RenameViewAt(int32_t index, const std::string& name) {
  if (index < 0 || index >= ViewCount() || !CanWriteViews()) return false;
  FErase.push_back(FViews[static_cast<size_t>(index)].name);
  FViews[static_cast<size_t>(index)].name = Cut(name, kSavedViewNameWidth);
  SaveViews();
  return true;
}

void TFViewMgr::RenameSchemeInViews(const std::string& from, const std::string& to) {
  for (SavedViewRec& v : FViews)
    if (SameName(v.scheme, from)) v.scheme = Cut(to, kSavedViewNameWidth);
  if (!FViews.empty()) SaveViews();
}

void TFViewMgr::SaveLastView(const TO2CPlayer& player, const std::string& scheme) {
  if (!CanWriteViews() || FViews.empty()) return;
  SavedViewRec v;
  if (!CaptureView(player, scheme, v)) return;
  try {
    TKVIniFile ini(FViewFile);
    if (ini.SectionExists(kLastViewSection)) ini.EraseSection(kLastViewSection);
    WriteViewSection(ini, kLastViewSection, v);
  } catch (const EIniFileError&) {
    // The next start shows the model's own view.
  }
}

void TFViewMgr::PlayAllViews(TO2CPlayer& player, QMenu* schemes) {
  if (!AskYesNo(msg_get(kMsgPlayAll), msg_get(kMsgPlayAllCaption))) return;
  ShowBusyCursor(true);
  const std::vector<SavedViewRec> views = FViews;
  for (const SavedViewRec& v : views) {
    ApplyViewByName(player, v.name, schemes);
    player.repaint();
    QThread::msleep(static_cast<unsigned long>(std::max(0, PauseMs)));
  }
  ShowBusyCursor(false);
}

// ---- the dialog -------------------------------------------------------------------------------

bool TFViewMgr::ManageViews(QMenu* menu, QMenu* schemes) {
  if (FViews.empty() || !CanWriteViews()) return false;
  FWork = FViews;
  {
    const QSignalBlocker block(LBViewName);
    LBViewName->clear();
    for (const SavedViewRec& v : FWork) LBViewName->addItem(platform::Cp1252ToQString(v.name));
  }
  CBSchemes->clear();
  if (schemes)
    for (QAction* a : schemes->actions()) CBSchemes->addItem(a->text());
  CBSchemes->setEnabled(CBSchemes->count() > 0);
  if (CBSchemes->count() > 0) CBSchemes->setCurrentIndex(0);
  BtnDelete->setEnabled(true);
  EditVName->setEnabled(true);
  LBViewName->setCurrentRow(0);
  LBViewNameClick();
  FChanged = false;
  FOk = false;
  exec();
  if (FOk && FChanged) {
    const ViewHandler handler = FHandler;
    FViews = FWork;
    RebuildMenu(menu, handler);
    SaveViews();
  }
  FWork.clear();
  return FOk;
}

int32_t TFViewMgr::Selected() const {
  const int row = LBViewName->currentRow();
  return row >= 0 && row < static_cast<int>(FWork.size()) ? row : -1;
}

void TFViewMgr::ShowColour(uint32_t colour) {
  const QColor c(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                 static_cast<int>((colour >> 16) & 0xFF));
  CSBBackColor->setStyleSheet(QString("background-color: %1").arg(c.name()));
  CSBBackColor->setProperty("colour", static_cast<uint>(colour));
}

void TFViewMgr::LBViewNameClick() {
  const int32_t i = Selected();
  if (i < 0) return;
  const SavedViewRec& v = FWork[static_cast<size_t>(i)];
  EditVName->setText(platform::Cp1252ToQString(v.name));
  if (CBSchemes->count() > 0) {
    const int found = CBSchemes->findText(platform::Cp1252ToQString(v.scheme), Qt::MatchFixedString);
    CBSchemes->setCurrentIndex(found >= 0 ? found : 0);
  }
  EditBackImage->setText(platform::Cp1252ToQString(v.backImage));
  ShowColour(v.backColor);
}

void TFViewMgr::EditVNameExit() {
  const int32_t i = Selected();
  if (i < 0) return;
  const std::string name = TrimBlanks(Text(EditVName->text()));
  SavedViewRec& v = FWork[static_cast<size_t>(i)];
  if (name.empty() || name == v.name) return;
  for (size_t k = 0; k < FWork.size(); ++k) {
    if (static_cast<int32_t>(k) != i && SameName(FWork[k].name, name)) {
      platform::ShowMessageDialog(msg_get(kMsgDuplicateName), platform::kMtWarning, platform::kMbOK);
      return;
    }
  }
  FErase.push_back(v.name);
  v.name = Cut(name, kSavedViewNameWidth);
  LBViewName->item(i)->setText(platform::Cp1252ToQString(v.name));
  FChanged = true;
}

void TFViewMgr::BtnDeleteClick() {
  const int32_t i = Selected();
  if (i < 0) return;
  FErase.push_back(FWork[static_cast<size_t>(i)].name);
  FWork.erase(FWork.begin() + i);
  {
    const QSignalBlocker block(LBViewName);
    delete LBViewName->takeItem(i);
  }
  if (FWork.empty()) {
    BtnDelete->setEnabled(false);
    EditVName->setEnabled(false);
    EditVName->clear();
  } else {
    LBViewName->setCurrentRow(std::max(0, i - 1));
    LBViewNameClick();
  }
  FChanged = true;
}

void TFViewMgr::MoveView(int from, int to) {
  const int count = static_cast<int>(FWork.size());
  if (from < 0 || from >= count) return;
  to = std::clamp(to, 0, count - 1);
  if (to == from) return;
  const SavedViewRec moved = FWork[static_cast<size_t>(from)];
  FWork.erase(FWork.begin() + from);
  FWork.insert(FWork.begin() + to, moved);
  {
    const QSignalBlocker block(LBViewName);
    QListWidgetItem* item = LBViewName->takeItem(from);
    LBViewName->insertItem(to, item);
  }
  LBViewName->setCurrentRow(to);
  FChanged = true;
}

void TFViewMgr::BtnMoveClick(int step) {
  const int32_t i = Selected();
  if (i >= 0) MoveView(i, i + step);
}

void TFViewMgr::BtnOkClick() {
  // A name or picture still being typed counts.
  EditVNameExit();
  EditBackImageExit();
  FOk = true;
  close();
}

void TFViewMgr::BtnCancelClick() { close(); }

void TFViewMgr::BtnMoveUpClick() { BtnMoveClick(-1); }
void TFViewMgr::BtnMoveDownClick() { BtnMoveClick(1); }

void TFViewMgr::CBSchemesExit() {
  const int32_t i = Selected();
  if (i < 0 || CBSchemes->count() == 0) return;
  const QString text = platform::Cp1252ToQString(TrimBlanks(Text(CBSchemes->currentText())));
  const int found = CBSchemes->findText(text, Qt::MatchFixedString);
  CBSchemes->setCurrentIndex(found >= 0 ? found : 0);
  FWork[static_cast<size_t>(i)].scheme = Cut(Text(CBSchemes->currentText()), kSavedViewNameWidth);
  FChanged = true;
}

void TFViewMgr::CSBBackImageClick() {
  const int32_t i = Selected();
  if (i < 0) return;
  const std::string present = FWork[static_cast<size_t>(i)].backImage;
  const std::string chosen = ImageFileDialog(present);
  EditBackImage->setText(platform::Cp1252ToQString(chosen));
  EditBackImageExit();
}

void TFViewMgr::EditBackImageExit() {
  const int32_t i = Selected();
  if (i < 0) return;
  const std::string text = Text(EditBackImage->text());
  SavedViewRec& v = FWork[static_cast<size_t>(i)];
  if (SameName(text, v.backImage)) return;
  v.backImage = Cut(text, kSavedViewPictureWidth);
  FChanged = true;
}

void TFViewMgr::CSBBackColorClick() {
  const int32_t i = Selected();
  if (i < 0) return;
  SavedViewRec& v = FWork[static_cast<size_t>(i)];
  int32_t value = RGBtoKRVNRGB(CSBBackColor->property("colour").toUInt());
  if (!PickPaletteColor(0, value)) return;
  const uint32_t colour = KRVNRGBtoRGB(value);
  ShowColour(colour);
  if (colour == v.backColor) return;
  v.backColor = colour;
  FChanged = true;
}

// ---- batches ----------------------------------------------------------------------------------

void TFViewMgr::ReadBatchSettings(BatchRenderSettings& s) const {
  s = BatchRenderSettings{};
  if (FViewFile.empty()) return;
  const TKVIniFile ini(FViewFile);
  s.width = ini.ReadInteger(kBatchSection, "BmpWidth", 640);
  if (s.width <= 0) s.width = 640;
  if (s.width > 2048) s.width = 2048;
  s.height = ini.ReadInteger(kBatchSection, "BmpHeight", 480);
  if (s.height <= 0) s.height = 480;
  // No more than the width allows: a huge height is a huge allocation.
  if (s.height > 2048) s.height = 2048;
  s.quality = ini.ReadInteger(kBatchSection, "BmpQuality", 0);
  if (s.quality < 0 || s.quality > 2) s.quality = 0;
  s.rayTrace = ini.ReadBool(kBatchSection, "RayTrace", false);
  s.imageType = ini.ReadInteger(kBatchSection, "OutputFile", 0);
}

void TFViewMgr::WriteBatchSettings(const BatchRenderSettings& s) {
  if (!CanWriteViews()) return;
  try {
    TKVIniFile ini(FViewFile);
    ini.WriteInteger(kBatchSection, "BmpWidth", s.width);
    ini.WriteInteger(kBatchSection, "BmpHeight", s.height);
    ini.WriteInteger(kBatchSection, "BmpQuality", s.quality);
    ini.WriteBool(kBatchSection, "RayTrace", s.rayTrace);
    ini.WriteInteger(kBatchSection, "OutputFile", s.imageType);
  } catch (const EIniFileError&) {
    // The settings hold for this run.
  }
}

void TFViewMgr::ReadBatchNames(std::vector<std::string>& names) const {
  names.clear();
  names.push_back(msg_get(kMsgNewBatch));
  if (FViewFile.empty()) return;
  const TKVIniFile ini(FViewFile);
  for (const std::string& key : ini.ReadSection(kBatchNamesSection)) {
    const std::string name = TrimBlanks(ini.ReadString(kBatchNamesSection, key, ""));
    if (!name.empty() && !Contains(names, name)) names.push_back(name);
  }
}

void TFViewMgr::LoadBatchSelection(const std::string& batch, QListWidget* list) const {
  if (!list) return;
  for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
  if (FViewFile.empty() || batch.empty()) return;
  const TKVIniFile ini(FViewFile);
  for (const std::string& key : ini.ReadSection(batch)) {
    std::string rest = ini.ReadString(batch, key, "");
    while (!rest.empty()) {
      std::string name;
      SplitFirst(',', rest, name);
      for (int i = 0; i < list->count(); ++i)
        if (SameName(Text(list->item(i)->text()), TrimBlanks(name))) list->item(i)->setCheckState(Qt::Checked);
    }
  }
}

void TFViewMgr::SaveBatchSelection(const std::string& batch, const QListWidget* list) {
  if (!CanWriteViews() || batch.empty() || !list) return;
  try {
    TKVIniFile ini(FViewFile);
    bool changed = false;
    if (ini.SectionExists(batch)) {
      ini.EraseSection(batch);
      changed = true;
    }
    std::string line;
    int inLine = 0, key = 0;
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->checkState() != Qt::Checked) continue;
      line += (inLine ? "," : "") + Text(list->item(i)->text());
      if (++inLine == kBatchNamesPerLine) {
        ini.WriteString(batch, std::to_string(++key), line);
        line.clear();
        inLine = 0;
        changed = true;
      }
    }
    if (inLine > 0) {
      ini.WriteString(batch, std::to_string(++key), line);
      changed = true;
    }
    if (!changed) return;
    int n = 1;
    while (!ini.ReadString(kBatchNamesSection, std::to_string(n), "").empty()) ++n;
    ini.WriteString(kBatchNamesSection, std::to_string(n), batch);
  } catch (const EIniFileError&) {
    // The batch is not kept.
  }
}

void TFViewMgr::DeleteBatch(const std::string& batch) {
  if (!CanWriteViews()) return;
  try {
    TKVIniFile ini(FViewFile);
    if (ini.SectionExists(batch)) ini.EraseSection(batch);
    for (const std::string& key : ini.ReadSection(kBatchNamesSection))
      if (SameName(TrimBlanks(ini.ReadString(kBatchNamesSection, key, "")), batch))
        ini.DeleteKey(kBatchNamesSection, key);
  } catch (const EIniFileError&) {
    // The batch stays.
  }
}

}  // namespace krvn
