// The support settings file of the 3D processing tools.
#include "processing3d/support_settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/folders.h"
#include "core/messages.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSettingsFileName = -1235;

}  // namespace

std::string RealToText(double value, RealText form) {
  char buf[64];
  if (!std::isfinite(value)) value = 0;
  switch (form) {
    case RealText::Shortest: {
      const auto r = std::to_chars(buf, buf + sizeof buf, value);
      return std::string(buf, r.ptr);
    }
    case RealText::Trimmed8: {
      const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 8);
      std::string s(buf, r.ptr);
      while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
      return s;
    }
    case RealText::Scientific23: {
      const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
      const std::string s(buf, r.ptr);
      const size_t e = s.find('e');
      std::string mant = s.substr(0, e);
      if (mant[0] != '-') mant.insert(mant.begin(), ' ');
      const int exp = std::atoi(s.c_str() + e + 1);
      char tail[16];
      std::snprintf(tail, sizeof tail, "E%c%04d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
      return mant + tail;
    }
  }
  return {};
}

bool TextToReal(std::string_view text, double& value) {
  std::string t(text);
  size_t b = t.find_first_not_of(" \t");
  if (b == std::string::npos) {
    value = 0;
    return false;
  }
  t = t.substr(b);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  for (char& c : t)
    if (c == ',') c = '.';
  const char* first = t.c_str();
  if (*first == '+') ++first;
  double v = 0;
  const auto r = std::from_chars(first, t.c_str() + t.size(), v);
  if (r.ec != std::errc()) {
    value = 0;
    return false;
  }
  value = v;
  return r.ptr == t.c_str() + t.size() && std::isfinite(v);
}

std::string SupportSettingsPath() { return GetPathFolder(PATH_SUPPORT, true) + msg_get(kMsgSettingsFileName); }

SupportSettings::SupportSettings(std::string section, std::string path)
    : section_(std::move(section)), ini_(std::move(path)) {}

std::string SupportSettings::ReadText(std::string_view key, const std::string& def) {
  std::string text = ini_.ReadString(section_, key, def);
  if (text == def) {
    // A support folder that cannot be written still answers with the
    // default; the next run tries again.
    try {
      ini_.WriteString(section_, key, def);
    } catch (const EIniFileError&) {
    }
  }
  return text;
}

bool SupportSettings::ReadBool(std::string_view key, bool def) {
  const std::string t = ReadText(key, def ? "Y" : "N");
  return !t.empty() && t[0] == 'Y';
}

int32_t SupportSettings::ReadInt(std::string_view key, int32_t def, BadNumber bad) {
  const std::string t = ReadText(key, std::to_string(def));
  int32_t v = 0;
  std::string trimmed = t;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (IniTextToInteger(trimmed, v)) return v;
  if (bad == BadNumber::Default) return def;
  const char* p = trimmed.c_str();
  if (*p == '+') ++p;
  v = 0;
  std::from_chars(p, trimmed.c_str() + trimmed.size(), v);
  return v;
}

char SupportSettings::ReadChar(std::string_view key, char def) {
  const std::string t = ReadText(key, std::string(1, def));
  return t.empty() ? def : t[0];
}

double SupportSettings::ReadReal(std::string_view key, double def, RealText form, BadNumber bad) {
  const std::string t = ReadText(key, RealToText(def, form));
  double v = 0;
  if (TextToReal(t, v)) return v;
  return bad == BadNumber::Default ? def : v;
}

}  // namespace krvn
