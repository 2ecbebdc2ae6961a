#include "database/object_registry.h"

#include "core/messages.h"
#include "database/object_entities.h"

namespace krvn {

namespace {

struct BuiltInRow {
  const char* className;
  int32_t kind;
  int32_t msgNo;
  int32_t ident;
};

// In registration order; the first row is the fallback of every kind
// without a row of its own.
constexpr BuiltInRow kBuiltIn[] = {
    {"TKVEntityObj", 30, kMsgClassEntityObj, 0},  {"TKVPlainText", 31, kMsgClassPlainText, 4000},
    {"TKVRTFText", 32, kMsgClassRtfText, 4001},   {"TKVXLS", 33, kMsgClassXls, 4002},
    {"TKVWalls", 34, kMsgClassWalls, 4003},       {"TKVDoor", 35, kMsgClassDoor, 4004},
    {"TKVWindow", 36, kMsgClassWindow, 4015},     {"TKVCutOut", 37, kMsgClassCutOut, 4032},
};

TKVEntClassRegistry* MakeRegistry() {
  auto* reg = new TKVEntClassRegistry();
  for (const BuiltInRow& r : kBuiltIn) EntClassRegister(*reg, &TKVEntityObj::NewObject, r.className, r.kind, r.msgNo, r.ident);
  return reg;
}

// The registry lives as long as the library, so it exists at the first
// registration whatever the order in which units start.
[[maybe_unused]] const TKVEntClassRegistry& kStartUp = EntClassRegistry();

}  // namespace

TKVEntClassRegObj* TKVEntClassRegistry::Row(int32_t index) const {
  return index >= 0 && index < Count() ? rows_[static_cast<size_t>(index)].get() : nullptr;
}

TKVEntClassRegistry& EntClassRegistry() {
  static std::unique_ptr<TKVEntClassRegistry> reg(MakeRegistry());
  return *reg;
}

void EntClassRegister(TKVEntClassRegistry& reg, EntObjClass cls, const std::string& className, int32_t kind,
                      int32_t msgNo, int32_t ident) {
  auto row = std::make_unique<TKVEntClassRegObj>();
  row->entClass = cls;
  row->className = className;
  row->kind = kind;
  row->msgNo = msgNo;
  row->ident = ident;
  reg.Append(std::move(row));
}

TKVEntClassRegObj* EntClassAt(const TKVEntClassRegistry& reg, int32_t index) { return reg.Row(index); }

TKVEntClassRegObj* EntClassForKind(const TKVEntClassRegistry& reg, int32_t kind) {
  for (int32_t i = 1; i < reg.Count(); ++i)
    if (reg.Row(i)->kind == kind) return reg.Row(i);
  return reg.Row(0);
}

bool EntClassBind(TKVEntClassRegistry& reg, const std::string& className, EntObjClass cls) {
  for (int32_t i = 0; i < reg.Count(); ++i)
    if (reg.Row(i)->className == className) {
      reg.Row(i)->entClass = cls;
      return true;
    }
  return false;
}

namespace {

void SplitNames(const TKVEntClassRegObj& row, std::string& text, bool caption) {
  const std::string s = msg_get(row.msgNo);
  const size_t eq = s.find('=');
  if (eq == std::string::npos)
    text = s;
  else
    text = caption ? s.substr(eq + 1) : s.substr(0, eq);
}

}  // namespace

void EntClassCaption(const TKVEntClassRegObj& row, std::string& text) { SplitNames(row, text, true); }
void EntClassShortName(const TKVEntClassRegObj& row, std::string& text) { SplitNames(row, text, false); }

std::unique_ptr<TKVEntityObj> EntClassCreate(const TKVEntClassRegObj& row, const EntRecord* e) {
  EntObjClass cls = row.entClass ? row.entClass : &TKVEntityObj::NewObject;
  return cls(e, row.kind);
}

}  // namespace krvn
