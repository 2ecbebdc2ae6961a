#include "controls/name_entry_dialog.h"

#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "core/messages.h"
#include "platform/qt_text.h"
#include "platform/dialogs.h"

namespace krvn {

const NamePurpose kNamePurposes[kNamePurposeCount] = {
    {false, 4065, 0, 4066},    {false, 4885, 80, 4886}, {false, 6867, 80, 6958},
    {false, -1631, 255, -1632}, {true, 5480, 0, 6958},   {true, 6960, 0, 6959},
    {false, 6866, 80, 6959},   {false, 6961, 80, 6962}};

namespace {

constexpr int32_t kNameEntryOkMsg = 2654;
constexpr int32_t kNameEntryCancelMsg = 2655;

// Refuses any text holding a character a file name cannot hold, so such a
// character is neither typed nor pasted.
class NameEntryValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    static const QString refused = QStringLiteral("\"*/:<>?\\|");
    for (const QChar c : input)
      if (refused.contains(c)) return Invalid;
    return Acceptable;
  }
};

QString NameEntryText(int32_t msg) { return platform::Cp1252ToQString(msg_get(msg)); }

std::string NameEntryTrim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

TFGetName::TFGetName(QWidget* parent) : QDialog(parent) {
  setObjectName("FGetName");
  setModal(true);
  setFixedSize(172, 94);
  LblInput = new QLabel(this);
  LblInput->setGeometry(4, 6, 164, 18);
  EditName = new QLineEdit(this);
  EditName->setGeometry(4, 28, 164, 21);
  ComboName = new QComboBox(this);
  ComboName->setEditable(true);
  ComboName->setInsertPolicy(QComboBox::NoInsert);
  ComboName->setGeometry(4, 28, 164, 21);
  EditName->setValidator(new NameEntryValidator(EditName));
  ComboName->lineEdit()->setValidator(new NameEntryValidator(ComboName));
  BtnOk = new QPushButton(NameEntryText(kNameEntryOkMsg), this);
  BtnOk->setGeometry(4, 62, 80, 25);
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(NameEntryText(kNameEntryCancelMsg), this);
  BtnCancel->setGeometry(88, 62, 80, 25);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  RestoreDialogPlacement(this, dpi_, "fTalvex", 0, true);
}

TFGetName::~TFGetName() = default;

bool TFGetName::Prepare(int32_t purpose, const std::vector<std::string>& existing, const std::string& proposal) {
  if (purpose < 0 || purpose >= kNamePurposeCount) return false;
  purpose_ = static_cast<uint8_t>(purpose);
  const NamePurpose& p = kNamePurposes[purpose];
  ComboName->clear();
  for (const std::string& name : existing) ComboName->addItem(platform::Cp1252ToQString(name));
  EditName->setVisible(!p.combo);
  ComboName->setVisible(p.combo);
  if (p.limit > 0) EditName->setMaxLength(p.limit);
  if (p.combo)
    ComboName->setEditText(platform::Cp1252ToQString(proposal));
  else
    EditName->setText(platform::Cp1252ToQString(proposal).left(EditName->maxLength()));
  setWindowTitle(NameEntryText(p.titleMsg));
  LblInput->setText(NameEntryText(p.promptMsg));
  return true;
}

void TFGetName::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (kNamePurposes[purpose_].combo) {
    ComboName->setFocus();
    ComboName->lineEdit()->selectAll();
  } else {
    EditName->setFocus();
    EditName->selectAll();
  }
}

void TFGetName::BtnOkClick() {
  const bool combo = kNamePurposes[purpose_].combo;
  const std::string text =
      NameEntryTrim(platform::QStringToCp1252(combo ? ComboName->currentText() : EditName->text()));
  if (text.empty()) return;
  const QString wanted = platform::Cp1252ToQString(text);
  for (int i = 0; i < ComboName->count(); ++i) {
    if (ComboName->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
      platform::ShowMessageDialog(msg_get(kMsgNameExists), platform::kMtWarning, platform::kMbOK);
      return;
    }
  }
  result_ = text;
  accept();
}

bool GetName(int32_t purpose, const std::vector<std::string>& existing, std::string& name) {
  if (purpose < 0 || purpose >= kNamePurposeCount) return false;
  TFGetName form(QApplication::activeWindow());
  form.Prepare(purpose, existing, name);
  if (form.exec() != QDialog::Accepted) return false;
  name = form.Result();
  return true;
}

bool GetName(int32_t purpose, const QMenu* menu, std::string& name) {
  std::vector<std::string> existing;
  if (menu)
    for (const QAction* action : menu->actions())
      if (!action->isSeparator()) existing.push_back(platform::QStringToCp1252(action->text()));
  return GetName(purpose, existing, name);
}

}  // namespace krvn
