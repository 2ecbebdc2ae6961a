#include "database/entity_names.h"

#include <array>

#include "core/short_strings.h"
#include "database/object_entities.h"
#include "database/object_registry.h"

namespace krvn {

namespace {

// Messages of the names of kinds 1 to 28 (negative: the second file).
constexpr std::array<int32_t, 28> kKindNameMsgs = {
    1062, 1063, 1434, 1064, 1431, 1065, 1435, 1071, 1433, 1432,   // 1..10
    1066, 3102, 1067, 1069, -1296, 1073, 1074, 1430, 1077, 1075,  // 11..20
    1072, 1070, 1068, 1076, 1078, 1611, 6452, 1079,               // 21..28
};

void ClassName(std::string& dest, int max, int32_t kind, bool shortName) {
  std::string text;
  if (const TKVEntClassRegObj* row = EntClassForKind(EntClassRegistry(), kind)) {
    if (shortName) {
      EntClassShortName(*row, text);
    } else {
      EntClassCaption(*row, text);
    }
  }
  dest = text;
  strcut(dest, max);
}

}  // namespace

void enttypename(std::string& dest, int max, int32_t kind, int caseArg) {
  if (kind >= 1 && kind <= 28) {
    strcpyi(dest, max, kKindNameMsgs[static_cast<size_t>(kind - 1)]);
  } else if (kind >= kEntObject && kind <= kEntLastObject) {
    ClassName(dest, max, kind, false);
  } else if (kind == 100) {
    strcpyi(dest, max, kMsgKind100Name);
  } else {
    strcpyi(dest, max, kMsgUnknownKindName);
  }
  strcase(dest, max, caseArg);
}

void entname(std::string& dest, int max, const EntRecord& e, bool classShortName, int caseArg) {
  if (ent_hasobj(e)) {
    ClassName(dest, max, e.kind, classShortName);
    strcase(dest, max, caseArg);
  } else if (ent_hasarrow(e)) {
    strcpyi(dest, max, kMsgArrowPolylineName);
    strcase(dest, max, caseArg);
  } else {
    enttypename(dest, max, e.kind, caseArg);
  }
}

void strcat_entname(std::string& dest, int max, const EntRecord& e, bool classShortName, int caseArg) {
  std::string name;
  entname(name, kShortMax, e, classShortName, caseArg);
  strappend(dest, max, name);
}

}  // namespace krvn
