// The preset lists (menus 103 and 104): the drawing's named scales and its
// lists of angles, distances and plain values that the input keys offer.
// Menu 103 chooses a list; menu 104 shows, adds, changes and deletes its
// entries and saves or loads it in the defaults folder. Every list holds at
// most 18 entries, kept in order (scales by descending scale value), and the
// lists are the drawing's own records of core/drawing_state.h.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/drawing_state.h"

namespace krvn {

inline constexpr int32_t kMenuLists = 103;
inline constexpr int32_t kMenuListEdit = 104;

// The list kinds menu 104 takes.
enum ListKind : int32_t { kListScales = 0, kListAngles = 1, kListDistances = 2, kListReals = 3 };

// Messages the tests name.
inline constexpr int32_t kMsgScaleTooSmall = 1627;
inline constexpr int32_t kMsgScaleListFull = 832;
inline constexpr int32_t kMsgAngleListFull = 817;
inline constexpr int32_t kMsgValueListFull = 822;

// The record of the list a kind names.
ValueListRecord& ValueListOf(int32_t kind);

// Ascending order of entries 1 to count; equal values keep their order.
void SortValueList(ValueListRecord& list);
// The scales in use by ascending second value (descending scale value),
// each entry's factor, second value and name moving together.
void SortScaleList(ScaleTableRecord& table, int32_t count);
// The view back on the listed scale nearest to the scale it had, the
// window's centre kept; nothing while the view is on no listed scale.
void NearestViewScale(double previous);

struct ListsMenuState {
  int32_t step;
  int32_t kind;  // the argument cell menu 104 reads
  EscapeRequest request;
};

struct ListEditState {
  int32_t step;
  uint8_t scaleName[256];  // short string
  double value;            // the scale or real value last used in this visit
  double viewScale;
  int32_t scaleIndex;
  uint8_t defaultName[256];
  double entry;  // an angle or distance being edited
  int32_t entryIndex;
  uint8_t fileName[256];
  uint8_t input[134];
  int32_t nameWidth;
  uint8_t folder[256];
  int32_t kind;
  uint8_t fullPath[256];
  bool changing;
  int32_t key;
  union {
    EscapeRequest esc;
    FieldRequest field;
    FieldDisRequest dis;
    FileNameRequest file;
  } request;
};

int32_t ListsMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t ListEditMenu(int32_t menu, uint8_t action, void** record, void** args);

void RegisterListMenuStates();

}  // namespace krvn
