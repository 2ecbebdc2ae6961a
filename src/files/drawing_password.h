// The drawing password: the header's short field that a drawing must be
// opened, imported or bound with.
//
//   record   offset  type          name
//   Savevar  4188    string[11]    the drawing password (the extended text
//                                  block's field of that width; empty: none)
//
// The field never holds the password itself. A password set here is kept as
// a stretched, salted digest that fills the same 11 characters:
//
//   char 0       kPasswordDigestMark (0x01, which no typed password holds)
//   chars 1-3    salt, random per password
//   chars 4-10   SHA-256 iterated kPasswordRounds times over (domain text,
//                salt, password): its first 7 bytes, 6 bits each
//
// Salt and digest use the 64 characters A-Z, a-z, 0-9, "+" and "/": the
// header stores its text fields up to their first zero byte.
//
// Drawings written before carry the password as plain text; they are still
// opened (compared exactly as stored) and the open replaces the plain text by
// its digest, so the next save writes no clear password. Neither form is ever
// logged, shown or written anywhere else.
#pragma once

#include <functional>
#include <string>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_STRING(Savevar, DrawingPassword, 4188, 11)

inline constexpr char kPasswordDigestMark = '\x01';
inline constexpr int kPasswordRounds = 4096;

inline std::string DrawingPasswordOf(const SavevarRecord& s) {
  return s.ShortString(kSavevarDrawingPassword, kSavevarDrawingPasswordWidth);
}

// The stored form of a typed password: empty for empty, else the digest.
std::string PasswordDigestOf(const std::string& password);
// Whether a stored field holds the digest form (else plain text of old files).
bool IsPasswordDigest(const std::string& stored);
// Whether an answer opens a stored field of either form.
bool PasswordMatches(const std::string& stored, const std::string& answer);
// Sets the active drawing's password (empty removes it), as a digest.
void SetDrawingPassword(const std::string& password);
// An old file's plain-text field becomes its digest; other fields stay.
void ProtectStoredPassword(SavevarRecord& s);

// Message numbers of the password questions.
inline constexpr int32_t kMsgPasswordCaption = 6497;
inline constexpr int32_t kMsgPasswordOpen = 279;
inline constexpr int32_t kMsgPasswordBind = 6494;
inline constexpr int32_t kMsgPasswordImport = 6495;
inline constexpr int32_t kMsgPasswordLayerSet = 6496;

// The password dialog: false when cancelled. Tests and the headless program
// replace it; without a window system it answers as cancelled.
using PasswordAsker = std::function<bool(const std::string& caption, const std::string& prompt, int maxLength,
                                         std::string& answer)>;
bool AskPassword(const std::string& caption, const std::string& prompt, int maxLength, std::string& answer);
// The prompt with its hint line. With the prefill switches of
// files/password_dialog.h set, the prompt starts with answer's text.
bool AskPassword(const std::string& caption, const std::string& label, const std::string& hint, int maxLength,
                 std::string& answer);
// nullptr restores the window-system dialog.
void SetPasswordAsker(PasswordAsker asker);
// An asker that sees the whole prompt, hint included; it takes precedence
// over the one above. answer holds the caller's text on entry.
struct PasswordPrompt {
  std::string caption, label, hint;
  int maxLength;
};
using PasswordPromptAsker = std::function<bool(const PasswordPrompt& prompt, std::string& answer)>;
void SetPasswordPromptAsker(PasswordPromptAsker asker);

// Up to three tries until an answer opens the stored field; a cancelled try
// counts as a failed one. True at once for an empty stored field.
bool AskForPassword(const std::string& stored, const std::string& prompt, int maxLength);

}  // namespace krvn
