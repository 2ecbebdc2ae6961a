// The macro language's built-ins that reach outside the drawing: other
// programs started, named INI files read and written, the colour-to-pen
// table and the palette's names, undo transactions, the queue of macros to
// run next, the key queue, the clock, program switches, and the entries the
// language keeps for compatibility, which take their operands and answer
// fixed values.
#include <array>
#include <charconv>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/undo_buffer.h"
#include "controls/file_name_input.h"
#include "exchange/dwg/import_dwg_file.h"
#include "layers_symbols/layer_files.h"
#include "macro/api/view_exports.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/builtins/program_runs.h"
#include "macro/machine/host_bridge.h"
#include "platform/paths.h"
#include "macro/machine/toolbox_macros.h"
#include "text/input/input_style.h"
#include "views3d/global_keys.h"

namespace krvn {

namespace {
namespace evm_programs {

using namespace evm_operands;

constexpr int32_t kErrColourName = 1544;
constexpr int32_t kErrColourGetPen = 1546;
constexpr int32_t kErrColourSetPen = 1547;
constexpr double kDrawingFormatVersion = 210308;
constexpr int32_t kColourNameChars = 8;
constexpr int32_t kColourNameWidth = 81;
constexpr int32_t kNamedColours = 15;
constexpr int32_t kIniText = 255;
constexpr int32_t kRegsSize = 40;
constexpr int32_t kMacroTableColumns = 35;
constexpr int32_t kMacroTableRows = 64;
// The one pair of words the probe answers, and its answer.
constexpr int16_t kProbeWord0 = 0x4B56;
constexpr int16_t kProbeWord1 = 0x0001;
constexpr int16_t kProbeAnswer = 0x0100;

bool ColourInRange(int32_t c) { return c >= 1 && c <= 255; }

// ---- programs ----

void BuiltinExecProg(int32_t&) {
  const int32_t result = PopAddr();
  const EvmStringArg args = evm_popstrarg();
  const EvmStringArg program = evm_popstrarg();
  const EvmStringArg folder = evm_popstrarg();
  if (Failed()) return;
  const bool started = StartProgram(evm_rdstr(folder.address, 255), evm_rdstr(program.address, 255),
                                    evm_rdstr(args.address, 255));
  evm_wrint(result, started ? 1 : 0);
  evm_pushint(1);
}

void BuiltinWinExecAndWait(int32_t&) {
  const int32_t code = PopAddr();
  evm_popint();  // the window-show mode: programs here open their own windows
  const int32_t line = PopAddr();
  if (Failed()) return;
  const int32_t exit = RunProgramAndWait(evm_rdstr(line, 255));
  evm_wrint(code, static_cast<int16_t>(exit & 0xFFFF));
}

// ---- INI files ----

// A name without a folder lies beside the program's main INI file.
std::string IniPath(int32_t address) {
  const std::string name = evm_rdstr(address, 255);
  if (name.find_first_of("\\/:") != std::string::npos) return platform::ToNativePath(name);
  const std::string main = GetKrvnwinIniFileName();
  const size_t cut = main.find_last_of("\\/");
  return platform::ToNativePath(cut == std::string::npos ? name : main.substr(0, cut + 1) + name);
}

struct IniKey {
  std::string file, section, key;
};

// file, section and key, taken off under the value they carry.
IniKey PopIniKey() {
  IniKey k;
  const int32_t key = PopAddr();
  const int32_t section = PopAddr();
  const int32_t file = PopAddr();
  if (Failed()) return k;
  k.file = IniPath(file);
  k.section = evm_rdstr(section, 255);
  k.key = evm_rdstr(key, 255);
  return k;
}

// A file that cannot be written is left as it was.
template <typename F>
void IniWrite(const IniKey& k, F write) {
  if (Failed() || k.file.empty()) return;
  try {
    TKVIniFile ini(k.file);
    write(ini);
  } catch (const EIniFileError&) {
  }
}

void BuiltinIniWrstr(int32_t&) {
  const int32_t value = PopAddr();
  const IniKey k = PopIniKey();
  if (Failed()) return;
  const std::string v = evm_rdstr(value, 255);
  IniWrite(k, [&](TKVIniFile& ini) { ini.WriteString(k.section, k.key, v); });
}

void BuiltinIniRdstr(int32_t&) {
  const int32_t value = PopAddr();
  const int32_t def = PopAddr();
  const IniKey k = PopIniKey();
  if (Failed()) return;
  const TKVIniFile ini(k.file);
  evm_wrstr(value, ini.ReadString(k.section, k.key, evm_rdstr(def, 255)), kIniText);
}

void BuiltinIniWrbool(int32_t&) {
  const bool v = evm_popbool();
  const IniKey k = PopIniKey();
  IniWrite(k, [&](TKVIniFile& ini) { ini.WriteString(k.section, k.key, v ? "1" : "0"); });
}

void BuiltinIniRdbool(int32_t&) {
  const int32_t value = PopAddr();
  const bool def = evm_popbool();
  const IniKey k = PopIniKey();
  if (Failed()) return;
  const TKVIniFile ini(k.file);
  evm_wrbyte(value, ini.ReadInteger(k.section, k.key, def ? 1 : 0) != 0 ? 1 : 0);
}

void BuiltinIniWrint(int32_t&) {
  const int16_t v = evm_popint();
  const IniKey k = PopIniKey();
  IniWrite(k, [&](TKVIniFile& ini) { ini.WriteInteger(k.section, k.key, v); });
}

void BuiltinIniRdint(int32_t&) {
  const int32_t value = PopAddr();
  const int16_t def = evm_popint();
  const IniKey k = PopIniKey();
  if (Failed()) return;
  const TKVIniFile ini(k.file);
  evm_wrint(value, static_cast<int16_t>(ini.ReadInteger(k.section, k.key, def) & 0xFFFF));
}

std::string RealText7(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7g", v);
  std::string text = buffer;
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

bool ParseReal(std::string text, double& v) {
  for (const char sep : {'.', ','}) {
    std::string t = text;
    if (sep == ',') {
      for (char& c : t)
        if (c == ',') c = '.';
    }
    const size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return false;
    t = t.substr(b);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    double d = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) {
      v = d;
      return true;
    }
  }
  return false;
}

void BuiltinIniWrreal(int32_t&) {
  const double v = evm_popreal();
  const IniKey k = PopIniKey();
  IniWrite(k, [&](TKVIniFile& ini) { ini.WriteString(k.section, k.key, RealText7(v)); });
}

void BuiltinIniRdreal(int32_t&) {
  const int32_t value = PopAddr();
  const double def = evm_popreal();
  const IniKey k = PopIniKey();
  if (Failed()) return;
  const TKVIniFile ini(k.file);
  double v = def;
  if (!ParseReal(ini.ReadString(k.section, k.key, RealText7(def)), v)) v = def;
  evm_wrreal(value, v);
}

// ---- colours ----

void BuiltinClrGetPen(int32_t&) {
  const int16_t colour = evm_popint();
  if (Failed()) return;
  if (!ColourInRange(colour)) return evm_error(kErrColourGetPen);
  evm_pushint(static_cast<int16_t>(ColorPens.pens[colour - 1]));
}

void BuiltinClrSetPen(int32_t&) {
  const int16_t pen = evm_popint();
  const int16_t colour = evm_popint();
  if (Failed()) return;
  if (!ColourInRange(colour)) return evm_error(kErrColourSetPen);
  ColorPens.pens[colour - 1] = pen;
}

void BuiltinClrSetPen2(int32_t&) {
  const int16_t colour = evm_popint();
  const int16_t pen = evm_popint();
  if (!Failed() && ColourInRange(colour)) ColorPens.pens[colour - 1] = pen;
}

void BuiltinClrGetName(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int16_t colour = evm_popint();
  if (Failed()) return;
  std::string name;
  if (ColourInRange(colour)) GetPaletteColorName(name, colour);
  name = name.substr(0, kColourNameChars);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  EvmStoreString(s.address, name, s.capacity(), kColourNameChars);
}

void BuiltinClrSetName(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int16_t colour = evm_popint();
  if (Failed()) return;
  if (colour < 1 || colour > kNamedColours) return evm_error(kErrColourName);
  PaletteSetName(colour, evm_rdstr(s.address, 255).substr(0, kColourNameWidth));
}

// ---- session ----

int16_t GetInpstyl() { return static_cast<int16_t>(get_inpstyl()); }
void BuiltinSetInpstyl(int32_t&) {
  const int16_t style = evm_popint();
  if (!Failed()) set_inpstyl(style);
}
double DwgVersion() { return kDrawingFormatVersion; }

void BuiltinUndoStart(int32_t&) { UndoStartTransaction(); }
void BuiltinUndoEnd(int32_t&) { UndoEndTransaction(); }

void BuiltinQueueClear(int32_t&) { PendingMacros().clear(); }
void BuiltinQueueAdd(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) PushPendingMacro(evm_rdstr(s.address, 255));
}
void BuiltinQueueTake(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  std::vector<std::string>& queue = PendingMacros();
  std::string name;
  if (!queue.empty()) {
    name = queue.back();
    queue.pop_back();
  }
  EvmStoreString(s.address, name, s.capacity(), 255);
}

void BuiltinKeyPush(int32_t&) {
  const int16_t key = evm_popint();
  if (!Failed()) keyqueue_push(key);
}

void BuiltinReadclock(int32_t&) {
  std::array<int32_t, 7> out{};
  for (int i = 6; i >= 0; --i) out[static_cast<size_t>(i)] = PopAddr();
  if (Failed()) return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const int values[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  for (size_t i = 0; i < 6; ++i) evm_wrint(out[i], static_cast<int16_t>(values[i]));
}

void BuiltinSetgesclvl(int32_t&) {
  const int16_t level = evm_popint();
  if (!Failed()) setgesclvl(level);
}

void BuiltinSetworklyr(int32_t&) {
  const int16_t n = evm_popint();
  if (!Failed()) setworklyr(n);
}

void BuiltinShowhints(int32_t&) {
  const bool on = evm_popbool();
  if (!Failed()) evm_sethints(on);
}

// The DWG reader is not on this system: the import refuses a DWG file with
// its own message.
void BuiltinDwgImport(int32_t&) {
  evm_popint();  // the kind: the import tells DWG and DXF by the file
  evm_popint();  // the reference mode
  const int32_t file = PopAddr();
  if (!Failed()) dxf::ImportDwgFile(evm_rdstr(file, 255));
}

// The drawing area, as the export gives it, into four integer variables.
void BuiltinScreenSize(int32_t&) {
  std::array<int32_t, 4> out{};
  for (int i = 3; i >= 0; --i) out[static_cast<size_t>(i)] = PopAddr();
  if (Failed()) return;
  int32_t values[4] = {};
  exports::ScreenSize(values[0], values[1], values[2], values[3]);
  for (size_t i = 0; i < 4; ++i) evm_wrint(out[i], static_cast<int16_t>(values[i]));
}

// ---- the macro value table and the compatibility entries ----

std::array<int32_t, kMacroTableRows * kMacroTableColumns>& MacroValueTable() {
  static std::array<int32_t, kMacroTableRows * kMacroTableColumns> table{};
  return table;
}

void BuiltinMacroTablePut(int32_t&) {
  const int16_t column = evm_popint();
  const int16_t row = evm_popint();
  const int32_t v = evm_poplong();
  if (Failed() || row < 0 || row >= kMacroTableRows || column < 0 || column >= kMacroTableColumns) return;
  MacroValueTable()[static_cast<size_t>(row * kMacroTableColumns + column)] = v;
}

void OpIntrStub(int32_t&) {
  const int32_t regs = PopAddr();
  evm_poplong();
  if (Failed()) return;
  uint8_t r[kRegsSize];
  if (evm_read(r, regs, kRegsSize)) evm_write(r, regs, kRegsSize);
}

void OpIntrProbe(int32_t&) {
  const int32_t regs = PopAddr();
  if (Failed()) return;
  const int16_t w0 = evm_rdint(regs);
  const int16_t w1 = evm_rdint(regs + 2);
  evm_wrint(regs + 4, w0 == kProbeWord0 && w1 == kProbeWord1 ? kProbeAnswer : int16_t{0});
}

void BuiltinSysOnes(int32_t&) {
  const int32_t b = PopAddr();
  const int32_t a = PopAddr();
  if (Failed()) return;
  evm_wrint(a, 1);
  evm_wrint(b, 1);
}

bool VersionLe(double v) { return v <= 7.01; }
int16_t SysTrue() { return 1; }

bool SetClipActive(bool on) {
  bool previous = false;
  exports::setclipactive(on, previous);
  return previous;
}

// The scale is a macro integer: its low 16 bits.
void BuiltinDodimscale(int32_t&) {
  const int32_t address = PopAddr();
  if (Failed()) return;
  int32_t value = 0;
  const bool on = exports::dodimscale(value);
  evm_wrint(address, static_cast<int16_t>(value));
  evm_pushbool(on);
}

// The program's file dialogs open a file while the context is 1.
void BuiltinFiledlgCtxSet(int32_t&) { SetFileDialogMode(1); }
void BuiltinFiledlgCtxClear(int32_t&) { SetFileDialogMode(0); }
int16_t SysFalse() { return 0; }
bool IntIsZero(int16_t n) { return n == 0; }

void BuiltinStrtrue(int32_t&) {
  evm_popstrarg();
  if (!Failed()) evm_pushbool(true);
}

void BuiltinStrclear(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (!Failed()) evm_wrstr(s.address, "", 0);
}

void BuiltinSkipR2I6(int32_t&) {
  for (int i = 0; i < 6; ++i) evm_popint();
  evm_popreal();
  evm_popreal();
}
void BuiltinSkipBool(int32_t&) { evm_popbool(); }
void BuiltinSkipSI4(int32_t&) {
  evm_popstrarg();
  evm_popint();
  evm_popint();
}
void BuiltinSkipBI4(int32_t&) {
  evm_popbyte();
  for (int i = 0; i < 4; ++i) evm_popint();
}
void BuiltinSkipBoolI4(int32_t&) {
  evm_popbool();
  for (int i = 0; i < 4; ++i) evm_popint();
}

}  // namespace evm_programs
}  // namespace

void RegisterProgramBuiltins() {
  using namespace evm_programs;
  RegisterEvmEntries({
      {2, 55, &BuiltinExecProg},
      {2, 120, &BuiltinWinExecAndWait},
      {2, 112, &BuiltinIniWrstr},
      {2, 113, &BuiltinIniRdstr},
      {2, 114, &BuiltinIniWrbool},
      {2, 115, &BuiltinIniRdbool},
      {2, 116, &BuiltinIniWrint},
      {2, 117, &BuiltinIniRdint},
      {2, 118, &BuiltinIniWrreal},
      {2, 119, &BuiltinIniRdreal},
      {1, 148, &BuiltinClrGetPen},
      {1, 149, &BuiltinClrSetPen},
      {1, 243, &BuiltinClrSetPen2},
      {1, 142, &BuiltinClrGetName},
      {1, 143, &BuiltinClrSetName},
      {2, 126, &ValueBuiltin<&GetInpstyl>},
      {2, 127, &BuiltinSetInpstyl},
      {2, 157, &ValueBuiltin<&DwgVersion>},
      {2, 122, &BuiltinUndoStart},
      {2, 123, &BuiltinUndoEnd},
      {2, 70, &BuiltinQueueClear},
      {2, 71, &BuiltinQueueAdd},
      {2, 72, &BuiltinQueueTake},
      {2, 73, &BuiltinKeyPush},
      {1, 239, &BuiltinReadclock},
      {1, 244, &BuiltinSetgesclvl},
      {1, 250, &BuiltinSetworklyr},
      {1, 246, &BuiltinDodimscale},
      {1, 252, &ValueBuiltin<&SetClipActive>},
      {2, 110, &BuiltinFiledlgCtxSet},
      {2, 111, &BuiltinFiledlgCtxClear},
      {2, 139, &BuiltinShowhints},
      {2, 140, &BuiltinDwgImport},
      {3, 182, &BuiltinScreenSize},
      {3, 183, &BuiltinScreenSize},
      {3, 184, &BuiltinScreenSize},
      {3, 185, &BuiltinScreenSize},
      {1, 1, &BuiltinMacroTablePut},
      {kEvmOpcodeTable, 138, &OpIntrStub},
      {kEvmOpcodeTable, 140, &OpIntrStub},
      {kEvmOpcodeTable, 141, &OpIntrProbe},
      {3, 180, &BuiltinSysOnes},
      {3, 186, &ValueBuiltin<&VersionLe>},
      {3, 187, &ValueBuiltin<&SysTrue>},
      {3, 188, &ValueBuiltin<&SysFalse>},
      {3, 189, &ValueBuiltin<&IntIsZero>},
      {1, 138, &BuiltinStrtrue},
      {1, 139, &BuiltinStrclear},
      {1, 19, &BuiltinSkipR2I6},
      {1, 76, &BuiltinSkipBool},
      {3, 206, &BuiltinSkipSI4},
      {3, 211, &BuiltinSkipBI4},
      {3, 213, &BuiltinSkipBoolI4},
  });
}

}  // namespace krvn
