#include "dialogs/config/config_routines.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

#include "core/ini_file.h"
#include "core/messages.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

class PanelClickFilter : public QObject {
 public:
  PanelClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      fn_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> fn_;
};

}  // namespace

void OnPanelClick(QWidget* panel, std::function<void()> fn) {
  if (panel) panel->installEventFilter(new PanelClickFilter(panel, std::move(fn)));
}

void AnyComboExitVerify(QComboBox& combo) {
  const QString text = combo.currentText();
  const int at = combo.findText(text, Qt::MatchFixedString);
  if (at >= 0) {
    combo.setCurrentIndex(at);
    combo.setEditText(combo.itemText(at));
    return;
  }
  const int before = combo.currentIndex();
  if (before >= 0 && before < combo.count()) {
    combo.setEditText(combo.itemText(before));
    return;
  }
  if (combo.count() <= 1) {
    combo.setCurrentIndex(-1);
    combo.setEditText(QString());
    return;
  }
  combo.setCurrentIndex(0);
  combo.setEditText(combo.itemText(0));
}

void IniValuesOnly(std::vector<std::string>& list) {
  for (size_t i = list.size(); i-- > 0;) {
    const size_t eq = list[i].find('=');
    if (eq == std::string::npos) continue;
    list[i].erase(0, eq + 1);
    if (list[i].empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string FontStyleText(const QFont& font) {
  if (font.bold() && font.italic()) return "BOLD ITALIC";
  if (font.bold()) return "BOLD";
  if (font.italic()) return "ITALIC";
  return "";
}

void SetFontStyleText(QFont& font, const std::string& style) {
  const QString s = platform::Cp1252ToQString(style).trimmed().toUpper();
  font.setBold(s == QLatin1String("BOLD") || s == QLatin1String("BOLD ITALIC"));
  font.setItalic(s == QLatin1String("ITALIC") || s == QLatin1String("BOLD ITALIC"));
}

void ShowFontCaption(QFont& font, QFrame& panel, QLabel& caption, bool withStyle) {
  font.setUnderline(false);
  font.setStrikeOut(false);
  if (!withStyle) {
    font.setBold(false);
    font.setItalic(false);
  }
  std::string text = msg_get(3936) + platform::QStringToCp1252(font.family()) + "\n" + msg_get(3937) +
                     std::to_string(font.pointSize());
  if (withStyle) {
    const std::string style = FontStyleText(font);
    text += msg_get(3938) + (style.empty() ? std::string("REGULAR") : style);
  }
  panel.setFont(font);
  caption.setText(platform::Cp1252ToQString(text));
}

void WriteFontSection(TKVIniFile& ini, const std::string& section, const QFont& font) {
  ini.WriteString(section, "FONTNAME", platform::QStringToCp1252(font.family()));
  ini.WriteInteger(section, "POINT_SIZE", font.pointSize());
  ini.WriteString(section, "STYLE", FontStyleText(font));
}

QFont ReadFontSection(const TKVIniFile& ini, const std::string& section, const QFont& def) {
  QFont f = def;
  const std::string name = ini.ReadString(section, "FONTNAME", "");
  if (!name.empty()) f.setFamily(platform::Cp1252ToQString(name));
  const int32_t size = ini.ReadInteger(section, "POINT_SIZE", def.pointSize());
  if (size > 0) f.setPointSize(size);
  if (ini.ValueExists(section, "STYLE")) SetFontStyleText(f, ini.ReadString(section, "STYLE", ""));
  return f;
}

QGridLayout* ScrollingPageGrid(QWidget* page, QWidget*& body) {
  auto* outer = new QVBoxLayout(page);
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  body = new QWidget(scroll);
  auto* grid = new QGridLayout(body);
  scroll->setWidget(body);
  return grid;
}

QGroupBox* PageGroup(QWidget* body, QGridLayout* grid, const QString& caption, int row, int col, int span) {
  auto* g = new QGroupBox(caption, body);
  grid->addWidget(g, row, col, 1, span);
  new QVBoxLayout(g);
  return g;
}

void ScrollDownOnly(QWidget* body) {
  QScrollArea* scroll = nullptr;
  for (QWidget* w = body->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
  if (!scroll) return;
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(body->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                          2 * scroll->frameWidth());
}

}  // namespace krvn
