#include "lumbrix/tools/tool_support.h"

#include <QFileInfo>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

// The characters Windows-1252 holds at 0x80..0x9F; 0 where it holds none.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char hostByte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

MessageEntry toolMessage(int n) {
  const PluginConfig* config = state().config;
  if (config && config->messageCount() > 0) return config->message(n);
  return MessageEntry(n, QString(), QString());
}

QString toolImagePath(const QString& file) {
  const PluginConfig* config = state().config;
  if (!config) return QString();
  return config->pluginDir().canonicalPath() + QStringLiteral("/Support Files/Images/") + file;
}

QIcon toolIcon(const QString& file) {
  const QString path = toolImagePath(file);
  return !path.isEmpty() && QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

GraphicsPanel* toolView() {
  const MainWindowInterface* mw = mainWindowPtr();
  return mw ? mw->graphicsPanel() : nullptr;
}

std::string toHostText(const QString& text, size_t maxBytes) {
  std::string out;
  for (char32_t c : text.toUcs4()) {
    if (out.size() >= maxBytes) break;
    out.push_back(hostByte(c));
  }
  return out;
}

}  // namespace lumbrix
