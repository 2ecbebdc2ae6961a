// Playing keyboard macros into the key queue, and the letter macros of the
// letter-macro file.
#include "dialogs/key_macros.h"

#include <cctype>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/layers.h"
#include "dialogs/command_aliases.h"
#include "macro/api/message_boxes.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

bool g_showWhilePlaying = false;

constexpr int32_t kKeyMacroStart = 1;
constexpr int32_t kKeyMacroEnd = 2;
constexpr int32_t kKeyBreakIn = 3;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyFirstF = 315;
constexpr int32_t kKeyFirstShiftF = 340;
constexpr int32_t kKeyCommandBase = 8000;
// More digits than a command number can have cannot be a command.
constexpr size_t kMaxCommandDigits = 9;

constexpr unsigned char kCommentMark = 0xAA;
constexpr unsigned char kAliasMark = 0xA9;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

bool CurrentLayerLocked() {
  if (!ActiveAddrSpace()) return false;
  LyrRecord l;
  if (!lyr_get(SavevarCurrentLayer(), l)) return false;
  const int32_t lock = l.lock;  // copied: the record is packed
  return lock != -1;
}

// What one playback does with the sequence it reads: the sequence, the
// position in it, and how the playback ends.
struct Playback {
  std::string s;
  long p = 0;  // 0-based; may stand at -1 before an alias's first token
  bool stopped = false;
  bool failed = false;  // a queue operation failed: the truncation question
  int insertions = 0;

  bool Put(int32_t key) {
    if (keyqueue_put(key)) return true;
    failed = true;
    return false;
  }
  long Length() const { return static_cast<long>(s.size()); }
  char At(long i) const { return s[static_cast<size_t>(i)]; }
};

enum class RunEnd { Plain, Typed, Number };

// The run from position p on: up to a "$" (taken, as a CR), a "#", a "^"
// or a line break (not taken), or the end.
std::string ReadRun(const Playback& pb, RunEnd& end) {
  std::string run;
  end = RunEnd::Plain;
  for (long i = pb.p; i < pb.Length(); ++i) {
    const char c = pb.At(i);
    if (c == '$') {
      run += '\r';
      end = RunEnd::Typed;
      return run;
    }
    if (c == '#') {
      end = RunEnd::Number;
      return run;
    }
    if (c == '^' || IsLineBreak(c)) return run;
    run += c;
  }
  return run;
}

void InsertAlias(Playback& pb, const std::string& run) {
  if (++pb.insertions > kMaxAliasInsertions) {
    pb.failed = true;
    return;
  }
  const std::string name = run.substr(1);
  const size_t drop = static_cast<size_t>(pb.p) + run.size() + 1;
  const std::string rest = drop < pb.s.size() ? pb.s.substr(drop) : std::string();
  pb.s = AliasLookup(name) + rest;
  const size_t caret = pb.s.find('^');
  pb.p = caret == std::string::npos ? -1 : static_cast<long>(caret);
}

void TypeRun(Playback& pb, const std::string& run) {
  pb.p += static_cast<long>(run.size());
  for (const char c : run) {
    if (!pb.Put(c == '\r' ? kKeyEnter : static_cast<unsigned char>(c))) return;
  }
}

// A run ended by "#": the command code 8000 + N. Without digits (or with
// anything else before the "#") there is no command, and playback ends.
void NumberRun(Playback& pb, const std::string& run) {
  pb.p += static_cast<long>(run.size());
  bool digits = !run.empty() && run.size() <= kMaxCommandDigits;
  for (const char c : run) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) {
    pb.stopped = true;
    return;
  }
  pb.Put(kKeyCommandBase + std::stoi(run));
}

void FunctionKey(Playback& pb, int32_t first) {
  if (pb.p + 1 >= pb.Length() || !std::isdigit(static_cast<unsigned char>(pb.At(pb.p + 1)))) return;
  const int d = pb.At(pb.p + 1) - '0';
  pb.Put(first + (d == 0 ? 9 : d - 1));
  ++pb.p;
}

// One token at position p; p is left on its last character.
void PlayToken(Playback& pb) {
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(pb.At(pb.p))));
  if (IsLineBreak(c)) {
    pb.stopped = true;
    return;
  }
  if (c == '^') return;
  if (c == '$') {
    pb.Put(kKeyEnter);
    return;
  }
  RunEnd end;
  const std::string run = ReadRun(pb, end);
  if (end == RunEnd::Typed) return TypeRun(pb, run);
  if (end == RunEnd::Number) return NumberRun(pb, run);
  switch (static_cast<unsigned char>(c)) {
    case '!': g_showWhilePlaying = true; return;
    case ';': pb.Put(kKeyBreakIn); return;
    case ':':
      if (pb.Put(kKeyBreakIn)) pb.Put(kKeyExit);
      return;
    case 'E': pb.Put(kKeyEscape); return;
    case 'T': pb.Put(kKeyTab); return;
    case 'F': FunctionKey(pb, kKeyFirstF); return;
    case 'S': FunctionKey(pb, kKeyFirstShiftF); return;
    case kCommentMark:
      if (!keyqueue_putcomment(run)) pb.failed = true;
      pb.p += static_cast<long>(run.size());
      return;
    case kAliasMark: InsertAlias(pb, run); return;
    case 0xB7:
    case 0xB8:
    case 0xC8:
    case 0xC9: return;
    default: TypeRun(pb, run); return;
  }
}

}  // namespace

bool MacroShowWhilePlaying() { return g_showWhilePlaying; }

void KeyMacroPlay(const std::string& sequence) {
  if (Read_Ini_Bool("General", "No Macros From Locked Layer", false) && CurrentLayerLocked()) {
    keyqueue_clear();
    return;
  }
  g_showWhilePlaying = false;
  const size_t caret = sequence.find('^');
  if (caret == std::string::npos) return;
  Playback pb;
  pb.s = sequence;
  pb.p = static_cast<long>(caret);
  keyqueue_clear();
  keyqueue_put(kKeyMacroStart);
  while (!pb.stopped && pb.p < pb.Length() && brkchk() == 0) {
    if (pb.p >= 0) PlayToken(pb);
    ++pb.p;
    if (pb.failed) {
      const int answer = platform::ShowMessageDialog(kMacroTruncatedText, platform::kMtError, platform::kMbYesNo);
      if (answer != platform::kMrYes) keyqueue_clear();
      pb.stopped = true;
    }
  }
  keyqueue_put(kKeyMacroEnd);
}

void LetterMacroPlay(int32_t letter) {
  const std::string file = GetPathFolder(PATH_SUPPORT, false) + msg_get(kMsgLetterMacroFile);
  if (!platform::FileExists(file)) return;
  std::string text;
  if (platform::ReadWholeFile(file, text) != 0) return;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
  }
  if (letter < 0 || letter > 255) return;
  const char upper = static_cast<char>(std::toupper(letter));
  size_t i = 0;
  while (i < lines.size() && (lines[i].empty() || lines[i][0] != upper)) ++i;
  if (i == lines.size()) return;
  std::string macro = lines[i];
  for (++i; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (lines[i][0] != '+') break;
    macro += lines[i].substr(1);
  }
  if (!macro.empty()) KeyMacroPlay(macro);
}

}  // namespace krvn
