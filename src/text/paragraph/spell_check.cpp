#include "text/paragraph/spell_check.h"

#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "display/redraw.h"
#include "database/stored_texts.h"
#include "database/symbol_table.h"
#include "database/upcalls.h"
#include "text/paragraph/para_text.h"
#include "text/paragraph/spell_dialog.h"
#include "text/paragraph/spell_engine.h"
#include "display/view_window.h"

namespace krvn {

namespace {

constexpr const char* kIniGeneral = "General";
constexpr const char* kIniSpeller = "SSCE USer";
constexpr const char* kDefaultFolder = "/usr/share/hunspell";
constexpr const char* kDefaultLanguage = "en_US";
constexpr int32_t kHighlightColour = 2;
constexpr int32_t kKeyCentre = 327;

std::unique_ptr<TKRVNSpeller> gSpeller;
std::string gUserWordsFile;
SpellDialogRunner gDialog;

// The INI value, written with its default when it is missing.
std::string IniOrDefault(const char* key, const std::string& def) {
  std::string v = Read_Ini_String(kIniSpeller, key);
  if (v.empty()) {
    Write_Ini_String(kIniSpeller, key, def);
    v = def;
  }
  return v;
}

}  // namespace

// ---- one text's walk -------------------------------------------------------------------------

SpellCheckSession::SpellCheckSession(platform::Speller& speller, std::string text)
    : speller_(speller), text_(std::move(text)) {
  words_ = speller_.WordCount(text_);
  Find(0);
}

void SpellCheckSession::Find(int32_t from) {
  for (;;) {
    done_ = true;
    for (const platform::SpellProblem& p : speller_.Problems(text_)) {
      if (p.start < from) continue;
      current_ = p;
      done_ = false;
      break;
    }
    if (done_) return;
    // A word met before with Replace all changes at once.
    std::string with;
    if (!SsceAutoChangeOf(current_.word, with)) return;
    Replace(with);
    return;
  }
}

bool SpellCheckSession::Current(platform::SpellProblem& p) const {
  if (done_) return false;
  p = current_;
  return true;
}

std::vector<std::string> SpellCheckSession::Suggestions() const {
  return done_ ? std::vector<std::string>{} : speller_.Suggestions(current_.word);
}

void SpellCheckSession::Replace(const std::string& with) {
  if (done_) return;
  edits_.push_back(Edit{current_.start, current_.length, with});
  text_.replace(static_cast<size_t>(current_.start), static_cast<size_t>(current_.length), with);
  ++changed_;
  Find(current_.start + static_cast<int32_t>(with.size()));
}

void SpellCheckSession::ReplaceAll(const std::string& with) {
  if (done_) return;
  SsceAddAutoChange(current_.word, with);
  Replace(with);
}

void SpellCheckSession::Ignore() {
  if (!done_) Find(current_.start + current_.length);
}

void SpellCheckSession::IgnoreAll() {
  if (done_) return;
  speller_.Ignore(current_.word);
  Find(current_.start + current_.length);
}

void SpellCheckSession::Add() {
  if (done_) return;
  speller_.AddUserWord(current_.word);
  Find(current_.start + current_.length);
}

void SetSpellDialogRunner(SpellDialogRunner runner) { gDialog = std::move(runner); }

bool RunSpellDialog(SpellCheckSession& session) { return gDialog ? gDialog(session) : RunSpellCheckDialog(session); }

// ---- the program's speller ---------------------------------------------------------------------

TKRVNSpeller::TKRVNSpeller() {
  if (!Read_Ini_Bool(kIniGeneral, "SpellChecker", true)) return;
  if (Read_Ini_String(kIniSpeller, "AutoCorrect").empty()) Write_Ini_String(kIniSpeller, "AutoCorrect", "0");
  const std::string folder = IniOrDefault("Dictionary Folder", kDefaultFolder);
  const std::string language = IniOrDefault("Language", kDefaultLanguage);
  if (!SsceLoad(folder, language, UserWordsFile())) return;
  SSCE_SetIniFile(GetKrvnwinIniFileName());
  sid_ = SSCE_GetSid();
  available_ = sid_ >= 0;
  // The dialogs open at the main window's client origin.
  if (QWidget* w = QApplication::activeWindow()) {
    const QPoint o = w->mapToGlobal(QPoint(0, 0));
    SSCE_SetDialogOrigin(o.x(), o.y());
  }
  userWordsAtStart_ = UserLexiconSize();
}

TKRVNSpeller& TKRVNSpeller::Get() {
  if (!gSpeller) gSpeller.reset(new TKRVNSpeller());
  return *gSpeller;
}

void TKRVNSpeller::Free() {
  gSpeller.reset();
  SsceUnload();
}

void TKRVNSpeller::SetUserWordsFile(const std::string& path) { gUserWordsFile = path; }

std::string TKRVNSpeller::UserWordsFile() {
  if (!gUserWordsFile.empty()) return gUserWordsFile;
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return dir.toStdString() + "/krvnwin/userwords.txt";
}

platform::Speller& TKRVNSpeller::Engine() { return *SsceSpeller(); }

int32_t TKRVNSpeller::CountWords(const std::string& text) const {
  if (!available_ || text.find_first_not_of(' ') == std::string::npos) return 0;
  const int16_t block = SSCE_OpenBlock(sid_, text);
  if (block < 0) return 0;
  SsceBlockInfo info;
  const int16_t r = SSCE_GetBlockInfo(sid_, block, info);
  SSCE_CloseBlock(sid_, block);
  return r < 0 ? 0 : info.words;
}

bool TKRVNSpeller::Check(std::string& text, bool interactive, bool showContext) {
  checked_ = changed_ = errors_ = autoChanges_ = 0;
  if (!available_) return true;
  checked_ = CountWords(text);
  if (interactive) {
    const int32_t r = SSCE_CheckBlockDlg(QApplication::activeWindow(), text, showContext);
    SSCE_GetStatistics(checked_, changed_);
    return r >= 0;
  }
  std::string word, other;
  for (int32_t cursor = 0;;) {
    const int32_t r = SSCE_CheckString(sid_, text, cursor, word, other);
    // The end of the text, or an error: the walk over this text ends.
    if (r < 0 || (r & kSsceEndOfText)) break;
    ++errors_;
    if (r & kSsceAutoChange) ++autoChanges_;
    cursor += static_cast<int32_t>(word.size());
  }
  changed_ = autoChanges_;
  return errors_ == 0;
}

int32_t TKRVNSpeller::ApplyAutoChanges(std::string& text) const {
  if (!available_) return 0;
  int32_t n = 0;
  std::string word, other;
  for (int32_t cursor = 0;;) {
    const int32_t r = SSCE_CheckString(sid_, text, cursor, word, other);
    if (r < 0 || (r & kSsceEndOfText)) break;
    if ((r & kSsceAutoChange) && SSCE_ReplaceStringWord(sid_, text, cursor, other) >= 0) {
      ++n;
      cursor += static_cast<int32_t>(other.size());
    } else {
      cursor += static_cast<int32_t>(word.size());
    }
  }
  return n;
}

int32_t TKRVNSpeller::UserLexiconSize() const {
  if (!available_) return 0;
  int32_t size = 0;
  const int16_t lex = SSCE_GetLexId(UserWordsFile());
  if (lex < 0 || SSCE_GetLexInfo(sid_, lex, size) < 0) return 0;
  return size;
}

void TKRVNSpeller::ResetLexicons() {
  if (!available_) return;
  SSCE_ResetLex();
  userWordsAtStart_ = UserLexiconSize();
}

void TKRVNSpeller::EditLexicons() {
  if (!available_) return;
  SSCE_EditLexDlg(QApplication::activeWindow());
  userWordsAtStart_ = UserLexiconSize();
}

void TKRVNSpeller::Options() {
  if (available_) SSCE_OptionsDlg(QApplication::activeWindow());
}

// ---- checking entities ---------------------------------------------------------------------------

namespace {

// A four-vertex outline over the entity's extent, on the screen only.
void Highlight(const EntRecord& e, int32_t mode, point& lo, point& hi) {
  if (!ent_extent_measure(e, lo, hi, 0, false)) return;
  EntRecord h;
  ent_init(h, kEntPolygon);
  EntPolygon p = h.poly;
  p.nverts = 4;
  p.verts[0] = point{lo.x, lo.y, lo.z};
  p.verts[1] = point{hi.x, lo.y, lo.z};
  p.verts[2] = point{hi.x, hi.y, lo.z};
  p.verts[3] = point{lo.x, hi.y, lo.z};
  h.poly = p;
  h.color = kHighlightColour;
  ent_draw_dl(h, mode, false);
}

// While a symbol's texts are checked, the instance stands for them on the
// screen: the symbol's own entities lie at the definition's coordinates.
const EntRecord* gShownFor = nullptr;

const EntRecord& Shown(const EntRecord& e) { return gShownFor ? *gShownFor : e; }

bool InView(const point& p) {
  return p.x >= view_window.min.x && p.x <= view_window.max.x && p.y >= view_window.min.y &&
         p.y <= view_window.max.y;
}

void DrawEntity(const EntRecord& e, int32_t mode) {
  if (!gShownFor) ent_draw_dl(e, mode, false);
}

void ShowEntity(const EntRecord& e, SpellRunCounters& run) {
  point lo{0, 0, 0}, hi{0, 0, 0};
  Highlight(Shown(e), 1, lo, hi);
  const bool zoom = run.zoom && !run.shown;
  if (zoom || !InView(lo) || !InView(hi)) {
    if (SvViewMode() != kViewPlan) view_setmodein(kViewPlan, false);
    if (zoom) {
      const double dx = (hi.x - lo.x) / 5 + 32, dy = (hi.y - lo.y) / 5 + 32;
      point p{lo.x - dx, lo.y - dy, lo.z}, q{hi.x + dx, hi.y + dy, hi.z};
      ViewSteps().ZoomWindow(p, q);
    } else {
      // Centred on the text, at the scale the user chose.
      const point saved = cursor_point;
      cursor_point = point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z};
      ViewSteps().KeyPan(kKeyCentre);
      cursor_point = saved;
    }
    run.viewChanged = 1;
    Highlight(Shown(e), 1, lo, hi);
  }
  run.shown = 1;
}

// One text: true when it was changed (text holds the correction).
bool CheckText(const EntRecord& e, std::string& text, SpellRunCounters& run) {
  TKRVNSpeller& sp = TKRVNSpeller::Get();
  std::string ansi = StrOemToAnsi(text);
  bool changed = false;
  if (!sp.Check(ansi, false)) {
    ShowEntity(e, run);
    std::string edited = ansi;
    // With auto-correct on, a text whose every problem word changes by
    // itself needs no dialog.
    const bool autoOnly = Read_Ini_Bool(kIniSpeller, "AutoCorrect", false) && sp.ErrorCount() == sp.AutoChangeCount();
    if (autoOnly) {
      const int32_t n = sp.ApplyAutoChanges(edited);
      if (edited != ansi) {
        run.wordsChanged += n;
        text = StrAnsiToOem(edited);
        changed = true;
      }
    } else if (!sp.Check(edited, true)) {
      run.stop = 1;
    } else if (edited != ansi) {
      run.wordsChanged += sp.WordsChanged();
      text = StrAnsiToOem(edited);
      changed = true;
    }
    point lo, hi;
    Highlight(Shown(e), 0, lo, hi);
  }
  run.wordsChecked += sp.CountWords(ansi);
  return changed;
}

bool CheckKind7(EntRecord& e, SpellRunCounters& run) {
  std::string text = e.text.text.str();
  if (!CheckText(e, text, run)) return !run.stop;
  // The record holds 255 characters: a longer correction is refused whole.
  if (text.size() > 255) {
    wrterri(kMsgTextTooLong, true);
    return !run.stop;
  }
  DrawEntity(e, 0);
  e.text.text.set(text);
  ent_update(e);
  DrawEntity(e, 1);
  return !run.stop;
}

// The three stored texts of an attribute text; an entry keeps its
// terminating zero byte when it is written back.
bool CheckKind15(EntRecord& e, SpellRunCounters& run) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return true;
  bool any = false;
  EntAtrText at = e.atext;
  lgl_addr addrs[3] = {at.atown, at.atblob2, at.atshared};
  for (int i = 0; i < 3 && !run.stop; ++i) {
    const std::string raw = ReadStoredStr(space, addrs[i]);
    const bool zero = !raw.empty() && raw.back() == '\0';
    std::string text = zero ? raw.substr(0, raw.size() - 1) : raw;
    if (text.empty() || !CheckText(e, text, run)) continue;
    if (zero) text += '\0';
    if (WriteStoredStr(space, addrs[i], text)) any = true;
  }
  if (any) {
    at.atown = addrs[0];
    at.atblob2 = addrs[1];
    at.atshared = addrs[2];
    DrawEntity(e, 0);
    e.atext = at;
    ent_update(e);
    DrawEntity(e, 1);
  }
  return !run.stop;
}

// The value an instance keeps for its attribute of this id, put back in
// the store: after the attribute's marker up to the next marker (trailing
// zero bytes and blanks stay outside it), or added at the end as marker,
// value and a zero byte.
void PutInstanceText(std::string& store, int32_t id, const std::string& value) {
  const std::string marker = ObjTextMarker(id);
  const size_t at = store.find(marker);
  if (at == std::string::npos) {
    store += marker + value + std::string(1, '\0');
    return;
  }
  const size_t from = at + marker.size();
  size_t end = store.find(std::string_view("\0~", 2), from);
  if (end == std::string::npos) end = store.size();
  size_t last = end;
  while (last > from && static_cast<uint8_t>(store[last - 1]) <= 32) --last;
  store.replace(from, last - from, value);
}

// The instance's own values of the symbol's attribute texts.
bool CheckInstanceTexts(EntRecord& inst, const std::vector<lgl_addr>& atts, SpellRunCounters& run) {
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  lgl_addr storeAddr = inst.sym.symdata;
  if (!space || isnil(storeAddr)) return false;
  std::string store = ReadStoredStr(space, storeAddr);
  bool changed = false;
  for (const lgl_addr& a : atts) {
    if (run.stop) break;
    EntRecord att;
    if (!ent_get(att, a, false)) continue;
    const int32_t id = att.atext.atpart;
    // Without an entry of its own the instance shows the default value.
    std::string text = ReadStoredStr(space, att.atext.atshared);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    InstanceAttText(space, id, storeAddr, text);
    if (text.empty() || !CheckText(inst, text, run)) continue;
    PutInstanceText(store, id, text);
    changed = true;
  }
  if (!changed || !WriteStoredStr(space, storeAddr, store)) return false;
  ent_draw_dl(inst, 0, false);
  inst.sym.symdata = storeAddr;
  ent_update(inst);
  ent_draw_dl(inst, 1, false);
  return true;
}

// Every placed instance of the symbol drawn again with its new texts.
void RedrawInstances(const EntRecord& inst) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  lgl_addr a;
  EntRecord t;
  const lgl_addr sym = inst.sym.symaddr;
  for (ent_first(a, m); ent_get(t, a, false);) {
    ent_next(a, t, m);
    if (t.kind == kEntSymbol && eq_lgl_addr(t.sym.symaddr, sym)) ent_redraw(t);
  }
}

bool CheckSymbol(EntRecord& e, SpellRunCounters& run) {
  TKRVNSpeller& sp = TKRVNSpeller::Get();
  const lgl_addr symAddr = e.sym.symaddr;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  SymRec def;
  if (!space || !sym_getin(space, def, symAddr, false)) return true;
  ModeRecord m;
  mode_init(m);
  mode_sym(m, def);
  std::vector<lgl_addr> texts, atts;
  lgl_addr a;
  EntRecord t;
  for (ent_first(a, m); ent_get(t, a, false);) {
    ent_next(a, t, m);
    const int32_t k = t.kind;
    if (k == kEntText || k == kEntAtrText || k == kEntSymbol || k == kEntPlainText || k == kEntRtfText)
      texts.push_back(t.addr);
    if (k == kEntAtrText) atts.push_back(t.addr);
  }
  bool seen = false;
  for (const lgl_addr& s : sp.checkedSymbols) seen = seen || eq_lgl_addr(s, symAddr);
  if (!seen) {
    sp.checkedSymbols.push_back(symAddr);
    const int32_t before = run.wordsChanged;
    const EntRecord* outer = gShownFor;
    if (!outer) gShownFor = &e;
    for (const lgl_addr& at : texts) {
      if (run.stop) break;
      EntRecord s;
      if (ent_get(s, at, true)) SpellCheckEntity(s, run);
    }
    gShownFor = outer;
    if (run.wordsChanged != before && !outer) RedrawInstances(e);
  }
  if (!run.stop && !gShownFor) CheckInstanceTexts(e, atts, run);
  return !run.stop;
}

}  // namespace

bool SpellCheckEntity(EntRecord& e, SpellRunCounters& run) {
  ++run.entities;
  switch (e.kind) {
    case kEntText:
      return CheckKind7(e, run);
    case kEntAtrText:
      return CheckKind15(e, run);
    case kEntSymbol:
      return CheckSymbol(e, run);
    case kEntPlainText:
    case kEntRtfText: {
      TKVRTFText* obj = ParaTextOf(e);
      if (!obj || !TKRVNSpeller::Get().Available()) return true;
      std::string text = obj->GetText();
      run.wordsChecked += TKRVNSpeller::Get().CountWords(text);
      if (TKRVNSpeller::Get().Engine().Problems(text).empty()) return true;
      ShowEntity(e, run);
      if (obj->EditIfText(false, kSpellEditorMode)) {
        DrawEntity(e, 0);
        obj->ClearEntities(false, true);
        ent_update(e);
        DrawEntity(e, 1);
      }
      point lo, hi;
      Highlight(Shown(e), 0, lo, hi);
      return true;
    }
    default:
      return true;
  }
}

// ---- menu 601 ---------------------------------------------------------------------------------

namespace {

enum : int32_t { kEnd = 0, kMain = 1, kWalk = 2, kReport = 3, kReset = 4, kAllLayers = 5, kStart = 6 };

void ToggleIni(const char* key, bool on) { Write_Ini_Bool(kIniSpeller, key, on); }

int32_t AskMain(SpellCommandState& s) {
  TKRVNSpeller& sp = TKRVNSpeller::Get();
  s.lexiconGrew = sp.LexiconGrew() ? 1 : 0;
  Lblsinit();
  Lblseti(8, 1148);
  Lblseti(10, 1016);
  Lblseti(11, 1017);
  lblsetti(13, 1015, s.dynamic != 0);
  if (s.dynamic) lblsetti(14, 1020, s.autoZoom != 0);
  if (s.lexiconGrew) Lblseti(18, 1142);
  lblson1();
  wrtlvli(1018);
  if (s.run.viewChanged) {
    view_setcurr(s.savedView, true, false);
    s.run.viewChanged = 0;
  }
  int32_t next = kResultWait;
  s.allLayers = 0;
  mode_init(s.mode);
  callSelEntsMsg(3155, &s.mode, s.fence, &s.sel, &next);
  return next;
}

void StartWalk(SpellCommandState& s) {
  s.count = 0;
  Lblsinit();
  lblson1();
  wrtmsg("", true);
  if (s.allLayers) mode_lyr(s.mode, kWalkAllLayers);
  mode_lyrlocked(s.mode, false);
  s.run = SpellRunCounters{};
  s.run.zoom = s.dynamic && s.autoZoom ? 1 : 0;
  view_getcurr(s.savedView);
}

bool SpellKind(int32_t k) {
  return k == kEntText || k == kEntAtrText || k == kEntSymbol || k == kEntPlainText || k == kEntRtfText;
}

// State 6: the walk set up; state 2 follows at once.
int32_t Start(SpellCommandState& s) {
  StartWalk(s);
  s.sub = kWalk;
  int32_t next = kResultWait;
  callNone(&next);
  return next;
}

// State 2: one entity of the walk checked; the end of the walk or a stop
// gives state 3.
int32_t Step(SpellCommandState& s) {
  if (s.count == 0) {
    TKRVNSpeller::Get().checkedSymbols.clear();
    s.run.stop = 0;
    ent_first(s.walk, s.mode);
  }
  EntRecord e;
  bool more = false;
  while (ent_get(e, s.walk, false)) {
    const lgl_addr at = s.walk;
    ent_next(s.walk, e, s.mode);
    if (!SpellKind(e.kind) || !ent_get(e, at, true)) continue;
    ++s.count;
    SpellCheckEntity(e, s.run);
    more = true;
    break;
  }
  if (!more || s.run.stop) s.sub = kReport;
  int32_t next = kResultWait;
  callNone(&next);
  return next;
}

void Report(SpellCommandState& s) {
  wrtcountmsg(s.run.wordsChecked);
  TKRVNSpeller::Get().checkedSymbols.clear();
}

}  // namespace

bool SpellCheckContext(EntRecord& e) {
  TKRVNSpeller& sp = TKRVNSpeller::Get();
  if (!sp.Available()) return false;
  sp.checkedSymbols.clear();
  SpellRunCounters run{};
  run.zoom = 1;
  SpellCheckEntity(e, run);
  sp.checkedSymbols.clear();
  if (run.wordsChecked == 0) wrterri(kMsgNothingChecked, false);
  return run.wordsChecked > 0;
}

int32_t SpellCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SpellCommandState));
    return kResultDone;
  }
  auto& s = *static_cast<SpellCommandState*>(*record);
  if (action == kActionEnter) {
    std::memset(&s, 0, sizeof s);
    if (!TKRVNSpeller::Get().Available()) return kResultDone;
    s.sub = kMain;
    s.dynamic = Read_Ini_Bool(kIniSpeller, "Dynamic", false) ? 1 : 0;
    s.autoZoom = Read_Ini_Bool(kIniSpeller, "AutoZoom", false) ? 1 : 0;
    return AskMain(s);
  }
  if (action == kActionCancel) return kResultDone;
  int32_t next = kResultWait;
  switch (s.sub) {
    case kMain: {
      const SelEntsMsgRec r = s.sel;
      if (r.result == 0) {
        s.sub = kStart;
        return Start(s);
      }
      switch (FnKeyConv(r.key)) {
        case 8:
          s.sub = kAllLayers;
          wrtmsgi(3179, true);
          callAnswer(0, &s.answer, &next);
          return next;
        case 10: TKRVNSpeller::Get().EditLexicons(); break;
        case 11: TKRVNSpeller::Get().Options(); break;
        case 13:
          s.dynamic ^= 1;
          ToggleIni("Dynamic", s.dynamic != 0);
          wrterri(s.dynamic ? (s.autoZoom ? 3178 : 3156) : 3157, false);
          break;
        case 14:
          if (s.dynamic) {
            s.autoZoom ^= 1;
            ToggleIni("AutoZoom", s.autoZoom != 0);
            wrterri(s.autoZoom ? 3178 : 3156, false);
          }
          break;
        case 18:
          if (s.lexiconGrew) {
            s.sub = kReset;
            wrtmsgi(3158, true);
            callAnswer(0, &s.answer, &next);
            return next;
          }
          break;
        case kExitKey: return kResultDone;
        default: break;
      }
      return AskMain(s);
    }
    case kReset:
      if (s.answer.answer == 1) {
        TKRVNSpeller::Get().ResetLexicons();
        wrterri(3161, false);
      }
      s.sub = kMain;
      return AskMain(s);
    case kAllLayers:
      if (s.answer.answer == 1) {
        mode_init(s.mode);
        s.allLayers = 1;
        s.sub = kStart;
        return Start(s);
      }
      s.sub = kMain;
      return AskMain(s);
    case kStart:
      return Start(s);
    case kWalk:
      return Step(s);
    case kReport:
      Report(s);
      s.sub = kMain;
      return AskMain(s);
    default:
      return kResultDone;
  }
}

void RegisterSpellStates() { RegisterStateProc(kMenuSpellCheck, &SpellCommand); }

}  // namespace krvn
