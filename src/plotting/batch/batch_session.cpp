#include "plotting/batch/batch_session.h"

#include <cstdio>
#include <string_view>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "platform/paths.h"
#include "plotting/layout/layout_view_edits.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"

namespace krvn {

namespace {

constexpr int32_t kViewWalkLimit = 100000;
// Numbered selection attributes stop here whatever a damaged header holds.
constexpr int32_t kBatchStateLimit = 999;

struct Caption {
  BatchCmd cmd;
  int32_t message;  // 0: the fixed word
  const char* word;
};

constexpr Caption kCaptions[] = {
    {BatchCmd::OpenDrawing, 2950, "OpenDrawing"},
    {BatchCmd::PreparePlot, 2951, "PreparePlot"},
    {BatchCmd::UseCurrentView, 2952, "UseCurrentView"},
    {BatchCmd::SelectSheet, 2954, "SelectSheet"},
    {BatchCmd::AddLayerFile, 2956, "AddLayerFile"},
    {BatchCmd::SelectNamedView, 2957, "SelectNamedView"},
    {BatchCmd::SelectView, 2958, "SelectView"},
    {BatchCmd::Select3DView, 2959, "Select3DView"},
    {BatchCmd::Plot, 2961, "Plot"},
    {BatchCmd::CloseDrawing, 2962, "CloseDrawing"},
    {BatchCmd::EndOfRun, 2963, "EndOfRun"},
    {BatchCmd::BeginDOSCommands, 0, "BeginDOSCommands"},
    {BatchCmd::DOSCommand, 0, "DOSCommand"},
    {BatchCmd::EndDOSCommands, 0, "EndDOSCommands"},
    {BatchCmd::SetPlotToFile, 0, "SetPlotToFile"},
    {BatchCmd::SetPlotToPLTFile, 0, "SetPlotToPLTFile"},
    {BatchCmd::SetPlotToPDFFile, 0, "SetPlotToPDFFile"},
    {BatchCmd::SetPenWidth, 0, "SetPenWidth"},
    {BatchCmd::SetOvershoot, 0, "SetOvershoot"},
    {BatchCmd::ShowLineWeight, 0, "ShowLineWeight"},
    {BatchCmd::ShowHatch, 0, "ShowHatch"},
    {BatchCmd::DateTimeStamp, 0, "DateTimeStamp"},
    {BatchCmd::Pause, 0, "Pause"},
    {BatchCmd::KeyboardMacro, 0, "KeyboardMacro"},
    {BatchCmd::LoadPenTable, 0, "LoadPenTable"},
    {BatchCmd::SetPrinter, 0, "SetPrinter"},
    {BatchCmd::SetPrinterBin, 0, "SetPrinterBin"},
    {BatchCmd::SetOutputFolder, 0, "SetOutputFolder"},
    {BatchCmd::GetViewsToPlot, 0, "GetViewsToPlot"},
};

const Caption& CaptionOf(BatchCmd cmd) {
  for (const Caption& c : kCaptions)
    if (c.cmd == cmd) return c;
  return kCaptions[0];
}

// An option word's key and value: "/" key [":" value]. False for a word
// that is no option or whose value is empty.
bool OptionParts(const std::string& word, std::string& key, std::string& value) {
  if (word.size() < 2 || word[0] != '/' || word.back() == ':') return false;
  const size_t colon = word.find(':');
  key = word.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
  value = colon == std::string::npos ? std::string() : word.substr(colon + 1);
  return !key.empty();
}

std::string KeyOf(const std::string& word) {
  std::string key, value;
  if (word.size() >= 2 && word[0] == '/') {
    const size_t colon = word.find(':');
    key = word.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
  }
  return AnsiUpperCase(key);
}

bool IsPlotItemKey(const std::string& key) {
  return key == "Q" || key == "V" || key == "VN" || key == "V3" || key == "SHEET" || key == "INTERNAL";
}

// Text that is not a whole integer counts as 0.
int32_t IntegerOf(const std::string& text) {
  const std::string t = TrimBlanks(text);
  if (t.empty() || t.size() > 11) return 0;
  size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (i == t.size()) return 0;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
  }
  if (t[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

// Stored names are padded with blanks; the selection keeps them without.
std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The trimmed first line of the default options file, when there is one.
std::string ProjectDefaultOptions() {
  const std::string file = PathInFolder(INSTALL_DIR, kProjectOptionsFile);
  if (!platform::FileExists(file)) return {};
  std::string data;
  if (platform::ReadWholeFile(file, data, 1 << 20) != 0) return {};
  const size_t end = data.find_first_of("\r\n");
  return TrimBlanks(data.substr(0, end));
}

// The commands of one option word, appended to the list.
void AppendOptionCommands(const TBPFileOverrides& record, const std::string& word, int32_t& pause,
                          BatchCommandList& list) {
  std::string key, value;
  if (!OptionParts(word, key, value)) return;
  key = AnsiUpperCase(key);
  const auto number = [&] { return std::to_string(IntegerOf(value)); };
  const bool hasValue = !value.empty();
  if ((key == "LF" || key == "LAYERFILE") && hasValue) list.Add(BatchCmd::AddLayerFile, value);
  else if ((key == "LW" || key == "LINEWEIGHT") && hasValue) list.Add(BatchCmd::ShowLineWeight, number());
  else if ((key == "HT" || key == "HATCHDISPLAY") && hasValue) list.Add(BatchCmd::ShowHatch, number());
  else if ((key == "PW" || key == "PENWIDTH") && hasValue) list.Add(BatchCmd::SetPenWidth, number());
  else if ((key == "OS" || key == "OVERSHOOT") && hasValue) list.Add(BatchCmd::SetOvershoot, number());
  else if ((key == "PT" || key == "PENSET") && hasValue) list.Add(BatchCmd::LoadPenTable, value);
  else if ((key == "B" || key == "BIN") && hasValue) list.Add(BatchCmd::SetPrinterBin, value);
  else if ((key == "OF" || key == "OUTPUTFOLDER") && hasValue) list.Add(BatchCmd::SetOutputFolder, value);
  else if (key == "F") list.Add(BatchCmd::SetPlotToFile);
  else if (key == "F+") list.Add(BatchCmd::SetPlotToPLTFile);
  else if (key == "PDF") list.Add(BatchCmd::SetPlotToPDFFile);
  else if (key == "P" && hasValue) pause = IntegerOf(value);
  else if (key == "K" && hasValue) list.Add(BatchCmd::KeyboardMacro, value.substr(0, 1));
  else if (key == "S") list.Add(BatchCmd::DateTimeStamp);
  else if (key == "GO") {
    list.Add(BatchCmd::Plot);
    if (pause > 0) list.Add(BatchCmd::Pause, std::to_string(pause));
  } else if (key == "Q") {
    list.Add(BatchCmd::UseCurrentView);
    list.Add(BatchCmd::Plot);
  } else if (key == "V" && hasValue) {
    for (const char c : value) {
      const int32_t n = c >= '1' && c <= '9' ? c - '0' : 10;
      list.Add(BatchCmd::SelectView, std::to_string(n));
      list.Add(BatchCmd::Plot);
    }
  } else if (key == "VN" && hasValue) {
    list.Add(BatchCmd::SelectNamedView, value);
    list.Add(BatchCmd::Plot);
  } else if (key == "V3" && hasValue) {
    list.Add(BatchCmd::Select3DView, value);
    list.Add(BatchCmd::Plot);
  } else if (key == "SHEET" && hasValue) {
    list.Add(BatchCmd::SelectSheet, value);
    list.Add(BatchCmd::Plot);
  } else if (key == "INTERNAL") {
    list.Add(BatchCmd::GetViewsToPlot);
  } else if (key == "OPEN" && hasValue) {
    list.Add(BatchCmd::OpenDrawing, value, true);
    if (!record.printer.empty()) list.Add(BatchCmd::SetPrinter, record.printer);
    list.Add(BatchCmd::PreparePlot);
  } else if (key == "CLOSE") {
    list.Add(BatchCmd::CloseDrawing);
  }
}

}  // namespace

std::string BatchCmdCaption(BatchCmd cmd, bool projectForm) {
  const Caption& c = CaptionOf(cmd);
  if (c.message == 0) return c.word;
  const std::string text = msg_get(c.message);
  if (cmd == BatchCmd::OpenDrawing && projectForm) return "_" + text + "_";
  return text;
}

const char* BatchCmdName(BatchCmd cmd) { return CaptionOf(cmd).word; }

// ---- the list ----

void BatchCommandList::Clear() {
  rows_.clear();
  planned_ = 0;
  append_ = true;
  insertAt_ = 0;
}

void BatchCommandList::Add(BatchCmd cmd, const std::string& argument, bool projectForm) {
  BatchRow row;
  row.cmd = cmd;
  row.projectForm = projectForm;
  row.argument = argument;
  if (append_ || insertAt_ < 0 || insertAt_ > static_cast<int32_t>(rows_.size())) {
    rows_.push_back(std::move(row));
  } else {
    rows_.insert(rows_.begin() + insertAt_, std::move(row));
    ++insertAt_;
  }
  if (cmd == BatchCmd::Plot) ++planned_;
}

void BatchCommandList::InsertMode(int32_t index) {
  append_ = false;
  insertAt_ = index;
}

void BatchCommandList::AppendMode() { append_ = true; }

// ---- the overrides of a drawing ----

TBPFileOverrides::TBPFileOverrides()
    : systemCommandsAllowed(Read_Ini_Bool("BatchPlot", "DOSCommandSupport", false)) {}

void TBPFileOverrides::AddLine(char prefix, const std::string& text) {
  if (prefix == '_') {
    if (systemCommandsAllowed) lines.push_back("_" + text);
    return;
  }
  const std::string key = KeyOf(text);
  const std::string line = "*" + text;
  const int32_t count = static_cast<int32_t>(lines.size());
  if (key == "CLOSE") {
    // After the plots; a record without any closes at its end, never
    // before its own open.
    const int32_t at = lastPlotItem >= 0 && lastPlotItem < count ? lastPlotItem + 1 : count;
    lines.insert(lines.begin() + at, line);
  } else if (IsPlotItemKey(key)) {
    lines.push_back(line);
    lastPlotItem = count;
    if (firstPlotItem < 0) firstPlotItem = count;
  } else if (key == "PR" || key == "PRINTER") {
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon + 1 < text.size()) printer = text.substr(colon + 1);
  } else if (firstPlotItem >= 0 && firstPlotItem < count) {
    lines.insert(lines.begin() + firstPlotItem, line);
    ++firstPlotItem;
    ++lastPlotItem;
  } else {
    lines.push_back(line);
  }
}

// ---- the files ----

std::vector<std::string> SplitBatchWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any && !word.empty()) words.push_back(AnsiUpperCase(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (!word.empty()) words.push_back(AnsiUpperCase(word));
  return words;
}

std::string BatchPlotCommandWord() {
  std::string word = TrimBlanks(Read_Ini_String("BatchPlot", "VAVAROCommand"));
  return word.empty() ? std::string("VAVARO") : word;
}

int32_t SessionFileKind(const std::string& firstLine) {
  const std::string line = TrimBlanks(firstLine);
  if (SameTextIgnoringCase(line, kProjectPlotHeader)) return 2;
  const std::string plain = TrimBlanks(msg_get(kMsgBatchSessionHeader));
  if (!plain.empty() && SameTextIgnoringCase(line, plain)) return 1;
  return 0;
}

bool ParseSessionLine(int32_t kind, const std::string& line, std::string& drawingFile,
                      std::shared_ptr<TBPFileOverrides>& current) {
  drawingFile.clear();
  if (!current) current = std::make_shared<TBPFileOverrides>();
  if (kind != 2) {
    drawingFile = TrimBlanks(line);
    if (drawingFile.empty()) return false;
    if (!current->drawingFile.empty()) {
      current = std::make_shared<TBPFileOverrides>();
      current->kind = 1;
    }
    current->drawingFile = drawingFile;
    return true;
  }
  const std::string commandWord = BatchPlotCommandWord();
  std::string text = line;
  if (StartsWithIgnoringCase(TrimBlanks(line), commandWord)) {
    const std::string defaults = ProjectDefaultOptions();
    if (!defaults.empty()) text += " " + defaults;
  }
  const std::vector<std::string> words = SplitBatchWords(text);
  // The command word is matched in any case: the words are upper-cased.
  if (words.size() < 2 || !SameTextIgnoringCase(words[0], commandWord)) {
    const std::string echo = Read_Ini_Bool("BatchPlot", "Debugging", false) ? "ECHO " : "";
    current->AddLine('_', echo + line);
    return false;
  }
  drawingFile = words[1];
  if (!current->drawingFile.empty()) {
    const bool allowed = current->systemCommandsAllowed;
    current = std::make_shared<TBPFileOverrides>();
    current->systemCommandsAllowed = allowed;
  }
  current->kind = 2;
  current->drawingFile = drawingFile;
  current->AddLine('*', "/OPEN:" + drawingFile);
  for (size_t i = 2; i < words.size(); ++i) current->AddLine('*', words[i]);
  // A line without a plot item plots the current view.
  if (!current->HasPlotItem()) current->AddLine('*', "/Q");
  current->AddLine('*', "/CLOSE");
  return true;
}

void AppendOverrideCommands(const TBPFileOverrides& record, BatchCommandList& list) {
  if (record.kind != 2) return;
  int32_t pause = 0;
  bool block = false;
  const auto closeBlock = [&] {
    if (!block) return;
    block = false;
    list.Add(BatchCmd::EndDOSCommands);
    if (pause > 0) list.Add(BatchCmd::Pause, std::to_string(pause));
  };
  for (size_t i = 0; i < record.lines.size(); ++i) {
    const std::string& line = record.lines[i];
    if (line.empty()) continue;
    if (line[0] == '_') {
      if (!block) {
        list.Add(BatchCmd::BeginDOSCommands);
        block = true;
      }
      list.Add(BatchCmd::DOSCommand, line.substr(1));
      if (i + 1 == record.lines.size()) closeBlock();
    } else {
      closeBlock();
      AppendOptionCommands(record, line.substr(1), pause, list);
    }
  }
}

// ---- the selection stored in the drawing ----

std::string BatchStateName(int32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%3.3d", n);
  return std::string(kBatchStatePrefix) + digits;
}

void LoadBatchStates(batchstates& states) {
  states = batchstates();
  AtrRecord a;
  bool any = false;
  if (atr_find(SavevarHeaderAtrFirst(), BatchStateName(0), a)) {
    any = a.atrtype == kAtrInteger;
    if (any) {
      const int32_t flags = a.value.intVal;
      states.flags = flags;
    }
  }
  for (int32_t n = 1; n <= kBatchStateLimit && atr_find(SavevarHeaderAtrFirst(), BatchStateName(n), a); ++n) {
    any = true;
    if (a.atrtype == kAtrString || a.atrtype == kAtrLongString) states.items.push_back(AtrString(a));
  }
  if (any || states.flags != 0) return;
  if (SavevarLayoutMode()) states.items.push_back("Sheet-" + SheetDisplayName(SavevarLayoutSheet()));
  else states.flags = 1;
}

void SaveBatchStates(const batchstates& states) {
  NestedStep step;
  AtrRecord a;
  if (!atr_find(SavevarHeaderAtrFirst(), BatchStateName(0), a)) {
    atr_init(a, kAtrInteger);
    SetAtrName(a, BatchStateName(0));
    a.value.intVal = 0;
    if (!atr_add2sys(a)) return;
  }
  if (a.atrtype != kAtrInteger) {
    // A damaged entry of another type is replaced.
    atr_delsys(a);
    atr_init(a, kAtrInteger);
    SetAtrName(a, BatchStateName(0));
    if (!atr_add2sys(a)) return;
  }
  a.value.intVal = states.flags;
  atr_update(a);
  for (int32_t n = 1; n <= kBatchStateLimit && atr_find(SavevarHeaderAtrFirst(), BatchStateName(n), a); ++n)
    atr_delsys(a);
  int32_t n = 1;
  for (const std::string& item : states.items) {
    if (n > kBatchStateLimit) break;
    atr_init(a, kAtrString);
    SetAtrName(a, BatchStateName(n));
    SetAtrString(a, item.substr(0, kAtrStringWidth));
    if (!atr_add2sys(a)) break;
    ++n;
  }
}

std::vector<std::string> ListPlotItems() {
  std::vector<std::string> items;
  if (Read_Ini_Bool("BatchPlot", "2DViewSupport", false))
    for (int32_t k = 1; k <= 10; ++k) items.push_back("2DV-" + ViewSlotName(SavevarViewSlot(k)).substr(0, 15));
  bool sheets[256] = {};
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kViewWalkLimit && view_get(v, at); ++guard) {
    const lgl_addr next = v.next;
    if (v.isSheet == kLayoutViewKind) sheets[v.sheetFlag] = true;
    else items.push_back("3DV-" + RightTrimmed(ViewName(v)).substr(0, 85));
    at = next;
  }
  for (int32_t s = 0; s < 256; ++s)
    if (sheets[s]) items.push_back("Sheet-" + SheetDisplayName(s).substr(0, 80));
  return items;
}

}  // namespace krvn
