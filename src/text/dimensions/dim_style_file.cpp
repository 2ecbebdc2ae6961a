#include "text/dimensions/dim_style_file.h"

#include <QtWidgets/QFileDialog>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/dimension_settings.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kText = "Text Settings";
constexpr const char* kDims = "Dimension Settings";
constexpr const char* kArrows = "Arrow Settings";
constexpr const char* kAuto = "Auto Settings";
constexpr int kStringWidth = 80;
constexpr int32_t kStyleKeyExit = 349;
constexpr int32_t kStyleKeyEnter = 13;
// The message shown when a style file cannot be written.
constexpr int32_t kMsgDimStyleNotWritten = 9860;

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Reals always with a point, twelve decimals at 15 significant digits.
std::string RealText(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12f", v);
  std::string s = buf;
  // Beyond 15 significant digits the decimals are noise: zero them.
  size_t digits = 0;
  for (char& ch : s) {
    if (ch < '0' || ch > '9') continue;
    if (digits == 0 && ch == '0') continue;
    if (++digits > 15) ch = '0';
  }
  return s;
}

bool ParseReal(std::string text, double& v) {
  text = Trim(text);
  if (text.empty()) return false;
  auto parse = [&](const std::string& t) {
    const char* begin = t.c_str();
    char* end = nullptr;
    const double r = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(r)) return false;
    v = r;
    return true;
  };
  std::string dot = text;
  std::replace(dot.begin(), dot.end(), ',', '.');
  return parse(dot);
}

struct Reader {
  TKVIniFile& ini;
  bool convert;  // an older file whose sizes were plotted sizes
  double factorOf(double v) const { return convert ? cvpaperdis(false, false, v) : v; }

  bool Bool(const char* section, const char* key, bool def) const {
    const std::string v = Trim(ini.ReadString(section, key, ""));
    if (v.empty() || Upper(v) == "DEFAULT") return def;
    return Upper(v) == "TRUE";
  }
  int32_t Int16(const char* section, const char* key, int32_t def) const {
    int32_t v = 0;
    if (!IniTextToInteger(Trim(ini.ReadString(section, key, "")), v)) return def;
    return static_cast<int16_t>(static_cast<uint16_t>(v));
  }
  // Colours keep all 32 bits and are taken only as palette colours (0..255)
  // or true colours (1000 and up).
  int32_t Colour(const char* section, const char* key, int32_t def) const {
    int32_t v = 0;
    if (!IniTextToInteger(Trim(ini.ReadString(section, key, "")), v)) return def;
    return (v >= 0 && v <= 255) || v >= 1000 ? v : def;
  }
  double Real(const char* section, const char* key, double def, bool sized = false) const {
    double v = 0;
    if (!ParseReal(ini.ReadString(section, key, ""), v)) return def;
    const double out = sized ? factorOf(v) : v;
    return std::isfinite(out) ? out : def;
  }
  std::string Str(const char* section, const char* key, const std::string& def) const {
    std::string s = ini.ReadString(section, key, def);
    if (s.size() > static_cast<size_t>(kStringWidth)) s.resize(kStringWidth);
    return s;
  }
};

const char* BoolText(bool b) { return b ? "TRUE" : "FALSE"; }

// A name the user may give: no folder climbing, no control characters.
bool NameUsable(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (unsigned char ch : name)
    if (ch < 32 || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|') return false;
  return true;
}

bool DefaultChooser(bool save, std::string& path) {
  const std::string ext = msg_get(kMsgDimStyleExtension);
  const QString filter = QString::fromStdString("*" + ext + " (*" + ext + ")");
  const QString folder = QString::fromStdString(platform::ToNativePath(GetPathFolder(PATH_DIMSTYLES, false)));
  const QString title = platform::Cp1252ToQString(msg_get(save ? kMsgDimStyleSaveTitle : kMsgDimStyleLoadTitle));
  const QFileDialog::Options opts = QFileDialog::DontConfirmOverwrite;
  const QString chosen = save ? QFileDialog::getSaveFileName(nullptr, title, folder, filter, nullptr, opts)
                              : QFileDialog::getOpenFileName(nullptr, title, folder, filter, nullptr, opts);
  if (chosen.isEmpty()) return false;
  path = platform::FromNativePath(chosen.toStdString());
  if (save) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || Upper(path.substr(dot)) != Upper(ext))
      path += ext;
  }
  return true;
}

DimStyleChooser g_chooser = &DefaultChooser;

}  // namespace

void SetDimStyleChooser(DimStyleChooser chooser) { g_chooser = chooser ? chooser : &DefaultChooser; }

bool DimStyleWrite(const std::string& fileName) {
  try {
    TKVIniFile f(fileName);
    f.WriteString(kGeneral, "Version", kDimStyleVersion);
    f.WriteString(kText, "dimtxtsz", RealText(SavevarDimtxtsz()));
    f.WriteString(kText, "dmtxtwt", std::to_string(SavevarDmtxtwt()));
    f.WriteString(kText, "dmslant", RealText(SavevarDmslant()));
    f.WriteString(kText, "dmaspct", RealText(SavevarDmaspct()));
    f.WriteString(kText, "dmtxtoff", RealText(SavevarDmtxtoff()));
    f.WriteString(kText, "dimfont", SavevarDimfont());
    f.WriteString(kText, "txtuseplt", BoolText(SavevarTxtuseplt()));
    f.WriteString(kText, "dimtih", BoolText(SavevarDimtih()));
    f.WriteString(kText, "dimtoh", BoolText(SavevarDimtoh()));
    f.WriteString(kText, "dimtad", BoolText(SavevarDimtad()));
    f.WriteString(kText, "dimtxtclr", std::to_string(SavevarDimtxtclr()));
    f.WriteString(kText, "dmwinfont", BoolText(SavevarDmwinfont()));
    f.WriteString(kText, "LockTextSize", BoolText(SavevarDimLockTextSize()));
    f.WriteString(kText, "KnockOut", BoolText(SavevarDimKnockOut()));
    f.WriteString(kText, "KnockOut Border", BoolText(SavevarDimKnockOutBorder()));
    f.WriteString(kDims, "dimse1", BoolText(SavevarDimse1()));
    f.WriteString(kDims, "dimse2", BoolText(SavevarDimse2()));
    f.WriteString(kDims, "dimexo1", RealText(SavevarDimexo1()));
    f.WriteString(kDims, "dimexo2", RealText(SavevarDimexo2()));
    f.WriteString(kDims, "dimexe", RealText(SavevarDimexe()));
    f.WriteString(kDims, "dimdli", RealText(SavevarDimdli()));
    f.WriteString(kDims, "dimmovr", RealText(SavevarDimmovr()));
    f.WriteString(kDims, "fixddis", BoolText(SavevarFixddis()));
    f.WriteString(kDims, "dinstd", BoolText(SavevarDinstd()));
    f.WriteString(kDims, "rounddim", BoolText(SvRoundOff()));
    f.WriteString(kDims, "roundtyp", std::to_string(SvRoundOffMode()));
    f.WriteString(kDims, "roundval", RealText(SvRoundOffIncrement()));
    f.WriteString(kDims, "dimlim", BoolText(SavevarDimlim()));
    f.WriteString(kDims, "dimtol", BoolText(SavevarDimtol()));
    f.WriteString(kDims, "dimtp", RealText(SavevarDimtp()));
    f.WriteString(kDims, "dimtm", RealText(SavevarDimtm()));
    f.WriteString(kDims, "Prefix", BoolText(SavevarDimPrefix()));
    f.WriteString(kDims, "Suffix", BoolText(SavevarDimSuffix()));
    f.WriteString(kDims, "Prefix Text", SavevarDimPrefixText());
    f.WriteString(kDims, "Suffix Text", SavevarDimSuffixText());
    f.WriteString(kDims, "Supress Dimension Text", BoolText(SavevarDimSupressText()));
    f.WriteString(kArrows, "dimtic", std::to_string(SavevarDimtic()));
    f.WriteString(kArrows, "filledarrow", BoolText(SavevarFilledarrow()));
    f.WriteString(kArrows, "dimasz", RealText(SavevarDimasz()));
    f.WriteString(kArrows, "arratio", RealText(SavevarArratio()));
    f.WriteString(kArrows, "dmticwt", std::to_string(SavevarDmticwt()));
    f.WriteString(kArrows, "dimticclr", std::to_string(SavevarDimticclr()));
    f.WriteString(kAuto, "autosty", std::to_string(SavevarAutosty()));
    f.WriteString(kAuto, "ptsonly", BoolText(SavevarPtsonly()));
    f.WriteString(kAuto, "dmnopts", BoolText(SavevarDmnopts()));
    f.WriteString(kAuto, "mindimm", RealText(SavevarMindimm()));
    f.WriteString(kAuto, "automis", RealText(SavevarAutomis()));
    f.WriteString(kAuto, "autolyr", BoolText(SavevarAutolyr()));
    f.WriteString(kAuto, "dmdirect", BoolText(SavevarDmdirect()));
  } catch (const EIniFileError&) {
    wrterri(kMsgDimStyleNotWritten, true);
    return false;
  }
  return true;
}

void DimStyleRead(const std::string& fileName, double& exo1, double& exo2) {
  if (!platform::FileExists(fileName)) return;
  TKVIniFile f(fileName);
  const std::string version = f.ReadString(kGeneral, "Version", "X.X");
  const bool current = version == kDimStyleVersion;
  Reader base{f, false};
  SetSavevarTxtuseplt(base.Bool(kText, "txtuseplt", SavevarTxtuseplt()));
  const Reader r{f, SavevarTxtuseplt() && !current};

  SetSavevarDimtxtsz(r.Real(kText, "dimtxtsz", SavevarDimtxtsz(), true));
  SetSavevarDmtxtwt(r.Int16(kText, "dmtxtwt", SavevarDmtxtwt()));
  SetSavevarDmslant(r.Real(kText, "dmslant", SavevarDmslant()));
  SetSavevarDmaspct(r.Real(kText, "dmaspct", SavevarDmaspct()));
  SetSavevarDmtxtoff(r.Real(kText, "dmtxtoff", SavevarDmtxtoff(), true));
  SetSavevarDimfont(r.Str(kText, "dimfont", SavevarDimfont()));
  SetSavevarDimtih(r.Bool(kText, "dimtih", SavevarDimtih()));
  SetSavevarDimtoh(r.Bool(kText, "dimtoh", SavevarDimtoh()));
  SetSavevarDimtad(r.Bool(kText, "dimtad", SavevarDimtad()));
  SetSavevarDimtxtclr(r.Colour(kText, "dimtxtclr", SavevarDimtxtclr()));
  SetSavevarDmwinfont(f.ReadString(kText, "dmwinfont", BoolText(SavevarDmwinfont())) == "TRUE");
  SetSavevarDimLockTextSize(r.Bool(kText, "LockTextSize", false) && !Read_Ini_Bool(kGeneral, "No LockSize", false));
  SetSavevarDimKnockOut(r.Bool(kText, "KnockOut", false));
  SetSavevarDimKnockOutBorder(r.Bool(kText, "KnockOut Border", false));

  SetSavevarDimse1(r.Bool(kDims, "dimse1", SavevarDimse1()));
  SetSavevarDimse2(r.Bool(kDims, "dimse2", SavevarDimse2()));
  SetSavevarDimexo1(r.Real(kDims, "dimexo1", SavevarDimexo1(), true));
  if (current) SetSavevarDimexo2(r.Real(kDims, "dimexo2", SavevarDimexo2()));
  else SetSavevarDimexo2(SavevarDimexo1());
  SetSavevarDimexe(r.Real(kDims, "dimexe", SavevarDimexe(), true));
  SetSavevarDimdli(r.Real(kDims, "dimdli", SavevarDimdli(), true));
  SetSavevarDimmovr(r.Real(kDims, "dimmovr", SavevarDimmovr(), true));
  SetSavevarFixddis(r.Bool(kDims, "fixddis", SavevarFixddis()));
  SetSavevarDinstd(r.Bool(kDims, "dinstd", SavevarDinstd()));
  SetSvRoundOff(r.Bool(kDims, "rounddim", SvRoundOff()));
  SetSvRoundOffMode(r.Int16(kDims, "roundtyp", SvRoundOffMode()));
  SetSvRoundOffIncrement(r.Real(kDims, "roundval", SvRoundOffIncrement()));
  SetSavevarDimlim(r.Bool(kDims, "dimlim", SavevarDimlim()));
  SetSavevarDimtol(r.Bool(kDims, "dimtol", SavevarDimtol()));
  SetSavevarDimtp(r.Real(kDims, "dimtp", SavevarDimtp()));
  SetSavevarDimtm(r.Real(kDims, "dimtm", SavevarDimtm()));
  SetSavevarDimPrefix(r.Bool(kDims, "Prefix", false));
  SetSavevarDimPrefixText(r.Str(kDims, "Prefix Text", ""));
  SetSavevarDimSuffixText(r.Str(kDims, "Suffix Text", ""));
  SetSavevarDimSupressText(r.Bool(kDims, "Supress Dimension Text", false));

  SetSavevarDimtic(r.Int16(kArrows, "dimtic", SavevarDimtic()));
  SetSavevarFilledarrow(r.Bool(kArrows, "filledarrow", SavevarFilledarrow()));
  SetSavevarDimasz(r.Real(kArrows, "dimasz", SavevarDimasz()));
  SetSavevarArratio(r.Real(kArrows, "arratio", SavevarArratio()));
  SetSavevarDmticwt(r.Int16(kArrows, "dmticwt", SavevarDmticwt()));
  SetSavevarDimticclr(r.Colour(kArrows, "dimticclr", SavevarDimticclr()));

  SetSavevarAutosty(r.Int16(kAuto, "autosty", SavevarAutosty()));
  SetSavevarPtsonly(r.Bool(kAuto, "ptsonly", SavevarPtsonly()));
  SetSavevarDmnopts(r.Bool(kAuto, "dmnopts", SavevarDmnopts()));
  SetSavevarMindimm(r.Real(kAuto, "mindimm", SavevarMindimm()));
  SetSavevarAutomis(r.Real(kAuto, "automis", SavevarAutomis()));
  SetSavevarAutolyr(r.Bool(kAuto, "autolyr", SavevarAutolyr()));
  SetSavevarDmdirect(r.Bool(kAuto, "dmdirect", SavevarDmdirect()));

  // The older key of the suffix switch becomes the current one.
  if (f.ValueExists(kDims, "Suffixfix")) {
    const bool suffix = r.Bool(kDims, "Suffixfix", false);
    SetSavevarDimSuffix(suffix);
    try {
      f.DeleteKey(kDims, "Suffixfix");
      f.WriteString(kDims, "Suffix", BoolText(suffix));
    } catch (const EIniFileError&) {
      // A read-only style file still loads; it keeps its older key.
    }
  } else {
    SetSavevarDimSuffix(r.Bool(kDims, "Suffix", false));
  }
  exo1 = SavevarDimexo1();
  exo2 = SavevarDimexo2();
}

void DimStyleSave() {
  std::string path;
  if (!g_chooser(true, path)) return;
  DimStyleWrite(path);
}

bool DimStyleLoad(double& exo1, double& exo2) {
  bool read = false;
  uint8_t comment = 0;
  keyqueue_showcomment(comment);
  if (comment != 0 || keyqueue_empty()) {
    std::string path;
    if (g_chooser(false, path)) {
      DimStyleRead(path, exo1, exo2);
      read = true;
    }
  } else {
    std::string name;
    bool abandoned = false;
    while (!keyqueue_empty()) {
      const int32_t key = keyqueue_get();
      if (key == kStyleKeyExit) {
        abandoned = true;
        break;
      }
      if (key == kStyleKeyEnter) break;
      if (key > 0 && key < 256) name += static_cast<char>(key);
    }
    name = Trim(name);
    if (!abandoned && NameUsable(name)) {
      const std::string ext = msg_get(kMsgDimStyleExtension);
      const size_t dot = name.find_last_of('.');
      const size_t slash = name.find_last_of("\\/:");
      const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
      if (!hasExt || Upper(name.substr(dot)) != Upper(ext)) name += ext;
      if (slash == std::string::npos) name = GetPathFolder(PATH_DIMSTYLES, false) + name;
      if (platform::FileExists(name)) {
        DimStyleRead(name, exo1, exo2);
        read = true;
      }
    }
  }
  keyqueue_endcomment(comment);
  return read;
}

}  // namespace krvn
