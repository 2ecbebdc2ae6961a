#include "exchange/exchange_states.h"

#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "styles/fill_commands/fill_menus_image.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "database/upcalls.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "exchange/clipboard/text_in_state.h"
#include "exchange/clipboard/text_settings_list.h"

namespace krvn {

namespace {

constexpr int32_t kCmdPasteClipboardImage = 139;
constexpr int32_t kMenuPaste = 597;
constexpr int32_t kMenuCopy = 598;

// Cut (123) or copy (124) the entities picked next to the clipboard.
int32_t CutOrCopy(DialogCommandRecord& r) {
  const uint8_t cut = r.command == kCmdCut ? 1 : 0;
  r.command = 0;
  r.request.first = cut;
  int32_t next = kResultDone;
  callCopy(cut, &r.request.first, &next);
  return next;
}

// A metafile file chosen, then pasted.
int32_t PasteMetafileFile(DialogCommandRecord& r) {
  r.command = 0;
  const std::string file = ChooseMetafileFile();
  if (file.empty()) return kResultDone;
  int32_t next = kResultDone;
  callPaste(0, 0, file, &r.paste, &next);
  r.paste.zero = 0;
  return next;
}

// The clipboard's picture saved to a file, then inserted as an image.
int32_t PasteClipboardImage(DialogCommandRecord& r) {
  r.command = 0;
  const std::string file = SaveClipboardBitmap();
  if (file.empty()) return kResultDone;
  int32_t next = kResultDone;
  callMenu5013(file, &r.more.image, &next);
  return next;
}

// The program's clipboard for the clip mode of the symbol placement.
class StoredClipHooks : public ClipboardHooks {
 public:
  uint32_t PrivateFormat() override { return GetKVClipBoard().PrivateFormat(); }
  point BasePoint() override { return GetKVClipBoard().BasePoint(); }
  bool HasClipFile() override { return GetKVClipBoard().HasClipFile(); }
  std::string NewestClipFile() override { return GetKVClipBoard().ClipFileName(0); }
  std::vector<std::string> ClipNames() override { return GetKVClipBoard().ClipList(false, false); }
  bool LoadClip(SymRec& sym, const std::string& name) override { return GetKVClipBoard().LoadClip(sym, name); }
  void ReleaseClip(SymRec& sym) override { ClipRelease(sym); }
  void DeleteClips() override { GetKVClipBoard().DeleteClips(); }
};
StoredClipHooks g_clipHooks;

}  // namespace

void RegisterExchangeCommands() {
  // Installed with the commands: the placement that uses it is registered
  // with them, in the program and in the tests alike.
  SetClipboardHooks(&g_clipHooks);
  RegisterClipboardStates();
  RegisterTextInStates();
  text_sets::RegisterTextSettingsListState();
  AddDialogCommands(kCmdCut, kCmdCopy, {&CutOrCopy}, kMenuCopy);
  AddDialogCommands(kCmdPasteMetafileFile, kCmdPasteMetafileFile, {&PasteMetafileFile}, kMenuPaste);
  AddDialogCommands(kCmdPasteClipboardImage, kCmdPasteClipboardImage, {&PasteClipboardImage}, kMenuImageRect);
}

}  // namespace krvn
