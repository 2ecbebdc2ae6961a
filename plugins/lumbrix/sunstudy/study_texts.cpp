#include "lumbrix/sunstudy/study_texts.h"

#include <QVBoxLayout>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix::study {

MessageEntry message(int n) {
  const PluginConfig* config = state().config;
  if (config && config->messageCount() > 0) return config->message(n);
  return MessageEntry(n, QString(), QString());
}

QString text(int n) { return message(n).text(); }
QString label(int n) { return message(n).text() + QStringLiteral(":"); }
QString tip(int n) { return message(n).tip(); }

MainWindowInterface* mainWindow() { return state().mainWindow; }
GraphicsPanel* view() { return state().mainWindow ? state().mainWindow->graphicsPanel() : nullptr; }

void changeSettings(const std::function<void(SunStudySettings&)>& change) {
  GraphicsPanel* v = view();
  if (!v) return;
  SunStudySettings s = v->sunStudySettings();
  change(s);
  v->setSunStudySettings(s);
}

// The tabs name their pictures "images/..." while the folder on disk is
// "Images": the names are matched without regard to case.
QString supportPath(const QString& relative) {
  const PluginConfig* config = state().config;
  return config ? config->supportFile(relative) : QStringLiteral("/Support Files/") + relative;
}

QMessageBox::StandardButton warn(const QString& title, const QString& body, QMessageBox::StandardButtons buttons) {
  return QMessageBox::warning(mainWindow(), title, body, buttons);
}

QFrame* framedPanel(QWidget* tab) {
  auto* frame = new QFrame(tab);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* outer = new QVBoxLayout(tab);
  outer->addWidget(frame);
  return frame;
}

}  // namespace lumbrix::study
