#include "shell/function_key_column.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <cmath>
#include <sstream>

#include "commands/shell_services.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "platform/qt_text.h"
#include "shell/classic_interface.h"
#include "shell/label_file_editor.h"
#include "shell/main_window.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

// The modifiers held when the button being clicked was released.
Qt::KeyboardModifiers g_releaseMods;
bool g_inRelease = false;

constexpr int32_t kExitCode = 349;
constexpr int32_t kCloseCode = 348;
constexpr int32_t kLabelCloseProgram = 241;

// Rounds a*b/c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Halves to the even neighbour, as device sizes round.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QString ColorName(const QColor& c) { return c.name(); }

TBKorvaneMenu* ColumnOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* column = dynamic_cast<TBKorvaneMenu*>(p)) return column;
  return nullptr;
}

// The client area: a right-button release anywhere on it, also over a
// hidden key, is the exit key. A Shift+click on the caption opens the
// label-file editor on the current menu's label.
class ColumnClient : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    TBKorvaneMenu* column = ColumnOf(this);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && column &&
        column->LevelLabel()->geometry().contains(event->position().toPoint()))
      GetLabelFileEditor().EditLabel(lbl_level_num());
    fkey_mouse_up_any(event->button());
  }
};

}  // namespace

std::string fkey_name(int key) {
  if (key < 1 || key > kLabelKeyCount) return {};
  const char prefix = key <= 10 ? 'F' : 'S';
  const int digit = (key - 1) % 10 + 1;
  return std::string(1, prefix) + static_cast<char>('0' + digit % 10);
}

int32_t fkey_code(int key) { return key <= 10 ? 314 + key : 329 + key; }

void fkey_mouse_up_any(Qt::MouseButton which) {
  if (which == Qt::RightButton) CommandShell().DispatchKey(kExitCode);
}

// ---- buttons ----------------------------------------------------------------------------------

TColorSpeedButton::TColorSpeedButton(QWidget* parent, int32_t tag, int32_t groupIndex)
    : QToolButton(parent), tag_(tag), group_(groupIndex) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TColorSpeedButton::SetPressedLook(bool down) { setChecked(down); }

void TColorSpeedButton::SetStyleColors(const ButtonStyleColors& c, bool flat) {
  colors_ = c;
  const auto prop = [](const char* name, const QColor& color) {
    return color.isValid() ? QStringLiteral("%1:%2;").arg(QLatin1String(name), ColorName(color)) : QString();
  };
  const QString light = c.top.isValid() ? ColorName(c.top) : QStringLiteral("palette(light)");
  const QString shadow = c.bottom.isValid() ? ColorName(c.bottom) : QStringLiteral("palette(shadow)");
  const QString raised = QStringLiteral("border-color:%1 %2 %2 %1;").arg(light, shadow);
  const QString sunken = QStringLiteral("border-color:%2 %1 %1 %2;").arg(light, shadow);
  const QString sheet =
      QStringLiteral("QToolButton{%1%2border:1px solid;%3padding:0px 2px;}"
                     "QToolButton:checked{%4%5}"
                     "QToolButton:hover{%6%7%8}")
          .arg(prop("color", c.text), prop("background-color", c.up),
               flat ? QStringLiteral("border-color:transparent;") : raised,
               prop("background-color", c.down.isValid() ? c.down : c.up), sunken, prop("color", c.hotText),
               prop("background-color", c.hot), raised);
  const std::string key = sheet.toStdString();
  if (key == sheetKey_) return;
  sheetKey_ = key;
  setStyleSheet(sheet);
}

void TColorSpeedButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  wasDown_ = isChecked();
  // The press happens over the button: it counts as entered even when the
  // button appeared under a cursor that has not moved since.
  if (TBKorvaneMenu* column = ColumnOf(this)) column->fkey_mouse_enter(this);
}

void TColorSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool over = rect().contains(event->position().toPoint());
  g_releaseMods = event->modifiers();
  g_inRelease = true;
  if (TBKorvaneMenu* column = ColumnOf(this)) column->fkey_mouse_up(this, event->button(), wasDown_, over);
  g_inRelease = false;
}

void TColorSpeedButton::enterEvent(QEnterEvent* event) {
  QToolButton::enterEvent(event);
  if (TBKorvaneMenu* column = ColumnOf(this)) column->fkey_mouse_enter(this);
}

void TColorSpeedButton::leaveEvent(QEvent* event) {
  QToolButton::leaveEvent(event);
  if (TBKorvaneMenu* column = ColumnOf(this)) column->fkey_mouse_leave(this);
}

void TColorSpeedButton::keyPressEvent(QKeyEvent* event) { event->ignore(); }

bool TColorSpeedButton::event(QEvent* event) {
  // A running macro may keep the labels' hints from covering what it shows.
  if (event->type() == QEvent::ToolTip && !Macros().HintsAllowed()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QToolButton::event(event);
}

// ---- the column -------------------------------------------------------------------------------

TBKorvaneMenu::TBKorvaneMenu(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("TBKorvaneMenu"));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  // It may be dragged to the other side, but never closed.
  setFeatures(QDockWidget::DockWidgetMovable);
  client_ = new ColumnClient(this);
  client_->setObjectName(QStringLiteral("KorvaneMenuClient"));
  level_ = new QLabel(client_);
  level_->setObjectName(QStringLiteral("LblKorvaneMenu"));
  level_->setTextFormat(Qt::PlainText);
  level_->setAttribute(Qt::WA_TransparentForMouseEvents);
  fkey_controls_create();
  setWidget(client_);
}

void TBKorvaneMenu::fkey_controls_create() {
  for (int key = 1; key <= kLabelKeyCount; ++key) {
    if (!names_[key - 1]) {
      auto* name = new QLabel(Cp1252ToQString(fkey_name(key)), client_);
      name->setObjectName(QStringLiteral("LblKey%1").arg(key));
      name->setAttribute(Qt::WA_TransparentForMouseEvents);
      names_[key - 1] = name;
    }
    if (!buttons_[key - 1]) {
      auto* button = new TColorSpeedButton(client_, fkey_code(key), 0);
      button->setObjectName(QStringLiteral("BtnKey%1").arg(key));
      buttons_[key - 1] = button;
    }
    names_[key - 1]->hide();
    buttons_[key - 1]->hide();
  }
  if (&CurrentLabelSink() == static_cast<LabelSink*>(this)) {
    Lblsinit();
    lblson(false);
  }
}

void TBKorvaneMenu::fkey_controls_free() {
  for (int key = 1; key <= kLabelKeyCount; ++key) {
    delete names_[key - 1];
    names_[key - 1] = nullptr;
    delete buttons_[key - 1];
    buttons_[key - 1] = nullptr;
  }
}

QSize font_text_extent(const QFont& font, const QString& text) {
  // Measured for the main window's screen, or the primary one before it.
  QWidget* main = MainWindow();
  const QFontMetrics fm = main ? QFontMetrics(font, main) : QFontMetrics(font);
  return fm.size(Qt::TextSingleLine, text);
}

TBKorvaneMenu::~TBKorvaneMenu() {
  if (&CurrentLabelSink() == static_cast<LabelSink*>(this)) SetLabelSink(nullptr);
  fkey_controls_free();
}

TColorSpeedButton* TBKorvaneMenu::Button(int key) const {
  return key >= 1 && key <= kLabelKeyCount ? buttons_[key - 1] : nullptr;
}

QLabel* TBKorvaneMenu::KeyName(int key) const {
  return key >= 1 && key <= kLabelKeyCount ? names_[key - 1] : nullptr;
}

QSize TBKorvaneMenu::fkey_button_size() const {
  const QFontMetrics fm(menuFont_);
  int widest = 0;
  int height = fm.height();
  for (const LabelListRow& row : lbl_list_fill(false)) {
    const int w = fm.horizontalAdvance(Cp1252ToQString(lbl_caption(row.number)));
    if (w > widest) {
      widest = w;
      height = fm.height();
    }
  }
  const int extraW = Read_Ini_Integer("MenuBtn", "BTN_WIDTH", 12);
  const int extraH = Read_Ini_Integer("MenuBtn", "BTN_HEIGHT", 0);
  return QSize(extraW + RoundEven(widest * 1.03), extraH + RoundEven(height * 1.1));
}

void TBKorvaneMenu::fkey_column_build() {
  GuiColors& colors = GuiColorSettings();
  client_->setUpdatesEnabled(false);
  // 1: the menu font at the window's pixels per inch.
  menuFont_ = gui_font_load("MenuBtn");
  int points = Read_Ini_Integer("MenuBtn", "Point_Size", GuiIconPointSize());
  if (points <= 0) points = 8;
  const int ppi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  menuFont_.setPixelSize(std::max(1, MulDiv(points, ppi, 72)));
  flat_ = !Read_Ini_Bool("MenuBtn", "Classic", false);
  const bool suppress = Read_Ini_Bool("MenuBtn", "SuppressLabels", false);

  // 2, 3: the key-name column and the button size.
  const QFontMetrics fm(menuFont_);
  const int nameWidth = suppress ? 0 : fm.horizontalAdvance(QStringLiteral("FM"));
  int top = fm.height() + 2;
  const QSize size = fkey_button_size();
  const int spacing = Read_Ini_Integer("MenuBtn", "BTN_SPACING", 1);

  // 4: the menu-level caption.
  QFont bold = menuFont_;
  bold.setBold(true);
  level_->setFont(bold);
  QPalette levelPalette = level_->palette();
  levelPalette.setColor(QPalette::WindowText, colors.plain.text);
  level_->setPalette(levelPalette);
  level_->move(nameWidth + 6, 0);
  level_->adjustSize();

  // 5: the rows.
  for (int key = 1; key <= kLabelKeyCount; ++key) {
    QLabel* name = names_[key - 1];
    name->setFont(menuFont_);
    QPalette p = name->palette();
    p.setColor(QPalette::WindowText, colors.functionKey);
    name->setPalette(p);
    name->move(2, top);
    name->adjustSize();
    TColorSpeedButton* button = buttons_[key - 1];
    button->setGeometry(nameWidth + 2, top, size.width(), size.height());
    button->setFont(menuFont_);
    top += size.height() + spacing;
  }

  // 6, 7: the width, then the classic interface below the rows.
  const int clientWidth = nameWidth + 2 + size.width() + 2;
  classic_.reset();
  client_->setFixedWidth(clientWidth);
  classic_ = std::make_unique<TClassicInterface>(*this, clientWidth, flat_, 2, top);

  // 8: the height, which is also the least the window may have.
  const int height = classic_->Height() > top ? classic_->Height() + 2 : top + 2;
  client_->setMinimumHeight(height);
  client_->resize(clientWidth, std::max(client_->height(), height));
  client_->setUpdatesEnabled(true);

  // 10: tooltips.
  QFont tip = QApplication::font();
  const int tipPoints = Read_Ini_Integer("Hints", "Point_Size", RoundEven(GuiIconPointSize() * 0.8));
  if (tipPoints > 0) tip.setPixelSize(std::max(1, MulDiv(tipPoints, ppi, 72)));
  QToolTip::setFont(tip);
  QPalette tipPalette = QToolTip::palette();
  tipPalette.setColor(QPalette::ToolTipBase, colors.hintColor);
  QToolTip::setPalette(tipPalette);

  // The keys take the new fonts and colours.
  lblson(false);
}

void TBKorvaneMenu::beginUpdate() {
  if (updateDepth_++ == 0) client_->setUpdatesEnabled(false);
}

void TBKorvaneMenu::endUpdate(bool repaint) {
  if (updateDepth_ > 0 && --updateDepth_ == 0) client_->setUpdatesEnabled(true);
  if (repaint) client_->repaint();
}

void TBKorvaneMenu::showKey(int key, const KeyButton& b) {
  TColorSpeedButton* button = Button(key);
  if (!button) return;
  const GuiColors& colors = GuiColorSettings();
  const uint8_t style = LabelStyle(b.state);
  ButtonStyleColors c = colors.plain;
  bool pressed = false;
  QFont font = menuFont_;
  switch (style) {
    case kLblOn: c = colors.on; pressed = true; break;
    case kLblOff: c = colors.off; break;
    case kLblSpecial: c = colors.special; pressed = true; break;
    case kLblTitle:
      c.text = QColor(0, 128, 128);
      c.hotText = colors.special.hotText;
      c.hot = colors.special.hot;
      font.setBold(true);
      font.setItalic(true);
      break;
    default: break;
  }
  font.setUnderline((b.state & kLblUnderline) != 0);
  QString text = Cp1252ToQString(b.caption);
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  button->setText(text);
  button->setProperty("caption", Cp1252ToQString(b.caption));
  button->setToolTip(b.hint.empty() ? QString() : Cp1252ToQString(b.hint));
  button->setFont(font);
  button->SetStyleColors(c, flat_);
  button->SetPressedLook(pressed);
  button->setVisible(b.visible);
  names_[key - 1]->setVisible(b.keyNameVisible);
}

void TBKorvaneMenu::setLevelCaption(const std::string& caption) {
  level_->setText(Cp1252ToQString(caption));
  level_->adjustSize();
  const int left = (client_->width() - level_->width()) / 2;
  level_->move(left, level_->y());
  // A state shows its caption once its keys are labelled.
  GetLabelFileEditor().RefreshInUse();
}

std::string TBKorvaneMenu::levelCaption() const { return QStringToCp1252(level_->text()); }

void TBKorvaneMenu::fkey_mouse_enter(TColorSpeedButton* button) {
  enteredTag_ = button->Tag();
  entered_ = true;
  // The preview window (when a command shows it) draws the style the key names.
  preview_show_style(QStringToCp1252(button->property("caption").toString()));
}

void TBKorvaneMenu::fkey_mouse_leave(TColorSpeedButton* /*button*/) {
  enteredTag_ = 0;
  entered_ = false;
}

void TBKorvaneMenu::fkey_mouse_up(TColorSpeedButton* button, Qt::MouseButton which, bool wasDown, bool over) {
  // The look belongs to the label state, not to the click.
  button->SetPressedLook(wasDown);
  if (which == Qt::LeftButton && over && entered_ && enteredTag_ == button->Tag()) fkey_click(button);
  fkey_mouse_up_any(which);
}

void TBKorvaneMenu::fkey_click(TColorSpeedButton* button) {
  const int32_t tag = button->Tag();
  if (tag == kCloseCode && button->property("caption").toString() == Cp1252ToQString(lbl_caption(kLabelCloseProgram))) {
    // The key offers to end the program: the main window's close asks as usual.
    if (TfTalvex* main = MainWindow()) main->close();
    lblson(false);
    return;
  }
  if (tag == 0) return;
  // Shift without Ctrl on a key opens the label-file editor on the key's
  // label instead of pressing the key.
  const Qt::KeyboardModifiers mods = g_inRelease ? g_releaseMods : QGuiApplication::keyboardModifiers();
  if (GetLabelFileEditor().Enabled() && (mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier))
    for (int key = 1; key <= kLabelKeyCount; ++key)
      if (buttons_[key - 1] == button) {
        GetLabelFileEditor().EditLabel(lbl_key_code(key));
        return;
      }
  CommandShell().DispatchKey(tag);
}

}  // namespace krvn
