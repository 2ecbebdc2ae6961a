// Message texts for the output dialogs: the configuration's table, or an
// empty text while no table is loaded (a dialog built in a test without
// one).
#pragma once

#include <QString>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"

namespace lumbrix {

inline MessageEntry outputMessageEntry(int n) {
  const PluginConfig* config = state().config;
  if (config && config->messageCount() > 0) return config->message(n);
  return MessageEntry(n, QString(), QString());
}
inline QString outputText(int n) { return outputMessageEntry(n).text(); }

// Message numbers the output windows add to the plug-in's table.
inline constexpr int kMsgPictureNotSaved = 366;  // "... could not be saved: " + file name

}  // namespace lumbrix
