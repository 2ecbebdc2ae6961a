// The two choosers other commands push: menu 595 takes a line type from the
// names on the function keys (over several pages) or a typed name, loading
// a line-type file into the drawing when needed; menu 608 takes one of the built-in window line styles and,
// when the caller asks, its spacing. (The line-type manager that key 18
// opens is not built yet.)
//
// The answer kind tells the caller what came back: 0 a line type (in the
// answer), 1 the page changed (enter again), 2 a key (in the answer) or
// nothing: a name that made no line type leaves the answer untouched, so
// a caller clears it before each request to tell the two apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuLineTypeChooser = 595;
inline constexpr int32_t kMenuWinStyleChooser = 608;

inline constexpr uint8_t kChooserTaken = 0;
inline constexpr uint8_t kChooserPage = 1;
inline constexpr uint8_t kChooserKey = 2;

// The caller's record, filled by callMenu595.
#pragma pack(push, 1)
struct LineTypeChooserRequest {
  uint8_t answerKind;
  int32_t* answer;
  int32_t* page;
  int32_t prompt;    // message number; 0 none, negative the second message file
  int32_t nameKeys;  // keys with names on the first page
};
// The caller's record, filled by callMenu608.
struct WinStyleChooserRequest {
  uint8_t answerKind;
  uint8_t* style;    // in and out
  double* spacing;   // null: no spacing key
};
#pragma pack(pop)
static_assert(offsetof(LineTypeChooserRequest, prompt) == 1 + 2 * sizeof(void*));
static_assert(offsetof(WinStyleChooserRequest, spacing) == 1 + sizeof(void*));

struct LineTypeChooserState {
  int32_t step;
  uint8_t morePages;
  uint8_t macroComment;
  uint8_t typed[256];
  FieldRequest field;
};

struct WinStyleChooserState {
  int32_t step;
  int32_t first;
  int32_t last;
  union {
    PointRequest point;
    DisRequest dis;
  } request;
};

// What a page of menu 595 shows: key k (1..20) has its caption in
// captions[k] (empty for none) and a label number in labels[k] (0 for none).
struct ChooserPage {
  std::string captions[21];
  int32_t labels[21] = {};
  bool morePages = false;
};
// The keys of a page for a list of names (pure: no labels written).
ChooserPage LineTypeChooserPage(const std::vector<std::string>& names, int32_t page, int32_t nameKeys,
                                bool noScrollKeys);

// Shows the prompt and the page's keys; the caller's other labels stay on
// the first page.
void LineTypeChooserLabels(int32_t page, int32_t prompt, int32_t nameKeys, bool& morePages);
// The answer of the text input: the new sub-state (0 the chooser ends,
// 1 ask again, 2 ends on a page change) and the caller's record filled.
int32_t LineTypeChooserInput(LineTypeChooserState& s, LineTypeChooserRequest& caller);
bool IsValidLineTypeName(const std::string& text);

int32_t LineTypeChooser(int32_t menu, uint8_t action, void** record, void** args);
int32_t WinLineStyleChooser(int32_t menu, uint8_t action, void** record, void** args);

void RegisterLineTypeChoosers();

}  // namespace krvn
