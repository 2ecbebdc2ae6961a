#include "attributes/symfields/symbol_fields.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "attributes/symfields/sym_edit_field_dialog.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/symbol_browser_model.h"
#include "commands/symbol_insert_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "layers_symbols/symbol_browser_listing.h"
#include "layers_symbols/symbol_files.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

SymEditFieldRunner gRunner;

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string Cut(const std::string& s, size_t width) { return s.substr(0, std::min(s.size(), width)); }

std::string RealText(double v) {
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool IsFieldType(int32_t type) { return type >= 0 && type <= 2; }

bool ParseInt(const std::string& text, int32_t& v) {
  const char* b = text.data();
  const char* e = b + text.size();
  const auto [end, ec] = std::from_chars(b, e, v);
  return !text.empty() && ec == std::errc() && end == e;
}

bool ParseReal(std::string text, double& v) {
  std::replace(text.begin(), text.end(), ',', '.');
  const char* b = text.data();
  const char* e = b + text.size();
  const auto [end, ec] = std::from_chars(b, e, v);
  return !text.empty() && ec == std::errc() && end == e;
}

}  // namespace

std::string FieldTypeName(int32_t type) {
  return msg_get(type == 0 ? kMsgTypeInteger : type == 1 ? kMsgTypeReal : kMsgTypeText);
}

size_t FieldValueWidth(int32_t type) {
  return type == 0 ? kFieldIntWidth : type == 1 ? kFieldRealWidth : kFieldTextWidth;
}

bool FieldValueAccepts(int32_t type, const std::string& text) {
  if (type == 2) return text.size() <= kFieldTextWidth;
  if (text.size() > FieldValueWidth(type)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    if (type == 1 && (c == '.' || c == ',')) continue;
    return false;
  }
  return true;
}

std::string FieldValueStored(int32_t type, const std::string& text) {
  if (type == 0) {
    int32_t v = 0;
    return ParseInt(text, v) ? std::to_string(v) : std::string("0");
  }
  if (type == 1) {
    double v = 0;
    return ParseReal(text, v) ? text : std::string("0");
  }
  return Cut(text, kFieldTextWidth);
}

SymFields ReadSymbolFields(const SymRec& sym) {
  SymFields f;
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  bool haveKey = false;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = sym.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next) {
    const int32_t type = a.atrtype;
    const std::string name = AtrName(a);
    if (!haveKey && type == 2) {
      haveKey = true;
      f.key = name;
      f.description = AtrString(a);
      if (f.description.empty()) f.description = SymName(sym);
      continue;
    }
    if (!IsFieldType(type)) continue;
    bool taken = false;
    for (const SymField& r : f.rows) taken = taken || SameNoCase(r.name, name);
    if (taken) continue;
    std::string value;
    if (type == 0) value = std::to_string(int32_t{a.value.intVal});
    else if (type == 1) value = RealText(double{a.value.realVal});
    else value = AtrString(a);
    f.rows.push_back({name, type, value});
  }
  if (!haveKey) {
    const std::string m = msg_get(kMsgNoItemKey);
    f.key = m.empty() ? m : m.substr(1);
  }
  f.rows.erase(std::remove_if(f.rows.begin(), f.rows.end(),
                              [&](const SymField& r) { return SameNoCase(r.name, f.key); }),
               f.rows.end());
  return f;
}

void WriteSymbolFields(SymRec& sym, const SymFields& fields) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(buf, token);
  // The integer, real and string attributes are the fields and are written
  // anew; attributes of every other type belong to other owners: their
  // values are kept and they follow the fields. The chain is taken down
  // from its end, so that Undo puts it back in its order.
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  std::vector<AtrRecord> chain;
  {
    ChainWalkGuard guard;
    AtrRecord a;
    for (lgl_addr at = sym.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next)
      chain.push_back(a);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    AtrRecord a;
    if (ReadAttribRecord(a, space, it->addr)) atr_unlinksym(a, sym);
  }
  AtrRecord key;
  atr_init(key, 2);
  SetAtrName(key, Cut(fields.key, kFieldNameWidth));
  SetAtrString(key, Cut(fields.description, kFieldTextWidth));
  atr_link2sym(key, sym);
  for (const SymField& r : fields.rows) {
    AtrRecord a;
    atr_init(a, r.type);
    SetAtrName(a, Cut(r.name, kFieldNameWidth));
    if (r.type == 0) {
      int32_t v = 0;
      ParseInt(r.value, v);
      a.value.intVal = v;
    } else if (r.type == 1) {
      a.value.realVal = cvstrlldef(r.value, 0.0);
    } else {
      SetAtrString(a, Cut(r.value, kFieldTextWidth));
    }
    atr_link2sym(a, sym);
  }
  for (AtrRecord& a : chain)
    if (!IsFieldType(a.atrtype)) atr_link2sym(a, sym);
  sym_update(sym);
  UndoEndNested(buf, token);
}

void SetSymEditFieldRunner(SymEditFieldRunner runner) { gRunner = std::move(runner); }

bool EditSymbolFields(SymRec& sym) {
  TFSymEditField dialog;
  return dialog.Execute(sym, gRunner);
}

// ---- menus 417, 421, 422 ----------------------------------------------------------------

namespace {

constexpr int32_t kStepEnd = 0;
constexpr int32_t kStepPick = 1;
constexpr int32_t kStepAsk = 2;
constexpr int32_t kStepSave = 4;
constexpr int32_t kStepLoad = 5;

// The symbol file a definition whose fields were confirmed goes back to:
// the one it came from, else a new one under its name, in the symbol
// folder when the name has none of its own; empty without a name.
std::string FieldsSymbolFile(const SymRec& sym) {
  const std::string name = SymName(sym);
  if (name.empty()) return {};
  std::string file = name;
  if (FindSymbolFile(file, true)) return file;
  if (name.find_first_of("\\/") != std::string::npos) return name;
  return GetPathFolder(PATH_SYMBOL, false) + name;
}

void LabelsForPick(int32_t level, int32_t prompt) {
  wrtlvli(level);
  lblsinit1();
  Lblseti(20, kExitLabel);
  lblson1();
  wrtmsgi(prompt, false);
}

// The editor on the state's symbol; after OK the symbol goes to its file
// (menu 410, whose next menu is the answer), after Cancel the pick comes
// back, or the command ends for a preselected symbol.
int32_t RunFieldsEditor(SymFieldsState& s) {
  if (EditSymbolFields(s.sym)) {
    const std::string file = FieldsSymbolFile(s.sym);
    if (!file.empty()) {
      // The file is written by the save state, whole under a temporary
      // name, so a failed save leaves it as it was.
      s.step = kStepSave;
      int32_t next = kResultDone;
      menuSym410(&s.sym, file, &s.save, &next);
      return next;
    }
  }
  s.step = s.preselected ? kStepEnd : kStepPick;
  return kResultDone;
}

}  // namespace

int32_t SymFieldsMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymFieldsState));
    return kResultDone;
  }
  auto& s = *static_cast<SymFieldsState*>(*record);
  switch (action) {
    case kActionEnter: {
      s.step = kStepPick;
      s.preselected = 0;
      // While the symbol browser drives the commands, its current symbol
      // is the one edited: from the drawing, else loaded from its file.
      SymbolPickSources& sources = PickSources();
      const std::string name = sources.PreviewContext() ? sources.CurSymbolName() : std::string();
      if (!name.empty()) {
        s.preselected = 1;
        s.name.set(name);
        if (FindSymbolByName(ActiveAddrSpace(), name, s.sym)) {
          const int32_t next = RunFieldsEditor(s);
          if (next != kResultDone) return next;
        } else {
          s.step = kStepLoad;
          int32_t next = kResultDone;
          menuSym411(&s.sym, name, 0, &s.load, &next);
          return next;
        }
      }
      break;
    }
    case kActionCancel:
      s.step = kStepEnd;
      break;
    default:
      if (s.step == kStepSave) {
        s.step = s.preselected ? kStepEnd : kStepPick;
      } else if (s.step == kStepLoad) {
        s.step = kStepPick;
        const int32_t loaded = SymLoadResult(s.load);
        if (loaded == kSymFileOk) {
          const int32_t next = RunFieldsEditor(s);
          if (next != kResultDone) return next;
        } else if (loaded != kSymFileCopyFailed) {
          // A failed copy has reported itself; anything else is a symbol
          // that could not be loaded.
          wrterri(kMsgSymbolNotLoaded, true);
        }
      } else if (s.step == kStepPick) {
        if (s.pick.kind == 0) {
          const int32_t next = RunFieldsEditor(s);
          if (next != kResultDone) return next;
        } else if (s.pick.key == kKeyExitCode) {
          s.step = kStepEnd;
        }
      }
      break;
  }
  if (s.step != kStepPick) return kResultDone;
  LabelsForPick(kLabelSymFields, kMsgSymFieldsPick);
  int32_t next = kResultDone;
  menuSub403(&s.sym, &s.pick, &next);
  return next;
}

int32_t SymNameMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymNameState));
    return kResultDone;
  }
  auto& s = *static_cast<SymNameState*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kStepPick;
      break;
    case kActionCancel:
      s.step = kStepEnd;
      break;
    default:
      if (s.step == kStepPick) {
        if (s.pick.kind == 0)
          wrterr(msg_get(kMsgSymNameIs) + SymName(s.sym) + msg_get(kMsgSymNameEnd), true);
        else if (s.pick.key == kKeyExitCode)
          s.step = kStepEnd;
      }
      break;
  }
  if (s.step != kStepPick) return kResultDone;
  LabelsForPick(kLabelSymName, kMsgSymNamePick);
  int32_t next = kResultDone;
  menuSub403(&s.sym, &s.pick, &next);
  return next;
}

namespace {

void PurgeAndReport(bool talk) {
  const int32_t n = PurgeSymbols(true);
  // A browser listing the drawing's symbols shows what is left.
  Shell().SymbolBrowserDrawingChanged();
  if (talk) wrterr(std::to_string(n) + msg_get(n == 1 ? kMsgPurgedOne : kMsgPurgedMany), true);
}

}  // namespace

int32_t SymPurgeMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymPurgeState));
    return kResultDone;
  }
  auto& s = *static_cast<SymPurgeState*>(*record);
  switch (action) {
    case kActionEnter: {
      uint8_t talk = 0;
      if (args && *args) std::memcpy(&talk, *args, 1);
      s.talk = talk;
      if (!s.talk) {
        PurgeAndReport(false);
        return kResultDone;
      }
      wrtmsgi(kMsgPurgeAsk, true);
      s.answer.answer = 0;
      s.step = kStepAsk;
      int32_t next = kResultDone;
      callAnswer(0, &s.answer, &next);
      return next;
    }
    case kActionCancel:
      return kResultDone;
    default:
      if (s.step == kStepAsk && s.answer.answer) PurgeAndReport(true);
      return kResultDone;
  }
}

void RegisterSymbolFieldStates() {
  RegisterStateProc(kMenuSymFields, &SymFieldsMenu);
  RegisterStateProc(kMenuSymName, &SymNameMenu);
  RegisterStateProc(kMenuSymPurge, &SymPurgeMenu);
}

}  // namespace krvn
