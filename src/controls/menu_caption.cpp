#include "controls/menu_caption.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <algorithm>

#include "platform/qt_text.h"

namespace krvn {

using platform::Cp1252ToQString;

std::string WithoutBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

int ShortcutValue(const std::string& text) {
  if (text.empty()) return 0;
  const QKeySequence seq = QKeySequence::fromString(Cp1252ToQString(text), QKeySequence::PortableText);
  if (seq.count() != 1) return 0;
  return seq[0].toCombined();
}

void SetMenuCaption(QAction* item, const std::string& text) {
  if (!item) return;
  const size_t bar = text.find('|');
  item->setText(Cp1252ToQString(text.substr(0, bar)));
  if (bar == std::string::npos) return;
  const std::string key = WithoutBlanks(text.substr(bar + 1));
  const int shortcut = key.size() == 1 ? ShortcutValue("Ctrl+" + key) : ShortcutValue(key);
  item->setShortcut(shortcut ? QKeySequence(QKeyCombination::fromCombined(shortcut)) : QKeySequence());
}

}  // namespace krvn
