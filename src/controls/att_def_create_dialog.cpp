#include "controls/att_def_create_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString Q(const std::string& s) { return platform::Cp1252ToQString(s); }
QString QMsg(int32_t n) { return Q(msg_get(n)); }
std::string S(const QString& s) { return platform::QStringToCp1252(s); }

// The flag bits the dialog decides; the others stay as they were.
constexpr int32_t kOwnFlags = kAttFlagHidden | kAttFlagConstant | kAttFlagPreset;

constexpr int32_t kMsgOk = 4260;
constexpr int32_t kMsgCancel = 4261;
constexpr int32_t kMsgTag = 4286;
constexpr int32_t kMsgPrompt = 4287;
constexpr int32_t kMsgValue = 4288;
constexpr int32_t kMsgFlags = 4289;
constexpr int32_t kMsgInvisible = 4290;
constexpr int32_t kMsgConstant = 4291;
constexpr int32_t kMsgPreset = 4292;
constexpr int32_t kMsgVariable = 4349;
constexpr int32_t kMsgAddMore = 4293;
constexpr int32_t kMsgLookupField = 4600;
constexpr int32_t kMsgDatabaseName = 4601;
constexpr int32_t kMsgNoLink = 4605;
constexpr int32_t kMsgLookupRadio = 4606;
constexpr int32_t kMsgFillRadio = 4607;
constexpr int32_t kMsgLinkGroup = 4608;

}  // namespace

TFNewAttDef::TFNewAttDef(QWidget* parent) : QDialog(parent) {
  setObjectName("FNewAttDef");
  lookups_ = Read_Ini_Bool("Debug", "AttributeLookups", true);

  auto* texts = new QFormLayout;
  LETag = new QLineEdit(this);
  LEPrompt = new QLineEdit(this);
  LEvalue = new QLineEdit(this);
  LETag->setObjectName("LETag");
  LEPrompt->setObjectName("LEPrompt");
  LEvalue->setObjectName("LEvalue");
  for (QLineEdit* e : {LETag, LEPrompt, LEvalue}) e->setMaxLength(static_cast<int>(kAttValueWidth));
  texts->addRow(QMsg(kMsgTag), LETag);
  texts->addRow(QMsg(kMsgPrompt), LEPrompt);
  texts->addRow(QMsg(kMsgValue), LEvalue);

  GBFlags = new QGroupBox(QMsg(kMsgFlags), this);
  auto* flags = new QVBoxLayout(GBFlags);
  ChkInvisible = new QCheckBox(QMsg(kMsgInvisible), GBFlags);
  RBVariable = new QRadioButton(QMsg(kMsgVariable), GBFlags);
  RBPreset = new QRadioButton(QMsg(kMsgPreset), GBFlags);
  RBConstant = new QRadioButton(QMsg(kMsgConstant), GBFlags);
  for (QWidget* w : std::initializer_list<QWidget*>{ChkInvisible, RBVariable, RBPreset, RBConstant})
    flags->addWidget(w);
  RBVariable->setChecked(true);
  for (QRadioButton* r : {RBVariable, RBPreset, RBConstant})
    connect(r, &QRadioButton::toggled, this, [this] { RBConstantClick(); });

  DatabaseLinkGroup = new QGroupBox(QMsg(kMsgLinkGroup), this);
  auto* link = new QVBoxLayout(DatabaseLinkGroup);
  NoDBLinkRadio = new QRadioButton(QMsg(kMsgNoLink), DatabaseLinkGroup);
  DBLookupMasterFieldRadio = new QRadioButton(QMsg(kMsgLookupRadio), DatabaseLinkGroup);
  DBLookupFillFieldRadio = new QRadioButton(QMsg(kMsgFillRadio), DatabaseLinkGroup);
  NoDBLinkRadio->setChecked(true);
  DatabaseNamePrompt = new QLabel(QMsg(kMsgDatabaseName), DatabaseLinkGroup);
  DBLinkName = new QLineEdit(DatabaseLinkGroup);
  DBLinkName->setReadOnly(true);
  DBFileName = new QToolButton(DatabaseLinkGroup);
  DBFileName->setText(QStringLiteral("..."));
  LookupFieldPrompt = new QLabel(QMsg(kMsgLookupField), DatabaseLinkGroup);
  DBFieldNames = new QComboBox(DatabaseLinkGroup);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(DBLinkName, 1);
  fileRow->addWidget(DBFileName);
  for (QWidget* w : std::initializer_list<QWidget*>{NoDBLinkRadio, DBLookupMasterFieldRadio, DBLookupFillFieldRadio,
                                                    DatabaseNamePrompt})
    link->addWidget(w);
  link->addLayout(fileRow);
  link->addWidget(LookupFieldPrompt);
  link->addWidget(DBFieldNames);
  for (QRadioButton* r : {NoDBLinkRadio, DBLookupMasterFieldRadio, DBLookupFillFieldRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) LinkOptionsGroupClick();
    });
  connect(DBFileName, &QToolButton::clicked, this, [this] { DBFileNameClick(); });

  BottomPanel = new QWidget(this);
  auto* bottom = new QHBoxLayout(BottomPanel);
  ChkAddMore = new QCheckBox(QMsg(kMsgAddMore), BottomPanel);
  BtnOk = new QPushButton(QMsg(kMsgOk), BottomPanel);
  BtnCancel = new QPushButton(QMsg(kMsgCancel), BottomPanel);
  // Enter is taken by the window itself, which refuses an empty tag.
  BtnOk->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  bottom->addWidget(ChkAddMore);
  bottom->addStretch();
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

  auto* top = new QVBoxLayout(this);
  top->addLayout(texts);
  top->addWidget(GBFlags);
  top->addWidget(DatabaseLinkGroup);
  top->addWidget(BottomPanel);
  LinkOptionsGroupClick();

  // Typed characters follow the all-caps switch, and the mouse buttons
  // confirm or cancel, for as long as the window exists.
  qApp->installEventFilter(this);
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFNewAttDef::~TFNewAttDef() { qApp->removeEventFilter(this); }

void TFNewAttDef::Prepare(bool edit, const std::string& tag, const std::string& prompt, const std::string& value,
                          const TDBLinkInfo& link, int32_t flags) {
  ChkAddMore->setEnabled(!edit);
  setWindowTitle(QMsg(edit ? kMsgAttDefEditCaption : kMsgAttDefNewCaption));
  LETag->setText(Q(tag));
  LEPrompt->setText(Q(prompt));
  LEvalue->setText(Q(value));
  ChkInvisible->setChecked(AttIsInvisible(flags));
  RBVariable->setChecked(true);
  if (AttIsConstant(flags)) RBConstant->setChecked(true);
  else if (AttIsPreset(flags)) RBPreset->setChecked(true);
  flags_ = flags;
  link_.FileName = link.FileName;
  link_.Field = link.Field;
  RBConstantClick();
}

bool TFNewAttDef::Execute(bool edit, std::string& tag, std::string& prompt, std::string& value, TDBLinkInfo& link,
                          int32_t& flags) {
  Prepare(edit, tag, prompt, value, link, flags);
  if (exec() != QDialog::Accepted) return false;
  TakeResult(tag, prompt, value, link, flags);
  return true;
}

void TFNewAttDef::TakeResult(std::string& tag, std::string& prompt, std::string& value, TDBLinkInfo& link,
                             int32_t& flags) const {
  tag = S(LETag->text());
  prompt = S(LEPrompt->text());
  value = S(LEvalue->text());
  int32_t f = flags_ & ~kOwnFlags;
  if (ChkInvisible->isChecked()) f |= kAttFlagHidden;
  if (RBConstant->isChecked()) f |= kAttFlagConstant;
  if (RBPreset->isChecked()) f |= kAttFlagPreset;
  flags = f;
  if (NoDBLinkRadio->isChecked()) {
    link.Clear();
  } else {
    link.FileName = S(DBLinkName->text());
    // Nothing selected gives field 0: the link stays invalid and is not
    // stored.
    const int32_t field = DBFieldNames->currentIndex() + 1;
    link.Field = DBLookupMasterFieldRadio->isChecked() ? -field : field;
  }
  if (AttIsConstant(flags)) prompt.clear();
}

void TFNewAttDef::showEvent(QShowEvent* e) {
  FormDpiAfterConstruction(this, *dpi_, parentWidget(), true);
  FormShow();
  QDialog::showEvent(e);
}

void TFNewAttDef::FormShow() {
  LETag->setFocus();
  if (firstShow_) {
    firstShow_ = false;
    if (lookups_) {
      if (link_.IsLookupField()) DBLookupMasterFieldRadio->setChecked(true);
      else if (link_.IsFillField()) DBLookupFillFieldRadio->setChecked(true);
      if (!NoDBLinkRadio->isChecked()) FillFieldList(link_.FileName, link_.Column());
      LinkOptionsGroupClick();
    } else {
      const int h = DatabaseLinkGroup->sizeHint().height();
      DatabaseLinkGroup->hide();
      resize(width(), std::max(minimumSizeHint().height(), height() - h));
    }
  }
  LEvalue->setEnabled(NoDBLinkRadio->isChecked());
}

void TFNewAttDef::FillFieldList(const std::string& fileName, int32_t index) {
  DBLinkName->setText(Q(fileName));
  DBFieldNames->clear();
  DBFieldNames->setEditText(QString());
  TStringListGrid first;
  if (!first.LoadFromFile(fileName, 1) || first.Count() != 1) return;
  const std::vector<std::string>& fields = first.Row(0);
  for (size_t i = 0; i < fields.size(); ++i)
    DBFieldNames->addItem(QString::number(i + 1) + QStringLiteral(". ") + Q(fields[i]));
  if (index >= 1 && DBFieldNames->count() >= index) DBFieldNames->setCurrentIndex(index - 1);
}

void TFNewAttDef::DBFileNameClick() {
  std::string name;
  if (BrowseDatabaseFile(name)) FillFieldList(name, 1);
}

void TFNewAttDef::LinkOptionsGroupClick() {
  const bool linked = !NoDBLinkRadio->isChecked();
  DBLinkName->setEnabled(linked);
  DBFileName->setEnabled(linked);
  DBFieldNames->setEnabled(linked);
  if (linked) {
    LEvalue->clear();
    RBVariable->setChecked(true);
  }
  LEvalue->setEnabled(!linked);
  RBPreset->setEnabled(!linked);
  RBConstant->setEnabled(!linked);
  RBConstantClick();
}

void TFNewAttDef::RBConstantClick() { LEPrompt->setEnabled(!RBConstant->isChecked()); }

void TFNewAttDef::BtnOkClick() {
  if (TrimBlanks(S(LETag->text())).empty()) {
    platform::ShowMessageDialog(msg_get(kMsgAttDefEmptyTag) + "\n" + msg_get(kMsgAttDefEmptyTagHint),
                                platform::kMtWarning, platform::kMbOK);
    LETag->setFocus();
    return;
  }
  done(QDialog::Accepted);
}

void TFNewAttDef::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

void TFNewAttDef::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    BtnOk->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    BtnCancel->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

QChar TFNewAttDef::CapsChar(QChar c) {
  // Characters beyond 128 stay as typed: the program's language is English.
  const char16_t code = c.unicode();
  if (!SvCapitalLetters() || code > 128) return c;
  const char ch = static_cast<char>(code);
  const char up = AnsiUpper(ch);
  if (Prefs.CapsLock && up == ch) return QChar(static_cast<char16_t>(static_cast<unsigned char>(AnsiLower(ch))));
  return QChar(static_cast<char16_t>(static_cast<unsigned char>(up)));
}

bool TFNewAttDef::eventFilter(QObject* watched, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this || !isVisible()) return QDialog::eventFilter(watched, e);
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit && !edit->isReadOnly() && k->text().size() == 1 && k->text()[0].isPrint() &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      const QChar c = k->text()[0];
      const QChar mapped = CapsChar(c);
      if (mapped != c) {
        edit->insert(QString(mapped));
        return true;
      }
    }
    return QDialog::eventFilter(watched, e);
  }
  if (e->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, e);
  // Over the texts and the link's name and fields the buttons act as usual.
  for (QWidget* own : std::initializer_list<QWidget*>{LETag, LEPrompt, LEvalue, DBLinkName, DBFieldNames})
    if (w == own || own->isAncestorOf(w)) return QDialog::eventFilter(watched, e);
  auto* m = static_cast<QMouseEvent*>(e);
  if (m->button() == Qt::MiddleButton) {
    BtnOk->click();
    return true;
  }
  if (m->button() == Qt::RightButton) {
    BtnCancel->click();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

namespace {
AttDefRunner g_attDefRunner;
}  // namespace

void SetAttDefRunner(AttDefRunner runner) { g_attDefRunner = std::move(runner); }

bool RunAttDefDialog(TFNewAttDef& form, bool edit, std::string& tag, std::string& prompt, std::string& value,
                     TDBLinkInfo& link, int32_t& flags) {
  if (!g_attDefRunner) return form.Execute(edit, tag, prompt, value, link, flags);
  form.Prepare(edit, tag, prompt, value, link, flags);
  if (!g_attDefRunner(form)) return false;
  form.TakeResult(tag, prompt, value, link, flags);
  return true;
}

bool EditAttributeDefinition(EntRecord& e) {
  if (e.kind != kEntAtrText) return false;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr tagAt = e.atext.atown, promptAt = e.atext.atblob2, valueAt = e.atext.atshared;
  std::string tag = ReadStoredStr(space, tagAt);
  std::string prompt = ReadStoredStr(space, promptAt);
  std::string value = ReadStoredStr(space, valueAt);
  int32_t flags = e.atext.atflags;
  TDBLinkInfo link = TDBLinkInfo::CreateFromEntity(e);
  TFNewAttDef form(QApplication::activeWindow());
  if (!RunAttDefDialog(form, true, tag, prompt, value, link, flags)) return false;
  // A text that cannot be stored leaves the later ones as they were.
  if (WriteStoredStr(space, tagAt, tag)) {
    e.atext.atown = tagAt;
    if (WriteStoredStr(space, promptAt, prompt)) {
      e.atext.atblob2 = promptAt;
      if (WriteStoredStr(space, valueAt, value)) e.atext.atshared = valueAt;
    }
  }
  e.atext.atflags = flags;
  ent_update(e);
  link.SaveToEnt(e);
  return true;
}

}  // namespace krvn
