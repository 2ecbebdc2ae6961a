#include "commands/distance_entry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/value_entry.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/metric_lengths.h"
#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"

namespace krvn {

namespace {

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

std::string ReadShort(const uint8_t* s, size_t width) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], width));
}

FieldDisRequest ReadFieldDis(const void* args) {
  FieldDisRequest q{};
  if (args) std::memcpy(&q, args, sizeof q);
  return q;
}

DisRequest ReadDis(const void* args) {
  DisRequest q{};
  if (args) std::memcpy(&q, args, sizeof q);
  return q;
}

// The caller's double; one that is not a finite number counts as 0.
double ReadValue(double* p) {
  double v = 0.0;
  if (p) std::memcpy(&v, p, sizeof v);
  return std::isfinite(v) ? v : 0.0;
}

void WriteValue(double* p, double v) {
  if (p) std::memcpy(p, &v, sizeof v);
}

// The answer fields of the caller's record (packed: written byte-wise).
void Answer(void* args, uint8_t kind, int32_t key) {
  if (!args) return;
  auto* p = static_cast<uint8_t*>(args);
  std::memcpy(p + offsetof(FieldDisRequest, answerKind), &kind, sizeof kind);
  std::memcpy(p + offsetof(FieldDisRequest, key), &key, sizeof key);
}

// ---- menus 12 and 14 --------------------------------------------------------------------

std::string EditText(TypedEntry kind, double v, bool relative) {
  // No macro machine runs yet, so the angle text is never forced to the
  // fixed number of places.
  return kind == TypedEntry::Distance ? tostr(v, false) : ang2str(v, relative, false);
}

int32_t AskText(DisFieldRecord& r, const std::string& text) {
  PutShortString(r.Text, sizeof r.Text, text, kDisTextMax);
  int32_t next = kMenuFieldString;
  callDGetstr_fill(r.Text, kDisTextMax, &r.Field, &next);
  return next;
}

// A distance as todis reads it, or a metric one typed with its unit.
bool TypedDistance(const std::string& text, double& v) {
  return todis(text, v) || todis_metric_marked(text, SavevarUnitSystem(), v);
}

int32_t TypedEnd(DisFieldRecord& r) {
  r.SubState = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

// ---- menu 13 ----------------------------------------------------------------------------

// Keys 18 to 20 are taken: at most 17 entries of the list go on keys.
int32_t DisValueKeys() { return std::clamp<int32_t>(ValueList2.count, 0, 17); }

int32_t DisKeysAsk(DisKeysRecord& r) {
  Lblsinit();
  for (int32_t key = 1; key <= DisValueKeys(); ++key) Lblset(key, cvdisst(ValueList2.values[key - 1]), "");
  Lblseti(18, r.Sign > 0 ? kLabelSignPlus : kLabelSignMinus);
  Lblseti(19, kLabelZero);
  lblson1();
  wrtmsg(ReadShort(r.Prompt, 255), true);
  int32_t next = kMenuFieldDistance;
  callDGetDis(&r.Value, &r.Field, &next);
  return next;
}

int32_t DisKeysEnd(DisKeysRecord& r, const DisRequest& caller, bool store) {
  if (store) WriteValue(caller.result, caller.option ? std::fabs(r.Value) : r.Value);
  r.SubState = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

}  // namespace

int32_t TypedEntryState(TypedEntry kind, uint8_t action, DisFieldRecord& r, void* args) {
  if (action == kActionCancel) return TypedEnd(r);
  const FieldDisRequest caller = ReadFieldDis(args);
  const bool relative = caller.option != 0;
  if (action == kActionEnter) {
    r.SubState = 1;
    keyqueue_showcomment(r.Comment);
    return AskText(r, EditText(kind, ReadValue(caller.result), relative));
  }
  const FieldRequest answer = r.Field;
  std::string text = ReadShort(r.Text, kDisTextMax);
  if (answer.answerKind == kAnswerKey) {
    // The entry was left by a key: a distance typed so far still counts, an
    // angle does not; the caller learns the key.
    double v = 0.0;
    if (kind == TypedEntry::Distance && TypedDistance(text, v) && std::isfinite(v)) WriteValue(caller.result, v);
    Answer(args, kAnswerKey, answer.key);
    return TypedEnd(r);
  }
  double v = 0.0;
  bool isExpression = false;
  bool ok = kind == TypedEntry::Distance ? Str2ParserDis(text, v, isExpression)
                                         : Str2ParserAng(text, relative, v, isExpression);
  if (!ok && !isExpression && kind == TypedEntry::Distance) {
    ok = todis_metric_marked(text, SavevarUnitSystem(), v);
    // Otherwise the field shows the old value again, and without a word
    // the user would go on typing into it what was meant for the next step.
    if (!ok) wrterri(kMsgNotALength, true);
  }
  if (ok && !std::isfinite(v)) {
    r.SubState = 1;
    return AskText(r, EditText(kind, ReadValue(caller.result), relative));
  }
  if (isExpression) {
    // An evaluated expression comes back as its value for Enter to confirm;
    // a failed one comes back marked where evaluation stopped.
    r.SubState = 2;
    if (!ok) return AskText(r, text);
    if (kind == TypedEntry::Angle) WriteValue(caller.result, v);
    return AskText(r, EditText(kind, v, relative));
  }
  if (ok) {
    WriteValue(caller.result, v);
    Answer(args, kAnswerText, answer.key);
    return TypedEnd(r);
  }
  r.SubState = 1;
  return AskText(r, EditText(kind, ReadValue(caller.result), relative));
}

int32_t DisFieldState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DisFieldRecord);
    return kResultDone;
  }
  return TypedEntryState(TypedEntry::Distance, action, Own<DisFieldRecord>(record), *args);
}

int32_t DisKeysState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DisKeysRecord);
    return kResultDone;
  }
  auto& r = Own<DisKeysRecord>(record);
  const DisRequest caller = ReadDis(*args);
  if (action == kActionCancel) return DisKeysEnd(r, caller, false);
  if (action == kActionEnter) {
    r.SubState = 1;
    keyqueue_showcomment(r.Comment);
    wrterri(kMsgValueKeysHint, true);
    r.Value = ReadValue(caller.result);
    r.Sign = 1;
    r.Replace = 1;
    std::string prompt;
    if (caller.prompt != 0)
      prompt = msg_get(caller.prompt);
    else
      getmsgline(prompt);
    PutShortString(r.Prompt, sizeof r.Prompt, prompt, 255);
    return DisKeysAsk(r);
  }
  const FieldDisRequest answer = r.Field;
  if (answer.answerKind != kAnswerKey) return DisKeysEnd(r, caller, true);
  const int32_t b = FnKeyConv(answer.key);
  if (b >= 1 && b <= DisValueKeys()) {
    const double next = (r.Replace ? 0.0 : r.Value) + r.Sign * ValueList2.values[b - 1];
    if (std::isfinite(next)) r.Value = next;
  } else if (b == 18) {
    r.Sign = -r.Sign;
  } else if (b == 19) {
    r.Value = 0.0;
  } else if (b == kExitKey) {
    return DisKeysEnd(r, caller, true);
  }
  if (b >= 1) r.Replace = 0;
  return DisKeysAsk(r);
}

void RegisterDistanceEntryStates() {
  RegisterStateProc(kMenuFieldDistance, &DisFieldState);
  RegisterStateProc(kMenuDistance, &DisKeysState);
}

}  // namespace krvn
