#include "text/dimensions/dim_style_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/settings_list_file.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "text/dimensions/dim_linear.h"

namespace krvn {

namespace {

constexpr int32_t kMsgListFile = 1855;
constexpr int32_t kMsgTempFile = 628;
constexpr int32_t kMsgListFull = 1861;
constexpr int32_t kMsgCurrentStyle = 1865;
constexpr int32_t kMsgNoDescription = 1884;
constexpr int32_t kDimStyleListLabelExit = 233;

// ---- one entry: the settings in the order of its lines ----

struct BoolField {
  bool (*get)();
  void (*set)(bool);
};
struct RealField {
  double (*get)();
  void (*set)(double);
};
struct IntField {
  int32_t (*get)();
  void (*set)(int32_t);
  bool colour;
};

const BoolField kBools[] = {
    {SavevarDimExtraFlag, SetSavevarDimExtraFlag}, {SavevarDimtih, SetSavevarDimtih},
    {SavevarDimtoh, SetSavevarDimtoh},             {SavevarDimse1, SetSavevarDimse1},
    {SavevarDimse2, SetSavevarDimse2},             {SavevarDimtad, SetSavevarDimtad},
    {SavevarDinstd, SetSavevarDinstd},             {SavevarDimtol, SetSavevarDimtol},
    {SavevarDmnopts, SetSavevarDmnopts},           {SavevarFixddis, SetSavevarFixddis},
    {SavevarDimlim, SetSavevarDimlim},
};
const RealField kReals[] = {
    {SavevarDimexo1, SetSavevarDimexo1},         {SavevarDimexo2, SetSavevarDimexo2},
    {SavevarDimexe, SetSavevarDimexe},           {SavevarDimdli, SetSavevarDimdli},
    {SavevarDimRotateAngle, SetSavevarDimRotateAngle}, {SavevarDimmovr, SetSavevarDimmovr},
    {SavevarDimtxtsz, SetSavevarDimtxtsz},       {SavevarDimasz, SetSavevarDimasz},
    {SavevarArratio, SetSavevarArratio},         {SavevarDmaspct, SetSavevarDmaspct},
    {SavevarDmslant, SetSavevarDmslant},         {SavevarDmtxtoff, SetSavevarDmtxtoff},
    {SavevarDimtp, SetSavevarDimtp},             {SavevarDimtm, SetSavevarDimtm},
    {SavevarDimListReal1, SetSavevarDimListReal1}, {SavevarMindimm, SetSavevarMindimm},
    {SavevarAutomis, SetSavevarAutomis},         {SavevarDimListReal2, SetSavevarDimListReal2},
};
const IntField kInts[] = {
    {SavevarDmtxtwt, SetSavevarDmtxtwt, false},     {SavevarDimtic, SetSavevarDimtic, false},
    {SavevarDimListInt1, SetSavevarDimListInt1, false}, {SavevarDimtxtclr, SetSavevarDimtxtclr, true},
    {SavevarDimticclr, SetSavevarDimticclr, true},  {SavevarDmticwt, SetSavevarDmticwt, false},
    {SavevarDimOrientation, SetSavevarDimOrientation, false}, {SavevarDimListInt2, SetSavevarDimListInt2, false},
};
static_assert(2 + std::size(kBools) + std::size(kReals) + std::size(kInts) + 1 == kDimStyleEntryLines);

std::string UpperDimStyleList(std::string s) { return AnsiUpperCase(s); }
// The name of an entry's first line as it is compared: upper-cased.
std::string EntryName(const std::string& line) { return UpperDimStyleList(SettingsListEntryName(line)); }

int ReadLines(std::vector<std::string>& lines) { return ReadSettingsListLines(DimStyleListPath(), lines); }

std::vector<SettingsListSpan> Spans(const std::vector<std::string>& lines) {
  return SettingsListSpans(lines, "*");
}

// The index of the first entry of that name among the spans; -1 when there
// is none.
int FindEntry(const std::vector<std::string>& lines, const std::vector<SettingsListSpan>& spans,
              const std::string& name) {
  const std::string want = EntryName("*" + name);
  for (size_t k = 0; k < spans.size(); ++k)
    if (EntryName(lines[spans[k].first]) == want) return static_cast<int>(k);
  return -1;
}

// The current settings as one entry's lines.
std::vector<std::string> CurrentEntry(const std::string& name, const std::string& description) {
  std::vector<std::string> e;
  e.push_back("*" + name);
  e.push_back(description.substr(0, 80));
  e.push_back(SavevarDimfont());
  for (const BoolField& f : kBools) e.push_back(f.get() ? "1" : "0");
  for (const RealField& f : kReals) e.push_back(SettingsListReal(f.get()));
  for (const IntField& f : kInts) e.push_back(std::to_string(f.get()));
  return e;
}

// Writes the lines through the temporary file, which then replaces the list.
bool WriteLines(const std::vector<std::string>& lines) {
  return WriteSettingsListLines(DimStyleListPath(), kMsgTempFile, lines);
}

// The entries of the file: each from a "*" line up to the next entry. The
// lines stay as the file holds them, so that a save leaves every other
// entry as it was: a short entry padded with empty lines would load an
// empty description and font the next time.
std::vector<std::vector<std::string>> Entries(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const SettingsListSpan& s : Spans(lines))
    out.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(s.first),
                     lines.begin() + static_cast<std::ptrdiff_t>(s.first + s.count));
  return out;
}

void ShowCurrentStyle() {
  const std::string d = SavevarDimStyleDescription();
  wrterr(msg_get(kMsgCurrentStyle) + (d.empty() ? msg_get(kMsgNoDescription) : d), true);
}

}  // namespace

std::string DimStyleListPath() { return GetPathFolder(PATH_SUPPORT, true) + msg_get(kMsgListFile); }

int DimStyleListNames(std::vector<std::string>& names) {
  names.clear();
  std::vector<std::string> lines;
  const int rc = ReadLines(lines);
  if (rc != 0) return rc;
  // The names as a look-up finds them, so that every name offered loads.
  for (const SettingsListSpan& e : Spans(lines)) {
    if (static_cast<int32_t>(names.size()) >= kDimStyleListShown) break;
    std::string padded = SettingsListEntryName(lines[e.first]);
    padded.resize(8, ' ');
    names.push_back(padded);
  }
  return 0;
}

bool DimStyleListHas(const std::string& name) {
  std::vector<std::string> lines;
  return ReadLines(lines) == 0 && FindEntry(lines, Spans(lines), name) >= 0;
}

bool DimStyleListLoad(const std::string& name) {
  std::vector<std::string> lines;
  if (ReadLines(lines) != 0) return false;
  const std::vector<SettingsListSpan> spans = Spans(lines);
  const int at = FindEntry(lines, spans, name);
  if (at < 0) return false;
  // The entry's own lines only: a short entry ends where the next begins.
  const SettingsListSpan e = spans[static_cast<size_t>(at)];
  const size_t end = e.first + std::min<size_t>(e.count, kDimStyleEntryLines);
  size_t i = e.first + 1;
  auto next = [&](std::string& out) {
    if (i >= end) return false;
    out = lines[i++];
    return true;
  };
  std::string s;
  if (!next(s)) return true;
  SetSavevarDimStyleDescription(s.substr(0, 80));
  if (!next(s)) return true;
  SetSavevarDimfont(s.substr(0, 80));
  for (const BoolField& f : kBools) {
    int32_t v = 0;
    if (!next(s) || !ReadSettingsListInt(s, v)) return true;
    f.set(v % 2 != 0);
  }
  for (const RealField& f : kReals) {
    double v = 0;
    if (!next(s) || !ReadSettingsListReal(s, v)) return true;
    f.set(v);
  }
  for (const IntField& f : kInts) {
    int32_t v = 0;
    if (!next(s) || !ReadSettingsListInt(s, v)) return true;
    // Colours are palette numbers or values from 1000 on.
    if (f.colour && !((v >= 0 && v <= 255) || v >= 1000)) return true;
    f.set(v);
  }
  return true;
}

bool DimStyleListSave(const std::string& name, const std::string& description) {
  std::vector<std::string> lines;
  const int rc = ReadLines(lines);
  if (rc != 0 && rc != 2) {
    wrtioerr(rc, DimStyleListPath());
    return false;
  }
  std::vector<std::vector<std::string>> entries = Entries(lines);
  if (static_cast<int32_t>(entries.size()) >= kDimStyleListMax) {
    wrterri(kMsgListFull, true);
    return false;
  }
  // The saved entry takes the place of the entry a look-up of its name
  // finds; every other entry stays as the file holds it, a second one of
  // the same name in a hand-made file included.
  std::vector<std::string> saved = CurrentEntry(UpperDimStyleList(name).substr(0, 8), description);
  const std::string key = EntryName(saved[0]);
  const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return EntryName(e[0]) == key; });
  if (same != entries.end()) {
    *same = std::move(saved);
  } else {
    entries.push_back(std::move(saved));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return EntryName(a[0]) < EntryName(b[0]); });
  std::vector<std::string> out;
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return WriteLines(out);
}

bool DimStyleListDelete(const std::string& name) {
  std::vector<std::string> lines;
  const int rc = ReadLines(lines);
  if (rc != 0) {
    wrtioerr(rc, DimStyleListPath());
    return false;
  }
  const std::vector<SettingsListSpan> spans = Spans(lines);
  const int at = FindEntry(lines, spans, name);
  if (at < 0) return false;
  const SettingsListSpan e = spans[static_cast<size_t>(at)];
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(e.first),
              lines.begin() + static_cast<std::ptrdiff_t>(e.first + e.count));
  return WriteLines(lines);
}

// ---- menu 317 ----

namespace {

enum : int32_t {
  kDimStyleListDone = 0,
  kKeys = 1,
  kName = 2,
  kSaveName = 3,
  kCreate = 4,
  kOverwrite = 5,
  kKeysAfterCreate = 6,
  kDescription = 7,
};
enum : int32_t { kModeLoad = 0, kModeDelete = 1, kModeLoadStay = 2 };

struct DimStyleListState {
  int32_t step;
  int32_t mode;
  SettingsListName names[kDimStyleListShown];
  int32_t count;
  int32_t offset;
  uint8_t text[81];      // the string input (length byte first)
  SettingsListName name;
  SettingsListName lastName;
  union {
    PointRequest key;
    FieldRequest field;
    AnswerRequest answer;
  } request;
};

std::string ShortDimStyleList(const uint8_t* s) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], 80));
}
void SetShortDimStyleList(uint8_t* s, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 80);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}
bool ReadNames(DimStyleListState& r) {
  std::vector<std::string> names;
  const int rc = DimStyleListNames(names);
  if (rc != 0) {
    wrtioerr(rc, DimStyleListPath());
    return false;
  }
  r.count = static_cast<int32_t>(names.size());
  for (int32_t i = 0; i < r.count; ++i) SetSettingsListName(r.names[i], names[static_cast<size_t>(i)]);
  return true;
}

void NameLabels(DimStyleListState& r) { ShowSettingsListNames(r.names, r.count, r.offset, kDimStyleListLabelExit); }

bool KeyName(const DimStyleListState& r, int32_t f, std::string& name) {
  return SettingsListNameOnKey(r.names, r.count, r.offset, f, name);
}

bool Paging(DimStyleListState& r, int32_t f) { return PageSettingsListNames(r.count, r.offset, f); }

void CarryOut(DimStyleListState& r, const std::string& name) {
  if (!DimStyleListHas(name)) return;
  SetSettingsListName(r.lastName, UpperDimStyleList(name));
  if (r.mode == kModeDelete) {
    DimStyleListDelete(name);
    ReadNames(r);
    return;
  }
  DimStyleListLoad(name);
  ShowCurrentStyle();
  if (r.mode == kModeLoad) r.step = kKeys;
}

void ContinueDimStyleList(DimStyleListState& r) {
  switch (r.step) {
    case kKeys:
    case kKeysAfterCreate:
      ContinueSettingsListKeys(r.request.key,
                               {.done = kDimStyleListDone,
                                .choose = kName,
                                .saveName = kSaveName,
                                .load = kModeLoad,
                                .remove = kModeDelete,
                                .fourth = kModeLoadStay},
                               [&r] { return ReadNames(r); }, r.step, r.mode, r.offset);
      return;
    case kName: {
      const FieldRequest& q = r.request.field;
      if (q.answerKind == 2) {
        const int32_t f = FnKeyConv(q.key);
        std::string name;
        if (q.key == kKeyExitCode) r.step = kKeys;
        else if (KeyName(r, f, name)) CarryOut(r, name);
        else Paging(r, f);
        return;
      }
      const std::string typed = ShortDimStyleList(r.text);
      if (typed.empty()) return;
      if (!DimStyleListHas(typed)) {
        wrterr(msg_get(282) + typed + msg_get(1438), true);
        return;
      }
      CarryOut(r, typed);
      return;
    }
    case kSaveName: {
      const FieldRequest& q = r.request.field;
      if (q.answerKind == 2) {
        const int32_t f = FnKeyConv(q.key);
        std::string name;
        if (q.key == kKeyExitCode) {
          r.step = kKeys;
        } else if (KeyName(r, f, name)) {
          SetSettingsListName(r.name, UpperDimStyleList(name));
          r.step = kOverwrite;
        } else {
          Paging(r, f);
        }
        return;
      }
      const std::string typed = UpperDimStyleList(ShortDimStyleList(r.text));
      if (typed.empty()) return;
      SetSettingsListName(r.name, typed);
      r.step = DimStyleListHas(typed) ? kOverwrite : kDescription;
      return;
    }
    case kCreate:
      if (!r.request.answer.answer) {
        r.step = kDimStyleListDone;
        return;
      }
      if (const int rc = platform::WriteWholeFile(DimStyleListPath(), ""); rc != 0) {
        wrtioerr(rc, DimStyleListPath());
        return;
      }
      wrterri(1864, true);
      r.lastName[0] = 0;
      r.step = kKeysAfterCreate;
      return;
    case kOverwrite:
      if (r.request.answer.answer) {
        DimStyleListSave(r.name, SavevarDimStyleDescription());
        r.step = kKeys;
      } else {
        r.step = kSaveName;
      }
      return;
    case kDescription: {
      const FieldRequest& q = r.request.field;
      // The exit key leaves the name unsaved; other keys ask again.
      if (q.answerKind == 2) {
        if (q.key == kKeyExitCode) r.step = kKeys;
        return;
      }
      DimStyleListSave(r.name, ShortDimStyleList(r.text));
      r.step = kKeys;
      return;
    }
    default: r.step = kDimStyleListDone; return;
  }
}

int32_t AskDimStyleList(DimStyleListState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kKeys:
    case kKeysAfterCreate:
      Lblsinit();
      for (int32_t k = 1; k <= 4; ++k) Lblseti(k, 665 + k);
      Lblseti(20, kDimStyleListLabelExit);
      lblson1();
      if (r.step == kKeys) {
        wrtlvli(700);
        wrtmsgi(1856, true);
      }
      callGetpoint(0, &r.request.key, 0, &next);
      return next;
    case kName:
      NameLabels(r);
      wrtmsgi(r.mode == kModeLoad ? 1857 : r.mode == kModeDelete ? 1859 : 1860, true);
      SetShortDimStyleList(r.text, std::string(r.lastName, strnlen(r.lastName, 7)));
      r.request.field = FieldRequest{};
      callDgetstr132(r.text, 8, &r.request.field, &next);
      return next;
    case kSaveName:
      NameLabels(r);
      wrtmsgi(1858, true);
      SetShortDimStyleList(r.text, "");
      r.request.field = FieldRequest{};
      callDgetstr132(r.text, 8, &r.request.field, &next);
      return next;
    case kCreate:
      wrterri(1862, true);
      wrtmsgi(1863, true);
      r.request.answer = AnswerRequest{};
      callAnswer(0, &r.request.answer, &next);
      return next;
    case kOverwrite:
      wrterr(msg_get(1692) + std::string(r.name, strnlen(r.name, 8)) + msg_get(1693), true);
      wrtmsgi(1694, true);
      r.request.answer = AnswerRequest{};
      callAnswer(0, &r.request.answer, &next);
      return next;
    case kDescription:
      Lblsinit();
      Lblseti(20, kDimStyleListLabelExit);
      lblson1();
      wrtmsgi(1885, true);
      SetShortDimStyleList(r.text, "");
      r.request.field = FieldRequest{};
      callDgetstr132(r.text, 60, &r.request.field, &next);
      return next;
    default: return kResultDone;
  }
}

}  // namespace

int32_t DimStyleListMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimStyleListState));
    return kResultDone;
  }
  DimStyleListState& r = *static_cast<DimStyleListState*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r = DimStyleListState{};
    std::vector<std::string> lines;
    const int rc = ReadLines(lines);
    if (rc != 0 && rc != 2) {
      wrtioerr(rc, DimStyleListPath());
      return kResultDone;
    }
    ShowCurrentStyle();
    r.step = rc == 2 ? kCreate : kKeys;
  } else {
    ContinueDimStyleList(r);
  }
  return AskDimStyleList(r);
}

void RegisterDimensionStyleListState() { RegisterStateProc(kMenuDimStyleList, &DimStyleListMenu); }

}  // namespace krvn
