// Menu 400, the templates menu: one function key for each template
// command, and the switches that go with placing and making template
// symbols. Without a shown template it goes to the template choice first.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuTemplates = 400;
inline constexpr int32_t kLevelTemplates = 27;
inline constexpr int32_t kPromptTemplates = 413;
inline constexpr int32_t kMsgExplodeOn = 94;
inline constexpr int32_t kMsgExplodeOff = 95;

struct TemplateMenuStateRec {
  int32_t stage;
  uint8_t scaleByTemplate;
  uint8_t purgeTalk;  // menu 422's argument: ask before purging
  EscapeRequest request;
};

// INI TemplateWindow "Symbol Scale by Template".
bool SymbolScaleByTemplate();

int32_t TemplateMenu(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
