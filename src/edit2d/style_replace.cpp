#include "edit2d/style_replace.h"

#include <cstring>
#include <string>

#include "architecture/arch_object.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "commands/selection.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

StyleReplaceAsk& Ask() {
  static StyleReplaceAsk ask;
  return ask;
}

std::string ReadShort(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void WriteShort(uint8_t* s, std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

// The number of the drawing's material of that name (case ignored); 0 for none.
int32_t MaterialNumber(const std::string& name) {
  TKVAddrSpace* space = ActiveAddrSpace();
  std::string n;
  for (int32_t i = 1; i < 32768 && Materials().MaterialName(space, i, n); ++i)
    if (SameTextIgnoringCase(n, name)) return i;
  return 0;
}

TKVArch* ArchOf(EntRecord& e) {
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) obj = objent_attach(e, e.kind, true, false);
  return dynamic_cast<TKVArch*>(obj);
}

}  // namespace

void SetStyleReplaceAsk(StyleReplaceAsk ask) { Ask() = std::move(ask); }

std::vector<std::string> StyleReplaceNames(int32_t typeItem) {
  if (typeItem == 3) return Materials().LoadedMaterials();
  std::vector<std::string> out;
  TStyleListObject* lists = SpaceStyleLists(ActiveAddrSpace());
  if (!lists) return out;
  TStyleStringList& l = typeItem == 0 ? lists->Walls() : typeItem == 1 ? lists->Doors() : lists->Windows();
  for (int32_t i = 0; i < l.Count(); ++i) out.push_back(l.Name(i));
  return out;
}

bool StyleReplaceDialog(int32_t& kind, std::string& find, std::string& replace) {
  bool ok = false;
  if (Ask()) {
    ok = Ask()(kind, find, replace);
  } else {
    TFSearchReplace form(&StyleReplaceNames);
    ok = form.Execute(kind, find, replace);
  }
  const int32_t head = kind == kReplaceWallStyles    ? -1613
                       : kind == kReplaceDoorStyles  ? -1614
                       : kind == kReplaceWindowStyles ? -1615
                                                      : -1627;
  std::string text = msg_get(head);
  text += find;
  text += msg_get(-1616);
  text += replace;
  wrterr(text, true);
  return ok;
}

int32_t StyleReplaceApply(ModeRecord& mode, int32_t kind, const std::string& find, const std::string& replace,
                          bool valid) {
  if (!valid) {
    wrterri(kMsgReplaceNoChoice, true);
    return 0;
  }
  const bool specific = find != msg_get(kMsgReplaceAny);
  const bool materials = kind == kReplaceMaterials;
  const int32_t source = materials ? MaterialNumber(find) : 0;
  const int32_t target = materials ? MaterialNumber(replace) : 0;
  mode_lyrlocked(mode, false);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (materials) {
      if (specific && e.material != source) continue;
      e.material = static_cast<int16_t>(target);
      ent_update(e);
      ++count;
      continue;
    }
    if (!ent_isobject(e) || e.kind != kind) continue;
    TKVArch* arch = ArchOf(e);
    if (!arch || (specific && !SameTextIgnoringCase(arch->GetStyleName(), find))) continue;
    ent_draw_dl(e, 0, true);
    arch->SetStyleName(replace);
    arch->MarkChanged();
    arch->ClearEntities(false, false);
    ent_update(e);
    ent_draw_dl(e, 1, true);
    ++count;
  }
  std::string text = std::to_string(count);
  text += msg_get(count < 2 ? -1628 : -1621);
  wrterr(text, true);
  UndoSetStopPoint(GetCurrentUndoBuf());
  return count;
}

int32_t StyleReplaceMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(StyleReplaceState));
    return kResultDone;
  }
  StyleReplaceState& r = OwnRecord<StyleReplaceState>(record);
  if (action == kActionEnter) {
    int32_t kind = 0;
    if (args && *args) std::memcpy(&kind, *args, sizeof kind);
    r.kind = kind;
    std::string find = msg_get(kMsgReplaceAny), replace = find;
    const bool ok = StyleReplaceDialog(r.kind, find, replace);
    WriteShort(r.findName, find);
    WriteShort(r.replaceName, replace);
    r.valid = ok ? 1 : 0;
    r.step = ok ? 1 : 0;
    mode_init(r.mode);
  } else if (action == kActionCancel) {
    r.step = 0;
  } else if (r.request.result == 0) {
    StyleReplaceApply(r.mode, r.kind, ReadShort(r.findName), ReadShort(r.replaceName), r.valid != 0);
    mode_init(r.mode);
  } else if (r.request.result == 2) {
    const int32_t f = FnKeyConv(r.request.key);
    if (f == 8) {
      std::string find = ReadShort(r.findName), replace = ReadShort(r.replaceName);
      r.valid = StyleReplaceDialog(r.kind, find, replace) ? 1 : 0;
      WriteShort(r.findName, find);
      WriteShort(r.replaceName, replace);
    } else if (f == 10) {
      ModeRecord all;
      mode_init1(all);
      StyleReplaceApply(all, r.kind, ReadShort(r.findName), ReadShort(r.replaceName), r.valid != 0);
    } else if (f == 20) {
      r.step = 0;
    }
  }
  if (r.step == 0) return kResultDone;
  wrtlvli(1346);
  Lblsinit();
  Lblseti(8, 1344);
  Lblseti(10, 1345);
  Lblseti(20, kLabelExit);
  std::string prompt = "< ";
  prompt += msg_get(-1623);
  prompt += " >";
  int32_t next = kResultDone;
  callSelEnts(prompt, &r.mode, r.fence, &r.request, &next);
  return next;
}

void RegisterStyleReplaceStates() { RegisterStateProc(kMenuStyleReplace, &StyleReplaceMenu); }

}  // namespace krvn
