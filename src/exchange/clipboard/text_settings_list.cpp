#include "exchange/clipboard/text_settings_list.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/settings_list_file.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_text.h"
#include "platform/paths.h"

namespace krvn::text_sets {

namespace {

namespace ts = text_settings;

constexpr int32_t kMsgFile = 1697;
constexpr int32_t kMsgTemp = 628;
constexpr int32_t kLevelSets = 500;
constexpr int32_t kPromptMain = 1681;
constexpr int32_t kPromptSave = 1683;
constexpr int32_t kMsgFull = 1686;
constexpr int32_t kMsgNoFile = 1687;
constexpr int32_t kAskCreate = 1688;
constexpr int32_t kMsgCreated = 1689;
constexpr int32_t kMsgSpacing = 1690;
constexpr int32_t kMsgFont = 1691;
constexpr int32_t kMsgExists = 1692, kMsgExistsEnd = 1693, kAskReplace = 1694;
constexpr int32_t kMsgTrueType = 1695, kMsgNotTrueType = 1696;
constexpr int32_t kMsgNotFound = 282, kMsgNotFoundEnd = 1438;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kLabelLoad = 666, kLabelSave = 667, kLabelDelete = 668, kLabelShow = 669;

constexpr char kMarkers[] = "*>";
constexpr char kTrueTypeMarker = '>';

// One set as its lines hold it.
struct TextSet {
  bool trueTypeFont = false;  // the marker
  double size = 0, angle = 0;
  int32_t weight = 0;
  double slant = 0, aspect = 1, spacing = 1;
  std::string font;
  bool trueType = false;
  double factor = 0;
};

// The name of a marker line: after the marker up to the end or a comma,
// as the list offers it.
std::string EntryName(const std::string& markerLine) { return SettingsListEntryName(markerLine); }

std::string NameKey(const std::string& name) { return AnsiUpperCase(TrimRightBlanks(name)); }

bool SameName(const std::string& markerLine, const std::string& name) {
  return NameKey(EntryName(markerLine)) == NameKey(name);
}

double CurrentScaleFactor() { return ScaleEntryFactor(SavevarPlotScaleIndex()); }

TextSet CurrentSet() {
  TextSet t;
  t.trueTypeFont = Savevar.Get<uint8_t>(ts::kTextFontKind) == 1;
  t.size = Savevar.Get<double>(ts::kTextSize);
  t.angle = Savevar.Get<double>(ts::kTextAngle);
  t.weight = Savevar.Get<int32_t>(ts::kTextWeight);
  t.slant = Savevar.Get<double>(ts::kTextSlant);
  t.aspect = Savevar.Get<double>(ts::kTextAspect);
  t.spacing = SavevarTextLineSpacing();
  t.font = SavevarFontName();
  t.trueType = SavevarTextScale();
  t.factor = CurrentScaleFactor();
  return t;
}

std::vector<std::string> EntryOf(const std::string& name, const TextSet& t) {
  std::string marker = std::string(1, t.trueTypeFont ? kTrueTypeMarker : '*') + name;
  marker.resize(std::min<size_t>(marker.size(), 9));
  return {marker,
          SettingsListReal(t.size),
          SettingsListReal(t.angle),
          std::to_string(t.weight),
          SettingsListReal(t.slant),
          SettingsListReal(t.aspect),
          SettingsListReal(t.spacing),
          t.font.substr(0, 80),
          t.trueType ? "1" : "0",
          SettingsListReal(t.factor)};
}

// Reads the values of an entry in their order into t, stopping at the first
// that does not read (a size or aspect of 0 is taken as unreadable: no text
// can be made with it); the number of values read, 9 for a whole set.
int ReadSet(const std::vector<std::string>& e, TextSet& t) {
  t.trueTypeFont = e[0][0] == kTrueTypeMarker;
  int n = 0;
  auto real = [&](double& v) {
    if (!ReadSettingsListReal(e[1 + n], v)) return false;
    ++n;
    return true;
  };
  int32_t flag = 0;
  if (!real(t.size) || t.size <= 0) return 0;
  if (!real(t.angle)) return n;
  if (!ReadSettingsListInt(e[1 + n], t.weight)) return n;
  ++n;
  if (!real(t.slant)) return n;
  if (!real(t.aspect) || t.aspect == 0) return std::min(n, 4);
  if (!real(t.spacing)) return n;
  if (e[1 + n].empty()) return n;
  t.font = e[1 + n].substr(0, 80);
  ++n;
  if (!ReadSettingsListInt(e[1 + n], flag)) return n;
  t.trueType = flag != 0;
  ++n;
  if (!real(t.factor)) return n;
  return n;
}

// Applies the first `count` values of a set to the current settings.
void ApplySet(const TextSet& t, int count) {
  Savevar.Set<uint8_t>(ts::kTextFontKind, t.trueTypeFont ? 1 : 0);
  double size = t.size;
  // The current factor as the file would hold it, so that a set loads at
  // the scale it was saved at with its size unchanged.
  double current = 0;
  if (ReadSettingsListReal(SettingsListReal(CurrentScaleFactor()), current) && count == 9 && t.factor > 0 &&
      current > 0)
    size *= current / t.factor;
  if (count >= 1) Savevar.Set<double>(ts::kTextSize, size);
  if (count >= 2) Savevar.Set<double>(ts::kTextAngle, t.angle);
  if (count >= 3) Savevar.Set<int32_t>(ts::kTextWeight, t.weight);
  if (count >= 4) Savevar.Set<double>(ts::kTextSlant, t.slant);
  if (count >= 5) Savevar.Set<double>(ts::kTextAspect, t.aspect);
  if (count >= 6) SetSavevarTextLineSpacing(t.spacing);
  if (count >= 7) SetSavevarFontName(t.font);
  if (count >= 8) SetSavevarTextScale(t.trueType);
}

void Summary(const TextSet& t, bool details) {
  TextSettingsSummary(t.weight, t.font, t.trueType, details, t.spacing, t.aspect, t.slant, t.angle, t.size);
}

// The entry of that name (the first, when a hand-edited file holds two).
bool FindSet(const std::string& name, std::vector<std::string>& entry) {
  std::vector<std::string> lines;
  if (ReadSettingsListLines(TextSetsPath(), lines) != 0) return false;
  for (auto& e : SettingsListEntries(lines, kMarkers, kEntryLines))
    if (SameName(e[0], name)) {
      entry = std::move(e);
      return true;
    }
  return false;
}

// Saves the current settings under the name. A confirmed replacement takes
// the place of every stored set of that name, whatever the case of its
// letters and its marker: the list compares names that way, so a set it
// offered to replace must not stay beside the new one.
bool SaveSet(const std::string& name, bool replace) {
  std::vector<std::string> lines;
  const int rc = ReadSettingsListLines(TextSetsPath(), lines);
  if (rc != 0 && rc != 2) {
    wrtioerr(rc, TextSetsPath());
    return false;
  }
  std::vector<std::vector<std::string>> entries = SettingsListEntries(lines, kMarkers, kEntryLines);
  if (static_cast<int32_t>(entries.size()) >= kMaxSets) {
    wrterri(kMsgFull, true);
    return false;
  }
  if (replace)
    std::erase_if(entries, [&](const std::vector<std::string>& e) { return SameName(e[0], name); });
  entries.push_back(EntryOf(name.substr(0, 8), CurrentSet()));
  // Byte by byte; of equal names the older stays first. Every other set
  // stays, two of one name in a hand-made file included.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return EntryName(a[0]) < EntryName(b[0]); });
  std::vector<std::string> out;
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return WriteSettingsListLines(TextSetsPath(), kMsgTemp, out);
}

// Rewrites the file without the set of that name (its marker line and the
// lines after it that belong to it); lines outside entries stay.
bool DeleteSet(const std::string& name) {
  std::vector<std::string> lines;
  const int rc = ReadSettingsListLines(TextSetsPath(), lines);
  if (rc != 0) {
    wrtioerr(rc, TextSetsPath());
    return false;
  }
  for (const SettingsListSpan& e : SettingsListSpans(lines, kMarkers)) {
    if (!SameName(lines[e.first], name)) continue;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(e.first),
                lines.begin() + static_cast<std::ptrdiff_t>(e.first + e.count));
    return WriteSettingsListLines(TextSetsPath(), kMsgTemp, lines);
  }
  return false;
}

// ---- the state ----

enum : int32_t {
  kEnd = 0,
  kMain = 1,
  kChoose = 2,
  kSaveName = 3,
  kCreate = 4,
  kConfirm = 5,
  kMainAfterCreate = 6,
};
enum : int32_t { kLoad = 0, kDelete = 1, kShow = 2 };

struct TextSetsRecord {
  int32_t step;
  int32_t action;
  SettingsListName names[kMaxSets];
  int32_t count;
  int32_t offset;
  uint8_t text[81];  // the typed name (length byte first)
  SettingsListName name;
  union {
    PointRequest key;
    FieldRequest field;
    AnswerRequest answer;
  } request;
};

std::string Typed(const TextSetsRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.text + 1), std::min<size_t>(r.text[0], 80));
}

bool ReadNames(TextSetsRecord& r) {
  std::vector<std::string> lines;
  const int rc = ReadSettingsListLines(TextSetsPath(), lines);
  if (rc != 0) {
    wrtioerr(rc, TextSetsPath());
    return false;
  }
  r.count = 0;
  for (const auto& e : SettingsListEntries(lines, kMarkers, kEntryLines)) {
    if (r.count >= kMaxSets) break;
    std::string n = EntryName(e[0]);
    std::replace(n.begin(), n.end(), '\t', ' ');
    SetSettingsListName(r.names[r.count++], n);
  }
  return true;
}

void CarryOut(TextSetsRecord& r, const std::string& name) {
  std::vector<std::string> e;
  if (!FindSet(name, e)) {
    wrterr(msg_get(kMsgNotFound) + name + msg_get(kMsgNotFoundEnd), true);
    return;
  }
  TextSet t;
  switch (r.action) {
    case kLoad:
      ApplySet(t, ReadSet(e, t));
      Summary(CurrentSet(), false);
      r.step = kMain;
      return;
    case kDelete:
      DeleteSet(name);
      ReadNames(r);
      return;
    default:
      ReadSet(e, t);
      Summary(t, true);
      return;
  }
}

void Continue(TextSetsRecord& r) {
  switch (r.step) {
    case kMain:
    case kMainAfterCreate:
      ContinueSettingsListKeys(r.request.key,
                               {.done = kEnd,
                                .choose = kChoose,
                                .saveName = kSaveName,
                                .load = kLoad,
                                .remove = kDelete,
                                .fourth = kShow},
                               [&r] { return ReadNames(r); }, r.step, r.action, r.offset);
      return;
    case kChoose:
    case kSaveName: {
      const FieldRequest& q = r.request.field;
      std::string name;
      if (q.answerKind == 2) {
        const int32_t f = FnKeyConv(q.key);
        if (q.key == kKeyExitCode) {
          r.step = kMain;
        } else if (SettingsListNameOnKey(r.names, r.count, r.offset, f, name)) {
          if (r.step == kChoose) {
            CarryOut(r, name);
          } else {
            SetSettingsListName(r.name, name);
            r.step = kConfirm;
          }
        } else {
          PageSettingsListNames(r.count, r.offset, f);
        }
        return;
      }
      name = TrimRightBlanks(Typed(r));
      if (name.empty()) return;
      if (r.step == kChoose) {
        CarryOut(r, name);
        return;
      }
      name.resize(std::min<size_t>(name.size(), 8));
      std::vector<std::string> existing;
      SetSettingsListName(r.name, name);
      if (FindSet(name, existing)) {
        r.step = kConfirm;
      } else {
        SaveSet(name, false);
        r.step = kMain;
      }
      return;
    }
    case kCreate: {
      if (!r.request.answer.answer) {
        r.step = kEnd;
        return;
      }
      if (const int rc = platform::WriteWholeFile(TextSetsPath(), ""); rc != 0) {
        wrtioerr(rc, TextSetsPath());
        r.step = kEnd;
        return;
      }
      wrterri(kMsgCreated, true);
      Summary(CurrentSet(), false);
      r.step = kMainAfterCreate;
      return;
    }
    case kConfirm:
      if (r.request.answer.answer) {
        SaveSet(std::string(r.name, strnlen(r.name, 8)), true);
        r.step = kMain;
      } else {
        r.step = kSaveName;
      }
      return;
    default: r.step = kEnd; return;
  }
}

int32_t Ask(TextSetsRecord& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kMain:
    case kMainAfterCreate:
      Lblsinit();
      Lblseti(1, kLabelLoad);
      Lblseti(2, kLabelSave);
      Lblseti(3, kLabelDelete);
      Lblseti(4, kLabelShow);
      Lblseti(20, kLabelExit);
      lblson1();
      if (r.step == kMain) {
        wrtlvli(kLevelSets);
        wrtmsgi(kPromptMain, true);
      }
      callGetpoint(0, &r.request.key, 0, &next);
      return next;
    case kChoose:
    case kSaveName: {
      ShowSettingsListNames(r.names, r.count, r.offset, kLabelExit);
      // Level caption and prompt of load, delete and show.
      static constexpr int32_t kLevels[] = {kLabelLoad, kLabelDelete, kLabelShow};
      static constexpr int32_t kPrompts[] = {1682, 1684, 1685};
      const int32_t action = std::clamp(r.action, 0, 2);
      wrtlvli(r.step == kSaveName ? kLabelSave : kLevels[action]);
      wrtmsgi(r.step == kSaveName ? kPromptSave : kPrompts[action], true);
      r.text[0] = 0;
      r.request.field = FieldRequest{};
      callDgetstr132(r.text, 8, &r.request.field, &next);
      return next;
    }
    case kCreate:
      wrterri(kMsgNoFile, true);
      wrtmsgi(kAskCreate, true);
      r.request.answer = AnswerRequest{};
      callAnswer(0, &r.request.answer, &next);
      return next;
    case kConfirm:
      wrterr(msg_get(kMsgExists) + std::string(r.name, strnlen(r.name, 8)) + msg_get(kMsgExistsEnd), true);
      wrtmsgi(kAskReplace, true);
      r.request.answer = AnswerRequest{};
      callAnswer(0, &r.request.answer, &next);
      return next;
    default:
      wrtcoordbar(std::string());
      return kResultDone;
  }
}

}  // namespace

std::string TextSetsPath() { return GetPathFolder(PATH_SUPPORT, true) + msg_get(kMsgFile); }

void TextSettingsSummary(int32_t weight, const std::string& fontName, bool trueType, bool details, double spacing,
                         double aspect, double slant, double angle, double size) {
  std::string sizeText;
  cvdisst_min3(sizeText, trueType ? cvpaperdis(false, true, size) : size);
  std::string aspectText;
  strcat_real(aspectText, 81, aspect);
  const std::string text = msg_get(219) + sizeText + msg_get(846) + cvangstx(false, true, angle) + msg_get(220) +
                           std::to_string(weight) + msg_get(848) + cvangstx(true, true, slant) + msg_get(847) +
                           aspectText;
  if (!details) {
    wrterr(text, true);
    return;
  }
  wrtcoordbar(text);
  std::string spacingText;
  strcat_real(spacingText, 81, spacing);
  wrterr(msg_get(kMsgSpacing) + spacingText + msg_get(kMsgFont) + AnsiUpperCase(fontName) +
             msg_get(trueType ? kMsgTrueType : kMsgNotTrueType),
         true);
}

int32_t TextSettingsState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TextSetsRecord));
    return kResultDone;
  }
  TextSetsRecord& r = *static_cast<TextSetsRecord*>(*record);
  if (action == kActionCancel) {
    r.step = kEnd;
    return Ask(r);
  }
  if (action == kActionEnter) {
    r = TextSetsRecord{};
    std::vector<std::string> lines;
    const int rc = ReadSettingsListLines(TextSetsPath(), lines);
    if (rc == 2) {
      r.step = kCreate;
    } else if (rc != 0) {
      wrtioerr(rc, TextSetsPath());
      return kResultDone;
    } else {
      Summary(CurrentSet(), false);
      r.step = kMain;
    }
  } else {
    Continue(r);
  }
  return Ask(r);
}

void RegisterTextSettingsListState() { RegisterStateProc(kMenuTextSettingsList, &TextSettingsState); }

}  // namespace krvn::text_sets
