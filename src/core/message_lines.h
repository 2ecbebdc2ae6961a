// The message line and the error line under the drawing windows, the reports
// composed of several messages, the session logs and the character maps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace krvn {

// While set, the numbered writers and clrerr do nothing (the text writers
// still write). The hatch-pattern command sets it while it runs.
bool MsgSuppressed();
void SetMsgSuppressed(bool on);

// INI General/"Logging", read by the main window at creation; only 1 logs.
int32_t LoggingLevel();
void SetLoggingLevel(int32_t level);

// The three logs of the active drawing window. The drawing window owns the
// files and puts its logs here while it is the active child window; null
// means no drawing window is active.
struct DrawingLogs {
  std::FILE* session = nullptr;
  std::FILE* xref = nullptr;
  bool xrefActive = false;
  std::FILE* audit = nullptr;
};
void SetActiveDrawingLogs(DrawingLogs* logs);
DrawingLogs* ActiveDrawingLogs();
// INI Debug/"Log Opening XRefs", as read at start-up.
void SetLogOpeningXRefs(bool on);
bool LogOpeningXRefs();

void wrtmsg(const std::string& text, bool repaint);
void wrterr(const std::string& text, bool repaint);
void wrtmsgi(int32_t n, bool repaint);
void wrterri(int32_t n, bool repaint);
void getmsgline(std::string& dest);
void clrerr();
void wrtcoordbar(const std::string& text);
void msgtoggle(bool& flag, int32_t msgOn, int32_t msgOff);
void ToggleFlagMsg(uint8_t& flag, int32_t msgA, int32_t msgB);
void ShowErrorMsgNo(int32_t index);
void ShowMsgNo(int32_t index);
void ShowErrMsg41();
void ShowErrorMsgNoNum(int32_t n);
void ShowErrorMsgNoStr(int32_t index, const std::string& text);
void wrtmsgpair(int32_t a, int32_t b);
void wrtcountmsg(int32_t n);
void wrtcountmsg2(int32_t a, int32_t b);
void wrtcountmsg3(int32_t a);
// The text, the distance in the drawing's unit system, then ".".
void wrtdiserr(const std::string& text, double distance);
void wrtioerr(int32_t code, const std::string& name);
void wrtsesslog(const std::string& text);
void wrtxreflog(const std::string& text);
void wrtauditlog(const std::string& text);

// The coordinate-bar text transformation on its own (one-line option).
std::string CoordBarOneLine(std::string text);
// The text wrtioerr shows.
std::string IoErrorText(int32_t code, const std::string& name);

void txtmapdeg(std::string& s, int max, bool direction);
void txtmapsym2(std::string& s, int max, bool direction);
void txtmapsym3(std::string& s, int max, bool direction);
void txtmapstr(std::string& s, int32_t fromMsg, int32_t toMsg);

}  // namespace krvn
