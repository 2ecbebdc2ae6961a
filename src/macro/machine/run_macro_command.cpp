#include "macro/machine/run_macro_command.h"

#include "macro/builtins/plot_states.h"

#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "controls/file_name_input.h"
#include "files/drawing_names.h"
#include "files/kv_loader_macro.h"
#include "macro/api/api_exports.h"
#include "database/krvn_host.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/fkey_menu3d.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_dialogs.h"
#include "macro/machine/macro_input_states.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/record_transfers.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "commands/drawing_context.h"
#include "macro/machine/toolbox_macros.h"
#include "views3d/global_keys.h"

namespace krvn {

std::string LastMacroName() { return SavevarText7046(); }
void SetLastMacroName(const std::string& name) { SetSavevarText7046(name); }

namespace {

std::string MacroShortText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void SetMacroShortText(uint8_t* s, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

bool MacroHasExtension(const std::string& name) {
  const std::string file = FileNameOf(name);
  return file.find('.') != std::string::npos;
}

// A queued name is a full path when it names a drive ("C:\") or starts
// with a folder separator.
bool IsFullMacroPath(const std::string& name) {
  if (name.size() >= 3 && name[1] == ':' && name[2] == '\\') return true;
  return !name.empty() && (name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == '\\'));
}

// Loads the file as a macro library. True when it is one with Main: its
// handle is then the machine's library handle.
bool StartMacroLibrary(const std::string& path, bool& isLibrary) {
  isLibrary = false;
  const std::string native = platform::ToNativePath(path);
  platform::SharedLibrary library(native);
  if (!library) return false;
  isLibrary = true;
  if (auto init = reinterpret_cast<KrvnInitDMXFn>(library.Symbol("InitDMX"))) init(TheKrvnHost());
  if (!library.Symbol("Main")) {
    library.Close();
    return false;
  }
  // The machine's registers hold the library from here until evm_close.
  void* handle = library.Release();
  EvmRegs.evm_libhandle = handle;
  set_macro_lib_handle(handle);
  return true;
}

// Opens the file as a compiled macro and sets the machine up at its entry;
// a file that is no image, or one with a wrong header, is named on the
// error line.
bool StartMacroImage(const std::string& path) {
  if (!evm_open(path)) {
    wrterri(kMsgMacroNoImage, true);
    return false;
  }
  uint8_t header[kMacroHeaderSize];
  Macro_get(EvmRegs.evm_image, header, 0, kMacroHeaderSize);
  if (!EvmHeaderValid(header)) {
    wrterri(kMsgMacroNoImage, true);
    evm_close();
    return false;
  }
  int32_t entry = 0;
  int32_t base = 0;
  std::memcpy(&entry, header + 4, 4);
  std::memcpy(&base, header + 8, 4);
  evm_setstack(base);
  evm_setpc(entry);
  Lblsinit();
  lblson(true);
  return true;
}

void RunMacroContinue(RunMacroState& r) {
  switch (r.phase) {
    case 1: {
      if (r.request.ResultKind != 0 && !r.fromqueue) {
        if (r.request.ResultKind == 2 && r.request.KeyCode == 349) r.phase = 0;
        return;
      }
      evm_close();
      std::string path = MacroShortText(r.path);
      if (path.empty()) path = MacroShortText(r.name);
      if (!platform::FileExists(path)) path = ChangeFileExt(path, msg_get(kMsgMacroExt2));
      SetMacroShortText(r.path, path);
      SetLastMacroName(FileNameOf(path));
      if (!platform::FileExists(path)) return;
      bool isLibrary = false;
      if (StartMacroLibrary(path, isLibrary)) {
        r.phase = 3;
        return;
      }
      if (isLibrary) {
        // A library without Main runs nothing.
        r.phase = 0;
        evm_close();
        return;
      }
      // The macro file is only read: a read-only macro runs as any other.
      if (StartMacroImage(path)) r.phase = 2;
      return;
    }
    case 2:
    case 3:
      evm_close();
      r.phase = 0;
      return;
    default:
      r.phase = 0;
      return;
  }
}

int32_t RunMacroPrompt(RunMacroState& r) {
  switch (r.phase) {
    case 1: {
      Lblsinit();
      wrtlvli(kMsgMacroCaption);
      std::string name;
      if (macroq_pop(name)) {
        r.fromqueue = 1;
        std::string path = IsFullMacroPath(name) ? name : GetPathFolder(kMacroFolderEntry, false) + name;
        if (IsFullMacroPath(name)) name = FileNameOf(name);
        if (!MacroHasExtension(path)) {
          const std::string first = path + msg_get(kMsgMacroExt);
          const std::string second = path + msg_get(kMsgMacroExt2);
          path = !platform::FileExists(first) && platform::FileExists(second) ? second : first;
          name = FileNameOf(path);
        }
        SetMacroShortText(r.name, name);
        SetMacroShortText(r.path, path);
        return kResultAgain;
      }
      if (r.fromqueue) {
        r.phase = 0;
        return kResultAgain;
      }
      SetMacroShortText(r.name, LastMacroName());
      SetMacroShortText(r.path, "");
      SetFileDialogMode(1);
      int32_t next = 0;
      callGetflname255(r.name, kMacroFolderEntry, kMsgMacroFilter, kMsgMacroTitle, r.path, 1, 1, 1, &r.request,
                       &next);
      return next;
    }
    case 2: return kMenuMacroMachine;
    case 3: return kMenuMacroLibraryFirst;
    default: return kResultDone;
  }
}

class MacroMachineHooks : public MacroHooks {
 public:
  bool MacroRunning() override { return krvn::MacroRunning(); }
  std::string MacroFileName() override { return krvn::MacroActive() ? LastMacroName() : std::string(); }
  bool MacroActive() override { return krvn::MacroActive(); }
  void MacroCloseAll() override { evm_close(); }
  bool HintsAllowed() override { return evm_hintsallowed(); }
  bool Stepping() override { return EvmRegs.evm_stepping; }
};

}  // namespace

int32_t RunMacroCommand(uint8_t action, RunMacroState& r) {
  switch (action) {
    case kActionSize:
      if (MacroActive()) mstate_reset();
      MState().local_size = static_cast<int32_t>(sizeof(RunMacroState));
      return kResultDone;
    case kActionEnter:
      MacroRunRequested() = false;
      if (lyr_writablecur()) {
        r.fromqueue = 0;
        r.phase = 1;
        evm_close();
        macro_clear_clip_attrs();
      } else {
        wrterri(kMsgMacroLayerLocked, true);
        r.phase = 0;
      }
      break;
    case kActionCancel:
      evm_close();
      r.phase = 0;
      break;
    case kActionContinue:
      RunMacroContinue(r);
      break;
    default:
      return kResultDone;
  }
  return RunMacroPrompt(r);
}

int32_t RunMacroStateProc(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    RunMacroState unused{};
    return RunMacroCommand(action, unused);
  }
  return RunMacroCommand(action, *static_cast<RunMacroState*>(*record));
}

bool evm_open(const std::string& path) {
  const std::string trimmed = TrimBlanks(path);
  EvmRegs.evm_isopen = MacroOpen(trimmed.c_str(), EvmRegs.evm_image);
  EvmRegs.evm_memory = EvmRegs.evm_isopen ? MacroImageBytes(EvmRegs.evm_image) : nullptr;
  return EvmRegs.evm_isopen;
}

void evm_close() {
  EvmRegisters& r = EvmRegs;
  if (r.evm_isopen) MacroClose(r.evm_image);
  r.evm_isopen = false;
  r.evm_memory = nullptr;
  if (r.evm_libhandle) {
    void* handle = r.evm_libhandle;
    r.evm_libhandle = nullptr;
    if (macro_lib_handle() == handle) set_macro_lib_handle(nullptr);
    platform::SharedLibrary::Adopt(handle).Close();
  }
  setgesclvl(0);
  // Whatever way the macro ended, what it held goes back.
  EvmReleasePointLists();
  EvmCloseMacroFiles();
  MacroDialogRelease();
}

void macro_clear_clip_attrs() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  for (const char* name : {"clipcpylyr", "cliptmplyr"}) {
    AtrRecord a{};
    if (atr_findin(space, SavevarHeaderAtrFirst(), name, a)) atr_unlinksys(a);
  }
}

bool macroq_push(const std::string& name) { return PushPendingMacro(name); }

bool macroq_pop(std::string& name) {
  std::vector<std::string>& q = PendingMacros();
  name.clear();
  if (q.empty()) return false;
  name = q.back();
  q.pop_back();
  return true;
}

void macroq_clear() { PendingMacros().clear(); }

bool EvmHeaderValid(const uint8_t header[12]) {
  int16_t mark = 0;
  int16_t zero = 0;
  int32_t entry = 0;
  int32_t base = 0;
  std::memcpy(&mark, header, 2);
  std::memcpy(&zero, header + 2, 2);
  std::memcpy(&entry, header + 4, 4);
  std::memcpy(&base, header + 8, 4);
  return (mark == -2 || mark == -1) && zero == 0 && entry >= 0 && entry <= kMacroImageLast && base >= 0 &&
         base <= kMacroImageLast;
}

void InstallMacroMachine() {
  static MacroMachineHooks hooks;
  SetMacroHooks(&hooks);
  RegisterStateProc(kMenuRunMacro, &RunMacroStateProc);
  RegisterStateProc(kMenuMacroMachine, &evm_state);
  RegisterStateProc(kMenuMacroMachineAt, &evm_state_at);
  RegisterStateProc(kMenuFkey3D, &fkey_menu3d_state);
  RegisterMacroInputStates();
  RegisterMacroBuiltins();
  RegisterMacroPlotStates();
  RegisterContextGlobal(EvmRegs);
  // Macro libraries bind the exported API by name from their first call on.
  RegisterProgramExports();
}

}  // namespace krvn
