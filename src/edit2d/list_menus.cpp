#include "edit2d/list_menus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "core/text_files.h"
#include "database/drawing_init.h"
#include "controls/file_name_input.h"
#include "display/redraw.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"

namespace krvn {

namespace {

constexpr int32_t kListMax = 18;
constexpr int32_t kListMenusNameWidth = kScaleNameWidth;
constexpr double kSmallestScale = 1e-12;

enum : int32_t {
  kListMenusEnd = 0,
  kPage = 1,
  kListMenusShow = 2,
  kScaleName = 3,
  kScaleValue = 4,
  kChooseChange = 5,
  kChooseDelete = 6,
  kValue = 7,
  kSaveName = 8,
  kLoadName = 9,
};

// What each list kind shows and asks with.
struct KindTexts {
  int32_t caption, page, full, add, change, remove, extension, savePrompt, loadPrompt;
};
constexpr KindTexts kKinds[] = {
    {347, 1020, 832, 834, 836, 833, 829, 830, 831},
    {348, 809, 817, 818, 820, 819, 810, 811, 812},
    {349, 813, 822, 824, 823, 825, 814, 815, 816},
    {1464, 5297, 822, 5296, 5300, 5301, 5298, 5299, 5302},
};

const KindTexts& Texts(int32_t kind) { return kKinds[std::clamp(kind, 0, 3)]; }

std::string ReadShortListMenus(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void WriteShortListMenus(uint8_t* s, std::string_view text, size_t width) {
  const size_t n = std::min({text.size(), width, size_t{255}});
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

int32_t ScaleCount() { return std::clamp(SavevarScaleCount(), 0, kListMax); }
int32_t Count(int32_t kind) {
  return kind == kListScales ? ScaleCount() : std::clamp(ValueListOf(kind).count, 0, kListMax);
}

std::string PaddedListMenus(std::string s, size_t width) {
  s.resize(std::max(s.size(), width), ' ');
  s.resize(width);
  return s;
}

std::string EntryText(int32_t kind, double v) {
  if (kind == kListAngles) return cvangstx(true, false, v);
  if (kind == kListDistances) return cvdisst(v);
  return cvrllst(v);
}

void LabelEntries(int32_t kind) {
  Lblsinit();
  const int32_t n = Count(kind);
  for (int32_t i = 0; i < n; ++i) {
    if (kind == kListScales) {
      const std::string name(ScaleTable.names[i], kListMenusNameWidth);
      if (!TrimBlanks(name).empty()) Lblset(i + 1, name, "");
    } else {
      Lblset(i + 1, PaddedListMenus(EntryText(kind, ValueListOf(kind).values[i]), kListMenusNameWidth), "");
    }
  }
  Lblseti(20, kLabelExit);
}

void LabelListKeys() {
  Lblsinit();
  Lblseti(1, 359);
  Lblseti(2, 350);
  Lblseti(3, 351);
  Lblseti(4, 352);
  Lblseti(6, 353);
  Lblseti(7, 354);
  Lblseti(20, kLabelExit);
}

int32_t FnOf(int32_t key) { return FnKeyConv(key); }

int32_t AskKeyListMenus(ListEditState& r) {
  int32_t next = kResultDone;
  lblson1();
  callGetesc(0, &r.request.esc, &next);
  return next;
}

// ---- changes of the lists -------------------------------------------------------------------

void SetScaleEntry(int32_t n, const std::string& name, double value) {
  const std::string padded = PaddedListMenus(name, kListMenusNameWidth);
  std::memcpy(ScaleTable.names[n - 1], padded.data(), kListMenusNameWidth);
  scale_setentry(ScaleTable, n, value);
}

void StoreScale(ListEditState& r) {
  const double before = ScaleTable.currentFactor;
  int32_t n = r.scaleIndex;
  if (n == 0) {
    n = ScaleCount() + 1;
    SetSavevarScaleCount(n);
  }
  SetScaleEntry(n, ReadShortListMenus(r.scaleName), r.value);
  SortScaleList(ScaleTable, ScaleCount());
  NearestViewScale(before);
}

void StoreValue(ListEditState& r, double v) {
  ValueListRecord& l = ValueListOf(r.kind);
  if (r.entryIndex == 0) {
    l.count = Count(r.kind) + 1;
    l.values[l.count - 1] = v;
  } else {
    l.values[r.entryIndex - 1] = v;
  }
  SortValueList(l);
}

void DeleteEntry(int32_t kind, int32_t n) {
  if (kind != kListScales) {
    ValueListRecord& l = ValueListOf(kind);
    const int32_t count = Count(kind);
    for (int32_t i = n; i < count; ++i) l.values[i - 1] = l.values[i];
    l.count = count - 1;
    SortValueList(l);
    return;
  }
  const double before = ScaleTable.currentFactor;
  const int32_t count = ScaleCount();
  for (int32_t i = n; i < count; ++i) {
    ScaleTable.factors[i - 1] = ScaleTable.factors[i];
    ScaleTable.paperFactors[i - 1] = ScaleTable.paperFactors[i];
    std::memcpy(ScaleTable.names[i - 1], ScaleTable.names[i], kListMenusNameWidth);
  }
  SetSavevarScaleCount(count - 1);
  for (int32_t i = count; i <= kListMax; ++i) {
    ScaleTable.factors[i - 1] = 0.0;
    ScaleTable.paperFactors[i - 1] = 1.0;
  }
  SortScaleList(ScaleTable, ScaleCount());
  NearestViewScale(before);
}

void ShowFileDone(const std::string& name, bool saved) {
  std::string s = msg_get(826);
  s += name;
  s += msg_get(saved ? 827 : 828);
  wrterr(s, true);
}

// True when the file was written or read; otherwise the failure is shown
// and the list is as it was.
bool SaveOrLoad(ListEditState& r, bool save) {
  const std::string name = ReadShortListMenus(r.fullPath).empty() ? ReadShortListMenus(r.fileName) : ReadShortListMenus(r.fullPath);
  int32_t status = 0;
  if (save) {
    status = r.kind == kListScales ? WriteScaleListFile(name, Savevar, ScaleTable)
                                   : WriteValueListFile(name, ValueListOf(r.kind));
  } else if (r.kind == kListScales) {
    const double before = ScaleTable.currentFactor;
    status = ReadScaleListFile(name, true, Savevar, ScaleTable);
    if (status == 0) {
      SortScaleList(ScaleTable, ScaleCount());
      NearestViewScale(before);
    }
  } else {
    status = ReadValueListFile(name, kListMax, false, false, true, ValueListOf(r.kind));
  }
  if (status != 0) {
    wrtioerr(status, name);
    return false;
  }
  ShowFileDone(name, save);
  return true;
}

// ---- menu 104 ------------------------------------------------------------------------------

int32_t ShowListMenus(ListEditState& r) {
  int32_t next = kResultDone;
  const KindTexts& t = Texts(r.kind);
  switch (r.step) {
    case kPage:
      wrtlvli(t.caption);
      LabelListKeys();
      wrtmsgi(t.page, true);
      return AskKeyListMenus(r);
    case kListMenusShow:
      LabelEntries(r.kind);
      lblson1();
      wrtmsgi(837, true);
      callGetchar(&r.key, &next);
      return next;
    case kScaleName:
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(834, true);
      callDgetstr132(r.scaleName, kListMenusNameWidth, &r.request.field, &next);
      return next;
    case kScaleValue:
      wrtmsgi(835, true);
      callDGetReal(&r.value, 15, &r.request.field, &next);
      return next;
    case kChooseChange:
    case kChooseDelete:
      LabelEntries(r.kind);
      wrtmsgi(r.step == kChooseChange ? t.change : t.remove, true);
      return AskKeyListMenus(r);
    case kValue:
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(t.add, true);
      if (r.kind == kListAngles) callDGetang(&r.entry, 1, &r.request.dis, &next);
      else if (r.kind == kListDistances) callDGetDis(&r.entry, &r.request.dis, &next);
      else callDGetReal(&r.entry, 15, &r.request.field, &next);
      return next;
    case kSaveName:
    case kLoadName: {
      const std::string folder = GetPathFolder(PATH_DEFAULTS, true);
      WriteShortListMenus(r.folder, folder, 255);
      WriteShortListMenus(r.defaultName, "", 255);
      WriteShortListMenus(r.fileName, "", 255);
      WriteShortListMenus(r.fullPath, "", 255);
      Lblsinit();
      lblson1();
      SetFileDialogMode(r.step == kSaveName ? 2 : 1);
      callGetflname255(r.fileName, PATH_DEFAULTS, t.extension, r.step == kSaveName ? t.savePrompt : t.loadPrompt,
                       r.fullPath, 1, 1, 1, &r.request.file, &next);
      return next;
    }
    default:
      r.step = kListMenusEnd;
      return kResultDone;
  }
}

void OnPage(ListEditState& r) {
  const int32_t f = FnOf(r.request.esc.KeyCode);
  const int32_t count = Count(r.kind);
  switch (f) {
    case 1: r.step = kListMenusShow; break;
    case 2:
      if (count >= kListMax) {
        wrterri(Texts(r.kind).full, true);
        break;
      }
      r.changing = false;
      r.scaleIndex = 0;
      r.entryIndex = 0;
      r.entry = 0.0;
      WriteShortListMenus(r.scaleName, "", 255);
      r.step = r.kind == kListScales ? kScaleName : kValue;
      break;
    case 3: r.step = kChooseChange; break;
    case 4: r.step = kChooseDelete; break;
    case 6: r.step = kSaveName; break;
    case 7: r.step = kLoadName; break;
    case 20: r.step = kListMenusEnd; break;
    default: break;
  }
}

void OnChoose(ListEditState& r) {
  const int32_t f = FnOf(r.request.esc.KeyCode);
  if (f == 20) {
    r.step = kPage;
    return;
  }
  if (f < 1 || f > Count(r.kind)) return;  // asked again
  if (r.step == kChooseDelete) {
    DeleteEntry(r.kind, f);
    r.step = kPage;
    return;
  }
  r.changing = true;
  if (r.kind == kListScales) {
    r.scaleIndex = f;
    WriteShortListMenus(r.scaleName, std::string(ScaleTable.names[f - 1], kListMenusNameWidth), 255);
    r.value = 32.0 / ScaleTable.paperFactors[f - 1];
    r.step = kScaleName;
  } else {
    r.entryIndex = f;
    r.entry = ValueListOf(r.kind).values[f - 1];
    r.step = kValue;
  }
}

// The ratio a scale name such as "1:50" or "2:1" writes, paper length
// first; 0 when the name is no ratio.
double RatioOfName(const std::string& name) {
  std::string s = name;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  const size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == s.size()) return 0;
  const auto number = [](const std::string& t, double& v) {
    if (t.find_first_not_of("0123456789.") != std::string::npos) return false;
    return !strtorl(t, v) && v > 0 && std::isfinite(v);
  };
  double paper = 0, drawing = 0;
  if (!number(s.substr(0, colon), paper) || !number(s.substr(colon + 1), drawing)) return 0;
  return paper / drawing;
}

// An answer of a field input: 0 a value, 1 the exit key, 2 another key.
int32_t FieldAnswer(uint8_t answerKind, int32_t key) {
  if (answerKind == 0) return 0;
  return FnOf(key) == 20 ? 1 : 2;
}

void ContinueListMenus(ListEditState& r) {
  switch (r.step) {
    case kPage: OnPage(r); break;
    case kListMenusShow: r.step = kPage; break;
    case kScaleName: {
      const int32_t a = FieldAnswer(r.request.field.answerKind, r.request.field.key);
      if (a == 1) {
        r.step = kPage;
      } else if (a == 0) {
        // A name that is a ratio says the scale: the value offered is that
        // ratio, so that 1:50 plots at 1:50 when the value is taken.
        const double ratio = RatioOfName(ReadShortListMenus(r.scaleName));
        if (ratio > 0) r.value = ratio;
        r.step = kScaleValue;
      }
      break;
    }
    case kScaleValue: {
      const int32_t a = FieldAnswer(r.request.field.answerKind, r.request.field.key);
      if (a == 1) {
        r.step = kPage;
      } else if (a == 0) {
        if (std::isfinite(r.value) && r.value > kSmallestScale) {
          StoreScale(r);
          r.step = kPage;
        } else {
          wrterri(kMsgScaleTooSmall, true);
        }
      }
      break;
    }
    case kChooseChange:
    case kChooseDelete: OnChoose(r); break;
    case kValue: {
      const bool real = r.kind == kListReals;
      const int32_t a = real ? FieldAnswer(r.request.field.answerKind, r.request.field.key)
                             : FieldAnswer(r.request.dis.answerKind, r.request.dis.key);
      if (a == 1) {
        r.step = kPage;
      } else if (a == 0 && std::isfinite(r.entry)) {
        StoreValue(r, r.entry);
        r.step = kPage;
      }
      break;
    }
    case kSaveName:
    case kLoadName: {
      const FileNameRequest& q = r.request.file;
      if (q.ResultKind != 0) {
        if (FnOf(q.KeyCode) == 20) r.step = kPage;
        break;
      }
      // The file input remembers the folder of a file chosen elsewhere; the
      // defaults folder stays where it was.
      SetPathFolder(ReadShortListMenus(r.folder), PATH_DEFAULTS, true);
      if (SaveOrLoad(r, r.step == kSaveName)) r.step = kPage;
      break;
    }
    default: r.step = kListMenusEnd; break;
  }
}

// ---- menu 103 ------------------------------------------------------------------------------

int32_t ShowLists(ListsMenuState& r) {
  int32_t next = kResultDone;
  if (r.step == kListMenusEnd) return kResultDone;
  wrtlvli(346);
  Lblsinit();
  Lblseti(1, 347);
  Lblseti(2, 348);
  Lblseti(3, 349);
  Lblseti(4, 1464);
  Lblseti(20, kLabelExit);
  lblson1();
  wrtmsgi(806, true);
  callGetesc(0, &r.request, &next);
  return next;
}

}  // namespace

ValueListRecord& ValueListOf(int32_t kind) {
  if (kind == kListAngles) return ValueList1;
  if (kind == kListDistances) return ValueList2;
  return ValueList3;
}

void SortValueList(ValueListRecord& list) {
  const int32_t n = std::clamp(list.count, 0, kListMax);
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 1; i < n; ++i)
      if (list.values[i] < list.values[i - 1]) {
        std::swap(list.values[i], list.values[i - 1]);
        swapped = true;
      }
  }
}

void SortScaleList(ScaleTableRecord& table, int32_t count) {
  const int32_t n = std::clamp(count, 0, kListMax);
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 1; i < n; ++i)
      if (table.paperFactors[i] < table.paperFactors[i - 1]) {
        std::swap(table.paperFactors[i], table.paperFactors[i - 1]);
        std::swap(table.factors[i], table.factors[i - 1]);
        char name[kListMenusNameWidth];
        std::memcpy(name, table.names[i], kListMenusNameWidth);
        std::memcpy(table.names[i], table.names[i - 1], kListMenusNameWidth);
        std::memcpy(table.names[i - 1], name, kListMenusNameWidth);
        swapped = true;
      }
  }
}

void NearestViewScale(double previous) {
  if (ScaleTable.currentIndex == 0) return;
  const int32_t count = ScaleCount();
  if (count == 0) return;  // no listed scale to move to: the view keeps its own
  double best = 1e30;
  int32_t index = 1;
  for (int32_t i = 1; i <= count; ++i) {
    const double d = std::fabs(ScaleTable.factors[i - 1] - previous);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  ScaleTable.currentIndex = index;
  const double chosen = ScaleTable.factors[index - 1];
  ScaleTable.currentFactor = chosen;
  if (chosen != previous && previous != 0 && chosen != 0) {
    ScaleTable.currentFactor = previous;
    dwg_redraw(0, false, false);
    ScaleTable.currentFactor = chosen;
    const double shift = 1.0 / previous - 1.0 / chosen;
    ScaleTable.cornerX += shift * (StateRec.windowWidth / 2.0);
    ScaleTable.cornerY += shift * (StateRec.windowHeight / 2.0);
    dwg_redraw(1, false, false);
  }
  wrtscl();
}

int32_t ListsMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ListsMenuState));
    return kResultDone;
  }
  ListsMenuState& r = OwnRecord<ListsMenuState>(record);
  if (action == kActionEnter) {
    r.step = kPage;
  } else if (action == kActionCancel) {
    r.step = kListMenusEnd;
  } else if (r.step == kPage && r.request.KeyCode != 0) {
    const int32_t f = FnOf(r.request.KeyCode);
    r.request.KeyCode = 0;
    if (f >= 1 && f <= 4) {
      int32_t next = kResultDone;
      r.kind = f - 1;
      callMenu104(r.kind, &r.kind, &next);
      return next;
    }
    if (f == 20) r.step = kListMenusEnd;
  }
  return ShowLists(r);
}

int32_t ListEditMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ListEditState));
    return kResultDone;
  }
  ListEditState& r = OwnRecord<ListEditState>(record);
  if (action == kActionEnter) {
    int32_t kind = 0;
    if (args && *args) std::memcpy(&kind, *args, sizeof kind);
    r.kind = std::clamp(kind, 0, 3);
    r.nameWidth = kListMenusNameWidth;
    r.step = kPage;
  } else if (action == kActionCancel) {
    r.step = kListMenusEnd;
  } else {
    ContinueListMenus(r);
  }
  return ShowListMenus(r);
}

void RegisterListMenuStates() {
  RegisterStateProc(kMenuLists, &ListsMenu);
  RegisterStateProc(kMenuListEdit, &ListEditMenu);
}

}  // namespace krvn
