#include "styles/line_type_commands/linetype_manager.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/distances.h"
#include "core/folders.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "controls/small_controls.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/linetypes/line_type_list_file.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

constexpr int32_t kLinetypeManagerMsgGBInternal = 4387;
constexpr int32_t kLinetypeManagerMsgGBExternal = 4388;
constexpr int32_t kLinetypeManagerMsgReload = 4384;
constexpr int32_t kLinetypeManagerMsgLoad = 4389;
constexpr int32_t kMsgEndCorr = 4461;
constexpr int32_t kMsgEndCorrOn = 4574;
constexpr int32_t kMsgEndCorrOff = 4575;
constexpr int32_t kMsgFactor = 4462;
constexpr int32_t kMsgExtEndCorr = 4552;
constexpr int32_t kLinetypeManagerMsgExtract = 4517;
constexpr int32_t kLinetypeManagerMsgOk = 4386;
constexpr int32_t kLinetypeManagerMsgApply = 4541;
constexpr int32_t kLinetypeManagerMsgCancel = 4542;
constexpr int32_t kLinetypeManagerMsgSave = 4543;
constexpr int32_t kLinetypeManagerMsgSaveAs = 4544;
constexpr int32_t kLinetypeManagerMsgPurge = 5214;
constexpr int32_t kMsgFileEndCorrOn = 4550;
constexpr int32_t kMsgFileEndCorrOff = 4551;
constexpr int32_t kLinetypeManagerMsgSaveAsTitle = 4547;
constexpr int32_t kLinetypeManagerMsgSaveAsFilter = 4549;
constexpr int32_t kLinetypeManagerMsgExtractTitle = 4510;
constexpr int32_t kLinetypeManagerMsgExtractFilter = 4511;
constexpr int kPreviewWidth = 240;
constexpr int kPreviewHeight = 48;

QString MsgLinetypeManager(int32_t n) { return StyleTableMessage(n); }
QString QLinetypeManager(const std::string& s) { return platform::Cp1252ToQString(s); }

bool SameNameLinetypeManager(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }
bool NameLessLinetypeManager(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

bool IsBuiltinName(const std::string& name) {
  for (int32_t n = 1; n < kFirstUserLineType; ++n)
    if (SameNameLinetypeManager(BuiltinLineTypeName(n), name)) return true;
  return false;
}

bool DefaultSaveAsLinetypeManager(std::string& fileName) {
  QFileDialog d(QApplication::activeWindow(), MsgLinetypeManager(kLinetypeManagerMsgSaveAsTitle), QLinetypeManager(platform::ToNativePath(fileName)),
                MsgLinetypeManager(kLinetypeManagerMsgSaveAsFilter));
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(QLinetypeManager(TrimBlanks(LineTypeFileExt()).substr(LineTypeFileExt().rfind('.') + 1)));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(d.selectedFiles().front()));
  return true;
}

bool DefaultExtractLinetypeManager(std::string& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), MsgLinetypeManager(kLinetypeManagerMsgExtractTitle),
                                                      QLinetypeManager(platform::ToNativePath(GetPathFolder(6, false))), MsgLinetypeManager(kLinetypeManagerMsgExtractFilter));
  if (chosen.isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

QLabel* PreviewPanel(QWidget* parent, const char* name) {
  auto* p = new QLabel(parent);
  p->setObjectName(name);
  p->setFixedSize(kPreviewWidth, kPreviewHeight);
  p->setFrameShape(QFrame::Box);
  return p;
}

// Paints a panel with the drawing's background and, with a name, the
// line type's preview.
void PaintPanel(QLabel* panel, QImage& image, const std::string& name, const TLinePatternData* data, bool fileOnly) {
  const uint32_t bg = window_background();
  image = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
  image.fill(QColor(int(bg & 0xff), int((bg >> 8) & 0xff), int((bg >> 16) & 0xff)));
  if (!name.empty()) {
    StylePreviewRequest r;
    r.mode = kPreviewLineType;
    r.width = kPreviewWidth;
    r.height = kPreviewHeight;
    r.line = data;
    r.fileOnly = fileOnly;
    r.name = name;
    QImage drawn;
    if (draw_style_preview(r, drawn)) image = drawn;
  }
  panel->setPixmap(QPixmap::fromImage(image));
}

constexpr TStyleTableMessages kLineTypeTableMessages{kMsgAskReplaceLineType, kMsgAskOverwriteLineType, true,
                                                    kMsgAskPurgeLineTypes, kMsgNoLineTypeFile};

}  // namespace

TFLineMgr::TFLineMgr(QWidget* parent) : TStyleTableMgr(parent, "FLineMgr", kLineTypeTableMessages) {
  AskSaveAs = &DefaultSaveAsLinetypeManager;
  AskExtract = &DefaultExtractLinetypeManager;
  BuildControls();

  setWindowTitle(QLinetypeManager(msg_get(kMsgLineMgrCaption).substr(0, msg_get(kMsgLineMgrCaption).find('|'))));
  CaptionStyleTableGroup(GBInternal, kLinetypeManagerMsgGBInternal, true);
  CaptionStyleTableGroup(GBExternal, kLinetypeManagerMsgGBExternal, true);
  CaptionStyleTableGroup(RGIntEndCorr, kMsgEndCorr, true);
  RGIntEndCorrOn->setText(MsgLinetypeManager(kMsgEndCorrOn));
  RGIntEndCorrOff->setText(MsgLinetypeManager(kMsgEndCorrOff));
  CaptionStyleTableControl(BtnReload, kLinetypeManagerMsgReload);
  CaptionStyleTableControl(BtnLoad, kLinetypeManagerMsgLoad);
  CaptionStyleTableControl(LblInternalFactor, kMsgFactor);
  CaptionStyleTableControl(LblExternalFactor, kMsgFactor);
  CaptionStyleTableControl(LblExtEndCorr, kMsgExtEndCorr);
  CaptionStyleTableControl(BtnExtract, kLinetypeManagerMsgExtract);
  CaptionStyleTableControl(BtnOk, kLinetypeManagerMsgOk);
  CaptionStyleTableControl(BtnApply, kLinetypeManagerMsgApply);
  CaptionStyleTableControl(BtnCancel, kLinetypeManagerMsgCancel);
  CaptionStyleTableControl(BtnSave, kLinetypeManagerMsgSave);
  CaptionStyleTableControl(BtnSaveAs, kLinetypeManagerMsgSaveAs);
  CaptionStyleTableControl(BtnPurge, kLinetypeManagerMsgPurge);

  connect(EInternalFactor, &QLineEdit::editingFinished, this, [this] { EInternalFactorExit(); });
  connect(RGIntEndCorrOn, &QRadioButton::clicked, this, [this] { RGIntEndCorrectionClick(0); });
  connect(RGIntEndCorrOff, &QRadioButton::clicked, this, [this] { RGIntEndCorrectionClick(1); });
  FormShow();
}

TStyleTableSide TFLineMgr::CreateSide(QGroupBox* box, bool internal) {
  TStyleTableSide side;
  if (internal) {
    side.preview = KVPanelInternal = PreviewPanel(box, "KVPanelInternal");
    LblInternalFactor = new QLabel(box);
    EInternalFactor = new QLineEdit(box);
    EInternalFactor->setObjectName("EInternalFactor");
    RGIntEndCorr = new QGroupBox(box);
    RGIntEndCorr->setObjectName("RGIntEndCorr");
    auto* rg = new QVBoxLayout(RGIntEndCorr);
    RGIntEndCorrOn = new QRadioButton(RGIntEndCorr);
    RGIntEndCorrOff = new QRadioButton(RGIntEndCorr);
    rg->addWidget(RGIntEndCorrOn);
    rg->addWidget(RGIntEndCorrOff);
    side.rows = {{LblInternalFactor, EInternalFactor}, {RGIntEndCorr, nullptr}};
  } else {
    side.preview = KVPanelExternal = PreviewPanel(box, "KVPanelExternal");
    LblExternalFactor = new QLabel(box);
    LblExtFactorIni = new QLabel(box);
    LblExtFactorIni->setObjectName("LblExtFactorIni");
    LblExtEndCorr = new QLabel(box);
    LblExtEndCorrIni = new QLabel(box);
    LblExtEndCorrIni->setObjectName("LblExtEndCorrIni");
    side.rows = {{LblExternalFactor, LblExtFactorIni}, {LblExtEndCorr, LblExtEndCorrIni}};
  }
  return side;
}

TFLineMgr::~TFLineMgr() = default;

// While the manager is up, Enter and the middle button act as OK, Esc and
// the right button close it; in the factor edit Enter takes the text and
// only what a number is made of gets in.
bool TFLineMgr::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() != QEvent::KeyPress || target != EInternalFactor) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    EInternalFactorExit();
    return true;
  }
  const QString t = k->text();
  return !t.isEmpty() && t[0].isPrint() && !t[0].isDigit() && t != "." && t != "/" && t != ",";
}

void TFLineMgr::FormShow() {
  folder_ = LineTypeFolder();
  std::string current;
  if (StateRec.props.ltype >= kFirstUserLineType)
    if (const line_desc* d = LineTypeSlot(ActiveAddrSpace(), StateRec.props.ltype)) current = d->name;
  FillExternal(current);
  FillInternal(current);
}

std::string TFLineMgr::FileExtension() const { return LineTypeFileExt(); }

std::string TFLineMgr::FileOf(const std::string& name) const { return folder_ + name + LineTypeFileExt(); }

bool TFLineMgr::NameIsFileSafe(const std::string& name) const { return LineTypeNameIsFileSafe(name); }

std::vector<std::pair<std::string, TLinePatternData>> TFLineMgr::StoredEntries() const {
  std::vector<std::pair<std::string, TLinePatternData>> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
    if (const line_desc* d = LineTypeSlot(space, n)) out.emplace_back(d->name, TLinePatternData(*d, false));
  return out;
}

// The line-type files of the folder but those that would shadow a built-in
// type.
std::vector<std::string> TFLineMgr::FileNames() const {
  std::vector<std::string> names;
  const std::string ext = AnsiUpperCase(LineTypeFileExt());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(platform::ToNativePath(folder_), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string file = platform::FromNativePath(entry.path().filename().string());
    if (ext.empty() || file.size() <= ext.size() || AnsiUpperCase(file.substr(file.size() - ext.size())) != ext)
      continue;
    const std::string name = file.substr(0, file.size() - ext.size());
    if (!IsBuiltinName(name)) names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(), NameLessLinetypeManager);
  return names;
}

TLinePatternData TFLineMgr::ReadFile(const std::string& file) const { return TLinePatternData(file, true); }

bool TFLineMgr::WriteFile(const std::string& name, const std::string& file) { return SaveLineTypeToFile(name, file); }

void TFLineMgr::ConvertOldFile(const std::string& file) { ConvertOldLineTypeFile(file, true, nullptr, nullptr); }

std::string TFLineMgr::PurgeUnused() {
  PurgeLineTypes(ActiveAddrSpace(), true);
  std::string current;
  if (const line_desc* d = LineTypeSlot(ActiveAddrSpace(), StateRec.props.ltype)) current = d->name;
  return current;
}

void TFLineMgr::KVPanelInternalPaint(bool fromCode) {
  Item* it = CurrentInternal();
  const bool selected = it != nullptr && it->data.has_value();
  // A type loaded but not yet applied is drawn from its file.
  PaintPanel(KVPanelInternal, internalImage_, selected ? it->name : std::string(), selected ? &*it->data : nullptr,
             selected && it->data->loadPending);
  if (fromCode) {
    const QSignalBlocker b1(RGIntEndCorrOn), b2(RGIntEndCorrOff);
    if (selected) {
      (it->data->endCorrection ? RGIntEndCorrOn : RGIntEndCorrOff)->setChecked(true);
      EInternalFactor->setText(QLinetypeManager(tostr(it->data->factor)));
    } else {
      RGIntEndCorrOn->setAutoExclusive(false);
      RGIntEndCorrOn->setChecked(false);
      RGIntEndCorrOff->setChecked(false);
      RGIntEndCorrOn->setAutoExclusive(true);
      EInternalFactor->clear();
    }
  }
  BtnReload->setEnabled(selected);
  EInternalFactor->setEnabled(selected);
  RGIntEndCorr->setEnabled(selected);
  int32_t n = 0;
  const bool canSave = selected && FindLineType(ActiveAddrSpace(), it->name, n) && n >= kFirstUserLineType &&
                       !it->data->modified && !it->data->replaces && !it->data->loadPending;
  BtnSave->setEnabled(canSave);
  BtnSaveAs->setEnabled(canSave);
  BtnPurge->setEnabled(HasPurgeableLineTypes(ActiveAddrSpace()));
}

void TFLineMgr::KVPanelExternalPaint(bool fromCode) {
  const QList<QListWidgetItem*> selected = FollowExternalSelection();
  std::string name;
  if (selected.size() == 1) name = platform::QStringToCp1252(selected.front()->text());
  PaintPanel(KVPanelExternal, externalImage_, name, nullptr, true);
  if (!fromCode) return;
  if (!name.empty()) {
    const TLinePatternData d(FileOf(name), false);
    LblExtEndCorrIni->setText(MsgLinetypeManager(d.endCorrection ? kMsgFileEndCorrOn : kMsgFileEndCorrOff));
    LblExtFactorIni->setText(QLinetypeManager(cvdisst(d.factor)));
  } else {
    LblExtEndCorrIni->clear();
    LblExtFactorIni->clear();
  }
}

void TFLineMgr::RGIntEndCorrectionClick(int item) {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  it->data->endCorrection = item == 0 ? 1 : 0;
  it->data->modified = true;
  KVPanelInternalPaint(false);
}

void TFLineMgr::EInternalFactorExit() {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  const bool fixed = SavevarFixedDecimals();
  SetSavevarFixedDecimals(false);
  std::string text = TrimBlanks(platform::QStringToCp1252(EInternalFactor->text()));
  if (text.size() > 80) text.resize(80);
  double v = 0.0;
  if (!todis(text, v) || !std::isfinite(v)) todis("1", v);
  EInternalFactor->setText(QLinetypeManager(tostr(v)));
  SetSavevarFixedDecimals(fixed);
  if (v != it->data->factor) {
    it->data->factor = v;
    it->data->modified = true;
  }
  KVPanelInternalPaint(false);
}

void TFLineMgr::BtnApplyClick() {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (Item& it : internal_) {
    if (!it.data) continue;
    TLinePatternData& d = *it.data;
    if (d.loadPending) {
      // A file that gives no type (no segments, no free slot) leaves the
      // drawing's type as it was; the item keeps waiting and cannot be
      // saved over its file.
      if (LoadLineType(space, it.name, true) < kFirstUserLineType) continue;
      d.loadPending = false;
      d.modified = true;
    }
    if (d.modified) {
      d.modified = false;
      int32_t n = 0;
      if (FindLineType(space, it.name, n) && n >= kFirstUserLineType) {
        line_desc* def = space->lineTypes[n];
        def->factor = d.factor;
        def->endCorrection = d.endCorrection;
      }
    }
    d.replaces = false;
  }
  KVPanelInternalPaint(true);
  if (internal_.empty()) {
    BtnSave->setEnabled(false);
    BtnSaveAs->setEnabled(false);
  }
  BtnPurge->setEnabled(HasPurgeableLineTypes(space));
}

namespace {
std::function<void(TFLineMgr&)>& Runner() {
  static std::function<void(TFLineMgr&)> runner;
  return runner;
}
}  // namespace

void SetLineTypeManagerRunner(std::function<void(TFLineMgr&)> runner) { Runner() = std::move(runner); }

int32_t ShowLineTypeManager() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 2;
  const int32_t old = preview_mode_set(kPreviewOff);
  {
    TFLineMgr dialog(QApplication::activeWindow());
    if (Runner())
      Runner()(dialog);
    else
      dialog.exec();
  }
  preview_mode_set(old);
  return 2;
}

}  // namespace krvn
