#include "controls/message_dialogs.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <memory>

#include "core/messages.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

using platform::Cp1252ToQString;

// The dialog font, program-wide.
QFont DialogFont() {
  QFont f(QStringLiteral("Segoe UI"));
  f.setPointSize(9);
  return f;
}

// Dialog units: quarters of the average character width, eighths of the
// text height.
struct BaseUnit {
  explicit BaseUnit(const QFont& font) {
    const QFontMetrics fm(font);
    avgWidth = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    height = fm.height();
  }
  int x(int units) const { return units * avgWidth / 4; }
  int y(int units) const { return units * height / 8; }
  int avgWidth = 0;
  int height = 0;
};

struct ButtonDef {
  int captionMsg;
  int result;
};
// In the order they are shown; bit n of a button set is entry n.
constexpr ButtonDef kButtons[] = {
    {4522, platform::kMrYes},   {4523, platform::kMrNo},       {4520, platform::kMrOk},
    {4521, platform::kMrCancel}, {4524, platform::kMrAbort},   {4525, platform::kMrRetry},
    {4526, platform::kMrIgnore}, {4527, platform::kMrAll},     {4528, platform::kMrNoToAll},
    {4529, platform::kMrYesToAll}, {4530, platform::kMrNone}};

QStyle::StandardPixmap IconOf(int type) {
  switch (type) {
    case platform::kMtError: return QStyle::SP_MessageBoxCritical;
    case platform::kMtInformation: return QStyle::SP_MessageBoxInformation;
    case platform::kMtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxWarning;
  }
}

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// A closed dialog without a button of its own (Escape, the window's close
// box) answers Cancel.
int ResultOf(int code) { return code == QDialog::Rejected ? platform::kMrCancel : code; }

}  // namespace

int BuildMessageDialog(const std::string& text, int type, int buttons, int left, int top, int helpContext) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return platform::HeadlessAnswer(buttons);
  auto dlg = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowCloseButtonHint);
  dlg->setObjectName(QStringLiteral("MessageDialog"));
  dlg->setFont(DialogFont());
  dlg->setProperty("helpContext", helpContext);
  const BaseUnit u(dlg->font());
  const int hMargin = u.x(8), vMargin = u.y(6), hSpacing = u.x(8), vSpacing = u.y(8);
  const int buttonWidth = u.x(55), buttonHeight = u.y(16), buttonSpacing = u.x(8);

  const QString qtext = Cp1252ToQString(text);
  const QRect screen = ScreenRect();
  const QRect textRect = QFontMetrics(dlg->font())
                             .boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, qtext);
  const int iconSize = 32 * dlg->logicalDpiX() / 96;
  int clientWidth = textRect.width() + iconSize + hSpacing + 2 * hMargin;
  const int textHeight = std::max(textRect.height(), iconSize);
  const int clientHeight = textHeight + buttonHeight + vSpacing + 2 * vMargin;

  const int safeType = type >= 0 && type <= 3 ? type : 0;
  dlg->setWindowTitle(Cp1252ToQString(msg_get(4531 + safeType)));

  auto* icon = new QLabel(dlg.get());
  icon->setObjectName(QStringLiteral("Image"));
  icon->setPixmap(dlg->style()->standardIcon(IconOf(safeType)).pixmap(iconSize, iconSize));
  icon->setGeometry(hMargin, vMargin, iconSize, iconSize);

  auto* label = new QLabel(qtext, dlg.get());
  label->setObjectName(QStringLiteral("Message"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(hMargin + iconSize + hSpacing, vMargin, textRect.width(), textRect.height());

  std::vector<QPushButton*> row;
  for (int bit = 0; bit < 11; ++bit) {
    if (!(buttons & (1 << bit))) continue;
    auto* b = new QPushButton(Cp1252ToQString(msg_get(kButtons[bit].captionMsg)), dlg.get());
    b->setAutoDefault(false);
    b->setProperty("modalResult", kButtons[bit].result);
    const int result = kButtons[bit].result;
    QDialog* d = dlg.get();
    QObject::connect(b, &QPushButton::clicked, d, [d, result] { d->done(result == 0 ? -1 : result); });
    row.push_back(b);
  }
  const int n = static_cast<int>(row.size());
  const int total = n * buttonWidth + std::max(0, n - 1) * buttonSpacing;
  if (clientWidth - 2 * hMargin < total) clientWidth = total + 2 * hMargin;
  int x = (clientWidth - total) / 2;
  for (QPushButton* b : row) {
    b->setGeometry(x, vMargin + textHeight + vSpacing, buttonWidth, buttonHeight);
    x += buttonWidth + buttonSpacing;
  }
  dlg->setFixedSize(clientWidth, clientHeight);
  if (left < 0 || top < 0)
    dlg->move(screen.center() - QPoint(clientWidth / 2, clientHeight / 2));
  else
    dlg->move(left, top);
  const int code = dlg->exec();
  // Help (result 0 in the table) closes with -1 so that it is not taken for Escape.
  return code == -1 ? platform::kMrNone : ResultOf(code);
}

bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  auto dlg = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowCloseButtonHint);
  dlg->setObjectName(QStringLiteral("InputQueryDialog"));
  dlg->setWindowTitle(Cp1252ToQString(caption));
  const BaseUnit u(dlg->font());
  dlg->setFixedSize(u.x(180), u.y(63));

  auto* label = new QLabel(Cp1252ToQString(prompt), dlg.get());
  label->move(u.x(8), u.y(8));
  label->adjustSize();
  auto* edit = new QLineEdit(Cp1252ToQString(value), dlg.get());
  edit->setObjectName(QStringLiteral("Edit"));
  edit->setMaxLength(255);
  edit->setGeometry(u.x(8), u.y(19), u.x(164), edit->sizeHint().height());
  edit->selectAll();
  auto* ok = new QPushButton(Cp1252ToQString(msg_get(4520)), dlg.get());
  ok->setObjectName(QStringLiteral("OK"));
  ok->setGeometry(u.x(34), u.y(41), u.x(55), u.y(16));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Cp1252ToQString(msg_get(4521)), dlg.get());
  cancel->setObjectName(QStringLiteral("Cancel"));
  cancel->setGeometry(u.x(34 + 55 + 8), u.y(41), u.x(55), u.y(16));
  QObject::connect(ok, &QPushButton::clicked, dlg.get(), &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dlg.get(), &QDialog::reject);
  const QRect screen = ScreenRect();
  dlg->move(screen.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
  edit->setFocus();
  if (dlg->exec() != QDialog::Accepted) return false;
  value = platform::QStringToCp1252(edit->text());
  return true;
}

void ShowApplicationException(const std::string& text) {
  platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK);
}

}  // namespace krvn
