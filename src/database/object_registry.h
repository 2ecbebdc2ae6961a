// The classes of object entities by kind: reading an entity of kinds 30 to
// 45 makes an object of the class registered for its kind, and each kind has
// a display name for lists and reports.
//
// One program-wide registry, filled with the eight built-in rows the first
// time it is used. Rows of classes that are not yet part of the program make
// plain TKVEntityObj objects of their kind until their unit binds its
// constructor (EntClassBind) when the library loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace krvn {

class TKVEntityObj;
struct EntRecord;

// A class's virtual constructor: a new object for the entity record (or
// none) and the kind.
using EntObjClass = std::unique_ptr<TKVEntityObj> (*)(const EntRecord* e, int32_t kind);

struct TKVEntClassRegObj {
  EntObjClass entClass = nullptr;
  std::string className;
  int32_t kind = 0;
  int32_t ident = 0;  // numeric identifier kept with the class
  int32_t msgNo = 0;  // message of its names: short name, "=", caption
};

class TKVEntClassRegistry {
 public:
  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  TKVEntClassRegObj* Row(int32_t index) const;  // nullptr outside 0..Count-1
  void Append(std::unique_ptr<TKVEntClassRegObj> row) { rows_.push_back(std::move(row)); }

 private:
  std::vector<std::unique_ptr<TKVEntClassRegObj>> rows_;
};

// The program's registry with its built-in rows.
TKVEntClassRegistry& EntClassRegistry();

// Message numbers of the built-in classes' names (second message file).
inline constexpr int32_t kMsgClassEntityObj = -1642;
inline constexpr int32_t kMsgClassPlainText = -1643;
inline constexpr int32_t kMsgClassRtfText = -1644;
inline constexpr int32_t kMsgClassXls = -1645;
inline constexpr int32_t kMsgClassWalls = -1646;
inline constexpr int32_t kMsgClassDoor = -1647;
inline constexpr int32_t kMsgClassWindow = -1648;
inline constexpr int32_t kMsgClassCutOut = -1674;

void EntClassRegister(TKVEntClassRegistry& reg, EntObjClass cls, const std::string& className, int32_t kind,
                      int32_t msgNo, int32_t ident);
// nullptr outside 0..Count-1.
TKVEntClassRegObj* EntClassAt(const TKVEntClassRegistry& reg, int32_t index);
// The first row after the first whose kind matches; else the first row
// (nullptr only for an empty registry).
TKVEntClassRegObj* EntClassForKind(const TKVEntClassRegistry& reg, int32_t kind);
// Gives the built-in row of the class name its constructor; false when no
// row has that name.
bool EntClassBind(TKVEntClassRegistry& reg, const std::string& className, EntObjClass cls);
// The row's message text after its first "=" / before it; the whole text
// when it holds none.
void EntClassCaption(const TKVEntClassRegObj& row, std::string& text);
void EntClassShortName(const TKVEntClassRegObj& row, std::string& text);
// A new object of the row's class for the record and the row's kind.
std::unique_ptr<TKVEntityObj> EntClassCreate(const TKVEntClassRegObj& row, const EntRecord* e);

}  // namespace krvn
