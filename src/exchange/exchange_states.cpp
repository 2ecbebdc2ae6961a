#include "exchange/exchange_states.h"

#include "exchange/clipboard/kv_clipboard.h"
#include "exchange/clipboard/text_in_state.h"
#include "exchange/clipboard/text_settings_list.h"

namespace krvn {

void RegisterExchangeCommands() {
  RegisterClipboardStates();
  RegisterTextInStates();
  text_sets::RegisterTextSettingsListState();
}

}  // namespace krvn
