#include "exchange/clipboard/text_in_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/status_readouts.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_helpers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_flags.h"
#include "display/redraw.h"
#include "exchange/clipboard/columnar_text.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "platform/paths.h"
#include "plotting/stamps/plot_stamper.h"
#include "text/commands/text_command.h"
#include "fonts/font_cache.h"
#include "text/styles/font_dialog.h"

namespace krvn {

namespace {

namespace ts = text_settings;

constexpr int32_t kPromptTextIn = 368;
constexpr int32_t kMsgNumbersRight = 3026;
constexpr int32_t kMsgTrueTypeOn = 1679;
constexpr int32_t kMsgTrueTypeOff = 1680;
constexpr int32_t kLevelTextInFile = 279;
constexpr int32_t kLevelJustify = 1183;
constexpr int32_t kPromptJustify = 4350;
constexpr int32_t kMsgPrefixOn = 3846, kMsgPrefixOff = 3847;
constexpr int32_t kLevelKnockOut = 1503, kPromptKnockOut = 5648;
constexpr int32_t kMsgKnockOutOn = 5639, kMsgKnockOutOff = 5640;
constexpr int32_t kMsgLockSizeOn = 5311, kMsgLockSizeOff = 5312;

enum TextInStep : int32_t {
  kTiEnd = 0,
  kTiMain = 1,
  kTiSize,
  kTiAngle,
  kTiWeight,
  kTiSlant,
  kTiAspect,
  kTiSpacing,
  kTiWrap,
  kTiEscape,
  kTiJustify,
  kTiPaste,
  kTiKnockOut,
  kTiKnockOutCommand,
};

// The argument of menu 599 as callMenu599 fills it.
struct TextInRequest {
  uint8_t source;
  uint8_t reserved[3];
  int32_t unused;
  int32_t caption;
  uint8_t fileName[256];
};

struct TextInRecord {
  int32_t step;
  uint8_t source;
  int32_t caption;
  std::vector<std::string>* lines;
  int32_t alignment;
  int32_t wrap;
  point start;
  double value;
  int32_t count;
  int32_t savedKey;
  uint8_t prefix;        // the plot-stamp line with its prefix
  uint8_t savedCallFlag;
  uint8_t scaleKeysOff;  // General/TxtScale is "FALSE"
  int32_t command;       // the knock-out menu's command
  uint8_t fileName[256];
  PasteRequest paste;
  uint8_t commandRecord[64];
  union {
    PointRequest pick;
    RealRequest real;
    DisRequest angle;
    IntRequest integer;
    ValueRequest escape;
    TxtSizRequest size;
  } request;
};

bool Fn(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

std::string ShortOf(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

double TextSizeSetting() { return Savevar.Get<double>(ts::kTextSize); }
double TextAngleSetting() { return Savevar.Get<double>(ts::kTextAngle); }
bool TrueTypeOn() { return SavevarTextScale(); }


bool FillLines(TextInRecord& r) {
  r.lines->clear();
  switch (r.source) {
    case kTextInClipboard: {
      GetKVClipBoard().GetClipboardText(*r.lines);
      for (std::string& l : *r.lines) l = l.substr(0, kTextInMaxLine);
      break;
    }
    case kTextInFile: ReadTextInFile(ShortOf(r.fileName), *r.lines); break;
    case kTextInStamp: {
      TPlotStamper& stamper = GetPlotStamper();
      const std::vector<std::string>& words = stamper.GetSelectedWord(r.prefix != 0);
      const std::string line = words.empty() ? std::string() : words.front();
      if (!line.empty()) {
        r.lines->push_back(line.substr(0, kTextInMaxLine));
        wrterr(msg_get(r.prefix ? kMsgPrefixOn : kMsgPrefixOff) + stamper.Expanded(line, kStampMenu, false), true);
      }
      break;
    }
    default: break;
  }
  return !r.lines->empty();
}

// The whole text once, its first row starting at the point.
void PlaceText(TextInRecord& r, point at) {
  if (r.source == kTextInClipboard && !FillLines(r)) {
    r.step = kTiEnd;
    return;
  }
  PlaceTextInLines(*r.lines, r.wrap, r.alignment, at);
}



// Locking the size on paper is offered while texts follow the plot scale.
bool LockSizeOffered() { return TrueTypeOn() && !Read_Ini_Bool("General", "No LockSize", false); }

void Labels(const TextInRecord& r) {
  Lblsinit();
  Lblseti(1, 181);
  Lblseti(2, 182);
  Lblseti(3, 183);
  Lblseti(4, 283);
  Lblseti(5, 284);
  if (r.source == kTextInStamp) lblsetti(6, 1014, r.prefix != 0);
  if (r.source != kTextInStamp) lblsetti(8, 535, r.alignment == kColumnsNumbersRight);
  lblsetti(9, 1506, SavevarTextKnockOut());
  if (!Read_Ini_Bool("General", "No Text Scale", false)) lblsetti(10, 495, TrueTypeOn());
  if (r.source != kTextInStamp) Lblseti(13, 1000);
  if (r.alignment == kColumnsLeft) Lblseti(15, 1183);
  if (LockSizeOffered()) lblsetti(16, 1467, SavevarTextLockSize());
  if (r.source == kTextInClipboard && GetKVClipBoard().HasClipFile()) Lblseti(17, -520);
  Lblseti(18, 576);
  Lblseti(19, 609);
  Lblseti(20, 233);
  lblson(false);
}

void JustifyLabels() {
  Lblsinit();
  const int32_t h = SavevarTextHAlign();
  const int32_t v = SavevarTextVAlign();
  lblsetti(1, 1184, h == 0);
  lblsetti(2, 1185, h == 1);
  lblsetti(3, 1186, h == 2);
  lblsetti(5, 1187, v == 3);
  lblsetti(6, 1188, v == 2);
  lblsetti(7, 1189, v == 0 || v == 1);
  lblsetti(9, 1190, h == 3);
  lblsetti(10, 1191, h == 5);
  lblsetti(12, 1192, SavevarTextBackwards() != 0);
  lblsetti(13, 1193, SavevarTextUpsideDown() != 0);
  Lblseti(20, 233);
  lblson(false);
}

int32_t AskReal(TextInRecord& r, int32_t prompt, double current) {
  int32_t next = kResultDone;
  r.value = current;
  callGetReal(prompt, 20, &r.value, 0, &r.request.real, &next);
  return next;
}

int32_t Show(TextInRecord& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kTiMain:
      Labels(r);
      wrtlvli(r.caption);
      wrtmsgi(kPromptTextIn, true);
      // Every key comes here (PgUp and PgDn step the plot scale); those
      // without a meaning go to the global keys from here.
      r.savedCallFlag = MState().call_flag;
      setcallflag(0);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kTiSize:
      r.value = TextSizeSetting();
      callGetTxtSiz(365, &r.value, TrueTypeOn() ? 1 : 0, &r.request.size, &next);
      return next;
    case kTiAngle:
      r.value = TextAngleSetting();
      callGetang_r(366, &r.value, 0, &next, &r.request.angle);
      return next;
    case kTiWeight:
      r.count = Savevar.Get<int32_t>(ts::kTextWeight);
      callGetint_r(367, &r.count, 10, 0, &next, &r.request.integer);
      return next;
    case kTiSlant:
      r.value = Savevar.Get<double>(ts::kTextSlant);
      callGetang_r(679, &r.value, 0, &next, &r.request.angle);
      return next;
    case kTiAspect: return AskReal(r, 680, Savevar.Get<double>(ts::kTextAspect));
    case kTiSpacing: return AskReal(r, 1213, SavevarTextLineSpacing());
    case kTiWrap:
      r.count = r.wrap;
      callGetint_r(3027, &r.count, 10, 0, &next, &r.request.integer);
      return next;
    case kTiEscape: callGlobalesc(r.savedKey, &r.request.escape, &next); return next;
    case kTiJustify:
      JustifyLabels();
      wrtlvli(kLevelJustify);
      wrtmsgi(kPromptJustify, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kTiPaste:
      callPaste(1, 1, std::string(), &r.paste, &next);
      return next;
    case kTiKnockOut:
      TxtScaleLabels(true, true, SavevarTextKnockOut(), SavevarTextKnockBorder());
      wrtlvli(kLevelKnockOut);
      wrtmsgi(kPromptKnockOut, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kTiKnockOutCommand:
      callMenuCmd(r.command, r.commandRecord, &next);
      return next;
    default:
      delete r.lines;
      r.lines = nullptr;
      return kResultDone;
  }
}

void MainKey(TextInRecord& r, int32_t key) {
  if (Fn(key, 1)) r.step = kTiSize;
  else if (Fn(key, 2)) r.step = kTiAngle;
  else if (Fn(key, 3)) r.step = kTiWeight;
  else if (Fn(key, 4)) r.step = kTiSlant;
  else if (Fn(key, 5)) r.step = kTiAspect;
  else if (Fn(key, 6) && r.source == kTextInStamp) {
    r.prefix = r.prefix ? 0 : 1;
    if (!FillLines(r)) r.step = kTiEnd;
  } else if (Fn(key, 8) && r.source != kTextInStamp) {
    r.alignment = r.alignment == kColumnsLeft ? kColumnsNumbersRight : kColumnsLeft;
    if (r.alignment == kColumnsNumbersRight) wrterri(kMsgNumbersRight, false);
  } else if (Fn(key, 9)) {
    r.step = kTiKnockOut;
  } else if (Fn(key, 10) && !Read_Ini_Bool("General", "No Text Scale", false)) {
    bool on = TrueTypeOn();
    msgtoggle(on, kMsgTrueTypeOn, kMsgTrueTypeOff);
    SetSavevarTextScale(on);
  } else if (Fn(key, 13) && r.source != kTextInStamp) r.step = kTiWrap;
  else if (Fn(key, 15) && r.alignment == kColumnsLeft) r.step = kTiJustify;
  else if (Fn(key, 16) && LockSizeOffered()) {
    bool on = SavevarTextLockSize();
    msgtoggle(on, kMsgLockSizeOn, kMsgLockSizeOff);
    SetSavevarTextLockSize(on);
  } else if (Fn(key, 17) && r.source == kTextInClipboard && GetKVClipBoard().HasClipFile()) r.step = kTiPaste;
  else if (Fn(key, 18)) r.step = kTiSpacing;
  else if (Fn(key, 19)) RunTextStyleDialog(kFontDlgText);
  else if (key == kKeyExitCode) r.step = kTiEnd;
  else if (!(TrueTypeOn() && !r.scaleKeysOff && TextPlotScaleKey(key))) {
    // PgUp and PgDn step the plot scale while texts follow it; any other
    // key is the global keys'.
    r.savedKey = key;
    r.step = kTiEscape;
  }
}

void JustifyKey(int32_t key) {
  if (Fn(key, 1)) SetSavevarTextHAlign(0);
  else if (Fn(key, 2)) SetSavevarTextHAlign(1);
  else if (Fn(key, 3)) SetSavevarTextHAlign(2);
  else if (Fn(key, 5)) SetSavevarTextVAlign(3);
  else if (Fn(key, 6)) SetSavevarTextVAlign(2);
  else if (Fn(key, 7)) SetSavevarTextVAlign(1);
  else if (Fn(key, 9)) {
    SetSavevarTextHAlign(3);
    SetSavevarTextVAlign(1);
  } else if (Fn(key, 10)) {
    SetSavevarTextHAlign(5);
    SetSavevarTextVAlign(1);
  } else if (Fn(key, 12)) SetSavevarTextBackwards(!SavevarTextBackwards());
  else if (Fn(key, 13)) SetSavevarTextUpsideDown(!SavevarTextUpsideDown());
}

void Continue(TextInRecord& r) {
  switch (r.step) {
    case kTiMain: {
      setcallflag(r.savedCallFlag);
      const PointRequest& p = r.request.pick;
      if (p.kind == 0) PlaceText(r, point{p.point[0], p.point[1], p.point[2]});
      else MainKey(r, p.key);
      return;
    }
    case kTiSize:
      if (r.value > 0) Savevar.Set<double>(ts::kTextSize, r.value);
      break;
    case kTiAngle:
      if (std::isfinite(r.value)) Savevar.Set<double>(ts::kTextAngle, r.value);
      break;
    case kTiWeight:
      if (r.count > 0) Savevar.Set<int32_t>(ts::kTextWeight, r.count);
      break;
    case kTiSlant:
      if (std::isfinite(r.value)) Savevar.Set<double>(ts::kTextSlant, r.value);
      break;
    case kTiAspect:
      if (r.value != 0 && std::isfinite(r.value)) Savevar.Set<double>(ts::kTextAspect, r.value);
      break;
    case kTiSpacing:
      if (std::isfinite(r.value)) SetSavevarTextLineSpacing(r.value);
      break;
    case kTiWrap:
      if (r.count > 4) {
        r.wrap = std::min(r.count, kTextInMaxLine);
        Write_Ini_Integer("TextIn", "WrapLength", r.wrap);
      }
      break;
    case kTiJustify: {
      const PointRequest& p = r.request.pick;
      if (p.kind == 0) return;
      if (p.key == kKeyExitCode) break;
      JustifyKey(p.key);
      return;
    }
    case kTiKnockOut: {
      const PointRequest& p = r.request.pick;
      if (p.kind != 2) return;
      bool on = SavevarTextKnockOut(), border = SavevarTextKnockBorder();
      const int32_t chosen =
          TxtScaleKey(FnKeyConv(p.key), kMsgKnockOutOn, kMsgKnockOutOff, border, on, true, false, true);
      SetSavevarTextKnockOut(on);
      SetSavevarTextKnockBorder(border);
      if (chosen == 1) break;
      if (chosen > 1) {
        r.command = chosen;
        r.step = kTiKnockOutCommand;
      }
      return;
    }
    case kTiKnockOutCommand: r.step = kTiKnockOut; return;
    case kTiPaste:
      // A paste that loaded nothing comes back here; one that placed a clip
      // ends Text In.
      if (r.paste.nothingPasted == 0) {
        r.step = kTiEnd;
        return;
      }
      break;
    default: break;
  }
  r.step = kTiMain;
}

}  // namespace

bool ReadTextInFile(const std::string& name, std::vector<std::string>& lines) {
  std::string bytes;
  if (platform::ReadWholeFile(name, bytes) != 0) return false;
  lines = SplitTextLines(bytes, kTextInMaxLine);
  return true;
}

bool PlaceTextInLines(std::vector<std::string> lines, int32_t wrap, int32_t alignment, point at) {
  const bool byHeight = Read_Ini_Bool("Single Line Text", "Line Feed Distance Equals Text Height", true);
  WrapLines(lines, wrap);
  const std::string font = SavevarFontName();
  uint8_t kind = Savevar.Get<uint8_t>(ts::kTextFontKind);
  const double size = TextSizeSetting();
  const double aspect = Savevar.Get<double>(ts::kTextAspect);
  const TColumnarText table =
      TColumnarText::CreateFromLines(lines, alignment, GetFontIndex(font, kind), size, aspect);
  const double angle = TextAngleSetting();
  const double spacing = SavevarTextLineSpacing() > 0 ? SavevarTextLineSpacing() : 1.0;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  bool stored = true;
  point start = at;
  for (int32_t row = 0; row < table.RowCount() && stored; ++row) {
    for (int32_t col = 0; col < table.CellCount(row) && stored; ++col) {
      const std::string cell = table.GetCell(row, col);
      if (cell.empty()) continue;
      if (brkchk() != 0) {
        stored = false;
        break;
      }
      const double x = table.CellX(row, col);
      EntRecord e;
      ent_init(e, kEntText);
      const point p{start.x + x * std::cos(angle), start.y + x * std::sin(angle), start.z};
      e.text.p1 = p;
      e.text.p2 = p;
      e.text.text.set(cell);
      calctext(e, kTextKindPlain);
      if (TrueTypeOn() && SavevarTextLockSize()) {
        e.text.size = cvpaperdis(false, true, e.text.size);
        e.scaledep = 1;
      }
      if (alignment == kColumnsLeft) {
        e.text.halign = SavevarTextHAlign();
        e.text.valign = SavevarTextVAlign();
      }
      if (SavevarTextKnockOut()) ent_set_knockout(e, SavevarTextKnockBorder() ? 2 : 1);
      EntProps props = StateRec.props;
      props.weight = std::clamp<int32_t>(Savevar.Get<int32_t>(ts::kTextWeight), 0, 255);
      LyrRecord layer;
      lyr_fetchcurr(layer);
      stored = ent_add2lyr(e, props, layer.addr);
      if (stored) ent_draw_dl(e, 1, false);
    }
    // The next row: one text height (times the line spacing) down the text.
    // Without the height rule the text engine's own line feed applies, which
    // for a single line of text is the same distance.
    (void)byHeight;
    const double step = size * spacing;
    start = point{start.x + step * std::cos(angle - M_PI / 2), start.y + step * std::sin(angle - M_PI / 2), start.z};
  }
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  return stored;
}

int32_t TextInState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TextInRecord));
    return kResultDone;
  }
  auto& r = *static_cast<TextInRecord*>(*record);
  if (action == kActionCancel) {
    if (r.step == kTiMain) setcallflag(r.savedCallFlag);
    r.step = kTiEnd;
    return Show(r);
  }
  if (action == kActionEnter) {
    TextInRequest q{};
    if (args && *args) std::memcpy(&q, *args, sizeof q);
    r.source = q.source;
    r.caption = q.caption;
    std::memcpy(r.fileName, q.fileName, sizeof r.fileName);
    r.lines = new std::vector<std::string>();
    r.alignment = kColumnsLeft;
    r.prefix = 0;
    r.scaleKeysOff = AnsiUpperCase(TrimBlanks(Read_Ini_String("General", "TxtScale"))) == "FALSE" ? 1 : 0;
    r.wrap = r.source == kTextInStamp ? kTextInMaxLine
                                      : Read_Ini_Integer("TextIn", "WrapLength", kTextInDefaultWrap);
    r.step = FillLines(r) ? kTiMain : kTiEnd;
    return Show(r);
  }
  Continue(r);
  return Show(r);
}

// ---- menu 252: a file first -------------------------------------------------------------

namespace {

struct TextInFileRecord {
  int32_t step;  // 1 asking, 2 Text In runs, 0 end
  uint8_t name[256];
  uint8_t fullPath[256];
  TextInRequest textIn;
  FileNameRequest file;
};

}  // namespace

int32_t TextInFileState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TextInFileRecord));
    return kResultDone;
  }
  auto& r = *static_cast<TextInFileRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  int32_t next = kResultDone;
  if (action == kActionEnter) {
    r.step = 1;
  } else if (r.step == 1) {
    if (r.file.ResultKind != 0) return kResultDone;
    const std::string name = ShortOf(r.fullPath);
    std::string bytes;
    const int error = platform::ReadWholeFile(name, bytes);
    if (error != 0) {
      wrterr(name + ": " + std::to_string(error), true);
    } else {
      r.step = 2;
      callMenu599(kTextInFile, name, 0, kLevelTextInFile, &r.textIn, &next);
      return next;
    }
  } else {
    return kResultDone;
  }
  const std::string mask = msg_get(627);
  if (mask.size() < 2) wrterri(1572, false);
  wrtlvli(kLevelTextInFile);
  callGetflname255(r.name, PATH_OUTPUT, 627, 0, r.fullPath, 1, 0, 0, &r.file, &next);
  return next;
}

void RegisterTextInStates() {
  RegisterStateProc(kMenuTextIn, &TextInState);
  RegisterStateProc(kMenuTextInFile, &TextInFileState);
}

}  // namespace krvn
