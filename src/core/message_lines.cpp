#include "core/message_lines.h"

#include "core/distances.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "platform/message_sink.h"

namespace krvn {

using platform::CurrentMessageSink;
using platform::kNoMessageNumber;
using platform::Panel;

namespace {

struct LineState {
  bool suppressed = false;
  int32_t logging = 1;
  DrawingLogs* logs = nullptr;
  bool logOpeningXRefs = false;
};

LineState& State() {
  static LineState s;
  return s;
}

void ResetMessageLines() { State() = LineState(); }
KRVN_GLOBAL_RESET(&ResetMessageLines);

std::string Short(const std::string& text) {
  return text.size() > 255 ? text.substr(0, 255) : text;
}

// A log line is the text and CR LF cut to 255 characters, written at once;
// a log that cannot be written must never stop the command that reports.
void WriteLogLine(std::FILE* f, const std::string& text) {
  if (!f) return;
  std::string line = text + "\r\n";
  if (line.size() > 255) line.resize(255);
  if (std::fwrite(line.data(), 1, line.size(), f) == line.size()) std::fflush(f);
}

void LogPanelChange(Panel panel, const std::string& text, const char* prefix) {
  LineState& s = State();
  if (s.logging != 1 || !s.logs || text.empty()) return;
  if (CurrentMessageSink().panelText(panel) == "  " + text) return;
  WriteLogLine(s.logs->session, prefix + text);
}

void WriteMessage(const std::string& rawText, bool repaint, int number) {
  auto& sink = CurrentMessageSink();
  const std::string text = Short(rawText);
  if (sink.inputFieldVisible()) sink.hideInputField();
  LogPanelChange(Panel::Message, text, "Message line: ");
  if (sink.panelText(Panel::Message) != "  " + text) {
    sink.setPanelText(Panel::Message, "  " + text, number);
    sink.setMessageIcon(false);
  }
  if (repaint) sink.repaintPanel(Panel::Message);
}

void WriteError(const std::string& rawText, bool repaint, int number) {
  auto& sink = CurrentMessageSink();
  const std::string text = Short(rawText);
  LogPanelChange(Panel::Error, text, "Error line: ");
  sink.setPanelText(Panel::Error, "  " + text, number);
  if (repaint) sink.repaintPanel(Panel::Error);
}

std::string Message(int32_t n) {
  std::string s;
  strcpyi(s, 255, n);
  return s;
}

std::string SecondFileLine(int32_t index) {
  std::string s;
  msg_get3(index, s, 255);
  return s;
}

// "A" + drive, between the drive error message and message 924.
std::string DriveText(int32_t v) {
  const int32_t e = v % 256;
  const int32_t d = v / 256;
  std::string s;
  strcpyi(s, 255, e >= 0 && e <= 12 ? 1759 + e : 1770);
  strcatch(s, 255, static_cast<char>('A' + d));
  strcati(s, 255, 924);
  return s;
}

int32_t CharCodeOfMessage(int32_t n, bool& ok) {
  int32_t v = 0;
  ok = !strtoint(Message(n), v);
  return v & 0xFF;
}

void MapChars(std::string& s, size_t limit, int32_t fromMsg, int32_t toMsg) {
  bool okFrom = false, okTo = false;
  const char from = static_cast<char>(CharCodeOfMessage(fromMsg, okFrom));
  const char to = static_cast<char>(CharCodeOfMessage(toMsg, okTo));
  // A message that holds no number maps nothing rather than every NUL byte.
  if (!okFrom || !okTo) return;
  for (size_t i = 0; i < s.size() && i < limit; ++i)
    if (s[i] == from) s[i] = to;
}

}  // namespace

bool MsgSuppressed() { return State().suppressed; }
void SetMsgSuppressed(bool on) { State().suppressed = on; }
int32_t LoggingLevel() { return State().logging; }
void SetLoggingLevel(int32_t level) { State().logging = level; }
void SetActiveDrawingLogs(DrawingLogs* logs) { State().logs = logs; }
DrawingLogs* ActiveDrawingLogs() { return State().logs; }
void SetLogOpeningXRefs(bool on) { State().logOpeningXRefs = on; }
bool LogOpeningXRefs() { return State().logOpeningXRefs; }

void wrtmsg(const std::string& text, bool repaint) { WriteMessage(text, repaint, kNoMessageNumber); }
void wrterr(const std::string& text, bool repaint) { WriteError(text, repaint, kNoMessageNumber); }

void wrtmsgi(int32_t n, bool repaint) {
  if (State().suppressed) return;
  WriteMessage(Message(n), repaint, n);
}

void wrterri(int32_t n, bool repaint) {
  if (State().suppressed) return;
  WriteError(Message(n), repaint, n);
}

void getmsgline(std::string& dest) {
  const std::string t = CurrentMessageSink().panelText(Panel::Message);
  dest = t.compare(0, 2, "  ") == 0 ? t.substr(2) : t;
}

void clrerr() {
  if (State().suppressed) return;
  // The coordinate readout redraw blanks the error line; the readout itself
  // comes with the status readouts.
  auto& sink = CurrentMessageSink();
  sink.setPanelText(Panel::Error, "", kNoMessageNumber);
  sink.repaintPanel(Panel::Error);
}

std::string CoordBarOneLine(std::string text) {
  const size_t n = text.size();
  for (size_t i = 1; i <= n && i <= text.size(); ++i) {
    if (text[i - 1] != '\r' || i == 1) continue;
    text[i - 1] = text[i - 2] == ':' ? ' ' : ',';
    while (text.size() > i + 2 && text[i + 1] == ' ') text.erase(i, 1);
  }
  return text;
}

void wrtcoordbar(const std::string& text) {
  auto& sink = CurrentMessageSink();
  if (!sink.hasCoordinateBar()) return;
  if (sink.coordinateBarOneLine() && text.find('\r') != std::string::npos)
    sink.setCoordinateBarText(CoordBarOneLine(text));
  else
    sink.setCoordinateBarText(text);
}

void msgtoggle(bool& flag, int32_t msgOn, int32_t msgOff) {
  flag = !flag;
  wrterri(flag ? msgOn : msgOff, false);
}

void ToggleFlagMsg(uint8_t& flag, int32_t msgA, int32_t msgB) {
  const bool wasOne = flag == 1;
  flag ^= 1;
  ShowErrorMsgNo(wasOne ? msgB : msgA);
}

void ShowErrorMsgNo(int32_t index) { WriteError(SecondFileLine(index), false, -index); }
void ShowMsgNo(int32_t index) { WriteMessage(SecondFileLine(index), false, -index); }
void ShowErrMsg41() { ShowErrorMsgNo(41); }

void ShowErrorMsgNoNum(int32_t n) {
  std::string s = cvintst(n);
  strcati(s, 255, -149);
  wrterr(s, false);
}

void ShowErrorMsgNoStr(int32_t index, const std::string& text) {
  std::string s = SecondFileLine(index);
  strappend(s, 255, text);
  wrterr(s, false);
}

void wrtmsgpair(int32_t a, int32_t b) {
  std::string s;
  strcati(s, 255, a);
  strcati(s, 255, b);
  wrterr(s, true);
}

void wrtcountmsg(int32_t n) {
  std::string s = cvintst(n);
  strcati(s, 255, n == 1 ? 132 : 133);
  strcati(s, 255, 134);
  wrterr(s, false);
}

void wrtcountmsg2(int32_t a, int32_t b) {
  std::string s = cvintst(a);
  strcati(s, 255, a == 1 ? 132 : 133);
  strcati(s, 255, 134);
  strpad(s, 255, static_cast<int>(s.size()) + 3, ' ');
  strcat_int(s, 255, b);
  strcati(s, 255, b == 1 ? 132 : 133);
  strcati(s, 255, 1608);
  wrterr(s, false);
}

void wrtcountmsg3(int32_t a) {
  std::string s = cvintst(a);
  strcati(s, 255, a == 1 ? 132 : 133);
  strcati(s, 255, 1468);
  wrterr(s, false);
}

void wrtdiserr(const std::string& text, double distance) {
  std::string s = text;
  strcut(s, 255);
  strappend(s, 255, cvdisst(distance));
  strcatch(s, 255, '.');
  wrterr(s, false);
}

std::string IoErrorText(int32_t code, const std::string& name) {
  const int64_t n = code < 0 ? -static_cast<int64_t>(code) : code;
  std::string s;
  bool appendName = false;
  if (n == 0) return s;
  if (n <= 2048) {
    const std::string shown = code > 0 ? "\"" + name + "\"" : name;
    switch (n) {
      case 2:
        s = shown;
        strcati(s, 255, 119);
        break;
      case 3: strcpyi(s, 255, 1628); break;
      case 4: strcpyi(s, 255, 1526); break;
      case 15: strcpyi(s, 255, 380); break;
      default:
        strcpyi(s, 255, 121);
        strcat_int(s, 255, static_cast<int32_t>(n));
        strcati(s, 255, 122);
        strappend(s, 255, shown);
        strcatch(s, 255, '.');
    }
    appendName = true;
  } else if (n <= 4096) {
    const int32_t c = static_cast<int32_t>(n - 2048);
    if (c % 256 >= 19 && c % 256 <= 31) {
      s = DriveText(c - 19);
      appendName = true;
    } else if (c >= 32 && c <= 36) {
      strcpyi(s, 255, 1670 + c);
      strcati(s, 255, 1701);
      strappend(s, 255, name);
      strcati(s, 255, 278);
    } else if (c >= 50 && c <= 72) {
      strcpyi(s, 255, 1657 + c);
    } else if (c >= 80 && c <= 88) {
      strcpyi(s, 255, 1650 + c);
    } else if (c >= 32) {
      strcpyi(s, 255, 1731);
    }
  } else {
    // Codes past the 32-bit drive range fold into it rather than overflow.
    s = DriveText(static_cast<int32_t>((n - 4096) & 0x7fffffff));
    appendName = true;
  }
  if (code < 0 && appendName) strappend(s, 255, name);
  return s;
}

void wrtioerr(int32_t code, const std::string& name) { wrterr(IoErrorText(code, name), false); }

void wrtsesslog(const std::string& text) {
  if (State().logs) WriteLogLine(State().logs->session, text);
}

void wrtxreflog(const std::string& text) {
  const LineState& s = State();
  if (s.logOpeningXRefs && s.logs && s.logs->xrefActive) WriteLogLine(s.logs->xref, text);
}

void wrtauditlog(const std::string& text) {
  if (State().logs) WriteLogLine(State().logs->audit, text);
}

void txtmapdeg(std::string& s, int max, bool direction) {
  MapChars(s, static_cast<size_t>(max < 0 ? 0 : max), direction ? 1318 : 3459, direction ? 3459 : 1318);
}

void txtmapsym2(std::string& s, int max, bool direction) {
  MapChars(s, static_cast<size_t>(max < 0 ? 0 : max), direction ? 1317 : 5135, direction ? 5135 : 1317);
}

void txtmapsym3(std::string& s, int max, bool direction) {
  MapChars(s, static_cast<size_t>(max < 0 ? 0 : max), direction ? 5136 : 5137, direction ? 5137 : 5136);
}

void txtmapstr(std::string& s, int32_t fromMsg, int32_t toMsg) { MapChars(s, s.size(), fromMsg, toMsg); }

}  // namespace krvn
