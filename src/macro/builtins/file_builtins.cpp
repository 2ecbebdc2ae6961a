// The macro language's files and folders. A macro keeps its file-control
// record in its own memory: each built-in copies the record in, hands it to
// the core's file service and copies it back, so the macro's variable holds
// the current state. The record names a slot of the core's file table;
// since the record is the macro's to change, a slot the running macro did
// not open is refused (status -1, nothing done), and whatever the macro
// leaves open is closed when it ends. Macro integers travel as 2 bytes and
// reals as 4 in record files.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_files.h"
#include "database/export_registry.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/opcodes.h"
#include "platform/paths.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

std::set<int16_t>& EvmFileSlots() {
  static std::set<int16_t> slots;
  return slots;
}

namespace evm_files {

constexpr int32_t kErrMsgTooLong = 1455;
constexpr int16_t kStatusRefused = -1;
constexpr int32_t kFolderText = 81;
constexpr int32_t kLanguageFolder = 31;
constexpr uint8_t kMessageEnd = 0xAA;
// The pattern of a search record: after its flag and attribute word, up to
// the terminating zero within the record's 80 bytes.
constexpr size_t kSearchPattern = kEvmRec80Size - 4;


using namespace evm_operands;

// The record at address, and whether the macro may use it.
struct MacroFile {
  int32_t address = 0;
  TFileCtlRec rec{};
  bool owned = false;
};

MacroFile ReadFile(int32_t address) {
  MacroFile f;
  f.address = address;
  evm_rdfile(address, &f.rec);
  f.owned = EvmOwnsFile(f.rec.handle);
  return f;
}
void WriteBack(const MacroFile& f) { evm_wrfile(f.address, &f.rec); }

// Runs op on an owned record and pushes the status; a record of a slot the
// macro did not open gets status -1.
template <typename Op>
void WithFile(const MacroFile& in, Op op, bool pushStatus = true) {
  if (Failed()) return;
  MacroFile f = in;
  int32_t status = kStatusRefused;
  if (f.owned) {
    status = op(f.rec);
  } else {
    f.rec.status = kStatusRefused;
  }
  WriteBack(f);
  if (pushStatus && !Failed()) evm_pushint(static_cast<int16_t>(status));
}

std::string ReadName(const EvmStringArg& s) { return evm_rdstr(s.address, 255); }

// ---- opening and closing ----

// A record reopened while it holds the macro's open file closes it first.
void ReleaseOwned(MacroFile& f) {
  if (!f.owned) return;
  const int16_t slot = f.rec.handle;
  f_close(f.rec);
  EvmForgetFile(slot);
}

void AdoptResult(MacroFile& f, int32_t result) {
  if (result == 0 && f.rec.handle > 0) EvmAdoptFile(f.rec.handle);
}

void OpFOpen(int32_t&) {
  const int32_t mode = evm_popint();
  const bool text = evm_popbool();
  const EvmStringArg name = evm_popstrarg();
  const int32_t address = PopAddr();
  if (Failed()) return;
  MacroFile f = ReadFile(address);
  ReleaseOwned(f);
  f.rec = TFileCtlRec{};
  const int32_t result = f_open(f.rec, ReadName(name), text ? 1 : 0, mode);
  AdoptResult(f, result);
  WriteBack(f);
  if (!Failed()) evm_pushint(static_cast<int16_t>(result));
}

void OpFCreate(int32_t&) {
  const bool text = evm_popbool();
  const EvmStringArg name = evm_popstrarg();
  const int32_t address = PopAddr();
  if (Failed()) return;
  MacroFile f = ReadFile(address);
  ReleaseOwned(f);
  f.rec = TFileCtlRec{};
  const int32_t result = f_create(f.rec, ReadName(name), text ? 1 : 0);
  AdoptResult(f, result);
  WriteBack(f);
  if (!Failed()) evm_pushint(static_cast<int16_t>(result));
}

void OpFClose(int32_t&) {
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [](TFileCtlRec& r) {
    const int16_t slot = r.handle;
    const int32_t status = f_close(r);
    EvmForgetFile(slot);
    return status;
  });
}

// ---- reads ----

void OpFRdint(int32_t&) {
  const int32_t target = PopAddr();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [target](TFileCtlRec& r) {
    int16_t v = 0;
    const int32_t status = f_rdint16(r, v);
    if (status == 0) evm_wrint(target, v);
    return status;
  });
}
void OpFRdreal(int32_t&) {
  const int32_t target = PopAddr();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [target](TFileCtlRec& r) {
    int32_t status = 0;
    double v = 0;
    if (r.textMode != 0) {
      status = f_rdreal(r, v);
    } else {
      float s = 0;
      status = f_rdsingle(r, s);
      v = s;
    }
    if (status == 0) evm_wrreal(target, v);
    return status;
  });
}
void OpFRdstr(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const MacroFile f = ReadFile(PopAddr());
  // The room of the variable, as far as a short string reaches.
  const int32_t width = std::clamp(s.capacity(), 0, 255);
  WithFile(f, [&s, width](TFileCtlRec& r) {
    std::string t;
    const int32_t status = f_rdstrn(r, t, width, width);
    if (status == 0) EvmStoreString(s.address, t, width, 255);
    return status;
  });
}
void OpFRdchar(int32_t&) {
  const int32_t target = PopAddr();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [target](TFileCtlRec& r) {
    char c = 0;
    const int32_t status = f_rdchar(r, c);
    if (status == 0) evm_wrchar(target, c);
    return status;
  });
}
void OpFRdln(int32_t&) {
  WithFile(ReadFile(PopAddr()), [](TFileCtlRec& r) { return f_rdln(r); });
}

// ---- writes ----

void OpFWrint(int32_t&) {
  const int16_t v = evm_popint();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [v](TFileCtlRec& r) { return r.textMode != 0 ? f_wrint(r, v) : f_wrint16(r, v); });
}
void OpFWrreal(int32_t&) {
  const double v = evm_popreal();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [v](TFileCtlRec& r) { return r.textMode != 0 ? f_wrreal(r, v) : f_wrsingle(r, EvmSingle(v)); });
}
// Record mode: the field is as wide as the variable's room, and its first
// byte holds that width, so a reader of the same variable reads it whole.
void OpFWrstr(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const MacroFile f = ReadFile(PopAddr());
  const int32_t width = std::clamp(s.capacity(), 0, 255);
  const std::string text = Failed() ? std::string() : evm_rdstr(s.address, 255);
  WithFile(f, [&text, width](TFileCtlRec& r) {
    if (r.textMode != 0) return f_wrstrn(r, text, width);
    std::string field(static_cast<size_t>(width) + 1, '\0');
    field[0] = static_cast<char>(width);
    std::memcpy(field.data() + 1, text.data(), std::min(text.size(), static_cast<size_t>(width)));
    for (const char c : field) {
      if (f_wrchar(r, c) != 0) break;
    }
    return static_cast<int32_t>(r.status);
  });
}
void OpFWrchar(int32_t&) {
  const char c = static_cast<char>(evm_popbyte());
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [c](TFileCtlRec& r) { return f_wrchar(r, c); });
}
void OpFWrln(int32_t&) {
  WithFile(ReadFile(PopAddr()), [](TFileCtlRec& r) { return f_wrln(r); });
}
void OpFErr(int32_t&) {
  const MacroFile f = ReadFile(PopAddr());
  if (!Failed()) evm_pushbool(!f.owned || f.rec.status != 0);
}
void OpFSeek(int32_t&) {
  const int32_t n = evm_popint();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [n](TFileCtlRec& r) { return f_seek(r, n); });
}
void OpFSetrec(int32_t&) {
  const int32_t n = evm_popint();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [n](TFileCtlRec& r) { return f_setrec(r, n); });
}

// ---- message files ----

void BuiltinMsgSetLen(int32_t&) {
  const int32_t n = evm_popint();
  const MacroFile f = ReadFile(PopAddr());
  WithFile(f, [n](TFileCtlRec& r) { return f_setrec(r, n + 2); }, false);
}

void BuiltinMsgget(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t n = evm_popint();
  MacroFile f = ReadFile(PopAddr());
  if (Failed()) return;
  if (!f.owned) {
    f.rec.status = kStatusRefused;
    WriteBack(f);
    return;
  }
  TFileCtlRec work = f.rec;
  std::string text;
  MsgGetText(work, n, text);
  if (static_cast<int32_t>(text.size()) > s.capacity()) return evm_error(kErrMsgTooLong);
  f.rec = work;
  WriteBack(f);
  EvmStoreString(s.address, text, s.capacity(), 255);
}

// ---- files and folders ----

void PushCode(int32_t code) {
  if (!Failed()) evm_pushint(static_cast<int16_t>(code));
}

void BuiltinMkdir(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) PushCode(platform::MakeFolder(ReadName(s)));
}
void BuiltinChdir(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) PushCode(platform::ChangeFolder(ReadName(s)));
}
void BuiltinRmdir(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) PushCode(platform::RemoveFolder(ReadName(s)));
}
void BuiltinFDelete(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) PushCode(f_delete(ReadName(s)));
}
void BuiltinFCopy(int32_t&) {
  const EvmStringArg dest = evm_popstrarg();
  const EvmStringArg source = evm_popstrarg();
  if (!Failed()) PushCode(f_copy(ReadName(source), ReadName(dest)));
}
void BuiltinFRename(int32_t&) {
  const EvmStringArg to = evm_popstrarg();
  const EvmStringArg from = evm_popstrarg();
  if (!Failed()) PushCode(f_rename(ReadName(from), ReadName(to)));
}
void BuiltinFExists(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) evm_pushbool(f_exists(ReadName(s)));
}

void BuiltinFFindinit(int32_t&) {
  const int32_t search = PopAddr();
  const int32_t attr = evm_popint();
  const EvmStringArg pattern = evm_popstrarg();
  if (Failed()) return;
  std::string request;
  f_dirinit(ReadName(pattern).substr(0, kSearchPattern), attr & 0xFFFF, request);
  request.resize(kEvmRec80Size, '\0');
  evm_wrrec80(search, request.data());
}

void BuiltinFFindnext(int32_t&) {
  const int32_t search = PopAddr();
  const int32_t attrAddress = PopAddr();
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  std::string request(kEvmRec80Size, '\0');
  evm_rdrec80(search, request.data());
  request[kEvmRec80Size - 1] = '\0';  // the pattern ends inside the record
  std::string found;
  int32_t attr = 0;
  const bool ok = f_dirnext(found, attr, request);
  evm_wrrec80(search, request.data());
  if (ok) {
    EvmStoreString(name.address, found, name.capacity(), 255);
    evm_wrint(attrAddress, static_cast<int16_t>(attr));
  }
  if (!Failed()) evm_pushbool(ok);
}

std::string DrawingFolderText() {
  std::string folder = DwgFolder();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\";
}

void BuiltinGetpath(int32_t&) {
  const int32_t n = evm_popint();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  const std::string path = n == 0 ? DrawingFolderText() : GetPathFolder(n, true);
  EvmStoreString(s.address, path, s.capacity(), kFolderText);
}

void BuiltinSetpath(int32_t&) {
  const int32_t n = evm_popint();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
  if (!ini || !ini->ReadBool("KVML", "Enable SetPath", false)) return;
  std::string folder = ReadName(s);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  SetPathFolder(folder + "\\anything", n, false);
}

void BuiltinGetlangpath(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  evm_poplong();  // the first argument, by address alone, is not used
  if (Failed()) return;
  EvmStoreString(s.address, GetPathFolder(kLanguageFolder, true), s.capacity(), kFolderText);
  if (!Failed()) evm_pushint(0);
}

void OpDwgTitle(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) EvmStoreString(s.address, DwgFileTitle(), s.capacity(), kFolderText);
}

// The export: text is a short string of at least maxlen + 1 bytes.
void MsggetExport(TFileCtlRec& f, int32_t n, uint8_t* text, int32_t maxlen) {
  if (!text) return;
  std::string t;
  MsgGetText(f, n, t);
  const int32_t keep = std::clamp(maxlen, 0, 255);
  if (static_cast<int32_t>(t.size()) > keep) t.resize(static_cast<size_t>(keep));
  text[0] = static_cast<uint8_t>(t.size());
  std::memcpy(text + 1, t.data(), t.size());
}

}  // namespace evm_files
}  // namespace

void MsgGetText(TFileCtlRec& f, int32_t n, std::string& text) {
  f.status = 0;
  text.clear();
  if (f_seek(f, n) != 0) return;
  // The widths come from the record: bounded by a short string.
  const int width = std::clamp(f.recLen - 9, 0, 255);
  std::string scratch;
  f_rdstrn(f, text, 255, 2);
  f_rdstrn(f, text, 255, width);
  f_rdstrn(f, scratch, 255, 2);
  const size_t end = text.find(static_cast<char>(evm_files::kMessageEnd));
  text = end == std::string::npos || end >= 255 ? std::string() : TrimBlanks(text.substr(0, end));
}

void EvmAdoptFile(int16_t slot) {
  if (slot > 0) EvmFileSlots().insert(slot);
}
void EvmForgetFile(int16_t slot) { EvmFileSlots().erase(slot); }
bool EvmOwnsFile(int16_t slot) { return slot > 0 && EvmFileSlots().count(slot) != 0; }
int32_t EvmOpenFileCount() { return static_cast<int32_t>(EvmFileSlots().size()); }

void EvmCloseMacroFiles() {
  for (const int16_t slot : EvmFileSlots()) {
    TFileCtlRec r{};
    r.handle = slot;
    f_close(r);
  }
  EvmFileSlots().clear();
}

void RegisterFileExports() {
  using namespace evm_files;
  KRVN_REGISTER_EXPORT("msgget", &MsggetExport, "void msgget(TFileCtlRec& f, int32_t n, uint8_t* text, int32_t maxlen)");
}

void RegisterFileBuiltins() {
  using namespace evm_files;
  RegisterEvmEntries({
      {kEvmOpcodeTable, 150, &OpFOpen},
      {kEvmOpcodeTable, 151, &OpFCreate},
      {kEvmOpcodeTable, 152, &OpFClose},
      {kEvmOpcodeTable, 153, &OpFRdint},
      {kEvmOpcodeTable, 154, &OpFRdreal},
      {kEvmOpcodeTable, 155, &OpFRdstr},
      {kEvmOpcodeTable, 156, &OpFRdchar},
      {kEvmOpcodeTable, 157, &OpFRdln},
      {kEvmOpcodeTable, 158, &OpFWrint},
      {kEvmOpcodeTable, 159, &OpFWrreal},
      {kEvmOpcodeTable, 160, &OpFWrstr},
      {kEvmOpcodeTable, 161, &OpFWrchar},
      {kEvmOpcodeTable, 162, &OpFWrln},
      {kEvmOpcodeTable, 163, &OpFErr},
      {kEvmOpcodeTable, 176, &OpFSeek},
      {kEvmOpcodeTable, 177, &OpFSetrec},
      {kEvmOpcodeTable, 221, &OpDwgTitle},
      {1, 21, &BuiltinGetpath},
      {1, 22, &BuiltinSetpath},
      {1, 25, &BuiltinMkdir},
      {1, 26, &BuiltinChdir},
      {1, 27, &BuiltinRmdir},
      {1, 46, &BuiltinMsgSetLen},
      {1, 47, &BuiltinMsgget},
      {1, 103, &BuiltinFFindinit},
      {1, 104, &BuiltinFFindnext},
      {1, 105, &BuiltinFDelete},
      {1, 106, &BuiltinFCopy},
      {1, 107, &BuiltinFRename},
      {1, 108, &BuiltinFExists},
      {2, 80, &BuiltinGetlangpath},
  });
}

}  // namespace krvn
