#include "plotting/stamps/plot_stamper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSysInfo>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <cctype>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/ini_file.h"
#include "commands/dialog_commands.h"
#include "database/upcalls.h"
#include "display/text_attr.h"
#include "platform/user_account.h"

namespace krvn {

// ---- user and computer names ------------------------------------------------------------

void TKVLanCalls::GetUserName(std::string& out) const {
  out.clear();
  if (!active) return;
  if (std::string account; platform::AccountName(account)) out = account.substr(0, 100);
}

void TKVLanCalls::GetComputerName(std::string& out) const {
  out.clear();
  if (!active) return;
  out = QSysInfo::machineHostName().toStdString().substr(0, 100);
}

TKVLanCalls& GetLanCalls() {
  static TKVLanCalls calls;
  return calls;
}

// ---- the pattern language ------------------------------------------------------------------

namespace {

bool StampLetter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 't': case 'a': case 'p': case 'z': case 'c':
      return true;
    default:
      return false;
  }
}

size_t RunOf(const std::string& p, size_t i) {
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
  size_t n = 0;
  while (i + n < p.size() && std::tolower(static_cast<unsigned char>(p[i + n])) == c) ++n;
  return n;
}

bool StartsNoCase(const std::string& p, size_t i, const char* word) {
  for (size_t k = 0; word[k]; ++k)
    if (i + k >= p.size() || std::tolower(static_cast<unsigned char>(p[i + k])) != word[k]) return false;
  return true;
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

bool ValidStampPattern(const std::string& p) {
  char quote = 0;
  for (char c : p) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (std::isalpha(static_cast<unsigned char>(c)) && !StampLetter(c)) {
      return false;
    }
  }
  return quote == 0;
}

std::string FormatStampDateTime(const std::string& p, const QDateTime& at) {
  const QLocale loc = QLocale::system();
  const QDate d = at.date();
  const QTime t = at.time();
  std::string out;
  bool afterHour = false;  // "m" right after an hour is minutes, as "n"
  std::string lower = p;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool twelve = lower.find("am/pm") != std::string::npos || lower.find("a/p") != std::string::npos ||
                      lower.find("ampm") != std::string::npos;
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"' || c == '\'') {
      const size_t end = p.find(c, i + 1);
      out += p.substr(i + 1, (end == std::string::npos ? p.size() : end) - i - 1);
      i = end == std::string::npos ? p.size() : end + 1;
      continue;
    }
    if (StartsNoCase(p, i, "am/pm")) {
      out += t.hour() < 12 ? "am" : "pm";
      if (std::isupper(static_cast<unsigned char>(c))) out = out.substr(0, out.size() - 2) + (t.hour() < 12 ? "AM" : "PM");
      i += 5;
      continue;
    }
    if (StartsNoCase(p, i, "a/p")) {
      out += std::isupper(static_cast<unsigned char>(c)) ? (t.hour() < 12 ? "A" : "P") : (t.hour() < 12 ? "a" : "p");
      i += 3;
      continue;
    }
    if (StartsNoCase(p, i, "ampm")) {
      out += (t.hour() < 12 ? loc.amText() : loc.pmText()).toStdString();
      i += 4;
      continue;
    }
    if (!StampLetter(c) || lc == 'a' || lc == 'p') {
      out += c;
      ++i;
      continue;
    }
    const size_t n = RunOf(p, i);
    switch (lc) {
      case 'd':
        if (n == 1) out += std::to_string(d.day());
        else if (n == 2) out += Two(d.day());
        else if (n == 3) out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat).toStdString();
        else if (n == 4) out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat).toStdString();
        else if (n == 5) out += loc.toString(d, QLocale::ShortFormat).toStdString();
        else out += loc.toString(d, QLocale::LongFormat).toStdString();
        break;
      case 'm':
        if (afterHour && n <= 2) out += n == 1 ? std::to_string(t.minute()) : Two(t.minute());
        else if (n == 1) out += std::to_string(d.month());
        else if (n == 2) out += Two(d.month());
        else if (n == 3) out += loc.monthName(d.month(), QLocale::ShortFormat).toStdString();
        else out += loc.monthName(d.month(), QLocale::LongFormat).toStdString();
        break;
      case 'y': out += n <= 2 ? Two(d.year() % 100) : std::to_string(d.year()); break;
      case 'h': {
        int h = t.hour();
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        out += n == 1 ? std::to_string(h) : Two(h);
        break;
      }
      case 'n': out += n == 1 ? std::to_string(t.minute()) : Two(t.minute()); break;
      case 's': out += n == 1 ? std::to_string(t.second()) : Two(t.second()); break;
      case 'z': out += std::to_string(t.msec()); break;
      case 't':
        out += loc.toString(t, n == 1 ? QLocale::ShortFormat : QLocale::LongFormat).toStdString();
        break;
      case 'c':
        out += loc.toString(d, QLocale::ShortFormat).toStdString() + " " +
               loc.toString(t, QLocale::LongFormat).toStdString();
        break;
      default: break;
    }
    afterHour = lc == 'h';
    i += n;
  }
  return out;
}

// ---- tokens --------------------------------------------------------------------------------

TPlotStampToken::TPlotStampToken(TPlotStamper& owner, std::string k, std::string caption)
    : key(std::move(k)), menuText(std::move(caption)), stamper(&owner) {}

void TPlotStampToken::GetValue(bool /*plot*/, std::string& out) { out = fixedValue; }

namespace {

class StampPatternToken : public TPlotStampToken {
 public:
  StampPatternToken(TPlotStamper& o, std::string k, std::string caption, std::string pattern)
      : TPlotStampToken(o, std::move(k), std::move(caption)), pattern_(std::move(pattern)) {}
  void GetValue(bool, std::string& out) override { out = FormatStampDateTime(pattern_, stamper->StampTime()); }

 private:
  std::string pattern_;
};

class StampCustomToken : public TPlotStampToken {
 public:
  StampCustomToken(TPlotStamper& o, std::string k, std::string caption, bool date)
      : TPlotStampToken(o, std::move(k), std::move(caption)), date_(date) {}
  void GetValue(bool, std::string& out) override {
    out = FormatStampDateTime(date_ ? stamper->CustomDateFormat() : stamper->CustomTimeFormat(), stamper->StampTime());
  }

 private:
  bool date_;
};

enum class DwgPart { Name, NameExt, Folder, FullName, FullNameExt };
class StampDwgToken : public TPlotStampToken {
 public:
  StampDwgToken(TPlotStamper& o, std::string k, std::string caption, DwgPart part)
      : TPlotStampToken(o, std::move(k), std::move(caption)), part_(part) {}
  void GetValue(bool, std::string& out) override {
    const TPlotStamper& s = *stamper;
    switch (part_) {
      case DwgPart::Name: out = s.DrawingName(); break;
      case DwgPart::NameExt: out = s.DrawingName() + s.DrawingExt(); break;
      case DwgPart::Folder: out = s.DrawingFolder(); break;
      case DwgPart::FullName: out = s.DrawingFolder() + s.DrawingName(); break;
      case DwgPart::FullNameExt: out = s.DrawingPath(); break;
    }
  }

 private:
  DwgPart part_;
};

class StampModifiedToken : public TPlotStampToken {
 public:
  StampModifiedToken(TPlotStamper& o, std::string k, std::string caption, int which)
      : TPlotStampToken(o, std::move(k), std::move(caption)), which_(which) {}
  void GetValue(bool, std::string& out) override {
    std::string date, time;
    stamper->ModifiedStrings(date, time);
    if (which_ == 0) out = date.empty() ? stamper->NoDateText() : date;
    else if (which_ == 1) out = time.empty() ? stamper->NoDateText() : time;
    else out = date.empty() && time.empty() ? stamper->NoDateText() : date + " " + time;
  }

 private:
  int which_;
};

class StampNameToken : public TPlotStampToken {
 public:
  StampNameToken(TPlotStamper& o, std::string k, std::string caption, bool user)
      : TPlotStampToken(o, std::move(k), std::move(caption)), user_(user) {}
  void GetValue(bool, std::string& out) override {
    if (user_) GetLanCalls().GetUserName(out);
    else GetLanCalls().GetComputerName(out);
  }

 private:
  bool user_;
};

}  // namespace

// The name of the plot scale: the view's scale while plotting (or while
// layout views are drawn at theirs), else the drawing's.
class TPlotScaleToken : public TPlotStampToken {
 public:
  using TPlotStampToken::TPlotStampToken;
  void GetValue(bool plot, std::string& out) override {
    const int32_t v = ScaleTable.currentIndex;
    const int32_t d = SavevarPlotScaleIndex();
    std::string name = ScaleEntryName(v != 0 && plot ? v : d);
    const size_t a = name.find_first_not_of(' ');
    const size_t b = name.find_last_not_of(' ');
    out = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
  }
};

// ---- the expander ------------------------------------------------------------------------------

namespace {

// An INI string that is empty or only blanks counts as missing.
std::string StampIni(const std::string& key) {
  std::string v = Read_Ini_String(kStampSection, key);
  return v.find_first_not_of(' ') == std::string::npos ? std::string() : v;
}

bool ActiveDrawingPath(std::string& path) {
  if (!Shell().HasActiveDrawing()) return false;
  path = Shell().ActiveDrawingName();
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::unique_ptr<TPlotStamper> g_stamper;

}  // namespace

TPlotStamper::TPlotStamper(QAction* menu) : time_(std::make_unique<QDateTime>(QDateTime::currentDateTime())) {
  menu_ = menu;
  maxMenuChars_ = Read_Ini_Integer(kStampSection, "MaxMenuChars", 60);
  if (maxMenuChars_ < 4) maxMenuChars_ = 60;
  noDate_ = msg_get(kMsgStampNoDate);
  contexts_ = (1u << kStampMenu) | (1u << kStampDrawing);
  SetDwgExpand(Read_Ini_Bool(kStampSection, "DWGExpand", false), nullptr);
  SetClipboardExpand(Read_Ini_Bool(kStampSection, "ClipboardExpand", false), nullptr);
  caseSensitive_ = Read_Ini_Bool(kStampSection, "CaseSensitive", true);
  const bool visible = menu_ && menu_->isVisible();
  noSave_ = !visible;
  enabled_ = visible && Read_Ini_Bool(kStampSection, "DoStamp", true);
  customTime_ = StampIni("CustomTimeFormat");
  if (customTime_.empty() || customTime_.size() > 255 || !ValidStampPattern(customTime_)) customTime_ = "t";
  customDate_ = StampIni("CustomDateFormat");
  if (customDate_.empty() || customDate_.size() > 255 || !ValidStampPattern(customDate_)) customDate_ = "ddddd";
  if (menu_) {
    submenu_ = new QMenu();
    QObject::connect(submenu_, &QMenu::aboutToShow, [this] { UpdateMenuCaptions(); });
  }

  TPlotStamper& self = *this;
  AddToken(std::make_unique<StampPatternToken>(self, "PlotDate", msg_get(3829), "ddddd"), "PLTDATE", 0);
  AddToken(std::make_unique<StampPatternToken>(self, "PlotDateLong", msg_get(3830), "dddddd"), "PLTDATELONG", 0);
  AddToken(std::make_unique<StampPatternToken>(self, "PlotTime", msg_get(3831), "h:nn ampm"), "PLTTIME", 0);
  AddToken(std::make_unique<StampPatternToken>(self, "PlotTime24", msg_get(3832), "h:nn"), "PLTTIME24", 0);
  AddToken(std::make_unique<StampPatternToken>(self, "PlotDay", msg_get(3833), "ddd"), "PLTDAY", 0);
  AddToken(std::make_unique<StampPatternToken>(self, "PlotDayLong", msg_get(3834), "dddd"), "PLTDAYLONG", 0);
  Separator();
  AddToken(std::make_unique<StampDwgToken>(self, "DwgName", msg_get(3835), DwgPart::Name), "DWGNAME", 0);
  AddToken(std::make_unique<StampDwgToken>(self, "DwgNameExt", msg_get(3836), DwgPart::NameExt), "DWGNAMEEXT", 0);
  AddToken(std::make_unique<StampDwgToken>(self, "DwgPath", msg_get(3837), DwgPart::Folder), "DWGPATH", 0);
  AddToken(std::make_unique<StampDwgToken>(self, "DwgFullName", msg_get(3838), DwgPart::FullName), "DWGFULLNAME", 0);
  AddToken(std::make_unique<StampDwgToken>(self, "DwgFullNameExt", msg_get(3839), DwgPart::FullNameExt),
           "DWGFULLNAMEEXT", 0);
  Separator();
  allowModified_ = Read_Ini_Bool(kStampSection, "AllowFileModified", true);
  if (allowModified_) {
    AddToken(std::make_unique<StampModifiedToken>(self, "DwgModifiedDate", msg_get(3840), 0), "DWGMODIFIEDDATE", 0);
    AddToken(std::make_unique<StampModifiedToken>(self, "DwgModifiedTime", msg_get(3841), 1), "DWGMODIFIEDTIME", 0);
    AddToken(std::make_unique<StampModifiedToken>(self, "DwgModifiedDateTime", msg_get(3842), 2),
             "DWGMODIFIEDDATETIME", 0);
    Separator();
  }
  AddToken(std::make_unique<StampCustomToken>(self, "CustomDate", StampIni("CustomDateMenuText"), true),
           "PLTDATECUSTOM", 0);
  AddToken(std::make_unique<StampCustomToken>(self, "CustomTime", StampIni("CustomTimeMenuText"), false),
           "PLTTIMECUSTOM", 0);
  Separator();
  std::string name;
  GetLanCalls().GetUserName(name);
  if (!name.empty()) AddToken(std::make_unique<StampNameToken>(self, "UserName", msg_get(3934), true), "USERNAME", 0);
  GetLanCalls().GetComputerName(name);
  if (!name.empty())
    AddToken(std::make_unique<StampNameToken>(self, "ComputerName", msg_get(3935), false), "COMPUTERNAME", 0);
  Separator();
  AddToken(std::make_unique<TPlotScaleToken>(self, "PlotScale", StampIni("PlotScaleMenuText")), "PLOTSCALE", 0);
  Separator();
  for (int n = 1; n < 1000; ++n) {
    const std::string k = "PLOTSCALE_" + std::to_string(n);
    if (n >= 2 && StampIni(k).empty()) break;
    AddToken(std::make_unique<TPlotStampToken>(self, k, StampIni(k + "MenuText")), k, 0);
  }
  Separator();
  for (int n = 1; n < 1000; ++n) {
    const std::string k = "User_" + std::to_string(n);
    const std::string vk = "UserChangeTo_" + std::to_string(n);
    if (n >= 2 && (StampIni(k).empty() || StampIni(vk).empty())) break;
    auto t = std::make_unique<TPlotStampToken>(self, k, StampIni(k + "MenuText"));
    t->fixedValue = Read_Ini_String(kStampSection, vk);
    t->valueKey = vk;
    AddToken(std::move(t), k, 0);
  }
  std::stable_sort(tokens_.begin(), tokens_.end(),
                   [](const auto& a, const auto& b) { return a->word.size() > b->word.size(); });
  auto sub = std::make_unique<TPlotStampToken>(self, "Substitute", StampIni("SubstituteMenuText"));
  sub->fixedValue = Read_Ini_String(kStampSection, "SubstituteTo");
  sub->valueKey = "SubstituteTo";
  AddToken(std::move(sub), "PLTSUBSTITUTE", 0);
  std::rotate(tokens_.begin(), tokens_.end() - 1, tokens_.end());
  capsPrefix_ = prefix_;
  if (submenu_) {
    while (!submenu_->actions().isEmpty() && submenu_->actions().last()->isSeparator())
      submenu_->removeAction(submenu_->actions().last());
    // A menu item opens a submenu only when there is something in it.
    if (submenu_->actions().isEmpty()) {
      delete submenu_;
      submenu_ = nullptr;
    } else {
      menu_->setMenu(submenu_);
    }
  }
  if (!current_ && !tokens_.empty()) current_ = tokens_.front().get();
}

TPlotStamper::~TPlotStamper() {
  // Settings that cannot be written back are not worth more than the end
  // of the program.
  if (!noSave_) try {
    Write_Ini_Bool(kStampSection, "DoStamp", enabled_);
    Write_Ini_String(kStampSection, "CustomTimeFormat", customTime_);
    Write_Ini_String(kStampSection, "CustomDateFormat", customDate_);
    Write_Ini_Integer(kStampSection, "MaxMenuChars", maxMenuChars_);
    Write_Ini_Bool(kStampSection, "AllowFileModified", allowModified_);
    Write_Ini_Bool(kStampSection, "CaseSensitive", caseSensitive_);
    std::sort(tokens_.begin(), tokens_.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    for (const auto& t : tokens_) {
      Write_Ini_String(kStampSection, t->key, t->word);
      if (!t->valueKey.empty()) Write_Ini_String(kStampSection, t->valueKey, t->fixedValue);
      if (t->menuText.empty()) Write_Ini_String(kStampSection, t->key + "MenuText", "");
    }
  } catch (...) {
  }
  if (menu_ && submenu_) menu_->setMenu(nullptr);
  delete submenu_;
}

void TPlotStamper::AddToken(std::unique_ptr<TPlotStampToken> token, const std::string& defaultWord, int32_t) {
  TPlotStampToken& t = *token;
  t.order = static_cast<int32_t>(tokens_.size());
  t.word = StampIni(t.key);
  if (t.word.empty()) t.word = prefix_ + defaultWord;
  if (tokens_.empty()) prefix_ = t.word.substr(0, 1);
  if (!t.menuText.empty() && submenu_) {
    t.menuItem = submenu_->addAction(QString::fromLatin1(t.menuText.c_str()));
    TPlotStampToken* self = &t;
    QObject::connect(t.menuItem, &QAction::triggered, [this, self] {
      current_ = self;
      menu_cmd_run(kCommandInsertStamp);
    });
  }
  tokens_.push_back(std::move(token));
}

void TPlotStamper::Separator() {
  if (!submenu_ || submenu_->actions().isEmpty() || submenu_->actions().last()->isSeparator()) return;
  submenu_->addSeparator();
}

void TPlotStamper::SetContext(int32_t context, bool on) {
  if (on) contexts_ |= static_cast<uint8_t>(1u << context);
  else contexts_ &= static_cast<uint8_t>(~(1u << context));
}

void TPlotStamper::SetExpandKey(const char* key, int32_t context, bool on, TKVIniFile* ini) {
  const bool was = (contexts_ >> context) & 1u;
  if (was != on) {
    if (ini) {
      ini->WriteString(kStampSection, key, on ? "TRUE" : "FALSE");
      ini->UpdateFile();
    } else {
      Write_Ini_Bool(kStampSection, key, on);
    }
  }
  SetContext(context, on);
}

bool TPlotStamper::DwgExpand() const { return (contexts_ >> kStampDwgExport) & 1u; }
void TPlotStamper::SetDwgExpand(bool on, TKVIniFile* ini) { SetExpandKey("DWGExpand", kStampDwgExport, on, ini); }
bool TPlotStamper::ClipboardExpand() const { return (contexts_ >> kStampClipboard) & 1u; }
void TPlotStamper::SetClipboardExpand(bool on, TKVIniFile* ini) {
  SetExpandKey("ClipboardExpand", kStampClipboard, on, ini);
}

void TPlotStamper::SetEnabled(bool on) {
  if (on && !enabled_) Refresh();
  enabled_ = on;
}

const QDateTime& TPlotStamper::StampTime() const { return *time_; }

void TPlotStamper::Refresh() {
  std::string path;
  if (!ActiveDrawingPath(path)) path.clear();
  RefreshFrom(path);
}

void TPlotStamper::RefreshFrom(const std::string& path) {
  *time_ = QDateTime::currentDateTime();
  dwgPath_ = path;
  const size_t slash = path.find_last_of("/\\");
  dwgFolder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  dwgName_ = dot == std::string::npos ? file : file.substr(0, dot);
  dwgExt_ = dot == std::string::npos ? std::string() : file.substr(dot);
  modRead_ = false;
}

void TPlotStamper::ModifiedStrings(std::string& date, std::string& time) {
  if (!modRead_) {
    modDate_.clear();
    modTime_.clear();
    std::string native = dwgPath_;
    const QFileInfo info(QString::fromLocal8Bit(native.c_str()));
    if (!native.empty() && info.exists() && info.lastModified().isValid()) {
      modDate_ = FormatStampDateTime("ddddd", info.lastModified());
      modTime_ = FormatStampDateTime("t", info.lastModified());
    }
    modRead_ = true;
  }
  date = modDate_;
  time = modTime_;
}

void TPlotStamper::Replace(std::string& text, const std::string& word, const std::string& value) const {
  const auto find = [&](size_t from) {
    if (caseSensitive_) return text.find(word, from);
    return Lower(text).find(Lower(word), from);
  };
  const std::string& cp = capsPrefix_;
  std::string out;
  size_t from = 0;
  for (size_t at = find(0); at != std::string::npos; at = find(from)) {
    size_t start = at;
    std::string v = value;
    if (!cp.empty() && at >= 2 * cp.size() && text.compare(at - 2 * cp.size(), 2 * cp.size(), cp + cp) == 0 &&
        at - 2 * cp.size() >= from) {
      start = at - 2 * cp.size();
      v = Lower(value);
    } else if (!cp.empty() && at >= cp.size() && text.compare(at - cp.size(), cp.size(), cp) == 0 &&
               at - cp.size() >= from) {
      start = at - cp.size();
      v = Upper(value);
    }
    out += text.substr(from, start - from) + v;
    from = at + word.size();
  }
  out += text.substr(from);
  text = std::move(out);
}

void TPlotStamper::Expand(const std::string& text, int32_t context, std::string& result, bool plot) {
  result = text;
  if (!enabled_ || context < 0 || context > 7 || !((contexts_ >> context) & 1u)) return;
  if (text.find(prefix_) == std::string::npos) return;
  for (const auto& t : tokens_) {
    if (t->word.empty()) continue;
    const bool has = caseSensitive_ ? result.find(t->word) != std::string::npos
                                    : Lower(result).find(Lower(t->word)) != std::string::npos;
    if (!has) continue;
    std::string value;
    t->GetValue(plot, value);
    if (!value.empty()) Replace(result, t->word, value);
  }
  if (context == kStampMenu && result != text && static_cast<int32_t>(result.size()) > maxMenuChars_) {
    const size_t k = static_cast<size_t>(maxMenuChars_ * 4 / 10);
    result = result.substr(0, k) + "..." + result.substr(result.size() - k);
  }
}

std::string TPlotStamper::Expanded(const std::string& text, int32_t context, bool plot) {
  std::string out;
  Expand(text, context, out, plot);
  return out;
}

void TPlotStamper::UpdateMenuCaptions() {
  Refresh();
  const bool was = enabled_;
  enabled_ = true;
  for (const auto& t : tokens_) {
    if (!t->menuItem) continue;
    const std::string word = (TextAllCaps() ? capsPrefix_ : std::string()) + t->word;
    t->menuItem->setText(QString::fromLatin1((t->menuText + "\t" + Expanded(word, kStampMenu, false)).c_str()));
  }
  enabled_ = was;
}

const std::vector<std::string>& TPlotStamper::GetSelectedWord(bool caps) {
  words_.clear();
  if (current_) words_.push_back((caps ? capsPrefix_ : std::string()) + current_->word);
  return words_;
}

TPlotStamper& GetPlotStamper() {
  if (!g_stamper) {
    QAction* item = Shell().MenuItem("mInsertStamp");
    g_stamper = std::make_unique<TPlotStamper>(item);
    g_stamper->Refresh();
    // The submenu and the settings go before the application does.
    if (item && QCoreApplication::instance())
      QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { FreePlotStamper(); });
    // Back in the program, the user may have renamed the drawing's file or
    // let the clock pass midnight.
    static QPointer<QGuiApplication> watched;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); item && app && watched != app) {
      watched = app;
      QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && g_stamper) g_stamper->Refresh();
      });
    }
  }
  return *g_stamper;
}

void RefreshPlotStamps() {
  if (!g_stamper && !Shell().MainWidget()) return;
  GetPlotStamper().Refresh();
}

void FreePlotStamper() { g_stamper.reset(); }

KRVN_GLOBAL_RESET([] { g_stamper.reset(); });

}  // namespace krvn
