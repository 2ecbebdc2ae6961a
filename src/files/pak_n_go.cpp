#include "files/pak_n_go.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <set>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/fill_draw.h"
#include "display/fill_images.h"
#include "files/archive.h"
#include "files/drawing_names.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "database/upcalls.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

constexpr const char* kSection = "PakNGo";

std::string UpperPakNGo(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The walk over every entity of every layer of a space, each chain bounded.
template <typename Visit>
void WalkSpace(TKVAddrSpace* space, Visit&& visit) {
  if (!space) return;
  const int64_t bound = static_cast<int64_t>(space->pageCount) * kSlotsPerPage + 1;
  std::set<std::pair<int32_t, int32_t>> layersSeen;
  lgl_addr la = space->firstLayer;
  for (int64_t g = bound; !isnil(la) && g-- > 0;) {
    if (!layersSeen.insert({la.page, la.offset}).second) break;
    LyrRecord l;
    if (!ReadLayerRecord(space, la, l)) break;
    std::set<std::pair<int32_t, int32_t>> seen;
    lgl_addr a = l.entfirst;
    for (int64_t h = bound; !isnil(a) && h-- > 0;) {
      if (!seen.insert({a.page, a.offset}).second) break;
      EntRecord e;
      if (!ent_getin(e, space, a, false)) break;
      visit(space, e);
      a = lgl_addr{e.next};
    }
    la = lgl_addr{l.next};
  }
}

class Collector {
 public:
  explicit Collector(PakNGoLists& lists) : lists_(lists) {}

  // Fonts, images and "KV_FILE" values of one entity; references followed.
  void Entity(TKVAddrSpace* space, const EntRecord& e) {
    if (e.kind == kEntXRef) {
      Reference(e);
    } else if (e.kind == kEntText && e.text.fontkind != 1) {
      std::string font = e.text.font.str();
      AtrRecord a;
      if (atr_findin(space, e.atrfirst, "ShxFontName", a)) font = AtrString(a);
      font = TrimBlanks(font);
      if (!font.empty()) lists_.Add(GetPathFolder(PATH_FONT, false) + font + ".shx");
    } else {
      AtrRecord fill;
      if (space == ActiveAddrSpace() && dl_fill_kind(e, fill) == 2) {
        std::string image = AtrString(fill);
        if (ImgFileExists(image)) {
          wrterr(msg_get(kMsgPakImage) + UpperPakNGo(image) + "\"", false);
          lists_.Add(image);
        }
      }
    }
    AtrRecord a;
    lgl_addr at = e.atrfirst;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int g = 0; !isnil(at) && g < 100000 && ReadAttribRecord(a, space, at); ++g) {
      if (!seen.insert({at.page, at.offset}).second) break;
      if (UpperPakNGo(TrimBlanks(AtrName(a))) == "KV_FILE") lists_.Add(AtrString(a));
      at = lgl_addr{a.next};
    }
  }

  void Reference(const EntRecord& e) {
    const int32_t index = e.xref.xrefidx;
    std::string name;
    if (index <= 0 || !xref_refname(e, name)) return;
    wrterr(msg_get(kMsgPakReference) + UpperPakNGo(name) + "\"", false);
    lists_.Add(name);
    TXRefAddrSpcList* list = CurrentXRefList();
    TKVAddrSpace* space = list ? list->AddrSpc(index) : nullptr;
    // Each referenced drawing is walked once, so references that loop end.
    if (!space || !walked_.insert(space).second) return;
    WalkSpace(space, [this](TKVAddrSpace* s, const EntRecord& x) { Entity(s, x); });
  }

 private:
  PakNGoLists& lists_;
  std::set<TKVAddrSpace*> walked_;
};

std::string AskArchive(bool save, const std::string& proposal) {
  if (PakNGoFileHook()) return PakNGoFileHook()(save, proposal);
  DrawingFileDialog d;
  d.save = save;
  d.title = msg_get(save ? kMsgPakTitle : kMsgUnpakTitle);
  d.filter = msg_get(kMsgPakFilter);
  d.folder = GetPathFolder(PATH_DRAWING, false);
  d.fileName = proposal;
  d.defaultExt = msg_get(kMsgPakExt);
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty()) return std::string();
  return names.front();
}

}  // namespace

std::function<std::string(bool, const std::string&)>& PakNGoFileHook() {
  static std::function<std::string(bool, const std::string&)> hook;
  return hook;
}

bool PakNGoLists::Holds(const std::vector<std::string>& list, const std::string& path) {
  const std::string key = UpperPakNGo(path);
  for (const std::string& p : list)
    if (UpperPakNGo(p) == key) return true;
  return false;
}

void PakNGoLists::Add(const std::string& path) {
  if (path.empty() || Holds(found_, path)) return;
  if (platform::FileExists(path))
    found_.push_back(path);
  else if (!Holds(missing_, path))
    missing_.push_back(path);
}

void CollectPackFiles(const std::string& drawingFile, PakNGoLists& lists) {
  lists.Add(drawingFile);
  Collector c(lists);
  WalkSpace(ActiveAddrSpace(), [&c](TKVAddrSpace* s, const EntRecord& e) { c.Entity(s, e); });
}

bool PackDrawing() {
  if (!Shell().HasActiveDrawing() || !ActiveAddrSpace()) return false;
  const std::string drawing = Shell().ActiveDrawingName();
  std::string archive;
  for (;;) {
    archive = AskArchive(true, FileTitleOf(drawing));
    if (archive.empty()) return false;
    if (!platform::FileExists(archive) || FileWritable(archive, true)) break;
  }
  // The drawing is saved first, so that the archive holds what the user sees.
  if (Shell().SaveActiveDrawing() != 1) return false;
  PakNGoLists lists;
  CollectPackFiles(Shell().ActiveDrawingName(), lists);
  std::string failed;
  const ArchiveStatus status = WriteArchive(lists.Found(), archive, &failed);
  if (status != ArchiveStatus::Ok) {
    platform::ShowMessageDialog(msg_get(4273) + "\n" + failed, platform::kMtError, platform::kMbOK);
    return false;
  }
  wrterr(msg_get(kMsgPakDone), true);
  return true;
}

bool ForceArchiveFolder() {
  return (Read_Ini_Bool(kSection, "Current Folder", false) || Read_Ini_Bool(kSection, "To Sub-Folder", false)) &&
         Read_Ini_Bool(kSection, "External Files Open From Archive Folder", false);
}

bool UnpackArchive(bool doNotOpen, const std::string& fileName) {
  std::string archive = fileName;
  if (archive.empty()) archive = AskArchive(false, std::string());
  if (archive.empty()) return false;
  const bool force = ForceArchiveFolder();
  std::string drawing;
  ArchiveStatus status = ArchiveStatus::Ok;
  if (!ExtractArchive(archive, drawing, &status)) {
    wrtmsg(msg_get(kMsgUnpakFailed), true);
    if (status == ArchiveStatus::OpenDrawing)
      wrterr(msg_get(kMsgUnpakOpen1) + UpperPakNGo(drawing) + msg_get(kMsgUnpakOpen2), true);
    return false;
  }
  if (!doNotOpen && platform::FileExists(drawing)) {
    if (CurrentXRefList() && force) CurrentXRefList()->SetPreferOwnFolder(true);
    Shell().OpenIfExists(drawing, false);
  }
  return true;
}

// ---- the settings dialog ---------------------------------------------------------------------

namespace {

struct KeyBox {
  QCheckBox* TFKVPakNGo::*box;
  const char* key;
  bool def;
};
const KeyBox kPakNGoKeys[] = {
    {&TFKVPakNGo::CheckDrawings, "Backup XREFs", true},
    {&TFKVPakNGo::CheckBitmaps, "Backup Bitmaps", true},
    {&TFKVPakNGo::CheckFonts, "Backup Fonts", true},
    {&TFKVPakNGo::CheckPenTables, "Backup Pen Tables", true},
    {&TFKVPakNGo::CheckMaterials, "Backup Materials", true},
    {&TFKVPakNGo::CheckCurrent, "Current Folder", false},
    {&TFKVPakNGo::CheckSubFolder, "To Sub-Folder", false},
    {&TFKVPakNGo::CheckFolders, "Recreate Folder Structure", false},
    {&TFKVPakNGo::CheckForcePAKFolder, "External Files Open From Archive Folder", false},
};

QString QPakNGo(int32_t n) { return QString::fromStdString(msg_get(n)); }

}  // namespace

TFKVPakNGo::TFKVPakNGo(QWidget* parent) : QDialog(parent) {
  setObjectName("TFKVPakNGo");
  setWindowTitle(QPakNGo(5080));
  auto* root = new QVBoxLayout(this);
  auto* backup = new QGroupBox(QPakNGo(5090), this);
  backup->setObjectName("GroupBackup");
  auto* b = new QVBoxLayout(backup);
  auto make = [](QWidget* parentBox, QVBoxLayout* l, const char* name, int32_t caption) {
    auto* c = new QCheckBox(QPakNGo(caption), parentBox);
    c->setObjectName(name);
    l->addWidget(c);
    return c;
  };
  CheckDrawings = make(backup, b, "CheckDrawings", 5081);
  CheckBitmaps = make(backup, b, "CheckBitmaps", 5082);
  CheckFonts = make(backup, b, "CheckFonts", 5083);
  CheckPenTables = make(backup, b, "CheckPenTables", 5084);
  CheckMaterials = make(backup, b, "CheckMaterials", 5085);
  root->addWidget(backup);
  auto* dest = new QGroupBox(QPakNGo(5086), this);
  dest->setObjectName("GroupDestination");
  auto* d = new QVBoxLayout(dest);
  CheckCurrent = make(dest, d, "CheckCurrent", 6571);
  CheckSubFolder = make(dest, d, "CheckSubFolder", 6572);
  CheckFolders = make(dest, d, "CheckFolders", 5087);
  root->addWidget(dest);
  auto* force = new QHBoxLayout;
  CheckForcePAKFolder = new QCheckBox(this);
  CheckForcePAKFolder->setObjectName("CheckForcePAKFolder");
  auto* label = new QPushButton(QPakNGo(6575), this);
  label->setObjectName("LabelForcePAKFolder");
  label->setFlat(true);
  force->addWidget(CheckForcePAKFolder);
  force->addWidget(label, 1);
  root->addLayout(force);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QPakNGo(5088), this);
  ok->setObjectName("ButtonOk");
  auto* cancel = new QPushButton(QPakNGo(5089), this);
  cancel->setObjectName("ButtonCancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(label, &QPushButton::clicked, this, [this] { LabelForcePAKFolderClick(); });
  int tag = 0;
  for (QCheckBox* c : {CheckCurrent, CheckSubFolder, CheckFolders})
    connect(c, &QCheckBox::clicked, this, [this, t = tag++] { DestinationClick(t); });
  ok->setDefault(true);
}

void TFKVPakNGo::FormShow() {
  for (const KeyBox& k : kPakNGoKeys) (this->*k.box)->setChecked(Read_Ini_Bool(kSection, k.key, k.def));
  // Exactly one destination: with neither of the other two, the archive's
  // folder.
  if (CheckFolders->isChecked()) {
    CheckCurrent->setChecked(false);
    CheckSubFolder->setChecked(false);
  } else if (CheckSubFolder->isChecked()) {
    CheckCurrent->setChecked(false);
  } else {
    CheckCurrent->setChecked(true);
  }
  UpdateForce();
}

void TFKVPakNGo::UpdateForce() {
  const bool on = CheckCurrent->isChecked() || CheckSubFolder->isChecked();
  CheckForcePAKFolder->setEnabled(on);
  if (QWidget* label = findChild<QWidget*>("LabelForcePAKFolder")) label->setEnabled(on);
}

void TFKVPakNGo::DestinationClick(int tag) {
  QCheckBox* boxes[] = {CheckCurrent, CheckSubFolder, CheckFolders};
  for (int i = 0; i < 3; ++i) {
    const QSignalBlocker block(boxes[i]);
    boxes[i]->setChecked(i == tag);
  }
  UpdateForce();
}

std::string TFKVPakNGo::AbsolutePath(const std::string& folder) {
  return PathToAbsolute(folder, GetPathFolder(INSTALL_DIR, false));
}

void TFKVPakNGo::LabelForcePAKFolderClick() {
  if (CheckForcePAKFolder->isEnabled()) CheckForcePAKFolder->setChecked(!CheckForcePAKFolder->isChecked());
}

void TFKVPakNGo::ButtonOkClick() {
  for (const KeyBox& k : kPakNGoKeys) Write_Ini_Bool(kSection, k.key, (this->*k.box)->isChecked());
  accept();
}

void TFKVPakNGo::ButtonCancelClick() { reject(); }

bool TFKVPakNGo::eventFilter(QObject* watched, QEvent* e) {
  // Enter or the middle button means OK; Escape or the right button closes
  // without saving.
  if (e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      ButtonOkClick();
      return true;
    }
    if (k == Qt::Key_Escape) {
      ButtonCancelClick();
      return true;
    }
  }
  if (e->type() == QEvent::MouseButtonRelease) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
    if (b == Qt::MiddleButton) {
      ButtonOkClick();
      return true;
    }
    if (b == Qt::RightButton) {
      ButtonCancelClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void ShowPakNGoSettings() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  TFKVPakNGo form;
  std::string line;
  getmsgline(line);
  form.FormShow();
  qApp->installEventFilter(&form);
  form.exec();
  qApp->removeEventFilter(&form);
  wrtmsg(line, true);
}

}  // namespace krvn
