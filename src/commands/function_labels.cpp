#include "commands/function_labels.h"

#include <algorithm>
#include <cstring>

#include "commands/objsnap_menu.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/export_registry.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int32_t kMessagesFolder = 71;
// Lines are read as the record-file layer reads them: 255 characters at most.
constexpr size_t kLineMax = 255;
constexpr int kLevelKeptMax = 81;
constexpr int kLevelSetMax = 20;

// Messages of the save report.
constexpr int32_t kMsgLabelFileSaved = 7287;
constexpr int32_t kMsgLabelFileNotSaved = 7288;

// Settings that toggle keys of the root menu and others show (offsets of the
// drawing settings record as the header stores it).
constexpr size_t kSvLayerSearch = 108;
constexpr size_t kSvSnapMode = 186;  // int32
constexpr size_t kSvTextShown = 492;
constexpr size_t kSvDimensionsShown = 1056;
constexpr size_t kSvHatchShown = 1137;
constexpr size_t kSvLineWeightsShown = 494;
constexpr size_t kSvLineTypesShown = 412;
constexpr size_t kSvRootToggle17 = 495;
constexpr size_t kSvRootToggle19 = 543;
constexpr size_t kSvToggle1512 = 1950;
constexpr size_t kSvToggle1513 = 1951;

struct Key {
  std::string caption;
  std::string hint;
  uint8_t state = kLblUnlabelled;
  int32_t code = 0;
  bool visible = false;
  bool keyNameVisible = false;
};

struct Labels {
  bool loaded = false;
  std::vector<std::string> first;   // label N is first[N - 1]
  std::vector<std::string> second;  // label -N is second[N - 1]
  // Columns from line 2 of the first file; valid only when both widths were found.
  bool columns = false;
  int32_t w0 = 0;
  int32_t w1 = 0;
  bool shortLabels = false;
  bool numbersShown = false;  // "(n)" was put in front of every hint

  Key keys[kLabelKeyCount];
  std::string level;       // the last menu-level caption shown
  int32_t levelNum = 0;
  // Label numbers asked for that neither file holds, in the order first asked.
  std::vector<int32_t> missing;
};

Labels& L() {
  static Labels labels;
  return labels;
}

RecordingLabelSink& DefaultSink() {
  static RecordingLabelSink sink;
  return sink;
}
LabelSink* g_sink = nullptr;

void ResetLabels() {
  L() = Labels{};
  DefaultSink() = RecordingLabelSink{};
  g_sink = nullptr;
}
GlobalResetRegistration g_reset(ResetLabels);

void EnsureLoaded() {
  if (!L().loaded) lbl_files_load();
}

Key* KeyOf(int32_t key) {
  if (key < 1 || key > kLabelKeyCount) return nullptr;
  return &L().keys[key - 1];
}

std::string FileName(int32_t message) { return GetPathFolder(kMessagesFolder, false) + msg_get(message); }

void LoadList(int32_t message, std::vector<std::string>& list) {
  list.clear();
  std::string bytes;
  if (platform::ReadWholeFile(FileName(message), bytes) != 0) return;
  msg_load_lines(bytes, list);
  for (std::string& line : list)
    if (line.size() > kLineMax) line.resize(kLineMax);
}

void ComputeColumns() {
  Labels& l = L();
  l.columns = false;
  l.w0 = l.w1 = 0;
  if (l.first.size() < 2) return;
  const std::string& line = l.first[1];
  const size_t p1 = line.find('|');
  if (p1 == std::string::npos) return;
  const size_t p2 = line.find('|', p1 + 1);
  if (p2 == std::string::npos) return;
  l.w0 = static_cast<int32_t>(p1);
  l.w1 = static_cast<int32_t>(p2 - p1 - 1);
  l.columns = true;
}

// Where field 2 starts (0-based).
size_t HintStart() { return static_cast<size_t>(L().w0) + static_cast<size_t>(L().w1) + 2; }

std::string LabelNumber(size_t index) { return "(" + std::to_string(index + 1) + ")"; }

void InsertLabelNumbers(std::vector<std::string>& list) {
  const size_t at = HintStart();
  for (size_t i = 0; i < list.size(); ++i) {
    std::string& line = list[i];
    if (line.size() < at) line.resize(at, ' ');
    line.insert(at, LabelNumber(i));
  }
}

const std::string* LineOf(int32_t n) {
  EnsureLoaded();
  const Labels& l = L();
  if (n == 0 || !l.columns) return nullptr;
  const std::vector<std::string>& list = n > 0 ? l.first : l.second;
  const int64_t index = n > 0 ? int64_t{n} - 1 : -int64_t{n} - 1;
  if (index >= static_cast<int64_t>(list.size())) return nullptr;
  return &list[static_cast<size_t>(index)];
}

// A label the program asks for but the files lack is a fault of the files
// shipped with it: it is kept for whoever checks them.
void NoteMissing(int32_t n) {
  std::vector<int32_t>& missing = L().missing;
  if (std::find(missing.begin(), missing.end(), n) == missing.end()) missing.push_back(n);
}

std::string Cut(const std::string& line, size_t start, size_t count) {
  if (start >= line.size()) return {};
  return line.substr(start, count);
}

std::string FieldOfLine(const std::string& line, int k) {
  const Labels& l = L();
  switch (k) {
    case 0: return TrimBlanks(Cut(line, 0, static_cast<size_t>(l.w0)));
    case 1: return TrimBlanks(Cut(line, static_cast<size_t>(l.w0) + 1, static_cast<size_t>(l.w1)));
    default: return TrimBlanks(Cut(line, HintStart(), std::string::npos));
  }
}

std::string ShortString(const std::string& s, int max) {
  std::string out = s;
  strcut(out, max);
  return out;
}

void ShowKeyNow(int key) {
  const Key& k = L().keys[key - 1];
  KeyButton b;
  b.visible = k.visible;
  b.caption = k.caption;
  b.hint = k.hint;
  b.state = k.state;
  b.keyNameVisible = k.keyNameVisible;
  CurrentLabelSink().showKey(key, b);
}

void SetShortString(uint8_t& len, char* chars, int max, const std::string& s) {
  const size_t n = std::min(s.size(), static_cast<size_t>(max));
  len = static_cast<uint8_t>(n);
  std::memcpy(chars, s.data(), n);
}

std::string GetShortString(uint8_t len, const char* chars, int max) {
  return std::string(chars, std::min<size_t>(len, static_cast<size_t>(max)));
}

// A line as its file holds it: the label numbers shown in front of the hints
// are never saved, or every save would add another one.
std::string FileLine(const std::vector<std::string>& list, size_t i) {
  std::string line = list[i];
  const std::string number = LabelNumber(i);
  const size_t at = HintStart();
  if (L().numbersShown && at <= line.size() && line.compare(at, number.size(), number) == 0)
    line.erase(at, number.size());
  return line;
}

// Re-labels a toggle key when it shows the label, and tells whether it did.
bool RefreshWhenShown(int32_t key, int32_t label, bool on) {
  if (lbl_caption_get(key) != lbl_caption(label)) return false;
  lblsetti(key, label, on);
  return true;
}

class LabelCommandHooks : public CommandHooks {
 public:
  std::string LevelCaption() override { return L().level; }
  bool LabelCaption(int32_t n, std::string& caption) override {
    if (!lbl_exists(n)) return false;
    caption = lbl_caption(n);
    return true;
  }
};

}  // namespace

uint8_t LabelStyle(uint8_t state) {
  for (uint8_t s : {kLblPlain, kLblOn, kLblOff, kLblSpecial, kLblTitle})
    if (state & s) return s;
  return kLblUnlabelled;
}

// ---- sinks ------------------------------------------------------------------------------

void RecordingLabelSink::showKey(int key, const KeyButton& b) {
  if (key >= 1 && key <= kLabelKeyCount) keys[key - 1] = b;
}

const KeyButton& RecordingLabelSink::button(int key) const {
  static const KeyButton kNone;
  return key >= 1 && key <= kLabelKeyCount ? keys[key - 1] : kNone;
}

std::string RecordingLabelSink::shownCaption(int key) const {
  const KeyButton& b = button(key);
  return b.visible ? b.caption : std::string();
}

LabelSink& CurrentLabelSink() { return g_sink ? *g_sink : DefaultSink(); }

LabelSink* SetLabelSink(LabelSink* sink) {
  LabelSink* old = g_sink;
  g_sink = sink;
  return old;
}

// ---- files ------------------------------------------------------------------------------

void lbl_files_load() {
  Labels& l = L();
  l.loaded = true;
  l.missing.clear();
  l.shortLabels = Read_Ini_Bool("MenuBtn", "ShortLabels", false);
  const bool numbers = Read_Debug_Bool("ShowLabelNumbers", false);
  LoadList(kMsgFirstLabelFile, l.first);
  LoadList(kMsgSecondLabelFile, l.second);
  ComputeColumns();
  l.numbersShown = numbers && l.columns;
  if (l.numbersShown) {
    InsertLabelNumbers(l.first);
    InsertLabelNumbers(l.second);
  }
}

bool lbl_exists(int32_t n) { return LineOf(n) != nullptr; }

std::string lbl_field(int32_t n, int k) {
  const std::string* line = LineOf(n);
  if (line) return FieldOfLine(*line, k);
  NoteMissing(n);
  return kMissingLabel;
}

std::vector<int32_t> lbl_missing() { return L().missing; }
void lbl_missing_clear() { L().missing.clear(); }

std::string lbl_caption(int32_t n) {
  EnsureLoaded();
  return lbl_field(n, L().shortLabels ? 0 : 1);
}

std::string lbl_hint(int32_t n) { return lbl_field(n, 2); }

// ---- exported label functions ----------------------------------------------------------

void Lblsinit() {
  for (Key& k : L().keys) {
    k.state = kLblUnlabelled;
    k.code = 0;
  }
}

void Lblset(int32_t key, const std::string& caption, const std::string& hint) {
  Key* k = KeyOf(key);
  if (!k) return;
  // A blank caption clears the key: keeping the old one would show the
  // caption of a menu left earlier on a key that now does something else.
  if (TrimBlanks(caption).empty()) {
    k->caption.clear();
    k->hint.clear();
    k->state = kLblUnlabelled;
    return;
  }
  k->caption = ShortString(caption, kShortMax);
  k->state = kLblPlain;
  LblMsg(key, hint);
}

void LblMsg(int32_t key, const std::string& hint) {
  if (Key* k = KeyOf(key)) k->hint = ShortString(hint, kShortMax);
}

void Lblseti(int32_t key, int32_t label) {
  Lblset(key, lbl_caption(label), lbl_hint(label));
  if (Key* k = KeyOf(key)) k->code = label;
}

void lblsetti(int32_t key, int32_t label, bool on) {
  Lblseti(key, label);
  lbl_toggle_set(key, on);
}

void Lblsett(int32_t key, const std::string& caption, bool on, const std::string& hint) {
  Lblset(key, caption, hint);
  lbl_toggle_set(key, on);
}

void lblsettf(int32_t key, const std::string& caption, int32_t style, const std::string& hint) {
  Key* k = KeyOf(key);
  if (!k) return;
  switch (style) {
    case 1: case 11: Lblsett(key, caption, true, ""); break;
    case 2: case 12: Lblsett(key, caption, false, ""); break;
    case 3: case 13:
      Lblsett(key, caption, true, "");
      if (k->state != kLblUnlabelled) k->state = kLblSpecial;
      break;
    default: break;
  }
  if (style >= 11 && style <= 13) lbl_underline(key);
  LblMsg(key, hint);
}

void lblson(bool repaint) {
  LabelSink& sink = CurrentLabelSink();
  const bool suppressNames = Read_Ini_Bool("MenuBtn", "SuppressLabels", false);
  sink.beginUpdate();
  for (int key = kLabelKeyCount; key >= 1; --key) {
    Key& k = L().keys[key - 1];
    k.visible = k.state != kLblUnlabelled;
    k.keyNameVisible = k.visible && !suppressNames;
    ShowKeyNow(key);
  }
  sink.endUpdate(repaint);
}

void lblson1() {
  Lblseti(kExitKey, kExitLabel);
  lblson(false);
}

void lblsinit1() {
  Lblsinit();
  lblson1();
}

void wrtlvl(const std::string& caption, int32_t label) {
  Labels& l = L();
  const std::string text = ShortString(caption, kShortMax);
  if (LoggingLevel() == 1 && ActiveDrawingLogs() && text != l.level) wrtsesslog("Menu: " + text);
  CurrentLabelSink().setLevelCaption(text);
  l.levelNum = label;
  l.level = text;
}

void wrtlvli(int32_t label) { wrtlvl(lbl_caption(label), label); }

void Lblset_C(int32_t key, const char* caption, const char* hint) {
  Lblset(key, caption ? caption : "", hint ? hint : "");
}
void Lblsett_C(int32_t key, const char* caption, bool on, const char* hint) {
  Lblsett(key, caption ? caption : "", on, hint ? hint : "");
}
void lblsettf_C(int32_t key, const char* caption, int32_t style, const char* hint) {
  lblsettf(key, caption ? caption : "", style, hint ? hint : "");
}
void LblMsg_C(int32_t key, const char* hint) { LblMsg(key, hint ? hint : ""); }
void wrtlvl_C(const char* caption, int32_t label) { wrtlvl(caption ? caption : "", label); }

// ---- key state -------------------------------------------------------------------------

std::string lbl_caption_get(int32_t key) {
  const Key* k = KeyOf(key);
  return k && k->visible ? k->caption : std::string();
}

std::string lbl_hint_get(int32_t key) {
  const Key* k = KeyOf(key);
  return k ? k->hint : std::string();
}

bool lbl_key_on(int32_t key) {
  const Key* k = KeyOf(key);
  return k && k->state == kLblOn;
}

// A style never brings back a key that has no caption: it would show
// whatever caption the key held before.
void lbl_toggle_set(int32_t key, bool on) {
  Key* k = KeyOf(key);
  if (k && k->state != kLblUnlabelled) k->state = on ? kLblOn : kLblOff;
}

void lbl_underline(int32_t key) {
  Key* k = KeyOf(key);
  if (k && k->state != kLblUnlabelled) k->state |= kLblUnderline;
}

void lbl_title_set(int32_t key, const std::string& caption, const std::string& hint) {
  Lblset(key, caption, hint);
  Key* k = KeyOf(key);
  if (k && k->state != kLblUnlabelled) k->state = kLblTitle;
}

void lbl_key_hide(int32_t key) {
  Key* k = KeyOf(key);
  if (!k) return;
  k->state = kLblUnlabelled;
  k->visible = false;
  k->keyNameVisible = false;
  ShowKeyNow(key);
}

void lbl_hint_msg(int32_t key, int32_t message) { LblMsg(key, msg_get(message)); }

int32_t lbl_key_code(int32_t key) {
  const Key* k = KeyOf(key);
  return k ? k->code : 0;
}

uint8_t lbl_key_state(int32_t key) {
  const Key* k = KeyOf(key);
  return k ? k->state : kLblUnlabelled;
}

int32_t lbl_level_num() { return L().levelNum; }
void lbl_level_num_set(int32_t label) { L().levelNum = label; }

void lbl_level_get(std::string& out) { out = ShortString(L().level, kLevelKeptMax); }

// ---- label sets ------------------------------------------------------------------------

void lbl_save(LabelSet& out) {
  std::memset(&out, 0, sizeof out);
  // The user-defined toolbar keeps no context index yet: 0 stands for it.
  out.context = 0;
  SetShortString(out.levelLen, out.level, kLevelSetMax, L().level);
  for (int i = 0; i < kLabelKeyCount; ++i) {
    const Key& k = L().keys[i];
    LabelSetKey& e = out.keys[i];
    SetShortString(e.captionLen, e.caption, kShortMax, k.state == kLblUnlabelled ? std::string() : k.caption);
    e.state = k.state;
    e.code = k.code;
    SetShortString(e.hintLen, e.hint, kShortMax, k.hint);
  }
}

void lbl_restore(const LabelSet& set, bool show) {
  Lblsinit();
  for (int i = 0; i < kLabelKeyCount; ++i) {
    const LabelSetKey& e = set.keys[i];
    Key& k = L().keys[i];
    k.caption = GetShortString(e.captionLen, e.caption, kShortMax);
    k.hint = GetShortString(e.hintLen, e.hint, kShortMax);
    k.state = e.state;
    k.code = e.code;
  }
  if (show) {
    wrtlvl(GetShortString(set.levelLen, set.level, kLevelSetMax), 0);
    lblson(false);
  }
}

void lbl_refresh_toggles() {
  bool changed = false;
  for (int32_t key = 1; key <= 10; ++key)
    changed |= RefreshWhenShown(key, 15, Savevar.Flag(kSvLayerSearch));
  if (CurrentLabelSink().levelCaption() == lbl_caption(34)) {
    const int32_t snap = Savevar.Get<int32_t>(kSvSnapMode);
    changed |= RefreshWhenShown(15, 404, snap == 1);
    changed |= RefreshWhenShown(16, 406, snap == 2);
  }
  if (lbl_caption_get(1) == lbl_caption(20)) {
    struct Toggle {
      int32_t key, label;
      size_t offset;
    };
    static constexpr Toggle kRoot[] = {{1, 20, kSvTextShown},         {2, 441, kSvDimensionsShown},
                                       {3, 577, kSvHatchShown},        {4, 280, kSvLineWeightsShown},
                                       {5, 81, kSvLineTypesShown},     {17, 1093, kSvRootToggle17},
                                       {19, 1094, kSvRootToggle19}};
    for (const Toggle& t : kRoot) lblsetti(t.key, t.label, Savevar.Flag(t.offset));
    changed = true;
  }
  changed |= objsnap_refresh_keys();
  changed |= RefreshWhenShown(8, 1512, Savevar.Flag(kSvToggle1512));
  changed |= RefreshWhenShown(9, 1513, Savevar.Flag(kSvToggle1513));
  if (changed) lblson(false);
}

// ---- label-file editor -----------------------------------------------------------------

void lbl_text_set(int32_t n, const std::string& shortCaption, const std::string& longCaption,
                  const std::string& hint) {
  EnsureLoaded();
  Labels& l = L();
  if (n == 0 || !l.columns) return;
  std::vector<std::string>& list = n > 0 ? l.first : l.second;
  const int64_t index = n > 0 ? int64_t{n} - 1 : -int64_t{n} - 1;
  if (index >= static_cast<int64_t>(list.size())) return;
  std::string s = shortCaption, c = longCaption;
  if (s.size() < static_cast<size_t>(l.w0)) s.resize(static_cast<size_t>(l.w0), ' ');
  if (c.size() < static_cast<size_t>(l.w1)) c.resize(static_cast<size_t>(l.w1), ' ');
  list[static_cast<size_t>(index)] = s + "|" + c + "|" + hint;

  const std::string caption = lbl_caption(n), newHint = lbl_hint(n);
  for (int key = 1; key <= kLabelKeyCount; ++key) {
    Key& k = l.keys[key - 1];
    if (k.code != n) continue;
    k.caption = caption;
    k.hint = newHint;
    ShowKeyNow(key);
  }
  if (l.levelNum == n) wrtlvl(caption, n);
}

bool lbl_files_save(bool report) {
  EnsureLoaded();
  bool saved = false;
  for (int32_t message : {kMsgFirstLabelFile, kMsgSecondLabelFile}) {
    const std::vector<std::string>& list = message == kMsgFirstLabelFile ? L().first : L().second;
    std::string bytes;
    for (size_t i = 0; i < list.size(); ++i) bytes += FileLine(list, i) + "\r\n";
    const std::string name = FileName(message);
    saved = platform::WriteWholeFile(name, bytes) == 0;
    if (report) {
      const std::string text = msg_get(saved ? kMsgLabelFileSaved : kMsgLabelFileNotSaved) + " " + name;
      platform::ShowMessageDialog(text, saved ? platform::kMtInformation : platform::kMtError, platform::kMbOK);
    }
  }
  return saved;
}

std::vector<LabelListRow> lbl_list_fill(bool currentOnly) {
  EnsureLoaded();
  const Labels& l = L();
  std::vector<LabelListRow> rows;
  auto row = [&](int32_t n) {
    LabelListRow r;
    r.number = n;
    for (int k = 0; k < 3; ++k) r.fields[k] = lbl_field(n, k);
    return r;
  };
  if (currentOnly) {
    std::vector<int32_t> numbers;
    if (l.levelNum != 0) numbers.push_back(l.levelNum);
    for (const Key& k : l.keys)
      if (k.code != 0) numbers.push_back(k.code);
    for (int32_t n : numbers) {
      rows.push_back(row(n));
      rows.back().level = l.level;
    }
    return rows;
  }
  rows.reserve(l.first.size() + l.second.size());
  for (size_t i = 1; i <= l.first.size(); ++i) rows.push_back(row(static_cast<int32_t>(i)));
  for (size_t i = 1; i <= l.second.size(); ++i) rows.push_back(row(-static_cast<int32_t>(i)));
  return rows;
}

int32_t lbl_field_width(int k) {
  EnsureLoaded();
  return k == 0 ? L().w0 : k == 1 ? L().w1 : 0;
}

bool lbl_field_width_set(int k, int32_t width) {
  EnsureLoaded();
  Labels& l = L();
  if ((k != 0 && k != 1) || !l.columns || width < 0) return false;
  int32_t& w = k == 0 ? l.w0 : l.w1;
  if (width == w) return false;
  const int32_t d = width - w;
  // The field's old end: just before its separator.
  const size_t end = k == 0 ? static_cast<size_t>(l.w0) : static_cast<size_t>(l.w0) + 1 + static_cast<size_t>(l.w1);
  for (std::vector<std::string>* list : {&l.first, &l.second}) {
    for (std::string& line : *list) {
      if (d > 0) {
        if (line.size() < end) line.resize(end, ' ');
        line.insert(end, static_cast<size_t>(d), ' ');
      } else {
        const size_t cut = static_cast<size_t>(-d);
        const size_t from = end >= cut ? end - cut : 0;
        if (from < line.size()) line.erase(from, std::min(cut, line.size() - from));
      }
    }
  }
  w = width;
  return true;
}

void RegisterLabelExports() {
  KRVN_REGISTER_EXPORT("Lblsinit", &Lblsinit, "void Lblsinit()");
  KRVN_REGISTER_EXPORT("Lblset", &Lblset, "void Lblset(int32_t key, const std::string& caption, const std::string& hint)");
  KRVN_REGISTER_EXPORT("LblMsg", &LblMsg, "void LblMsg(int32_t key, const std::string& hint)");
  KRVN_REGISTER_EXPORT("Lblseti", &Lblseti, "void Lblseti(int32_t key, int32_t label)");
  KRVN_REGISTER_EXPORT("lblsetti", &lblsetti, "void lblsetti(int32_t key, int32_t label, bool on)");
  KRVN_REGISTER_EXPORT("Lblsett", &Lblsett, "void Lblsett(int32_t key, const std::string& caption, bool on, const std::string& hint)");
  KRVN_REGISTER_EXPORT("lblsettf", &lblsettf, "void lblsettf(int32_t key, const std::string& caption, int32_t style, const std::string& hint)");
  KRVN_REGISTER_EXPORT("lblson", &lblson, "void lblson(bool repaint)");
  KRVN_REGISTER_EXPORT("lblson1", &lblson1, "void lblson1()");
  KRVN_REGISTER_EXPORT("lblsinit1", &lblsinit1, "void lblsinit1()");
  KRVN_REGISTER_EXPORT("wrtlvl", &wrtlvl, "void wrtlvl(const std::string& caption, int32_t label)");
  KRVN_REGISTER_EXPORT("wrtlvli", &wrtlvli, "void wrtlvli(int32_t label)");
  KRVN_REGISTER_EXPORT("Lblset_C", &Lblset_C, "void Lblset_C(int32_t key, const char* caption, const char* hint)");
  KRVN_REGISTER_EXPORT("Lblsett_C", &Lblsett_C, "void Lblsett_C(int32_t key, const char* caption, bool on, const char* hint)");
  KRVN_REGISTER_EXPORT("lblsettf_C", &lblsettf_C, "void lblsettf_C(int32_t key, const char* caption, int32_t style, const char* hint)");
  KRVN_REGISTER_EXPORT("LblMsg_C", &LblMsg_C, "void LblMsg_C(int32_t key, const char* hint)");
  KRVN_REGISTER_EXPORT("wrtlvl_C", &wrtlvl_C, "void wrtlvl_C(const char* caption, int32_t label)");
}

void InstallCommandHooks() {
  static LabelCommandHooks hooks;
  SetCommandHooks(&hooks);
}

}  // namespace krvn
