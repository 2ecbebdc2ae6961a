// Plot stamps: a word such as "@PLTDATE" or "@DWGNAME" typed into ordinary
// text stays in the text entity and is replaced by its current value
// whenever the text is drawn, measured or plotted (and, when switched on,
// copied to the clipboard or exported). One expander serves the program;
// its words, formats and switches come from INI section "Stamp", and the
// main menu's "Insert Stamp" item lists the words for the text command.
//
// The prefix written once more in front of a word gives its value in
// capitals, twice more in lower case.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDateTime;
class QMenu;

namespace krvn {

class TKVIniFile;
class TPlotStamper;

// The user and computer names.
class TKVLanCalls {
 public:
  bool active = true;
  // Empty when the name cannot be had or the object is not active.
  void GetUserName(std::string& out) const;
  void GetComputerName(std::string& out) const;
};
TKVLanCalls& GetLanCalls();

// Where an expansion is asked from.
inline constexpr int32_t kStampMenu = 0;
inline constexpr int32_t kStampClipboard = 1;
inline constexpr int32_t kStampDrawing = 2;
inline constexpr int32_t kStampDwgExport = 3;

inline constexpr const char* kStampSection = "Stamp";
inline constexpr int32_t kMsgStampNoDate = 3843;
inline constexpr int32_t kCommandInsertStamp = 144;

// A date or time in the pattern language of the stamp formats (d, dd,
// ddd, dddd, ddddd, dddddd, m .. mmmm, yy, yyyy, h, hh, n, nn, s, ss, t,
// tt, am/pm, a/p, ampm, quoted text), through the system locale.
std::string FormatStampDateTime(const std::string& pattern, const QDateTime& at);
// Whether every letter outside quotes belongs to the pattern language.
bool ValidStampPattern(const std::string& pattern);

class TPlotStampToken {
 public:
  TPlotStampToken(TPlotStamper& owner, std::string key, std::string menuText);
  virtual ~TPlotStampToken() = default;
  // The value that replaces the word; the base gives the fixed value.
  virtual void GetValue(bool plot, std::string& out);

  std::string key;
  std::string valueKey;
  std::string menuText;
  std::string fixedValue;
  std::string word;
  QAction* menuItem = nullptr;
  TPlotStamper* stamper;
  int32_t order = 0;
};

class TPlotStamper {
 public:
  // menu: the "Insert Stamp" item (null: a hidden placeholder, stamping off
  // and nothing written back).
  explicit TPlotStamper(QAction* menu);
  ~TPlotStamper();
  TPlotStamper(const TPlotStamper&) = delete;
  TPlotStamper& operator=(const TPlotStamper&) = delete;

  // result := text with every stamp of a switched-on context replaced.
  // Nothing is cut: a text keeps its whole length.
  void Expand(const std::string& text, int32_t context, std::string& result, bool plot);
  std::string Expanded(const std::string& text, int32_t context, bool plot);
  // The stamp time and the active drawing's names, from its window.
  void Refresh();
  // The same for a drawing at that path.
  void RefreshFrom(const std::string& path);
  void UpdateMenuCaptions();
  // The current token's word, with the caps prefix in front when caps.
  const std::vector<std::string>& GetSelectedWord(bool caps);

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool DwgExpand() const;
  void SetDwgExpand(bool on, TKVIniFile* ini);
  bool ClipboardExpand() const;
  void SetClipboardExpand(bool on, TKVIniFile* ini);
  static bool DefaultDwgExpand() { return false; }
  static bool DefaultClipboardExpand() { return false; }

  // What the tokens read.
  const QDateTime& StampTime() const;
  const std::string& DrawingName() const { return dwgName_; }
  const std::string& DrawingExt() const { return dwgExt_; }
  const std::string& DrawingFolder() const { return dwgFolder_; }
  const std::string& DrawingPath() const { return dwgPath_; }
  const std::string& CustomDateFormat() const { return customDate_; }
  const std::string& CustomTimeFormat() const { return customTime_; }
  const std::string& NoDateText() const { return noDate_; }
  void ModifiedStrings(std::string& date, std::string& time);

  const std::vector<std::unique_ptr<TPlotStampToken>>& Tokens() const { return tokens_; }
  TPlotStampToken* CurrentToken() const { return current_; }
  void SetCurrentToken(TPlotStampToken* t) { current_ = t; }
  const std::string& Prefix() const { return prefix_; }
  QMenu* Submenu() const { return submenu_; }

 private:
  void AddToken(std::unique_ptr<TPlotStampToken> token, const std::string& defaultWord, int32_t captionMsg);
  void Separator();
  void SetContext(int32_t context, bool on);
  void SetExpandKey(const char* key, int32_t context, bool on, TKVIniFile* ini);
  void Replace(std::string& text, const std::string& word, const std::string& value) const;

  bool enabled_ = false;
  bool noSave_ = true;
  bool caseSensitive_ = true;
  bool allowModified_ = true;
  int32_t maxMenuChars_ = 60;
  uint8_t contexts_ = 0;
  std::string prefix_ = "@";
  std::string capsPrefix_ = "@";
  std::string customDate_ = "ddddd";
  std::string customTime_ = "t";
  std::string noDate_;
  std::unique_ptr<QDateTime> time_;
  std::string dwgName_, dwgExt_, dwgFolder_, dwgPath_;
  std::string modDate_, modTime_;
  bool modRead_ = false;
  std::vector<std::unique_ptr<TPlotStampToken>> tokens_;
  QPointer<QAction> menu_;
  QMenu* submenu_ = nullptr;
  std::vector<std::string> words_;
  TPlotStampToken* current_ = nullptr;
};

// The one expander, made on first use over the main menu's "Insert Stamp".
TPlotStamper& GetPlotStamper();
// The stamp time and drawing names taken again: every wait for input and
// every print job start. The expander is made here once the main window
// is there, so that its menu is filled.
void RefreshPlotStamps();
// Ends the expander (its settings written back), as the program does when
// it ends; the next use makes a new one.
void FreePlotStamper();

}  // namespace krvn
