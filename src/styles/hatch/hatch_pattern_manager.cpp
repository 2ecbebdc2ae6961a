#include "core/math_constants.h"
#include "styles/hatch/hatch_pattern_manager.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/undo_buffer.h"
#include "controls/small_controls.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

// The scale as the edits and labels show it: general format, 15 digits.
std::string FloatToStr(double v) { return FormatGeneral15(v); }

constexpr int32_t kHatchPatternManagerMsgGBInternal = 4463;
constexpr int32_t kHatchPatternManagerMsgGBExternal = 4464;
constexpr int32_t kHatchPatternManagerMsgReload = 4468;
constexpr int32_t kHatchPatternManagerMsgLoad = 4469;
constexpr int32_t kHatchPatternManagerMsgOk = 4467;
constexpr int32_t kHatchPatternManagerMsgApply = 4539;
constexpr int32_t kHatchPatternManagerMsgCancel = 4540;
constexpr int32_t kHatchPatternManagerMsgSave = 4466;
constexpr int32_t kHatchPatternManagerMsgSaveAs = 4518;
constexpr int32_t kMsgScale = 4471;
constexpr int32_t kMsgAngle = 4472;
constexpr int32_t kMsgDScale = 4473;
constexpr int32_t kHatchPatternManagerMsgExtract = 4516;
constexpr int32_t kHatchPatternManagerMsgPurge = 5217;
constexpr int32_t kHatchPatternManagerMsgSaveAsTitle = 4537;
constexpr int32_t kHatchPatternManagerMsgSaveAsFilter = 4536;
constexpr int32_t kHatchPatternManagerMsgExtractTitle = 4514;
constexpr int32_t kHatchPatternManagerMsgExtractFilter = 4513;

QString MsgHatchPatternManager(int32_t n) { return StyleTableMessage(n); }
QString QHatchPatternManager(const std::string& s) { return platform::Cp1252ToQString(s); }

// The preview of a pattern, drawn through the drawing pipeline with the
// item's settings (from its file when it is not stored yet).
class PatternPreview : public QWidget {
 public:
  PatternPreview(QWidget* parent, std::function<bool(StylePreviewRequest&)> request)
      : QWidget(parent), request_(std::move(request)) {
    setMinimumSize(140, 110);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const uint32_t bg = window_background();
    p.fillRect(rect(), QColor(int(bg & 0xff), int((bg >> 8) & 0xff), int((bg >> 16) & 0xff)));
    StylePreviewRequest r;
    if (!isEnabled() || !request_(r)) return;
    r.mode = kPreviewHatch;
    r.width = width();
    r.height = height();
    QImage image;
    if (draw_style_preview(r, image)) p.drawImage(0, 0, image);
  }

 private:
  std::function<bool(StylePreviewRequest&)> request_;
};

bool DefaultSaveAsHatchPatternManager(std::string& fileName) {
  const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), MsgHatchPatternManager(kHatchPatternManagerMsgSaveAsTitle),
                                                      QHatchPatternManager(platform::ToNativePath(fileName)), MsgHatchPatternManager(kHatchPatternManagerMsgSaveAsFilter));
  if (chosen.isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

bool DefaultExtractHatchPatternManager(std::string& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), MsgHatchPatternManager(kHatchPatternManagerMsgExtractTitle), QString(),
                                                      MsgHatchPatternManager(kHatchPatternManagerMsgExtractFilter));
  if (chosen.isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

constexpr TStyleTableMessages kHatchTableMessages{kMsgAskReplaceStored, kMsgAskOverwriteFile, false, kMsgAskPurge,
                                                 kMsgNoPatternFile};

}  // namespace

TFHatchPatternMgr::TFHatchPatternMgr(QWidget* parent) : TStyleTableMgr(parent, "FHatchPatternMgr", kHatchTableMessages) {
  AskSaveAs = &DefaultSaveAsHatchPatternManager;
  AskExtract = &DefaultExtractHatchPatternManager;
  BuildControls();

  CaptionStyleTableGroup(GBInternal, kHatchPatternManagerMsgGBInternal, false);
  CaptionStyleTableGroup(GBExternal, kHatchPatternManagerMsgGBExternal, false);
  CaptionStyleTableControl(BtnReload, kHatchPatternManagerMsgReload);
  CaptionStyleTableControl(BtnLoad, kHatchPatternManagerMsgLoad);
  CaptionStyleTableControl(BtnOk, kHatchPatternManagerMsgOk);
  CaptionStyleTableControl(BtnApply, kHatchPatternManagerMsgApply);
  CaptionStyleTableControl(BtnCancel, kHatchPatternManagerMsgCancel);
  CaptionStyleTableControl(BtnSave, kHatchPatternManagerMsgSave);
  CaptionStyleTableControl(BtnSaveAs, kHatchPatternManagerMsgSaveAs);
  for (QLabel* l : {LblIntScale, LblExtScale}) CaptionStyleTableControl(l, kMsgScale);
  for (QLabel* l : {LblIntAngle, LblExtAngle}) CaptionStyleTableControl(l, kMsgAngle);
  for (QLabel* l : {LblIntDScale, LblExtDScale}) CaptionStyleTableControl(l, kMsgDScale);
  CaptionStyleTableControl(BtnExtract, kHatchPatternManagerMsgExtract);
  CaptionStyleTableControl(BtnPurge, kHatchPatternManagerMsgPurge);
  setWindowTitle(MsgHatchPatternManager(kMsgManagerCaption));

  connect(EIntScale, &QLineEdit::editingFinished, this, [this] { EIntScaleExit(); });
  connect(EIntAngle, &QLineEdit::editingFinished, this, [this] { EIntAngleExit(); });
  connect(CBIntDScale, &QComboBox::activated, this, [this](int i) { CBIntDScaleSelect(i); });
  connect(CBExtDScale, &QComboBox::activated, this, [this](int i) { CBExtDScaleSelect(i); });
  FormShow();
}

TStyleTableSide TFHatchPatternMgr::CreateSide(QGroupBox* box, bool internal) {
  TStyleTableSide side;
  if (internal) {
    side.preview = KVPanelInternal = new PatternPreview(box, [this](StylePreviewRequest& r) {
      const Item* it = CurrentInternal();
      if (!it || !it->data) return false;
      r.name = it->name;
      r.hatch = &*it->data;
      r.fileOnly = it->data->fromFile;
      return true;
    });
    KVPanelInternal->setObjectName("KVPanelInternal");
    LblIntScale = new QLabel(box);
    LblIntAngle = new QLabel(box);
    LblIntDScale = new QLabel(box);
    EIntScale = new QLineEdit("200", box);
    EIntScale->setObjectName("EIntScale");
    EIntAngle = new QLineEdit("0", box);
    EIntAngle->setObjectName("EIntAngle");
    CBIntDScale = new QComboBox(box);
    CBIntDScale->setObjectName("CBIntDScale");
    side.rows = {{LblIntScale, EIntScale}, {LblIntAngle, EIntAngle}, {LblIntDScale, CBIntDScale}};
  } else {
    side.preview = KVPanelExternal = new PatternPreview(box, [this](StylePreviewRequest& r) {
      const Item* it = CurrentExternal();
      if (!it || LBExternal->selectedItems().size() != 1) return false;
      r.name = it->name;
      r.hatch = it->data ? &*it->data : nullptr;
      r.fileOnly = true;
      return true;
    });
    KVPanelExternal->setObjectName("KVPanelExternal");
    LblExtScale = new QLabel(box);
    LblExtAngle = new QLabel(box);
    LblExtDScale = new QLabel(box);
    LblExtScaleIni = new QLabel(box);
    LblExtScaleIni->setObjectName("LblExtScaleIni");
    LblExtAngleIni = new QLabel(box);
    LblExtAngleIni->setObjectName("LblExtAngleIni");
    CBExtDScale = new QComboBox(box);
    CBExtDScale->setObjectName("CBExtDScale");
    side.rows = {{LblExtScale, LblExtScaleIni}, {LblExtAngle, LblExtAngleIni}, {LblExtDScale, CBExtDScale}};
  }
  return side;
}

TFHatchPatternMgr::~TFHatchPatternMgr() = default;

// While the manager is up, Enter and the middle button act as OK, Esc and
// the right button close it; in the two value edits Enter only leaves the
// edit.
bool TFHatchPatternMgr::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (target != EIntScale && target != EIntAngle)) return false;
  return EScaleAngleKeyPress(static_cast<QLineEdit*>(target), *static_cast<QKeyEvent*>(event));
}

bool TFHatchPatternMgr::EScaleAngleKeyPress(QLineEdit* edit, const QKeyEvent& k) {
  const int key = k.key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (edit == EIntScale)
      EIntScaleExit();
    else
      EIntAngleExit();
    return true;
  }
  // Only what a number is made of gets into the edits.
  const QString t = k.text();
  if (t.isEmpty() || !t[0].isPrint()) return false;
  const QChar decimal = QLocale().decimalPoint().isEmpty() ? QChar('.') : QLocale().decimalPoint()[0];
  return !t[0].isDigit() && t != "," && t != "." && t[0] != decimal;
}

void TFHatchPatternMgr::LBInternalClick() { KVPanelInternalPaint(true); }

void TFHatchPatternMgr::LBExternalClick() { KVPanelExternalPaint(true); }

void TFHatchPatternMgr::FormShow() {
  folder_ = HatchPatternFolder();
  for (QComboBox* c : {CBIntDScale, CBExtDScale}) {
    c->clear();
    const int32_t n = std::clamp(SavevarScaleCount(), 1, kScaleEntries);
    for (int32_t i = 0; i < n; ++i) {
      std::string name(ScaleTable.names[i], kScaleNameWidth);
      c->addItem(QHatchPatternManager(TrimBlanks(name)));
    }
  }
  FillExternal(SvHatchPattern());
  FillInternal(SvHatchPattern());
}

std::string TFHatchPatternMgr::FileExtension() const { return msg_get(kMsgPatternExtension); }

std::string TFHatchPatternMgr::FileOf(const std::string& name) const { return HatchPatternFile(folder_, name); }

std::vector<std::string> TFHatchPatternMgr::FileNames() const { return ListHatchPatternFiles(true); }

std::vector<std::pair<std::string, THatchPatternData>> TFHatchPatternMgr::StoredEntries() const {
  std::vector<std::pair<std::string, THatchPatternData>> out;
  std::vector<std::string> names;
  ListHatchPatterns(names, false, false);
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const std::string& name : names) {
    THatchHeader h;
    if (FindHatchHeader(space, name, h)) out.emplace_back(h.name, THatchPatternData(h.displayIndex, h.scale, h.angle));
  }
  return out;
}

THatchPatternData TFHatchPatternMgr::ReadFile(const std::string& file) const {
  return THatchPatternData::FromFile(file, true);
}

// The display scale picked on an external item goes with its load.
void TFHatchPatternMgr::KeepExternalChoices(THatchPatternData& loaded, const Item& external) const {
  if (external.data) loaded.displayIndex = external.data->displayIndex;
}

void TFHatchPatternMgr::ConvertOldFile(const std::string& file) { ConvertPatternFile(file); }

// The purge is one undo step.
std::string TFHatchPatternMgr::PurgeUnused() {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  PurgeHatchPatterns(ActiveAddrSpace(), true);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  return SvHatchPattern();
}

void TFHatchPatternMgr::KVPanelInternalPaint(bool fromCode) {
  Item* it = CurrentInternal();
  const bool selected = it != nullptr && it->data.has_value();
  for (QWidget* w : std::initializer_list<QWidget*>{EIntScale, EIntAngle, CBIntDScale}) w->setEnabled(selected);
  bool canSave = false;
  if (selected) {
    THatchHeader h;
    const THatchPatternData& d = *it->data;
    canSave = FindHatchHeader(ActiveAddrSpace(), it->name, h) && !d.modified && !d.replaces && !d.fromFile;
    if (fromCode) {
      EIntScale->setText(QHatchPatternManager(FloatToStr(d.scale)));
      EIntAngle->setText(QHatchPatternManager(ang2str(d.angle, false)));
      const QSignalBlocker block(CBIntDScale);
      CBIntDScale->setCurrentIndex(d.displayIndex - 1);
    }
  } else {
    EIntScale->clear();
    EIntAngle->clear();
    const QSignalBlocker block(CBIntDScale);
    CBIntDScale->setCurrentIndex(-1);
  }
  BtnReload->setEnabled(selected);
  BtnSave->setEnabled(canSave);
  BtnSaveAs->setEnabled(canSave);
  BtnPurge->setEnabled(HasUnusedHatchPatterns(ActiveAddrSpace()));
  KVPanelInternal->update();
}

void TFHatchPatternMgr::KVPanelExternalPaint(bool fromCode) {
  const QList<QListWidgetItem*> selected = FollowExternalSelection();
  Item* it = CurrentExternal();
  const bool valid = it != nullptr;
  CBExtDScale->setEnabled(valid);
  if (valid && !it->data) it->data = THatchPatternData::FromFile(HatchPatternFile(folder_, it->name), true);
  if (fromCode && valid && selected.size() == 1) {
    LblExtScaleIni->setText(QHatchPatternManager(FloatToStr(it->data->scale)));
    LblExtAngleIni->setText(QHatchPatternManager(ang2str(it->data->angle, false)));
    const QSignalBlocker block(CBExtDScale);
    CBExtDScale->setCurrentIndex(it->data->displayIndex - 1);
  } else if (fromCode) {
    LblExtScaleIni->clear();
    LblExtAngleIni->clear();
    CBExtDScale->setEnabled(false);
  }
  KVPanelExternal->update();
}

void TFHatchPatternMgr::EIntScaleExit() {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  double v = 0.0;
  const std::string text = TrimBlanks(platform::QStringToCp1252(EIntScale->text()));
  if (text.empty() || strtorl(text, v) || !(v > 0.0) || !std::isfinite(v)) v = kDefaultPatternScale;
  it->data->scale = v;
  it->data->modified = true;
  KVPanelInternalPaint(true);
}

void TFHatchPatternMgr::EIntAngleExit() {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  std::string text = TrimBlanks(platform::QStringToCp1252(EIntAngle->text()));
  if (text.empty()) text = "0";
  double a = 0.0;
  if (!Str2Ang(text, false, a)) a = 0.0;
  it->data->angle = a;
  it->data->modified = true;
  KVPanelInternalPaint(true);
}

void TFHatchPatternMgr::CBIntDScaleSelect(int index) {
  Item* it = CurrentInternal();
  if (!it || !it->data || index < 0) return;
  it->data->displayIndex = index + 1;
  it->data->modified = true;
  KVPanelInternalPaint(false);
}

void TFHatchPatternMgr::CBExtDScaleSelect(int index) {
  Item* it = CurrentExternal();
  if (!it || !it->data || index < 0) return;
  it->data->displayIndex = index + 1;
  KVPanelExternalPaint(false);
}

// Every pending load and edit reaches the drawing, as one undo step.
void TFHatchPatternMgr::BtnApplyClick() {
  TKVAddrSpace* space = ActiveAddrSpace();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  bool changed = false;
  UndoBeginNested(undo, token);
  for (Item& it : internal_) {
    if (!it.data) continue;
    THatchPatternData& d = *it.data;
    if (d.fromFile) {
      // A pattern that cannot be loaded stays as it was.
      changed = LoadHatchPattern(space, folder_, it.name, &d) || changed;
    } else if (d.modified) {
      THatchHeader h;
      if (FindHatchHeader(space, it.name, h)) {
        h.scale = d.scale;
        h.angle = d.angle;
        h.displayIndex = static_cast<uint8_t>(std::clamp(d.displayIndex, 1, 255));
        WriteHatchHeader(h, false);
        changed = true;
      }
    }
    d.modified = d.fromFile = d.replaces = false;
  }
  UndoEndNested(undo, token);
  if (changed) UndoSetStopPoint(undo);
  KVPanelInternalPaint(true);
  BtnSave->setEnabled(!internal_.empty() && BtnSave->isEnabled());
  BtnPurge->setEnabled(HasUnusedHatchPatterns(space));
}

void TFHatchPatternMgr::BtnOkClick() {
  BtnApplyClick();
  if (Item* it = CurrentInternal()) {
    THatchHeader h;
    if (FindHatchHeader(ActiveAddrSpace(), it->name, h)) {
      SetSvHatchPattern(h.name);
      SetSavevarHatchScale(h.scale);
      SetSavevarHatchAngle(h.angle);
    }
  }
  accept();
}

bool TFHatchPatternMgr::WriteFile(const std::string& name, const std::string& fileName) {
  THatchHeader h;
  if (!FindHatchHeader(ActiveAddrSpace(), name, h)) return false;
  try {
    TKVIniFile ini(fileName);
    ini.WriteFloat("Header", "Scale", h.scale);
    ini.WriteFloat("Header", "Angle", h.angle * 180.0 / kPi);
    ini.WriteInteger("Header", "Display Scale", h.displayIndex);
    ini.EraseSection("Segments");
    const std::vector<HatchLine> lines = StoredHatchLines(h);
    char key[8];
    for (size_t i = 0; i < lines.size(); ++i) {
      std::snprintf(key, sizeof key, "%.3d", static_cast<int>(i + 1));
      ini.WriteString("Segments", key, FormatHatchLine(lines[i]));
    }
    ini.WriteInteger("Header", "Segments", static_cast<int32_t>(lines.size()));
    ini.UpdateFile();
  } catch (const EIniFileError& e) {
    // A file name the file system refuses (too long, a folder that is not
    // there) or a folder that takes no files: said, and the dialog stays.
    platform::ShowMessageDialog(e.what(), platform::kMtError, platform::kMbOK);
    return false;
  }
  return true;
}

void RunHatchPatternManager() {
  TFHatchPatternMgr dialog(QApplication::activeWindow());
  dialog.exec();
}

}  // namespace krvn
