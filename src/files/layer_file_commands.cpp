#include "files/layer_file_commands.h"

#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "files/layer_file_states.h"
#include "commands/layer_request.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "controls/file_name_input.h"
#include "files/layer_file_load.h"
#include "layers_symbols/layer_files.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSavePrompt = 1484;
constexpr int32_t kMsgSaveNamePrompt = 309;
constexpr int32_t kMsgExistsHead = 401, kMsgExistsTail = 96, kMsgOverwrite = 1370;
constexpr int32_t kMsgWritingHead = 311, kMsgWritingTail = 312;
constexpr int32_t kMsgWorkLayerRefused = 1896;
constexpr int32_t kMsgLoadHead = 313, kMsgLoadTail = 6449, kMsgLoadPrompt = 315, kMsgLoadExt = 2851;
constexpr int32_t kMsgLoadNoVersion = 1398, kMsgLoadOlder = 1886, kMsgLoadWorkLayer = 1897;
constexpr int32_t kMsgLoadDamaged = 7383;
constexpr int32_t kLabelSaveTitle = 135, kLabelLoadTitle = 136;

enum SaveState : int32_t { kSaveName = 1, kSaveAsk = 2, kSaveLayer = 3, kSaveWrite = 4, kSaveReturned = 5 };
enum LoadState : int32_t { kLoadKeys = 1, kLoadName = 2, kLoadRead = 3, kLoadReturned = 4 };

std::string Short(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShort(uint8_t* s, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

std::string Framed(int32_t head, const std::string& middle, int32_t tail) {
  std::string text;
  strcati(text, kShortMax, head);
  text += middle;
  strcati(text, kShortMax, tail);
  return text;
}

bool ExitKey(int32_t key) { return FnKeyConv(key) == kExitKey; }

// ---- menu 528 ----

int32_t SaveShow(LayerFileCommandRecord& r) {
  int32_t next = kResultWait;
  switch (r.state) {
    case kSaveLayer:
      callGetLyr(kMsgSavePrompt, &r.position, &r.mode, &r.layerRequest, &next);
      return next;
    case kSaveName:
      wrtlvli(kLabelSaveTitle);
      SetShort(r.name, GetLayerNameAt(r.layer, true));
      SetFileDialogMode(2);
      callGetflname255(r.name, -1, kMsgLayerFileExt, kMsgSaveNamePrompt, r.fullPath, 1, 0, 0, &r.file, &next);
      return next;
    case kSaveAsk:
      wrterr(Framed(kMsgExistsHead, AnsiUpperCase(Short(r.fullPath)), kMsgExistsTail), true);
      wrtmsgi(kMsgOverwrite, true);
      r.answer.answer = 0;
      callAnswer(0, &r.answer, &next);
      return next;
    case kSaveWrite:
      Lblsinit();
      lblson1();
      wrtmsg(Framed(kMsgWritingHead, Short(r.fullPath), kMsgWritingTail), true);
      r.state = kSaveReturned;
      callLayerFileWrite(r.layer, Short(r.name), &r.write, &next);
      return next;
    default:
      return kResultDone;
  }
}

// False when the command ends.
bool SaveInput(LayerFileCommandRecord& r) {
  switch (r.state) {
    case kSaveLayer: {
      const LayerRequest q = r.layerRequest;
      if (q.result == kLayerKeyEnded && ExitKey(q.key)) return false;
      if (q.result == kLayerChosen) {
        const lgl_addr chosen = q.layer;  // copied: the request is packed
        r.layer = chosen;
        r.state = kSaveName;
      }
      return true;
    }
    case kSaveName: {
      if (r.file.ResultKind != 0) {
        r.state = kSaveLayer;
        return true;
      }
      // The dialog gives the whole path, the typed input at least the name.
      const std::string given = Short(r.fullPath).empty() ? Short(r.name) : Short(r.fullPath);
      SetShort(r.name, given);
      const std::string full = LayerFileName(given);
      SetShort(r.fullPath, full);
      r.state = platform::FileExists(full) ? kSaveAsk : kSaveWrite;
      return true;
    }
    case kSaveAsk:
      r.state = r.answer.answer == 1 ? kSaveWrite : kSaveLayer;
      return true;
    case kSaveReturned: {
      r.state = kSaveLayer;
      const int32_t code = r.write.result;
      if (code == kLayerFileWorkLayer)
        wrterri(kMsgWorkLayerRefused, true);
      else
        wrtioerr(code, Short(r.fullPath));
      return true;
    }
    default:
      return false;
  }
}

// ---- menu 529 ----

int32_t LoadShow(LayerFileCommandRecord& r) {
  int32_t next = kResultWait;
  switch (r.state) {
    case kLoadKeys: {
      wrtlvli(kLabelLoadTitle);
      Lblsinit();
      Lblseti(5, 1283);
      Lblseti(6, 1284);
      Lblseti(7, 1563);
      lblson1();
      std::string name = GetLayerNameAt(SavevarCurrentLayer(), true);
      if (name.size() > 80) name.resize(80);
      wrtmsg(Framed(kMsgLoadHead, name, kMsgLoadTail), true);
      callGetesc(0, &r.escape, &next);
      return next;
    }
    case kLoadName:
      Lblsinit();
      lblson1();
      SetShort(r.name, GetLayerNameAt(SavevarCurrentLayer(), true));
      SetFileDialogMode(1);
      callGetflname255(r.name, -1, kMsgLoadExt, kMsgLoadPrompt, r.fullPath, 1, 0, 0, &r.file, &next);
      return next;
    case kLoadRead:
      r.state = kLoadReturned;
      callMenu578(r.layer, Short(r.fullPath), r.replace, 1, &r.load, &next);
      return next;
    default:
      return kResultDone;
  }
}

bool LoadInput(LayerFileCommandRecord& r) {
  switch (r.state) {
    case kLoadKeys: {
      const EscapeRequest e = r.escape;
      switch (FnKeyConv(e.KeyCode)) {
        case 5:
        case 6:
          r.layer = SavevarCurrentLayer();
          r.replace = FnKeyConv(e.KeyCode) == 5 ? 1 : 0;
          r.state = kLoadName;
          return true;
        case 7: {
          LyrRecord l{};
          if (lyr_new(l) != 0) return true;
          lyr_setdefaults(l);
          l.on = 1;
          l.ordinal = numlayer() - 1;
          lyr_put(l);
          r.layer = l.addr;
          r.replace = 0;
          r.state = kLoadName;
          return true;
        }
        case kExitKey: return false;
        default: return true;
      }
    }
    case kLoadName: {
      if (r.file.ResultKind != 0) return false;
      std::string full = Short(r.fullPath);
      if (full.empty()) full = Short(r.name);
      SetShort(r.fullPath, full);
      if (!platform::FileExists(full)) {
        wrtioerr(kLayerFileMissing, AnsiUpperCase(full));
        return true;
      }
      r.state = kLoadRead;
      return true;
    }
    case kLoadReturned: {
      const int32_t code = r.load.result;
      if (code == kLayerFileNoVersion)
        wrterri(kMsgLoadNoVersion, true);
      else if (code == kLayerFileOlderFailed)
        wrterri(kMsgLoadOlder, true);
      else if (code == kLayerFileDamaged)
        wrterri(kMsgLoadDamaged, true);
      else if (code == -97)
        wrterri(kMsgLoadWorkLayer, true);
      else if (code != 0)
        wrtioerr(code, Short(r.fullPath));
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

int32_t SaveLayerCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LayerFileCommandRecord);
    return kResultDone;
  }
  auto& r = *static_cast<LayerFileCommandRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r.position = 0;
    r.mode = 0;
    r.layer = SavevarCurrentLayer();
    r.state = kSaveLayer;
  } else if (!SaveInput(r)) {
    return kResultDone;
  }
  return SaveShow(r);
}

int32_t LoadLayerCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LayerFileCommandRecord);
    return kResultDone;
  }
  auto& r = *static_cast<LayerFileCommandRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r.state = kLoadKeys;
  } else if (!LoadInput(r)) {
    return kResultDone;
  }
  return LoadShow(r);
}

void RegisterLayerFileCommands() {
  RegisterStateProc(kMenuSaveLayer, &SaveLayerCommand);
  RegisterStateProc(kMenuLoadLayer, &LoadLayerCommand);
}

}  // namespace krvn
