#include "database/stored_texts.h"

#include <algorithm>
#include <cstring>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"

namespace krvn {

std::string ReadStoredStr(TKVAddrSpace* space, lgl_addr addr) {
  // Never raises: a damaged blob gives what of it can be read.
  std::string s;
  blob_readsafe(space, addr, s);
  return s;
}

bool WriteStoredStr(TKVAddrSpace* space, lgl_addr& addr, std::string_view text) {
  if (!space || text.size() > static_cast<size_t>(INT32_MAX - kBlockPayload)) return false;
  return blob_write(space, addr, text.data(), false, static_cast<int32_t>(text.size()));
}

bool WriteStoredStrCur(lgl_addr& addr, std::string_view text) {
  return WriteStoredStr(ActiveAddrSpace(), addr, text);
}

std::string ObjTextMarker(int32_t id) {
  // "~", the id in upper-case hexadecimal of at least three digits, "~"
  // and a nul; formatted by hand: every instance value of an import has one.
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto v = static_cast<uint32_t>(id);
  int digits = 3;
  while (digits < 8 && (v >> (4 * digits)) != 0) ++digits;
  std::string m(static_cast<size_t>(digits) + 3, '~');
  for (int i = 0; i < digits; ++i) m[static_cast<size_t>(digits - i)] = kHex[(v >> (4 * i)) & 15];
  m[static_cast<size_t>(digits) + 2] = '\0';
  return m;
}

void InstanceAttText(TKVAddrSpace* space, int32_t id, lgl_addr instText, std::string& text) {
  const std::string shared = ReadStoredStr(space, instText);
  const std::string marker = ObjTextMarker(id);
  const size_t at = shared.find(marker);
  if (at == std::string::npos) return;
  std::string value = shared.substr(at + marker.size());
  const size_t end = value.find(std::string_view("\0~", 2));
  if (end != std::string::npos) value.erase(end);
  if (Prefs.AllowTrailingSpaces) {
    while (!value.empty() && value.back() == '\0') value.pop_back();
  } else {
    while (!value.empty() && static_cast<uint8_t>(value.back()) <= 32) value.pop_back();
  }
  text = value;
}

std::string GetAttTextShown(const EntRecord& e) {
  if (e.kind != kEntAtrText) return std::string();
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const lgl_addr inst = e.atext.linkaddr;
  uint8_t probe[kBlockSize];
  const bool inInstance = (!isnil(inst) && StoredBlockRead(space, inst, probe)) || e.atext.linked != 0;
  if (!inInstance) return ReadStoredStr(space, e.atext.atown);
  const int32_t flags = e.atext.atflags;
  if (AttIsHidden(flags) && Savevar.Get<int32_t>(kSavevarAttDisplayMode) != kAttDisplayAll) return std::string();
  std::string text = ReadStoredStr(space, e.atext.atshared);
  if (!AttIsConstant(flags)) InstanceAttText(space, e.atext.atpart, inst, text);
  return text;
}

void AttTextFields(const EntRecord& att, const EntRecord& instance, std::string& name, std::string& value,
                   std::string& prompt) {
  name.clear();
  value.clear();
  prompt.clear();
  if (att.kind != kEntAtrText || instance.kind != kEntSymbol) return;
  TKVAddrSpace* space = AddrSpaceFromId(att.space);
  name = ReadStoredStr(space, att.atext.atown);
  prompt = ReadStoredStr(space, att.atext.atblob2);
  if (TrimBlanks(prompt).empty()) prompt = name;
  value = ReadStoredStr(space, att.atext.atshared);
  InstanceAttText(AddrSpaceFromId(instance.space), att.atext.atpart, instance.sym.symdata, value);
}

void AttTextList(const EntRecord& e, std::vector<std::string>& list) {
  if (e.kind != kEntAtrText) return;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  list.clear();
  list.push_back(ReadStoredStr(space, e.atext.atown));
  list.push_back(ReadStoredStr(space, e.atext.atblob2));
  list.push_back(ReadStoredStr(space, e.atext.atshared));
}

}  // namespace krvn
