#include "lumbrix/ui/page_support.h"

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

GraphicsPanel* pageView() {
  MainWindowInterface* mw = state().mainWindow;
  return mw ? mw->graphicsPanel() : nullptr;
}

bool viewHasLights(const GraphicsPanel* view) { return view && view->modelImported(); }

QWidget* pageDialogParent() { return state().mainWindow; }

QString pageText(int n) {
  const PluginConfig* config = state().config;
  return config && config->messageCount() > 0 ? config->message(n).text() : QString();
}

QString pageTip(int n) {
  const PluginConfig* config = state().config;
  return config && config->messageCount() > 0 ? config->message(n).tip() : QString();
}

QString pageLabel(int n) { return pageText(n) + QLatin1Char(':'); }

QString pageImageFile(const QString& name) {
  const PluginConfig* config = state().config;
  return config ? config->supportFile(QStringLiteral("Images/") + name) : name;
}

QIcon pageIcon(const QString& name) { return QIcon(pageImageFile(name)); }

double pageLengthFactor() {
  const PluginConfig* config = state().config;
  return config ? config->lengthFactor() : 384.0;
}

QString pageLengthUnitLabel() {
  const PluginConfig* config = state().config;
  return config ? config->lengthUnitLabel() : QString();
}

QString colourStyleSheet(const QColor& c) { return QStringLiteral("background-color: ") + c.name(); }

QString pageNumber(double v) { return QString::number(v, 'g', 6); }

}  // namespace lumbrix
