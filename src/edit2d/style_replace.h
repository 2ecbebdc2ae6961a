// Style and material replace (menu 4031): one wall, door or window style
// replaced by another on smart objects, or one material by another on any
// entity, for a selection or for the whole drawing. The dialog chooses what
// is replaced; its choice stays for every selection until the exit key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/menu_entries.h"
#include "database/iteration_modes.h"
#include "edit2d/search_replace_dialog.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuStyleReplace = 4031;
inline constexpr int32_t kMsgReplaceNoChoice = -1620;

struct StyleReplaceState {
  int32_t step;  // 0 end, 1 waiting
  int32_t kind;
  uint8_t findName[256];     // short strings
  uint8_t replaceName[256];
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t valid;
  SelEntsRec request;
};

// What the dialog asks; tests put their own answer in its place (null puts
// the dialog back). True when a valid choice stands.
using StyleReplaceAsk = std::function<bool(int32_t& kind, std::string& find, std::string& replace)>;
void SetStyleReplaceAsk(StyleReplaceAsk ask);

// The names of a type item of the dialog in the active drawing.
std::vector<std::string> StyleReplaceNames(int32_t typeItem);
// Asks, then shows the choice on the error line.
bool StyleReplaceDialog(int32_t& kind, std::string& find, std::string& replace);
// Applies the choice to what the mode walks on unlocked layers; the count.
int32_t StyleReplaceApply(ModeRecord& mode, int32_t kind, const std::string& find, const std::string& replace,
                          bool valid);

int32_t StyleReplaceMenu(int32_t menu, uint8_t action, void** record, void** args);

void RegisterStyleReplaceStates();

}  // namespace krvn
