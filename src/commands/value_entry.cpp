#include "commands/value_entry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/export_registry.h"
#include "platform/message_sink.h"

namespace krvn {

namespace {

constexpr double kIntLimit = 2147483647.0;

// The text the next string entry opens with, when one is given back.
bool g_openWithSet = false;
std::string g_openWith;

void ResetValueEntry() {
  g_openWithSet = false;
  g_openWith.clear();
}
KRVN_GLOBAL_RESET(&ResetValueEntry);

// Lengths in caller records come from macro libraries too: anything outside
// a short string's range is pulled back into it before it sizes a copy.
int32_t ShortLen(int32_t n) { return std::clamp<int32_t>(n, 0, 255); }

std::string ReadShort(const uint8_t* s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : ""; }

void WriteShort(uint8_t* dest, const std::string& text, int32_t max) {
  const size_t n = std::min(text.size(), static_cast<size_t>(ShortLen(max)));
  dest[0] = static_cast<uint8_t>(n);
  std::memcpy(dest + 1, text.data(), n);
}

FieldRequest ReadField(const void* args) {
  FieldRequest f{};
  if (args) std::memcpy(&f, args, sizeof f);
  return f;
}

void Answer(void* args, uint8_t kind, int32_t key) {
  if (!args) return;
  auto* p = static_cast<uint8_t*>(args);
  std::memcpy(p + offsetof(FieldRequest, answerKind), &kind, sizeof kind);
  std::memcpy(p + offsetof(FieldRequest, key), &key, sizeof key);
}

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

// ---- menu 2 -----------------------------------------------------------------------------------

int32_t KeyAnswer(KeyStateRecord& r, void* args, int32_t key) {
  if (args) std::memcpy(args, &key, sizeof key);
  r.Active = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

// A queued key answers at once; otherwise the state waits on its own record.
int32_t KeyPoll(KeyStateRecord& r, void* args) {
  if (keyqueue_haskeys() && InputTypedAheadFlag()) {
    const int32_t k = keyqueue_get();
    if (k == kKeyTypedAheadEnd)
      SetInputTypedAheadFlag(0);
    else
      keyqueue_push(k);
  }
  if (keyqueue_haskeys() && !InputTypedAheadFlag() && !keyqueue_iscomment()) return KeyAnswer(r, args, keyqueue_get());
  keyqueue_showcomment(r.Comment);
  int32_t next = kResultWait;
  input_req_self(1, &r.Request, &next);
  return next;
}

// ---- menu 8 -----------------------------------------------------------------------------------

void ShowText(const FieldStrRecord& r) {
  InputField& f = TheInputField();
  f.SetText(ReadShort(r.Text));
  f.SetCaret(r.Caret);
}

int32_t AskKey(FieldStrRecord& r) {
  int32_t next = kMenuKey;
  callGetchar(&r.Key, &next);
  return next;
}

int32_t FieldStrEnd(FieldStrRecord& r) {
  r.Mode = 0;
  Cursor().keyboard_entry = 0;
  keyqueue_endcomment(r.Comment);
  input_field_hide();
  return kResultDone;
}

void FieldStrDone(void* args, const std::string& text, uint8_t kind, int32_t key) {
  const FieldRequest f = ReadField(args);
  if (f.value) WriteShort(static_cast<uint8_t*>(f.value), text, f.maxLen);
  Answer(args, kind, key);
}

// Applies one editing key; false when the key ends the entry.
bool FieldStrEdit(FieldStrRecord& r, int32_t k) {
  std::string text = ReadShort(r.Text);
  auto caret = static_cast<size_t>(std::clamp<int32_t>(r.Caret, 0, static_cast<int32_t>(text.size())));
  const int32_t width = std::max<int32_t>(r.VisibleWidth, 1);
  if (k == kKeyBackspace) {
    if (r.Mode == 1) {
      text.clear();
      caret = 0;
    } else if (caret > 0) {
      text.erase(caret - 1, 1);
      --caret;
      if (r.Column > 1) --r.Column;
      else if (r.Scroll > 0) --r.Scroll;
    }
  } else if (k == kKeyIgnored) {
  } else if (k == kKeyHome) {
    caret = 0;
    r.Scroll = 0;
    r.Column = 1;
  } else if (k == kKeyEnd) {
    caret = text.size();
    const auto len = static_cast<int32_t>(text.size());
    r.Scroll = len < width ? 0 : len - width + 1;
    r.Column = len - r.Scroll + 1;
  } else if (k == kKeyInsert) {
    r.Insert = r.Insert ? 0 : 1;
  } else if (k == kKeyDelete) {
    if (caret < text.size()) text.erase(caret, 1);
  } else if (is_char_key(k)) {
    if (r.Mode == 1) {
      text.clear();
      caret = 0;
    }
    const auto max = static_cast<size_t>(r.MaxLen);
    const char c = static_cast<char>(k);
    bool put = false;
    if (r.Insert) {
      if (text.size() < max) {
        text.insert(caret, 1, c);
        put = true;
      }
    } else if (caret < max) {
      if (caret < text.size())
        text[caret] = c;
      else
        text.push_back(c);
      put = true;
    }
    if (put) {
      ++caret;
      if (++r.Column > width) {
        ++r.Scroll;
        r.Column = width;
      }
    }
  } else {
    return false;
  }
  WriteShort(r.Text, text, 255);
  r.Caret = static_cast<int32_t>(caret);
  r.Mode = 2;
  ShowText(r);
  return true;
}

int32_t FieldStrEnter(FieldStrRecord& r, void* args) {
  const FieldRequest f = ReadField(args);
  r.MaxLen = ShortLen(f.maxLen);
  // While a value is typed the grid may leave the cursor alone.
  Cursor().keyboard_entry = 1;
  r.Mode = 1;
  r.Caret = 0;
  r.Column = 1;
  r.Insert = 0;
  keyqueue_showcomment(r.Comment);
  InputField& field = TheInputField();
  field.Place();
  r.VisibleWidth = std::max<int32_t>(field.VisibleChars(), 1);
  if (g_openWithSet) {
    // As typed ahead, the entry stays fresh: Enter hands the whole field on.
    WriteShort(r.Text, g_openWith, r.MaxLen);
    g_openWithSet = false;
    g_openWith.clear();
    r.Caret = r.Text[0];
    r.Column = std::min<int32_t>(r.Caret + 1, r.VisibleWidth);
    r.Scroll = r.Caret + 1 - r.Column;
    ShowText(r);
  } else if (keyqueue_haskeys() && !InputTypedAheadFlag() && !keyqueue_iscomment() &&
             is_char_key(keyqueue_peek(0))) {
    // Typed ahead: the text starts with the key, the caret after it. The
    // entry stays fresh: Enter in the field hands the whole field text on.
    WriteShort(r.Text, std::string(1, static_cast<char>(keyqueue_get())), 255);
    r.Caret = 1;
    r.Column = 2;
    ShowText(r);
  } else {
    WriteShort(r.Text, ReadShort(static_cast<const uint8_t*>(f.value)), 255);
    field.SetText(ReadShort(r.Text));
    field.Select(0, r.Text[0]);
  }
  std::memcpy(r.Entry, r.Text, sizeof r.Entry);
  field.SetMaxLength(r.MaxLen);
  field.Show();
  input_field_arm();
  field.Focus();
  return AskKey(r);
}

// ---- menus 9 and 10 ---------------------------------------------------------------------------

int32_t AskText(FieldNumberRecord& r, const FieldRequest& caller) {
  int32_t next = kMenuFieldString;
  callDGetstr_fill(r.Text, std::min(ShortLen(caller.maxLen), kParserTextMax), &r.Field, &next);
  return next;
}

int32_t NumberEnd(FieldNumberRecord& r) {
  r.SubMode = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

template <typename T>
void Store(void* args, T value) {
  const FieldRequest f = ReadField(args);
  if (f.value) std::memcpy(f.value, &value, sizeof value);
}

template <typename T>
T Stored(void* args) {
  T v{};
  const FieldRequest f = ReadField(args);
  if (f.value) std::memcpy(&v, f.value, sizeof v);
  return v;
}

std::string IntText(void* args) {
  const FieldRequest f = ReadField(args);
  const int32_t v = Stored<int32_t>(args);
  if (f.noneAllowed && v == -1) return msg_get(kMsgNoValueWord);
  return cvintst(v);
}

std::string RealText(void* args) {
  const double v = Stored<double>(args);
  return std::isfinite(v) ? cvrllst(v) : cvrllst(0.0);
}

bool NoValueWord(const FieldRequest& f, const std::string& text) {
  return f.noneAllowed && !text.empty() && text == msg_get(kMsgNoValueWord);
}

bool PlainNumber(const std::string& text, int32_t& value) { return SystemTextToInt(text, value); }
bool PlainNumber(const std::string& text, double& value) { return !text.empty() && !strtorl(text, value); }

template <typename T>
bool Parse(std::string& text, int32_t max, T& value, bool& isExpression) {
  if constexpr (std::is_same_v<T, int32_t>)
    return Str2ParserInteger(text, max, value, isExpression);
  else
    return Str2ParserReal(text, max, value, isExpression);
}

// One procedure for both numbers; the real state keeps an unparsed text in
// the field to be corrected, the integer state shows its value again.
template <typename T>
int32_t FieldNumberState(uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(FieldNumberRecord);
    return kResultDone;
  }
  auto& r = Own<FieldNumberRecord>(record);
  if (action == kActionCancel) return NumberEnd(r);
  const FieldRequest caller = ReadField(*args);
  const bool isInt = std::is_same_v<T, int32_t>;
  const auto valueText = [&] { return isInt ? IntText(*args) : RealText(*args); };
  if (action == kActionEnter) {
    r.SubMode = 1;
    keyqueue_showcomment(r.Comment);
    WriteShort(r.Text, valueText(), kParserTextMax);
    return AskText(r, caller);
  }
  const FieldRequest answer = r.Field;
  std::string text = ReadShort(r.Text);
  const int32_t max = ShortLen(caller.maxLen);
  if (answer.answerKind == kAnswerKey) {
    const int32_t key = answer.key;
    if (isInt && caller.noneAllowed && key == kKeyNoValue) {
      Store<T>(*args, T(-1));
    } else {
      T v{};
      if (!NoValueWord(caller, text) && PlainNumber(text, v) && (isInt || std::isfinite(static_cast<double>(v))))
        Store<T>(*args, v);
    }
    Answer(*args, kAnswerKey, key);
    return NumberEnd(r);
  }
  Answer(*args, kAnswerText, answer.key);
  if (isInt && NoValueWord(caller, text)) {
    Store<T>(*args, T(-1));
    return NumberEnd(r);
  }
  T v{};
  bool isExpression = false;
  const bool ok = Parse(text, max, v, isExpression);
  if (isExpression) {
    // An evaluated expression comes back as its value for Enter to accept;
    // a failed one comes back marked where it failed.
    r.SubMode = 2;
    WriteShort(r.Text, ok ? (isInt ? cvintst(static_cast<int32_t>(v)) : cvrllst(static_cast<double>(v))) : text,
               kParserTextMax);
    return AskText(r, caller);
  }
  if (ok) {
    Store<T>(*args, v);
    return NumberEnd(r);
  }
  if (isInt) {
    r.SubMode = 1;
    WriteShort(r.Text, valueText(), kParserTextMax);
  } else {
    r.SubMode = 2;
  }
  return AskText(r, caller);
}

// ---- menu 5 -----------------------------------------------------------------------------------

constexpr int32_t kIntSteps[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80};

IntRequest ReadInt(const void* args) {
  IntRequest q{};
  if (args) std::memcpy(&q, args, sizeof q);
  return q;
}

// The value keys of the integer state show their steps.
void int_steps_fill(int32_t keys) {
  for (int32_t key = 1; key <= keys; ++key) Lblset(key, std::to_string(kIntSteps[key - 1]), "");
}

int32_t IntAsk(IntStateRecord& r, const IntRequest& caller) {
  Lblsinit();
  int_steps_fill(r.ValueKeys);
  int32_t value = 0;
  if (caller.result) std::memcpy(&value, caller.result, sizeof value);
  if (caller.noneAllowed) lblsetti(17, kLabelNoValue, value == -1);
  Lblseti(18, r.Sign > 0 ? kLabelSignPlus : kLabelSignMinus);
  Lblseti(19, kLabelZero);
  lblson1();
  wrtmsg(ReadShort(r.Prompt), true);
  int32_t next = kMenuFieldInt;
  callDGetint(caller.result, caller.maxLen, &r.Field, &next);
  r.Field.noneAllowed = caller.noneAllowed;
  return next;
}

int32_t IntEnd(IntStateRecord& r, const IntRequest& caller) {
  if (caller.result) {
    int32_t v = 0;
    std::memcpy(&v, caller.result, sizeof v);
    // |INT32_MIN| has no int32; the nearest value stands for it.
    const auto absolute = static_cast<int32_t>(std::min<int64_t>(std::abs(static_cast<int64_t>(v)), kIntLimit));
    if (caller.noneAllowed ? v != -1 : caller.absolute != 0) v = absolute;
    std::memcpy(caller.result, &v, sizeof v);
  }
  r.Active = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

// ---- menu 7 -----------------------------------------------------------------------------------

constexpr int32_t kRealEntryLength = 15;

RealRequest ReadReal(const void* args) {
  RealRequest q{};
  if (args) std::memcpy(&q, args, sizeof q);
  return q;
}

// The caller's value; one that is not a finite number starts as 0.
double CallerReal(const RealRequest& caller) {
  double v = 0.0;
  if (caller.result) std::memcpy(&v, caller.result, sizeof v);
  return std::isfinite(v) ? v : 0.0;
}

// The drawing's first value list gives the keys' values; keys 18 to 20 are
// taken, so at most 17 of them.
int32_t RealValueKeys() { return std::clamp<int32_t>(ValueList1.count, 0, 17); }

int32_t RealAsk(RealStateRecord& r) {
  Lblsinit();
  for (int32_t key = 1; key <= RealValueKeys(); ++key) Lblset(key, cvrllst(ValueList1.values[key - 1]), "");
  Lblseti(18, r.Sign > 0 ? kLabelSignPlus : kLabelSignMinus);
  Lblseti(19, kLabelZero);
  lblson1();
  wrtmsg(ReadShort(r.Prompt), true);
  int32_t next = kMenuFieldReal;
  callDGetReal(&r.Value, r.MaxLen, &r.Field, &next);
  return next;
}

int32_t RealEnd(RealStateRecord& r, const RealRequest& caller) {
  const double v = caller.absolute ? std::fabs(r.Value) : r.Value;
  if (caller.result) std::memcpy(caller.result, &v, sizeof v);
  r.Active = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

}  // namespace

bool Str2ParserInteger(std::string& text, int32_t max, int32_t& value, bool& isExpression) {
  strcut(text, kParserTextMax);
  double v = 0.0;
  isExpression = false;
  const int32_t code = EvalExpr(text, SavevarAngleType(), v, isExpression);
  if (isExpression) {
    if (code != kExprOk || std::isnan(v)) return false;
    value = static_cast<int32_t>(std::clamp(std::trunc(v), -kIntLimit, kIntLimit));
    return true;
  }
  if (static_cast<int64_t>(text.size()) > max) return false;
  int32_t n = 0;
  if (!SystemTextToInt(text, n)) return false;
  value = n;
  return true;
}

bool Str2ParserReal(std::string& text, int32_t max, double& value, bool& isExpression) {
  strcut(text, kParserTextMax);
  double v = 0.0;
  isExpression = false;
  const int32_t code = EvalExpr(text, SavevarAngleType(), v, isExpression);
  if (isExpression) {
    if (code != kExprOk || !std::isfinite(v)) return false;
    value = v;
    return true;
  }
  if (static_cast<int64_t>(text.size()) > max || text.empty()) return false;
  double d = 0.0;
  if (strtorl(text, d)) return false;
  value = d;
  return true;
}

bool Str2ParserIntegerExport(const uint8_t* text, int32_t max, int32_t* value, uint8_t* isExpression) {
  std::string t = ReadShort(text);
  int32_t v = 0;
  bool isExpr = false;
  const bool ok = Str2ParserInteger(t, max, v, isExpr);
  if (ok && value) *value = v;
  if (isExpression) *isExpression = isExpr ? 1 : 0;
  return ok;
}

bool Str2ParserRealExport(const uint8_t* text, int32_t max, double* value, uint8_t* isExpression) {
  std::string t = ReadShort(text);
  double v = 0.0;
  bool isExpr = false;
  const bool ok = Str2ParserReal(t, max, v, isExpr);
  if (ok && value) *value = v;
  if (isExpression) *isExpression = isExpr ? 1 : 0;
  return ok;
}

int32_t key_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(KeyStateRecord);
    return kResultDone;
  }
  auto& r = Own<KeyStateRecord>(record);
  if (action == kActionCancel) {
    r.Active = 0;
    keyqueue_endcomment(r.Comment);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.Active = 1;
    platform::CurrentMessageSink().setMessageIcon(true);
    return KeyPoll(r, *args);
  }
  if (!r.Active) return kResultDone;
  DrawAreaInput in;
  std::memcpy(&in, &r.Request.head, sizeof in);
  if (in.kind != kInputKey) return KeyPoll(r, *args);
  int32_t key = in.value;
  if (in.code == kEvKey) key = in.value == kKeyIgnored ? kKeyIgnored : kKeyEnter;
  return KeyAnswer(r, *args, key);
}

void field_str_open_with(const std::string& text) {
  g_openWith = text;
  g_openWithSet = true;
}

int32_t field_str_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(FieldStrRecord);
    return kResultDone;
  }
  auto& r = Own<FieldStrRecord>(record);
  if (action == kActionCancel) return FieldStrEnd(r);
  if (action == kActionEnter) return FieldStrEnter(r, *args);
  const int32_t k = r.Key;
  if (k == kKeyEmptyEnter) {
    FieldStrDone(*args, "", kAnswerText, kKeyEnter);
    return FieldStrEnd(r);
  }
  if (k == kKeyEnter) {
    FieldStrDone(*args, ReadShort(r.Text), kAnswerText, kKeyEnter);
    return FieldStrEnd(r);
  }
  if (FieldStrEdit(r, k)) return AskKey(r);
  FieldStrDone(*args, ReadShort(r.Text), kAnswerKey, k);
  return FieldStrEnd(r);
}

int32_t string_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(StringStateRecord);
    return kResultDone;
  }
  auto& r = Own<StringStateRecord>(record);
  const auto end = [&] {
    r.Active = 0;
    keyqueue_endcomment(r.Comment);
    return kResultDone;
  };
  if (action == kActionCancel) return end();
  StrRequest caller{};
  if (*args) std::memcpy(&caller, *args, sizeof caller);
  if (action == kActionEnter) {
    r.Active = 1;
    keyqueue_showcomment(r.Comment);
  } else {
    const FieldRequest answer = r.Field;
    if (answer.answerKind == kAnswerText || answer.key == kKeyExitCode) return end();
  }
  int32_t next = kMenuFieldString;
  callDGetstr_fill(caller.text, ShortLen(caller.maxLen), &r.Field, &next);
  return next;
}

int32_t field_int_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  return FieldNumberState<int32_t>(action, record, args);
}

int32_t field_real_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  return FieldNumberState<double>(action, record, args);
}

// The value-key states (menus 5 and 7) begin alike: the macro comment, the
// prompt kept for the field, the hint on the error line unless the caller
// asks for none, and a fresh positive value.
template <typename R>
void BeginStepEntry(R& r, int32_t promptNo) {
  keyqueue_showcomment(r.Comment);
  r.Active = 1;
  std::string prompt;
  if (promptNo != 0)
    prompt = msg_get(promptNo);
  else
    getmsgline(prompt);
  WriteShort(r.Prompt, prompt, 255);
  if (promptNo >= 0) wrterri(kMsgValueKeysHint, true);
  r.Sign = 1;
  r.Fresh = 1;
}

template <typename R>
void EndStepEntry(R& r) {
  r.Active = 0;
  keyqueue_endcomment(r.Comment);
}

int32_t int_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(IntStateRecord);
    return kResultDone;
  }
  auto& r = Own<IntStateRecord>(record);
  const IntRequest caller = ReadInt(*args);
  if (action == kActionCancel) {
    EndStepEntry(r);
    return kResultDone;
  }
  if (action == kActionEnter) {
    BeginStepEntry(r, caller.prompt);
    r.ValueKeys = caller.noneAllowed ? 16 : 17;
    return IntAsk(r, caller);
  }
  const FieldRequest answer = r.Field;
  if (answer.answerKind == kAnswerText) return IntEnd(r, caller);
  const int32_t d = FnKeyConv(answer.key);
  int32_t value = 0;
  if (caller.result) std::memcpy(&value, caller.result, sizeof value);
  if (d >= 1 && d <= r.ValueKeys) {
    const int64_t next = (r.Fresh ? 0 : static_cast<int64_t>(value)) + static_cast<int64_t>(r.Sign) * kIntSteps[d - 1];
    const bool fits = next >= -kIntLimit && next <= kIntLimit &&
                      static_cast<int64_t>(cvintst(static_cast<int32_t>(next)).size()) <= caller.maxLen;
    if (fits)
      value = static_cast<int32_t>(next);
    else
      wrterri(kMsgValueTooLong, true);
  } else if (d == 17 && caller.noneAllowed) {
    value = -1;
  } else if (d == 18) {
    r.Sign = -r.Sign;
  } else if (d == 19) {
    value = 0;
  } else if (d == kExitKey) {
    return IntEnd(r, caller);
  }
  if (caller.result) std::memcpy(caller.result, &value, sizeof value);
  r.Fresh = d >= 1 ? 0 : 1;
  return IntAsk(r, caller);
}

int32_t real_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(RealStateRecord);
    return kResultDone;
  }
  auto& r = Own<RealStateRecord>(record);
  const RealRequest caller = ReadReal(*args);
  if (action == kActionCancel) {
    EndStepEntry(r);
    return kResultDone;
  }
  if (action == kActionEnter) {
    BeginStepEntry(r, caller.prompt);
    r.MaxLen = kRealEntryLength;
    r.Value = CallerReal(caller);
    return RealAsk(r);
  }
  const FieldRequest answer = r.Field;
  if (answer.answerKind == kAnswerText) return RealEnd(r, caller);
  const int32_t d = FnKeyConv(answer.key);
  if (d >= 1 && d <= RealValueKeys()) {
    const double next = (r.Fresh ? 0.0 : r.Value) + r.Sign * ValueList1.values[d - 1];
    if (std::isfinite(next) && static_cast<int32_t>(cvrllst(next).size()) <= r.MaxLen)
      r.Value = next;
    else
      wrterri(kMsgValueTooLong, true);
  } else if (d == 18) {
    r.Sign = -r.Sign;
  } else if (d == 19) {
    r.Value = 0.0;
  } else if (d == kExitKey) {
    return RealEnd(r, caller);
  } else {
    r.Value = CallerReal(caller);
  }
  r.Fresh = d >= 1 ? 0 : 1;
  return RealAsk(r);
}

void RegisterValueEntryStates() {
  RegisterStateProc(kMenuReal, &real_state);
  RegisterStateProc(kMenuInt, &int_state);
  RegisterStateProc(kMenuKey, &key_state);
  RegisterStateProc(kMenuString, &string_state);
  RegisterStateProc(kMenuFieldString, &field_str_state);
  RegisterStateProc(kMenuFieldInt, &field_int_state);
  RegisterStateProc(kMenuFieldReal, &field_real_state);
  KRVN_REGISTER_EXPORT("Str2ParserInteger", &Str2ParserIntegerExport,
                       "bool Str2ParserInteger(const uint8_t* text, int32_t max, int32_t* value, uint8_t* isExpression)");
  KRVN_REGISTER_EXPORT("Str2ParserReal", &Str2ParserRealExport,
                       "bool Str2ParserReal(const uint8_t* text, int32_t max, double* value, uint8_t* isExpression)");
}

}  // namespace krvn
