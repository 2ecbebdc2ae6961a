#include "macro/machine/macro_dialogs.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/machine_registers.h"
#include "platform/dialogs.h"
#include "controls/form_dpi_scaling.h"
#include "commands/key_input.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

QString Q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toLatin1().toStdString(); }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

const DlgOption* FindOption(const std::vector<DlgOption>& options, const std::string& name) {
  for (const DlgOption& o : options)
    if (o.name == name) return &o;
  return nullptr;
}

}  // namespace

std::vector<DlgOption> DlgOptions(const std::string& text) {
  std::vector<DlgOption> out;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos || word.find('=', eq + 1) != std::string::npos) continue;
    out.push_back({Lower(word.substr(0, eq)), Lower(word.substr(eq + 1))});
  }
  return out;
}

// ---- the dialog object ----------------------------------------------------------------------

struct TVisualKVml::Impl {
  struct Item {
    int32_t kind;
    QPointer<QWidget> container;
    QPointer<QWidget> control;
  };
  QPointer<QDialog> form;
  std::vector<Item> items;
  Callback callback = nullptr;
  int32_t modalResult = 0;
  std::string fileName;
  std::string fileName2;  // read for index -1; nothing fills it

  void Event(int32_t index, int32_t kindOrResult, int32_t code) const {
    if (callback) callback(index, kindOrResult, code, 0);
  }
  bool Valid(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(items.size()); }
  int32_t Kind(int32_t index) const { return Valid(index) ? items[static_cast<size_t>(index)].kind : -1; }
  QWidget* Parent(int32_t index) const {
    if (index < 2 || !Valid(index)) return nullptr;
    QWidget* c = items[static_cast<size_t>(index)].container;
    return c ? c : form.data();
  }
  int32_t Add(int32_t kind, QWidget* container, QWidget* control) {
    const auto index = static_cast<int32_t>(items.size());
    if (control) control->setProperty("tag", index);
    items.push_back({kind, container, control});
    return index;
  }
  int32_t FileDialog(int32_t kind, int32_t target, const std::string& title, const std::string& text1,
                     const std::string& text0);
};

TVisualKVml::TVisualKVml() : d_(std::make_unique<Impl>()) {
  d_->Add(0, nullptr, nullptr);
  d_->Add(1, nullptr, nullptr);
}

TVisualKVml::~TVisualKVml() {
  if (d_->form) {
    d_->form->disconnect();
    delete d_->form.data();
  }
}

QDialog* TVisualKVml::Form() const { return d_->form.data(); }
QWidget* TVisualKVml::Control(int32_t index) const {
  return d_->Valid(index) ? d_->items[static_cast<size_t>(index)].control.data() : nullptr;
}
int32_t TVisualKVml::ItemCount() const { return static_cast<int32_t>(d_->items.size()); }
int32_t TVisualKVml::ModalResult() const { return d_->modalResult; }

int32_t TVisualKVml::Impl::FileDialog(int32_t kind, int32_t target, const std::string& title, const std::string& text1,
                                      const std::string& text0) {
  const int32_t targetKind = Kind(target);
  if (target != 0 && targetKind != kDlgEdit && targetKind != kDlgLabel) return -1;
  std::vector<DlgOption> options = DlgOptions(text1);
  for (const DlgOption& o : DlgOptions(text0)) options.push_back(o);
  FileDialogQuestion q{};
  q.kind = kind == kDlgSave ? FileDialogKind::Save : FileDialogKind::FileSelectOpen;
  q.title = title;
  q.filterIndex = 1;
  if (const DlgOption* o = FindOption(options, "filename")) q.fileName = o->value;
  if (const DlgOption* o = FindOption(options, "filter")) {
    q.filter = o->value;
    q.defaultExt = FilterDefaultExt(o->value);
  }
  std::string chosen;
  int32_t filterIndex = 1;
  if (!AskFileDialog(q, chosen, filterIndex)) return -1;
  fileName = chosen.substr(0, 255);
  if (target != 0) {
    QWidget* c = items[static_cast<size_t>(target)].control;
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(Q(fileName));
    if (auto* l = qobject_cast<QLabel*>(c)) l->setText(Q(fileName));
  }
  return target;
}

int32_t TVisualKVml::CreateItem(int32_t kind, int32_t parent, const std::string& text3, const std::string& text2,
                                int32_t left, int32_t top, int32_t width, int32_t height, const std::string& text1,
                                const std::string& text0) {
  Impl& d = *d_;
  const QString hint = Q(text2);
  const auto tip = [&hint](QWidget* w) {
    if (!hint.isEmpty()) w->setToolTip(hint);
  };
  const QRect bounds(left, top, width, height);
  switch (kind) {
    case kDlgForm: {
      if (d.form) return -1;
      auto* form = new QDialog(Shell().MainWidget(), Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                                 Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
      form->setWindowTitle(Q(text3));
      form->setAttribute(Qt::WA_DeleteOnClose, false);
      form->resize(std::max(width, 0), std::max(height, 0));
      if (left >= 0 && top >= 0) {
        form->move(left, top);
      } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
      }
      Impl* self = &d;
      QObject::connect(form, &QDialog::finished, form, [self](int) {
        const int32_t result = self->modalResult;
        self->modalResult = 0;
        self->Event(0, result, kDlgEventClosed);
      });
      d.form = form;
      return d.Add(kind, form, form);
    }
    case kDlgPages: {
      if (d.Kind(parent) != kDlgForm) return -1;
      QWidget* container = d.Parent(parent);
      auto* tabs = new QTabWidget(container);
      tabs->setGeometry(width < 0 || height < 0 ? container->rect() : bounds);
      return d.Add(kind, tabs, tabs);
    }
    case kDlgTab: {
      if (d.Kind(parent) != kDlgPages) return -1;
      auto* tabs = qobject_cast<QTabWidget*>(d.items[static_cast<size_t>(parent)].control.data());
      if (!tabs) return -1;
      auto* page = new QWidget;
      tabs->addTab(page, Q(text3));
      tabs->setTabToolTip(tabs->indexOf(page), hint);
      return d.Add(kind, page, page);
    }
    case kDlgOpen:
    case kDlgSave: return d.FileDialog(kind, parent, text3, text1, text0);
    default: break;
  }

  QWidget* container = d.Parent(parent);
  if (!container) return -1;
  QWidget* control = nullptr;
  switch (kind) {
    case kDlgLabel: {
      auto* label = new QLabel(Q(text3), container);
      label->setAutoFillBackground(false);
      label->setGeometry(bounds);
      control = label;
      break;
    }
    case kDlgEdit: {
      auto* edit = new QLineEdit(Q(text3), container);
      edit->setGeometry(bounds);
      control = edit;
      break;
    }
    case kDlgButton: {
      auto* button = new QPushButton(Q(text3), container);
      button->setGeometry(bounds);
      control = button;
      break;
    }
    case kDlgCheck: {
      auto* check = new QCheckBox(Q(text3), container);
      const std::vector<DlgOption> options = DlgOptions(text1);
      const DlgOption* checked = FindOption(options, "checked");
      check->setChecked(checked && checked->value == "true");
      check->setGeometry(left, top, width, check->sizeHint().height());
      control = check;
      break;
    }
    case kDlgImage: {
      QPixmap picture;
      if (!picture.load(Q(text3))) return -1;
      auto* image = new QLabel(container);
      image->setPixmap(picture);
      if (width < 0 && height < 0) {
        image->setScaledContents(true);
        image->setGeometry(container->rect());
      } else if (width < 0 || height < 0) {
        image->setGeometry(left, top, picture.width(), picture.height());
      } else {
        image->setScaledContents(true);
        image->setGeometry(bounds);
      }
      control = image;
      break;
    }
    case kDlgList: {
      auto* list = new QListWidget(container);
      list->setGeometry(bounds);
      control = list;
      break;
    }
    case kDlgCombo: {
      auto* combo = new QComboBox(container);
      combo->setEditable(true);
      if (!text1.empty()) combo->setEditText(Q(text1));
      combo->setGeometry(left, top, width, combo->sizeHint().height());
      control = combo;
      break;
    }
    default: return -1;
  }
  tip(control);
  const int32_t index = d.Add(kind, container, control);
  Impl* self = &d;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [self, edit, index] {
      if (!edit->isModified()) return;
      edit->setModified(false);
      self->Event(index, kDlgEdit, kDlgEventEdited);
    });
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    const std::vector<DlgOption> options = DlgOptions(text1);
    if (const DlgOption* mr = FindOption(options, "modalresult")) {
      const int32_t result = mr->value == "mrok" ? platform::kMrOk : mr->value == "mrcancel" ? platform::kMrCancel : platform::kMrNone;
      QObject::connect(button, &QPushButton::clicked, button, [self, result] {
        self->modalResult = result;
        if (self->form) self->form->done(result);
      });
    } else if (text1.find_first_not_of(' ') == std::string::npos) {
      QObject::connect(button, &QPushButton::clicked, button,
                       [self, index] { self->Event(index, kDlgButton, kDlgEventClicked); });
    }
  } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
    QObject::connect(check, &QCheckBox::clicked, check,
                     [self, index] { self->Event(index, kDlgCheck, kDlgEventClicked); });
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    QObject::connect(combo, &QComboBox::activated, combo,
                     [self, index] { self->Event(index, kDlgCombo, kDlgEventClicked); });
  }
  return index;
}

std::string TVisualKVml::GetItemValue(int32_t index) const {
  const Impl& d = *d_;
  if (index == 0) return d.fileName;
  if (index == -1) return d.fileName2;
  QWidget* c = Control(index);
  if (auto* e = qobject_cast<QLineEdit*>(c)) return S(e->text());
  if (auto* k = qobject_cast<QCheckBox*>(c)) return k->isChecked() ? "1" : "0";
  if (auto* b = qobject_cast<QComboBox*>(c)) return S(b->currentText());
  return {};
}

bool TVisualKVml::SetItemValue(int32_t index, const std::string& text) {
  QWidget* c = Control(index);
  switch (d_->Kind(index)) {
    case kDlgEdit:
      if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(Q(text));
        return true;
      }
      return false;
    case kDlgLabel:
      if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(Q(text));
        return true;
      }
      return false;
    case kDlgCheck: {
      auto* k = qobject_cast<QCheckBox*>(c);
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      if (!k || text.empty() || (end && *end != 0)) return false;
      k->setChecked(n != 0);
      return true;
    }
    case kDlgList:
      if (auto* l = qobject_cast<QListWidget*>(c)) {
        auto* item = new QListWidgetItem(Q(text), l);
        // Lines grow with the form's pixels per inch, as the program's own lists do.
        item->setSizeHint(QSize(0, DpiItemHeight(l->fontMetrics().height(), l->window())));
        return true;
      }
      return false;
    case kDlgCombo:
      if (auto* b = qobject_cast<QComboBox*>(c)) {
        b->addItem(Q(text));
        return true;
      }
      return false;
    default: return false;
  }
}

bool TVisualKVml::ShowDialog(Callback callback) {
  if (!callback || !d_->form) return false;
  d_->callback = callback;
  d_->form->show();
  return true;
}

// ---- the macro's dialog session -----------------------------------------------------------------

namespace {

struct DialogSession {
  std::unique_ptr<TVisualKVml> dialog;
  std::vector<QPointer<QWidget>> disabled;
  int hookMode = 0;
  bool hookTaken = false;
  int32_t mailbox[4] = {};
  bool mailboxSet = false;
};

DialogSession& Session() {
  static DialogSession session;
  return session;
}

void MailboxEvent(int32_t index, int32_t kindOrResult, int32_t code, char ch) {
  DialogSession& s = Session();
  if (!s.mailboxSet || !EvmRegs.evm_memory) return;
  evm_wrint(s.mailbox[0], static_cast<int16_t>(index));
  evm_wrint(s.mailbox[1], static_cast<int16_t>(kindOrResult));
  evm_wrint(s.mailbox[2], static_cast<int16_t>(code));
  evm_wrchar(s.mailbox[3], ch);
}

void GiveBackWindows(DialogSession& s) {
  for (const QPointer<QWidget>& w : s.disabled)
    if (w) w->setEnabled(true);
  s.disabled.clear();
  if (s.hookTaken) {
    if (s.hookMode == 1) SetAppMessageHook(true);
    else if (s.hookMode == 2) SetAppMessageHook(false);
    s.hookTaken = false;
  }
}

// The message dialog's plain type: no icon, the program's caption.
constexpr int kPlainBox = 4;

std::string PopText(const EvmStringArg& s) { return StrOemToAnsi(evm_rdstr(s.address, 255)); }

}  // namespace

TVisualKVml* MacroDialog() { return Session().dialog.get(); }

void MacroDialogRelease() {
  DialogSession& s = Session();
  const bool had = s.dialog != nullptr;
  s.dialog.reset();
  GiveBackWindows(s);
  s.mailboxSet = false;
  if (had)
    if (QWidget* main = Shell().MainWidget()) main->activateWindow();
}

void op_showmsg(int32_t& /*menu*/) {
  const int32_t address = evm_poplong();
  const std::string text = evm_rdstr(address, 255);
  platform::ShowMessageDialog(text, platform::kMtInformation, platform::kMbOK);
}

void op_msgdlg(int32_t& /*menu*/) {
  const int16_t buttons = evm_popint();
  const int16_t type = evm_popint();
  const int32_t address = evm_poplong();
  std::string text = evm_rdstr(address, 255);
  if (EvmRegs.evm_errorshown) return;
  if (text.empty()) text = kDlgMissingText;
  const int set = buttons == 1 ? platform::kMbYesNoCancel : buttons == 3 ? (platform::kMbAbort | platform::kMbRetry | platform::kMbIgnore) : (platform::kMbOK | platform::kMbCancel);
  const int kindOf = type == 1 ? platform::kMtWarning : type == 3 ? platform::kMtInformation : type == 4 ? platform::kMtConfirmation
                                                         : type == 5 ? kPlainBox : platform::kMtError;
  int16_t answer = 8;
  switch (platform::ShowMessageDialog(text, kindOf, set)) {
    case platform::kMrYes: answer = 1; break;
    case platform::kMrNo: answer = 2; break;
    case platform::kMrCancel: answer = 3; break;
    case platform::kMrOk: answer = 4; break;
    case platform::kMrAbort: answer = 5; break;
    case platform::kMrRetry: answer = 6; break;
    case platform::kMrIgnore: answer = 7; break;
    default: break;
  }
  evm_pushint(answer);
}

void op_dlgitem(int32_t& /*menu*/) {
  const EvmStringArg s0 = evm_popstrarg();
  const EvmStringArg s1 = evm_popstrarg();
  const int16_t height = evm_popint();
  const int16_t width = evm_popint();
  const int16_t top = evm_popint();
  const int16_t left = evm_popint();
  const EvmStringArg s2 = evm_popstrarg();
  const EvmStringArg s3 = evm_popstrarg();
  const int16_t parent = evm_popint();
  const int16_t kind = evm_popint();
  if (EvmRegs.evm_errorshown) return;
  int32_t index = -1;
  if (TVisualKVml* dialog = MacroDialog())
    index = dialog->CreateItem(kind, parent, PopText(s3), PopText(s2), left, top, width, height, PopText(s1),
                               PopText(s0));
  evm_pushint(static_cast<int16_t>(index));
}

void op_dlgget(int32_t& /*menu*/) {
  const EvmStringArg value = evm_popstrarg();
  const int16_t index = evm_popint();
  if (EvmRegs.evm_errorshown) return;
  const TVisualKVml* dialog = MacroDialog();
  const std::string text = dialog ? StrAnsiToOem(dialog->GetItemValue(index)) : std::string();
  int32_t width = 81;
  if (value.capacity() > 0) width = std::min(width, value.capacity());
  evm_wrstr(value.address, text, width);
  evm_pushbool(!text.empty());
}

void op_dlgset(int32_t& /*menu*/) {
  const EvmStringArg s = evm_popstrarg();
  const int16_t index = evm_popint();
  if (EvmRegs.evm_errorshown) return;
  TVisualKVml* dialog = MacroDialog();
  evm_pushbool(dialog && dialog->SetItemValue(index, PopText(s)));
}

void op_dlgshow(int32_t& /*menu*/) {
  DialogSession& s = Session();
  const bool shown = s.dialog && s.dialog->ShowDialog(&MailboxEvent);
  if (shown) {
    if (!s.hookTaken) {
      s.hookMode = AppMessageHookMode();
      s.hookTaken = true;
      RemoveAppMessageHook();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == s.dialog->Form() || !w->isEnabled()) continue;
      w->setEnabled(false);
      s.disabled.emplace_back(w);
    }
    QCoreApplication::processEvents();
  }
  evm_pushbool(shown);
}

void op_dlgcreate(int32_t& /*menu*/) {
  // A dialog the macro made before is freed first, its windows given back.
  MacroDialogRelease();
  Session().dialog = std::make_unique<TVisualKVml>();
}

void op_dlgfree(int32_t& /*menu*/) { MacroDialogRelease(); }

void op_dlgpoll(int32_t& /*menu*/) {
  DialogSession& s = Session();
  int32_t addresses[4];
  for (int i = 3; i >= 0; --i) addresses[i] = evm_poplong();
  if (EvmRegs.evm_errorshown) return;
  std::copy(addresses, addresses + 4, s.mailbox);
  s.mailboxSet = true;
  QCoreApplication::processEvents();
}

}  // namespace krvn
