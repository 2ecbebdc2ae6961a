#include "core/key_queue.h"

#include <time.h>

#include "core/global_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "platform/input_pump.h"
#include "platform/message_sink.h"
#include "platform/virtual_keys.h"

namespace krvn {

TMacroKeyBuffer MacroKeyBuffer;

namespace {

struct PollState {
  uint8_t typedAheadFlag = 0;
  bool takesWheel = false;
  bool ctrlScrollWheelZoom = false;
  bool tookKey = false;     // keypress took a key on its previous call
  int64_t lastPumpMs = -1;  // never pumped
  int32_t off = 0;          // PollsOff alive
};
PollState g_poll;

void ResetKeyQueue() {
  MacroKeyBuffer = TMacroKeyBuffer();
  MacroKeyBuffer.Keys.fill(-1);
  g_poll = PollState();
  platform::ClearPendingInput();
}
KRVN_GLOBAL_RESET(&ResetKeyQueue);

// The queue starts empty: every slot free.
const bool kInitialised = [] {
  MacroKeyBuffer.Keys.fill(-1);
  return true;
}();

int32_t Next(int32_t i) { return (i + 1) % kKeyQueueSize; }
int32_t Prev(int32_t i) { return (i + kKeyQueueSize - 1) % kKeyQueueSize; }
bool Full() { return Next(MacroKeyBuffer.Tail) == MacroKeyBuffer.Head; }

void HideCommentToolbar() { platform::CurrentMessageSink().hideMacroComment(); }

// The coarse clock costs a few nanoseconds, so the poll may look at it on
// every call without slowing the loops that call it.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Pending events are processed at most every 50 ms: often enough for the
// user, rarely enough that a loop of millions of items does not notice.
constexpr int64_t kPumpIntervalMs = 50;

bool PumpDue(int64_t now) { return g_poll.lastPumpMs < 0 || now - g_poll.lastPumpMs >= kPumpIntervalMs; }

void PumpIfDue() {
  const int64_t now = NowMs();
  if (!PumpDue(now)) return;
  g_poll.lastPumpMs = now;
  platform::PumpPendingInput();
}

// The code of a function key, with Shift the shifted one; other keys stay.
int32_t FunctionKeyCode(const platform::PendingInput& in) {
  const int32_t vk = in.virtualKey;
  if (vk >= platform::kVkF1 && vk <= platform::kVkF10)
    return vk - platform::kVkF1 + ((in.modifiers & platform::kModShift) ? 340 : 315);
  return vk;
}

bool TakePendingKey(platform::PendingInput& in) {
  while (platform::TakePendingInput(in))
    if (in.kind == platform::PendingInput::Key) return true;
  return false;
}

}  // namespace

uint8_t InputTypedAheadFlag() { return g_poll.typedAheadFlag; }
void SetInputTypedAheadFlag(uint8_t flag) { g_poll.typedAheadFlag = flag; }
void SetDrawingWindowsTakeWheel(bool on) { g_poll.takesWheel = on; }
void SetCtrlScrollWheelZoom(bool on) { g_poll.ctrlScrollWheelZoom = on; }

bool keyqueue_put(int32_t key) {
  auto& b = MacroKeyBuffer;
  if (Full() || b.CommentShowing) return false;
  b.Keys[b.Tail] = key;
  b.Tail = Next(b.Tail);
  b.HasKeys = true;
  return true;
}

bool keyqueue_push(int32_t key) {
  auto& b = MacroKeyBuffer;
  if (Full() || b.CommentShowing) return false;
  b.Head = Prev(b.Head);
  b.Keys[b.Head] = key;
  b.HasKeys = true;
  return true;
}

int32_t keyqueue_get() {
  auto& b = MacroKeyBuffer;
  const int32_t key = b.Keys[b.Head];
  if (b.Head != b.Tail) {
    b.Keys[b.Head] = -1;
    b.Head = Next(b.Head);
  }
  b.HasKeys = b.Head != b.Tail;
  if (!b.HasKeys) HideCommentToolbar();
  return key;
}

int32_t keyqueue_peek(int32_t k) {
  const int32_t i = ((MacroKeyBuffer.Head + k) % kKeyQueueSize + kKeyQueueSize) % kKeyQueueSize;
  return MacroKeyBuffer.Keys[i];
}

bool keyqueue_empty() {
  const auto& b = MacroKeyBuffer;
  if (b.Head == b.Tail) return true;
  const bool oneApart = Next(b.Head) == b.Tail || Next(b.Tail) == b.Head;
  return oneApart && b.Keys[b.Head] == kKeyTypedAheadEnd;
}

bool keyqueue_haskeys() { return MacroKeyBuffer.HasKeys && !MacroKeyBuffer.CommentShowing; }

bool keyqueue_iscomment() { return MacroKeyBuffer.Keys[MacroKeyBuffer.Head] == kKeyCommentMarker; }

int32_t keyqueue_addcomment(const std::string& text) {
  auto& c = MacroKeyBuffer.Comments;
  if (c.empty()) c.push_back(msg_get(kDefaultCommentMessage));
  if (text.empty()) return 0;
  const size_t at = c.size();
  c.resize(at + 1);
  c[at] = text;
  return static_cast<int32_t>(at);
}

bool keyqueue_putcomment(const std::string& text) {
  if (text.empty() || static_cast<unsigned char>(text[0]) != 0xAA) return keyqueue_haskeys();
  if (!keyqueue_put(kKeyCommentMarker)) return false;
  return keyqueue_put(keyqueue_addcomment(TrimBlanks(text.substr(1))));
}

void keyqueue_showcomment(uint8_t& state) {
  auto& b = MacroKeyBuffer;
  if (!keyqueue_haskeys() || b.Keys[b.Head] != kKeyCommentMarker) {
    state = 0;
    return;
  }
  b.HasKeys = false;
  b.CommentShowing = true;
  state = 1;
  if (b.Comments.empty()) b.Comments.push_back(msg_get(kDefaultCommentMessage));
  const int32_t index = b.Keys[Next(b.Head)];
  const size_t at = index >= 0 && static_cast<size_t>(index) < b.Comments.size() ? static_cast<size_t>(index) : 0;
  const bool showToolbar = at != 0 && !Prefs.SuppressMacroHintToolbar;
  platform::CurrentMessageSink().showMacroComment("  " + b.Comments[at], showToolbar);
  b.SavedInputFlag = g_poll.typedAheadFlag;
}

void keyqueue_endcomment(uint8_t& state) {
  if (!state) return;
  auto& b = MacroKeyBuffer;
  b.HasKeys = b.Head != b.Tail;
  b.CommentShowing = false;
  state = 0;
  HideCommentToolbar();
  if (b.Keys[b.Head] == kKeyCommentMarker) {
    keyqueue_get();
    keyqueue_get();
    g_poll.typedAheadFlag = b.SavedInputFlag;
  }
}

void keyqueue_clear() {
  auto& b = MacroKeyBuffer;
  b.Keys.fill(-1);
  b.HasKeys = false;
  b.CommentShowing = false;
  b.Head = 0;
  b.Tail = 0;
  b.Comments.assign(1, msg_get(kDefaultCommentMessage));
  HideCommentToolbar();
}

bool keyqueue_readstr(std::string& dest) {
  uint8_t shown = 0;
  keyqueue_showcomment(shown);
  bool result = false;
  if (!shown && !keyqueue_empty()) {
    dest.clear();
    while (true) {
      if (MacroKeyBuffer.Head == MacroKeyBuffer.Tail) break;  // ran out first
      const int32_t key = keyqueue_get();
      if (key == kKeyExit || key == 13) {
        result = true;
        break;
      }
      dest += static_cast<char>(key);
    }
  }
  keyqueue_endcomment(shown);
  return result;
}

bool keyfocuswnd() { return !platform::ModalDialogOpen(); }

bool keypress() {
  // The release or character behind the previous key never reaches the
  // pending list: the pump drops both.
  platform::PumpPendingInput();
  platform::PendingInput in;
  if (!TakePendingKey(in)) {
    g_poll.tookKey = false;
    return false;
  }
  keyqueue_push(FunctionKeyCode(in));
  g_poll.tookKey = true;
  return true;
}

PollsOff::PollsOff() { ++g_poll.off; }
PollsOff::~PollsOff() { --g_poll.off; }

int32_t brkpoll() {
  if (g_poll.off > 0) return 0;
  if (!platform::HasPendingInput()) {
    PumpIfDue();
    if (!platform::HasPendingInput()) return 0;
  }
  const bool mayQueue = keyfocuswnd();
  platform::PendingInput in;
  platform::TakePendingInput(in);
  if (in.kind == platform::PendingInput::Wheel) {
    if (g_poll.takesWheel) {
      if (!(in.modifiers & platform::kModCtrl) && g_poll.ctrlScrollWheelZoom) return 0;
      if (mayQueue) keyqueue_put(in.delta > 0 ? 6601 : 6600);
      return -1;
    }
    if (!TakePendingKey(in)) return 0;
  }
  int32_t code = 0;
  switch (in.virtualKey) {
    case platform::kVkPrior: code = 329; break;
    case platform::kVkNext: code = 337; break;
    case platform::kVkEnd: return 1;
    case platform::kVkLeft: code = 331; break;
    case platform::kVkUp: code = 328; break;
    case platform::kVkRight: code = 333; break;
    case platform::kVkDown: code = 336; break;
    case platform::kVkDelete: return -1;
    default: return 0;  // any other key is dropped
  }
  if (mayQueue) keyqueue_put(code);
  return -1;
}

int32_t brkchk() { return brkpoll(); }

bool brkpoll_due() {
  if (g_poll.off > 0) return false;
  return platform::HasPendingInput() || PumpDue(NowMs());
}

int32_t brkprss() { return brkchk(); }

bool endpressed() {
  platform::PumpPendingInput();
  platform::PendingInput in;
  const bool end = TakePendingKey(in) && in.virtualKey == platform::kVkEnd;
  platform::PumpPendingInput();
  return end;
}

bool keypending() {
  platform::PumpPendingInput();
  platform::PendingInput in;
  return platform::PeekPendingInput(in);
}

void waitmouseup() { platform::WaitMouseUp(); }

bool IsDisplayKey(int32_t key) {
  switch (key) {
    case 27: case 31: case 327: case 328: case 329: case 331: case 333: case 336: case 337:
    case 392: case 514: case 530: case 577: case 6600: case 6601:
      return true;
    default:
      return (key >= 384 && key <= 390) || (key >= 556 && key <= 565) || (key >= 6500 && key <= 6503);
  }
}

bool keyForceExit(int32_t key) {
  switch (key) {
    case 518: case 533: case 541: case 542: case 575: case 576:
      return true;
    default:
      return key >= 545 && key <= 555;
  }
}

}  // namespace krvn
