#include "commands/yes_no.h"

#include <array>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/undo_buffer.h"

namespace krvn {

namespace {

// Yes and No labels of the caption pairs of menu 530, by kind.
struct CaptionPair {
  int32_t yes;
  int32_t no;
};
constexpr std::array<CaptionPair, 4> kCaptionPairs = {{{459, 460}, {461, 462}, {620, 621}, {1283, 1284}}};

std::string ReadShort(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void WriteShort(uint8_t* dest, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  dest[0] = static_cast<uint8_t>(n);
  std::memcpy(dest + 1, text.data(), n);
}

// A typed character answers when it is the hot letter in either case.
bool IsHot(int32_t key, char hot) {
  if (hot == 0 || key < 1 || key > 255) return false;
  const char c = static_cast<char>(key);
  return c == hot || c == AnsiLower(hot);
}

int32_t KeyNumber(int32_t message, int32_t fallback) {
  int32_t n = 0;
  return strtoint(TrimBlanks(msg_get(message)), n) ? fallback : n;
}

// Every question waits for one key or character in the state's own record.
int32_t AskKey(int32_t& key) {
  int32_t next = 2;
  callGetchar(&key, &next);
  return next;
}

// ---- menu 530 ---------------------------------------------------------------------------------

void YesNoEnter(YesNoRecord& r, int32_t kind) {
  UndoBeginNested(GetCurrentUndoBuf(), r.undoToken);
  r.subState = 1;
  // Kinds outside the table are never asked for; they show the first pair.
  const CaptionPair pair = kCaptionPairs[kind >= 0 && kind < 4 ? static_cast<size_t>(kind) : 0];
  const std::string yes = lbl_caption(pair.yes).substr(0, kYesNoCaptionWidth);
  const std::string no = lbl_caption(pair.no).substr(0, kYesNoCaptionWidth);
  WriteShort(r.yesCaption, kYesNoCaptionWidth, yes);
  WriteShort(r.noCaption, kYesNoCaptionWidth, no);
  WriteShort(r.yesHint, 255, lbl_hint(pair.yes));
  WriteShort(r.noHint, 255, lbl_hint(pair.no));
  r.yesHot = label_hotkey(yes);
  r.noHot = label_hotkey(no);
  int32_t yesKey = 0, noKey = 0;
  yesno_keys_get(yesKey, noKey);
  r.yesKey = yesKey;
  r.noKey = noKey;
}

// The first rule that holds decides; a key that matches none leaves the
// question waiting.
void YesNoAnswer(YesNoRecord& r, AnswerRequest* req) {
  const int32_t key = r.key;
  const int32_t f = FnKeyConv(key);
  const int32_t kind = req ? req->kind : 0;
  auto answer = [&](uint8_t a) {
    if (req) req->answer = a;
    r.subState = 0;
  };
  if (f == r.noKey || IsHot(key, r.noHot))
    answer(0);
  else if (f == r.yesKey || IsHot(key, r.yesHot))
    answer(1);
  else if (f == kExitKey && kind == 3 && r.noKey != kExitKey) {
    if (req) req->exit = 1;
    r.subState = 0;
  }
}

int32_t YesNoShow(YesNoRecord& r, const AnswerRequest* req) {
  if (r.subState != 1) {
    UndoEndNested(GetCurrentUndoBuf(), r.undoToken);
    return kResultDone;
  }
  Lblsinit();
  Lblset(r.yesKey, ReadShort(r.yesCaption), ReadShort(r.yesHint));
  Lblset(r.noKey, ReadShort(r.noCaption), ReadShort(r.noHint));
  if (req && req->kind == 3 && r.noKey != kExitKey)
    lblson1();
  else
    lblson(false);
  return AskKey(r.key);
}

// ---- menu 531 ---------------------------------------------------------------------------------

void PlainEnter(YesNoPlainRecord& r) {
  r.subState = 1;
  const std::string yes = lbl_caption(kLabelYes);
  const std::string no = lbl_caption(kLabelNo);
  WriteShort(r.yesCaption, 255, yes);
  WriteShort(r.noCaption, 255, no);
  r.yesHot = label_hotkey(yes);
  r.noHot = label_hotkey(no);
  int32_t yesKey = 0, noKey = 0;
  yesno_keys_get(yesKey, noKey);
  r.yesKey = yesKey;
  r.noKey = noKey;
}

void PlainAnswer(YesNoPlainRecord& r, void* args) {
  const int32_t key = r.key;
  const int32_t f = FnKeyConv(key);
  int32_t a = -1;
  if (f == r.noKey || IsHot(key, r.noHot))
    a = kAnswerNo;
  else if (f == r.yesKey || IsHot(key, r.yesHot))
    a = kAnswerYes;
  else if (f == 1)
    a = kAnswerThird;
  if (a < 0) return;
  if (args) std::memcpy(args, &a, sizeof a);
  r.subState = 0;
}

int32_t PlainShow(YesNoPlainRecord& r) {
  if (r.subState != 1) return kResultDone;
  Lblsinit();
  Lblseti(1, kLabelThirdAnswer);
  Lblset(r.yesKey, ReadShort(r.yesCaption), "");
  Lblset(r.noKey, ReadShort(r.noCaption), "");
  lblson(false);
  return AskKey(r.key);
}

}  // namespace

char label_hotkey(const std::string& caption) {
  const size_t n = std::min<size_t>(caption.size(), 8);
  for (size_t i = 0; i < n; ++i)
    if (caption[i] != ' ') return chupcase(caption[i]);
  return 0;
}

void yesno_keys_get(int32_t& yesKey, int32_t& noKey) {
  yesKey = KeyNumber(kMsgYesKey, kDefaultYesKey);
  noKey = KeyNumber(kMsgNoKey, kDefaultNoKey);
}

int32_t yesno_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(YesNoRecord);
    return kResultDone;
  }
  auto& r = *static_cast<YesNoRecord*>(*record);
  auto* req = static_cast<AnswerRequest*>(*args);
  if (action == kActionEnter) {
    if (req) req->exit = 0;
    YesNoEnter(r, req ? req->kind : 0);
  } else if (action == kActionCancel) {
    r.subState = 0;
  } else if (r.subState == 1) {
    YesNoAnswer(r, req);
  } else {
    r.subState = 0;
  }
  return YesNoShow(r, req);
}

int32_t yesno_plain_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(YesNoPlainRecord);
    return kResultDone;
  }
  auto& r = *static_cast<YesNoPlainRecord*>(*record);
  if (action == kActionEnter)
    PlainEnter(r);
  else if (action == kActionCancel)
    r.subState = 0;
  else if (r.subState == 1)
    PlainAnswer(r, *args);
  else
    r.subState = 0;
  return PlainShow(r);
}

void RegisterYesNoStates() {
  RegisterStateProc(kMenuYesNo, &yesno_state);
  RegisterStateProc(kMenuYesNoPlain, &yesno_plain_state);
}

}  // namespace krvn
