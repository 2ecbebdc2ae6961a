#include "files/drawing_password.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include "core/messages.h"
#include "files/password_dialog.h"

namespace krvn {

namespace {

PasswordAsker& Asker() {
  static PasswordAsker asker;
  return asker;
}

PasswordPromptAsker& PromptAsker() {
  static PasswordPromptAsker asker;
  return asker;
}

// The header keeps its text fields up to their first zero byte, so salt
// and digest are written in a 64-character alphabet: 3 characters of salt
// (18 bits), 7 of digest (42 bits).
constexpr size_t kSaltChars = 3;
constexpr size_t kDigestChars = 7;
static_assert(1 + kSaltChars + kDigestChars == kSavevarDrawingPasswordWidth);
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Digest(const std::string& salt, const std::string& password) {
  const QByteArray domain("krvnwin drawing password");
  QByteArray h = QCryptographicHash::hash(domain + QByteArray(salt.data(), static_cast<qsizetype>(salt.size())) +
                                              QByteArray(password.data(), static_cast<qsizetype>(password.size())),
                                          QCryptographicHash::Sha256);
  // Stretched so that trying the short passwords one by one costs time.
  for (int i = 1; i < kPasswordRounds; ++i) h = QCryptographicHash::hash(h + domain, QCryptographicHash::Sha256);
  std::string out;
  for (size_t i = 0; i < kDigestChars; ++i) out += kAlphabet[static_cast<unsigned char>(h[static_cast<qsizetype>(i)]) & 63];
  return out;
}

std::string WithSalt(const std::string& salt, const std::string& password) {
  return std::string(1, kPasswordDigestMark) + salt + Digest(salt, password);
}

// Compares without stopping at the first difference.
bool SameBytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string PasswordDigestOf(const std::string& password) {
  if (password.empty()) return {};
  std::string salt(kSaltChars, 'A');
  for (char& c : salt) c = kAlphabet[QRandomGenerator::system()->bounded(64)];
  return WithSalt(salt, password);
}

bool IsPasswordDigest(const std::string& stored) {
  return stored.size() == kSavevarDrawingPasswordWidth && stored[0] == kPasswordDigestMark;
}

bool PasswordMatches(const std::string& stored, const std::string& answer) {
  if (!IsPasswordDigest(stored)) return SameBytes(stored, answer);
  return SameBytes(stored, WithSalt(stored.substr(1, kSaltChars), answer));
}

void SetDrawingPassword(const std::string& password) { SetSavevarDrawingPassword(PasswordDigestOf(password)); }

void ProtectStoredPassword(SavevarRecord& s) {
  const std::string stored = DrawingPasswordOf(s);
  if (stored.empty() || IsPasswordDigest(stored)) return;
  s.SetShortString(kSavevarDrawingPassword, kSavevarDrawingPasswordWidth, PasswordDigestOf(stored));
}

bool AskPassword(const std::string& caption, const std::string& prompt, int maxLength, std::string& answer) {
  return AskPassword(caption, prompt, std::string(), maxLength, answer);
}

bool AskPassword(const std::string& caption, const std::string& label, const std::string& hint, int maxLength,
                 std::string& answer) {
  bool given = false;
  if (PromptAsker()) {
    given = PromptAsker()(PasswordPrompt{caption, label, hint, maxLength}, answer);
  } else if (Asker()) {
    answer.clear();
    given = Asker()(caption, label, maxLength, answer);
  } else {
    given = RunPasswordPrompt(caption, label, hint, maxLength, answer);
  }
  if (static_cast<int>(answer.size()) > maxLength) answer.resize(static_cast<size_t>(maxLength));
  return given;
}

void SetPasswordPromptAsker(PasswordPromptAsker asker) { PromptAsker() = std::move(asker); }

void SetPasswordAsker(PasswordAsker asker) { Asker() = std::move(asker); }

bool AskForPassword(const std::string& stored, const std::string& prompt, int maxLength) {
  if (stored.empty()) return true;
  for (int tries = 0; tries < 3; ++tries) {
    std::string answer;
    if (AskPassword(msg_get(kMsgPasswordCaption), prompt, maxLength, answer) && PasswordMatches(stored, answer)) return true;
  }
  return false;
}

}  // namespace krvn
