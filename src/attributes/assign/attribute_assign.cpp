#include "attributes/assign/attribute_assign.h"

#include <algorithm>
#include <cstring>

#include "attributes/assign/att_def_assign_dialog.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "commands/input_delivery.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "database/stored_texts.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

AttDefAssignRunner gRunner;

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string FilePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// What one assignment learns about moved tables. A replacement belongs to
// the table that moved: links of the symbol naming another table keep
// their own.
struct MovedTables {
  std::string movedFrom;     // the stored name of the table that moved
  std::string replacement;   // where it was found
  bool known = false;
  bool updateLinks = false;
};

// Looks for the table of a valid link; false leaves the definition unlinked.
bool FindLinkTable(TDBLinkInfo& link, SymRec& sym, MovedTables& moved, uint8_t& question) {
  const std::string stored = link.FileName;
  bool found = false;
  if (moved.known && SameNoCase(stored, moved.movedFrom)) {
    found = true;
  } else if (platform::FileExists(stored)) {
    return true;
  } else if (!moved.known) {
    const std::string name = FilePart(stored);
    const std::string candidates[2] = {WithSlash(GetPathFolder(kDatabaseFolderEntry, false)) + name,
                                       FolderPart(ActiveAddrSpace() ? ActiveAddrSpace()->fileName : "") + name};
    for (const std::string& c : candidates) {
      if (!name.empty() && FolderPart(c).size() > 0 && platform::FileExists(c)) {
        moved.replacement = c;
        found = true;
        break;
      }
    }
    if (!found && !SymSearchDeclined(sym)) {
      const std::string text = msg_get(kMsgTableMissing1) + "\n\n" + msg_get(kMsgTableMissing2) + stored +
                               msg_get(kMsgTableMissing3) + "\n\n" + msg_get(kMsgTableMissing4) + "\n" +
                               msg_get(kMsgTableMissing5);
      const int answer =
          platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbOK | platform::kMbCancel);
      if (answer != platform::kMrOk) {
        // Not asked again for this symbol.
        SetSymSearchDeclined(sym, 1);
        if (!isnil(sym.addr)) sym_update(sym);
        return false;
      }
      std::string chosen = stored;
      if (!BrowseDatabaseFile(chosen)) return false;
      if (SameNoCase(chosen, stored)) return true;
      moved.replacement = chosen;
      found = true;
    }
    if (found) {
      moved.known = true;
      moved.movedFrom = stored;
    }
  }
  if (!found) return false;
  if (!question) {
    if (!SameNoCase(moved.replacement, stored)) {
      const std::string text = msg_get(kMsgUpdateLinks) + "\n\n\"" + Upper(moved.replacement) + "\"";
      moved.updateLinks = platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) ==
                          platform::kMrYes;
    }
    question = 1;
  }
  if (moved.updateLinks && link.hasAtr) {
    AtrRecord a;
    TKVAddrSpace* space = AddrSpaceFromId(sym.space);
    const lgl_addr at = link.atr.addr;
    if (ReadAttribRecord(a, space, at)) {
      const TDBLinkInfo old = TDBLinkInfo::CreateFromText(AtrString(a));
      SetAtrString(a, moved.replacement + "|" + std::to_string(old.Field));
      atr_update(a);
    }
  }
  link.FileName = moved.replacement;
  return true;
}

// The variable definitions of the symbol in chain order: their ids,
// prompts (with their links) and current values for the instance.
void GatherDefinitions(const EntRecord& instance, SymRec& sym, AttValueList& prompts, AttValueList& values,
                       std::vector<int32_t>& ids, int32_t& preset, uint8_t& question, bool withLinks) {
  prompts.push_back({msg_get(kMsgPromptsHeader), nullptr});
  values.push_back({msg_get(kMsgValuesHeader), nullptr});
  MovedTables moved;
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = sym.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next) {
    if (e.kind != kEntAtrText || AttIsConstant(e.atext.atflags)) continue;
    std::string tag, value, prompt;
    AttTextFields(e, instance, tag, value, prompt);
    if (AttIsPreset(e.atext.atflags)) ++preset;
    DBLinkPtr link;
    if (withLinks) {
      link = std::make_shared<TDBLinkInfo>(TDBLinkInfo::CreateFromEntity(e));
      link->symbol = sym;
      if (!link->IsValid() || !FindLinkTable(*link, sym, moved, question)) link.reset();
    }
    const auto part = e.atext.atpart;
    ids.push_back(part);
    prompts.push_back({prompt, link});
    values.push_back({CutAttValue(value), nullptr});
  }
}

bool RunDialog(const AttValueList& prompts, const AttValueList& values, AttValueList& result) {
  TfAttDefAssign dialog(prompts, values);
  const bool ok = gRunner ? gRunner(dialog) : dialog.exec() == QDialog::Accepted;
  if (ok) result = dialog.Values();
  return ok;
}

}  // namespace

uint8_t SymSearchDeclined(const SymRec& sym) { return sym.unused[0]; }
void SetSymSearchDeclined(SymRec& sym, uint8_t value) { sym.unused[0] = value; }

void SetAttDefAssignRunner(AttDefAssignRunner runner) { gRunner = std::move(runner); }

std::string ReplaceValueEntry(std::string text, int32_t id, const std::string& value) {
  const std::string marker = ObjTextMarker(id);
  const size_t at = text.find(marker);
  if (at != std::string::npos) {
    const size_t next = text.find(std::string_view("\0~", 2), at + marker.size());
    const size_t end = next == std::string::npos ? text.size() : next + 1;
    text.erase(at, end - at);
  }
  text += marker;
  text += value;
  text += '\0';
  return text;
}

void ApplyLookups(AttValueList& values, int32_t row) {
  const int32_t n = static_cast<int32_t>(values.size());
  for (int32_t i = 1; i < n; ++i) {
    if (row != 0 && i != row) continue;
    const DBLinkPtr link = values[static_cast<size_t>(i)].link;
    if (!link || !link->IsLookupField()) continue;
    std::vector<std::string> found;
    if (!link->FindRow(values[static_cast<size_t>(i)].text, found)) continue;
    for (int32_t j = 1; j < n; ++j) {
      const DBLinkPtr other = values[static_cast<size_t>(j)].link;
      if (j == i || !other || !other->IsFillField() || !SameNoCase(other->FileName, link->FileName)) continue;
      const size_t col = static_cast<size_t>(other->Column());
      if (found.size() >= col) values[static_cast<size_t>(j)].text = CutAttValue(found[col - 1]);
    }
  }
}

bool AssignSymbolAttributes(EntRecord& instance, SymRec& sym, bool forced, const AttValueList* given,
                            uint8_t& question) {
  AttValueList prompts, values;
  std::vector<int32_t> ids;
  int32_t preset = 0;
  GatherDefinitions(instance, sym, prompts, values, ids, preset, question, given == nullptr);
  if (prompts.size() <= 1) return false;

  AttValueList chosen;
  if (!forced && preset == static_cast<int32_t>(ids.size()) && !given) {
    chosen = values;
  } else if (given) {
    chosen = *given;
    if (chosen.size() + 1 == prompts.size()) chosen.insert(chosen.begin(), AttValueRow{});
  } else if (!RunDialog(prompts, values, chosen)) {
    return false;
  }

  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  std::string oldText;
  const lgl_addr textAddr = instance.sym.symdata;
  if (!isnil(textAddr) && !blob_readsafe(space, textAddr, oldText)) {
    // A text that cannot be read whole would lose the values it still holds.
    wrterri(kMsgValuesTextDamaged, true);
    return false;
  }
  std::string text = oldText;
  const size_t rows = std::min(chosen.size(), ids.size() + 1);
  for (size_t i = 1; i < rows; ++i) {
    const std::string value = CutAttValue(chosen[i].text);
    if (value != values[i].text) text = ReplaceValueEntry(text, ids[i - 1], value);
  }

  const bool layerOn = lyr_ontest(instance.layer, space);
  if (layerOn) ent_draw_dl(instance, 0, true);
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->SymAttributesEdited(instance, oldText, text);
  lgl_addr a = textAddr;
  bool written = false;
  if (WriteStoredStrCur(a, text)) {
    instance.sym.symdata = a;
    written = ent_update(instance);
  }
  if (layerOn) ent_draw_dl(instance, 1, true);
  return written;
}

void ResetSymbolAttributes(EntRecord& instance, SymRec& sym) {
  lgl_addr a = instance.sym.symdata;
  if (!isnil(a)) blk_freenil(AddrSpaceFromId(instance.space), a);
  instance.sym.symdata = a;
  uint8_t question = 0;
  AssignSymbolAttributes(instance, sym, false, nullptr, question);
}

bool SymbolHasAttDefs(const EntRecord& instance) {
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  SymRec sym;
  if (instance.kind != kEntSymbol || !space || !sym_getin(space, sym, instance.sym.symaddr, false)) return false;
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = sym.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
    if (e.kind == kEntAtrText) return true;
  return false;
}

void RefreshAttribLookups(ModeRecord& mode, int32_t& instances, int32_t& updated, bool redraw) {
  instances = updated = 0;
  TKVAddrSpace* space = AddrSpaceFromId(mode.space);
  if (!space) return;
  mode_enttype(mode, kEntSymbol);
  uint8_t question = 0;
  // A search declined for a symbol holds for its other instances in the run.
  std::vector<uint64_t> declined;
  lgl_addr a;
  EntRecord inst;
  for (ent_first(a, mode); !isnil(a) && ent_getin(inst, space, a, false);) {
    ent_next(a, inst, mode);
    SymRec sym;
    if (inst.kind != kEntSymbol || !sym_getin(space, sym, inst.sym.symaddr, false)) continue;
    ++instances;
    const uint64_t key = lgl_addr_key(sym.addr);
    if (std::find(declined.begin(), declined.end(), key) != declined.end()) SetSymSearchDeclined(sym, 1);
    AttValueList prompts, list;
    std::vector<int32_t> ids;
    int32_t preset = 0;
    GatherDefinitions(inst, sym, prompts, list, ids, preset, question, true);
    if (SymSearchDeclined(sym)) declined.push_back(key);
    for (size_t i = 1; i < list.size(); ++i) list[i].link = prompts[i].link;
    const AttValueList before = list;
    ApplyLookups(list, 0);
    bool changed = false;
    for (size_t i = 1; i < list.size(); ++i) changed = changed || list[i].text != before[i].text;
    if (changed && AssignSymbolAttributes(inst, sym, true, &list, question)) ++updated;
  }
  if (redraw && updated > 0) MyBitBlast();
}

// ---- menu 439 ----------------------------------------------------------------------------

namespace {

constexpr int32_t kSubEnd = 0;
constexpr int32_t kSubPick = 1;

void Picked(AttribAssignState& s, const point& p) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, kEntSymbol);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, true) || e.kind != kEntSymbol) return;
  SymRec sym;
  if (!sym_getin(AddrSpaceFromId(e.space), sym, e.sym.symaddr, false)) return;
  // Each assignment is one step of its own.
  UndoSetStopPoint(GetCurrentUndoBuf());
  AssignSymbolAttributes(e, sym, true, nullptr, s.question);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

}  // namespace

int32_t AttribAssignMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(AttribAssignState));
    return kResultDone;
  }
  auto& s = *static_cast<AttribAssignState*>(*record);
  switch (action) {
    case kActionEnter:
      s.question = 0;
      s.sub = kSubPick;
      break;
    case kActionCancel:
      s.sub = kSubEnd;
      break;
    default:
      if (s.sub == kSubPick) {
        if (s.pick.kind == 0)
          Picked(s, point{s.pick.point[0], s.pick.point[1], s.pick.point[2]});
        else if (s.pick.key == kKeyExitCode)
          s.sub = kSubEnd;
      }
      break;
  }
  if (s.sub != kSubPick) return kResultDone;
  wrtlvli(kLabelAttribAssign);
  wrtmsgi(kMsgAttribAssignPick, false);
  lblsinit1();
  Lblseti(20, kExitLabel);
  lblson1();
  int32_t next = kResultDone;
  callGetpoint(5, &s.pick, 0, &next);
  return next;
}

void RegisterAttribAssignStates() { RegisterStateProc(kMenuAttribAssign, &AttribAssignMenu); }

}  // namespace krvn
