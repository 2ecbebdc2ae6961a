#include "plotting/pdf/pdf_security.h"

#include <algorithm>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "files/drawing_password.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "plotting/pdf/pdf_dialogs.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

PdfPermissionsAsker& PermissionsAsker() {
  static PdfPermissionsAsker asker;
  return asker;
}
void ResetPdfSecurity() { PermissionsAsker() = nullptr; }
KRVN_GLOBAL_RESET(&ResetPdfSecurity);

// Message numbers of the prompts.
constexpr int32_t kLblUser = 6803, kLblOwner = 6804, kHintNewUser = 6805, kHintNewOwner = 6806;
constexpr int32_t kHintConfirmUser = 6809, kHintConfirmOwner = 6810, kHintMismatch = 6811, kLblMismatch = 6812;
constexpr int32_t kHintOpenUser = 6815, kHintOpenOwner = 6816, kHintAlsoUser = 6817, kHintEmptyUser = 6818;
constexpr int32_t kHintEmptyOwner = 6819, kHintOwnerEqualsUser = 6820, kMsgDifferent = 6821, kMsgRetype = 6822;
constexpr int32_t kTitleConfirmUser = 6823, kTitleConfirmOwner = 6824, kLblConfirmUser = 6825;
constexpr int32_t kLblConfirmOwner = 6826, kMsgOwnerRetype = 6827, kHintUserEqualsOwner = 6799;

std::string PdfMsg(int32_t n) { return msg_get(n); }

bool AskPdfPassword(int32_t title, const std::string& label, const std::string& hint, std::string& entry) {
  entry.clear();
  return AskPassword(PdfMsg(title), label, hint, kPdfPasswordMax, entry);
}

std::string KitCode(const PdfKitDocument& doc) { return std::to_string(doc.LastErrorCode()); }

void WipeSecret(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

bool OwnerLevel(int check) { return check == 2 || check == 3; }

// A restricted file opened with its user password: the owner password is
// asked. When the owner password is empty, any other non-empty entry will
// do as the new one; otherwise the entry must be the owner password.
bool AskOwnerOfRestricted(PdfKitDocument& doc, PdfPasswords& pw, int32_t emptyLabel, int32_t emptyHint,
                          bool differFromUser) {
  std::string entry;
  if (OwnerLevel(doc.CheckPassword(std::string()))) {
    std::string label = PdfMsg(kLblOwner), hint = PdfMsg(kHintEmptyOwner);
    for (;;) {
      if (!AskPdfPassword(kMsgPdfOwnerTitle, label, hint, entry)) return false;
      if (entry.empty()) continue;
      if (differFromUser && SameTextIgnoringCase(entry, pw.userPassword)) {
        label = PdfMsg(emptyLabel);
        hint = PdfMsg(emptyHint);
        continue;
      }
      pw.password = entry;
      WipeSecret(entry);
      return true;
    }
  }
  std::string label = PdfMsg(kLblOwner), hint = PdfMsg(kHintOpenOwner);
  for (;;) {
    if (!AskPdfPassword(kMsgPdfOwnerTitle, label, hint, entry)) return false;
    if (OwnerLevel(doc.CheckPassword(entry))) break;
    label = PdfMsg(kMsgOwnerRetype);
    hint = PdfMsg(kMsgPdfNotOwner);
  }
  pw.password = entry;
  pw.ownerObtained = true;
  WipeSecret(entry);
  return true;
}

bool OpenWithoutPassword(PdfKitDocument& doc, const std::string& native, bool checkPermissions,
                         PdfPasswords& pw, int kind) {
  if (!checkPermissions) return true;
  PdfAnalysis a;
  if (!doc.Analyse(native, std::string(), a)) {
    ReportPdfError(kMsgPdfAnalyseFailed, KitCode(doc));
    return false;
  }
  if (a.item13 != "User" || a.item22 != "3") return true;
  if (!PermissionAllowed(doc, kind)) return false;
  if (!doc.LoadFromFile(native, pw.userPassword)) {
    ReportPdfError(kMsgPdfLoadFailed, KitCode(doc));
    return false;
  }
  return AskOwnerOfRestricted(doc, pw, kMsgDifferent, kHintOwnerEqualsUser, false);
}

// With ask user password: the user password of a file opened with its
// owner password, which must differ from it and open the file.
bool AskUserAfterOwner(PdfKitDocument& doc, const std::string& native, PdfPasswords& pw) {
  std::string label = PdfMsg(kLblUser), hint = PdfMsg(kHintAlsoUser), entry;
  for (;;) {
    if (!AskPdfPassword(kMsgPdfUserTitle, label, hint, entry)) return false;
    if (SameTextIgnoringCase(entry, pw.password)) {
      hint = PdfMsg(kHintUserEqualsOwner);
      continue;
    }
    if (doc.LoadFromFile(native, entry)) break;
    if (doc.LastErrorCode() == kPdfErrPasswordNeeded) {
      label = PdfMsg(kMsgPdfWrongPassword);
      hint = PdfMsg(kMsgRetype);
    } else {
      ReportPdfError(kMsgPdfAnalyseFailed, KitCode(doc));
    }
  }
  pw.userPassword = entry;
  WipeSecret(entry);
  return true;
}

}  // namespace

PdfPasswords::~PdfPasswords() {
  WipeSecret(password);
  WipeSecret(userPassword);
}

std::string PdfNativePath(const std::string& file) { return platform::ToNativePath(file); }

void ReportPdfError(int32_t message, const std::string& detail) {
  platform::ShowMessageDialog(PdfMsg(message) + "\n" + detail, platform::kMtError, platform::kMbOK);
}

bool PermissionAllowed(const PdfKitDocument& doc, int kind) {
  if (kind == 0) return true;
  if (kind == 3) {
    const int q = doc.PermissionQuery(3);
    return q == 5 || q == 10;
  }
  if (kind >= 4 && kind <= 9) return doc.PermissionQuery(kind) == 5;
  return false;
}

bool OpenPdfForUse(const std::string& file, bool checkPermissions, bool askUserPassword, PdfPasswords& pw,
                   int kind) {
  const std::string native = PdfNativePath(file);
  PdfKitDocument doc;
  if (doc.LoadFromFile(native, std::string())) return OpenWithoutPassword(doc, native, checkPermissions, pw, kind);
  if (doc.LastErrorCode() != kPdfErrPasswordNeeded) {
    ReportPdfError(kMsgPdfAnalyseFailed, KitCode(doc));
    return false;
  }
  std::string label = PdfMsg(kLblUser), hint = PdfMsg(kHintOpenUser), entry;
  for (;;) {
    if (!AskPdfPassword(kMsgPdfUserTitle, label, hint, entry)) return false;
    pw.userPassword = entry;
    PdfAnalysis a;
    if (!doc.Analyse(native, entry, a)) {
      if (doc.LastErrorCode() == kPdfErrPasswordNeeded) {
        label = PdfMsg(kMsgPdfWrongPassword);
        hint = PdfMsg(kMsgRetype);
      } else {
        ReportPdfError(kMsgPdfAnalyseFailed, KitCode(doc));
      }
      continue;
    }
    if (a.item13 == "Owner" && a.item21 == "3" && a.item41 == "2" && a.item42 == "3") {
      pw.password = entry;
      pw.ownerObtained = true;
      WipeSecret(pw.userPassword);
      pw.passwordNeeded = true;
      WipeSecret(entry);
      return !askUserPassword || AskUserAfterOwner(doc, native, pw);
    }
    WipeSecret(entry);
    pw.passwordNeeded = true;
    if (checkPermissions && a.item13 == "User" && a.item21 == "3" && a.item42 == "2") {
      if (!doc.LoadFromFile(native, pw.userPassword)) {
        ReportPdfError(kMsgPdfLoadFailed, KitCode(doc));
        return false;
      }
      if (PermissionAllowed(doc, kind)) return AskOwnerOfRestricted(doc, pw, kMsgDifferent, kHintOwnerEqualsUser, true);
    }
    return true;
  }
}

bool IsPdfPasswordProtected(const std::string& file) {
  PdfKitDocument doc;
  if (doc.LoadFromFile(PdfNativePath(file), std::string())) return false;
  if (doc.LastErrorCode() == kPdfErrPasswordNeeded) return true;
  ReportPdfError(kMsgPdfAnalyseFailed, KitCode(doc));
  return false;
}

bool IsPdfRestricted(const std::string& file, const std::string& password) {
  const std::string native = PdfNativePath(file);
  PdfKitDocument doc;
  PdfAnalysis a;
  if (doc.Analyse(native, std::string(), a)) return a.item13 == "User" && a.item21 == "2" && a.item42 == "2";
  if (doc.LastErrorCode() == kPdfErrPasswordNeeded && !password.empty() && doc.Analyse(native, password, a))
    return a.item13 == "User" && a.item21 == "3" && a.item42 == "2";
  ReportPdfError(kMsgPdfAnalyseFailed, KitCode(doc));
  return false;
}

namespace {

// The new password and its confirmation, compared exactly.
bool AskNewPassword(std::string& out, const std::string& other, int32_t title, int32_t label, int32_t hint,
                    int32_t emptyHint, int32_t emptyTail, int32_t equalHint, int32_t confirmTitle,
                    int32_t confirmLabel, int32_t confirmHint) {
  std::string entry, confirm;
  std::string h = PdfMsg(hint);
  for (;;) {
    if (!AskPdfPassword(title, PdfMsg(label), h, entry)) return false;
    if (entry.empty()) {
      h = PdfMsg(emptyHint) + " " + PdfMsg(emptyTail);
      continue;
    }
    if (!other.empty() && entry == other) {
      h = PdfMsg(equalHint) + " " + PdfMsg(kMsgDifferent);
      continue;
    }
    break;
  }
  std::string cl = PdfMsg(confirmLabel), ch = PdfMsg(confirmHint);
  for (;;) {
    if (!AskPdfPassword(confirmTitle, cl, ch, confirm)) {
      WipeSecret(entry);
      return false;
    }
    if (confirm == entry) break;
    cl = PdfMsg(kLblMismatch);
    ch = PdfMsg(kHintMismatch);
  }
  out = entry;
  WipeSecret(entry);
  WipeSecret(confirm);
  return true;
}

}  // namespace

bool AskNewUserPassword(std::string& newPassword, const std::string& other) {
  return AskNewPassword(newPassword, other, kMsgPdfUserTitle, kLblUser, kHintNewUser, kHintEmptyUser, kMsgRetype,
                        kHintUserEqualsOwner, kTitleConfirmUser, kLblConfirmUser, kHintConfirmUser);
}

bool AskNewOwnerPassword(std::string& newPassword, const std::string& other) {
  return AskNewPassword(newPassword, other, kMsgPdfOwnerTitle, kLblOwner, kHintNewOwner, kHintEmptyOwner,
                        kMsgOwnerRetype, kHintOwnerEqualsUser, kTitleConfirmOwner, kLblConfirmOwner,
                        kHintConfirmOwner);
}

bool SecurePdfFile(const std::string& file, const PdfDisableFlags& disable) {
  PdfPasswords pw;
  if (!OpenPdfForUse(file, true, true, pw, 0)) {
    ReportPdfError(kMsgPdfCannotSecure, file);
    return false;
  }
  std::string newUser, newOwner;
  if (!pw.passwordNeeded && pw.userPassword.empty() && !AskNewUserPassword(newUser, pw.password)) return false;
  if (!pw.ownerObtained && pw.password.empty() &&
      !AskNewOwnerPassword(newOwner, newUser.empty() ? pw.userPassword : newUser)) {
    WipeSecret(newUser);
    return false;
  }
  const std::string native = PdfNativePath(file);
  PdfKitDocument doc;
  // The owner password, when obtained, is what allows the security to change.
  if (!doc.LoadFromFile(native, pw.ownerObtained ? pw.password : pw.userPassword)) {
    ReportPdfError(kMsgPdfLoadFailed, KitCode(doc));
    return false;
  }
  PdfPermissionFlags allowed{};
  for (size_t i = 0; i < allowed.size(); ++i) allowed[i] = !disable[i];
  const int permissions = PdfKitDocument::EncodePermissions(allowed);
  if (doc.PermissionQuery(0) == 1 && !doc.CanChangeSecurity()) {
    ReportPdfError(kMsgPdfSecurityLocked, std::string());
    return false;
  }
  if (!newUser.empty()) pw.userPassword = newUser;
  if (!newOwner.empty()) pw.password = newOwner;
  WipeSecret(newUser);
  WipeSecret(newOwner);
  if (!doc.Encrypt(pw.password, pw.userPassword, kPdfStrengthAes256, permissions)) {
    ReportPdfError(kMsgPdfEncryptFailed, KitCode(doc));
    return false;
  }
  if (!doc.SaveToFile(native)) {
    ReportPdfError(kMsgPdfSaveFailed, file);
    return false;
  }
  PermissionSummary(file, disable);
  return true;
}

bool SetPdfPasswords(const std::string& owner, const std::string& user, const std::string& file) {
  const std::string native = PdfNativePath(file);
  PdfKitDocument doc;
  if (!doc.LoadFromFile(native, std::string())) {
    ReportPdfError(kMsgPdfLoadFailed, KitCode(doc));
    return false;
  }
  const PdfPermissionFlags all{true, true, true, true, true, true, true, true};
  if (!doc.Encrypt(owner, user, kPdfStrengthAes256, PdfKitDocument::EncodePermissions(all))) {
    ReportPdfError(kMsgPdfEncryptFailed, KitCode(doc));
    return false;
  }
  if (!doc.SaveToFile(native)) {
    ReportPdfError(kMsgPdfSaveFailed, file);
    return false;
  }
  return true;
}

void PermissionSummary(const std::string& file, const PdfDisableFlags& d) {
  const auto flag = [](bool on) { return PdfMsg(on ? kMsgPdfFlagOn : kMsgPdfFlagOff); };
  const size_t slash = file.find_last_of("\\/");
  std::string text = PdfMsg(kMsgPdfSecured) + (slash == std::string::npos ? file : file.substr(slash + 1)) + "\n\n";
  // Print, print full, copy, copy access, change, annotate, fill, assemble;
  // page extraction is always withheld.
  const std::pair<int32_t, bool> lines[] = {{6765, d[0]}, {6785, d[7]}, {6766, d[1]}, {6779, d[5]}, {6767, d[2]},
                                            {6768, d[3]}, {6777, d[4]}, {6778, d[6]}, {6780, true}};
  for (const auto& [message, on] : lines) text += PdfMsg(message) + flag(on) + "\n";
  platform::ShowMessageDialog(text, platform::kMtInformation, platform::kMbOK);
}

void SetPdfPermissionsAsker(PdfPermissionsAsker asker) { PermissionsAsker() = std::move(asker); }

bool AskPdfFiles(int32_t titleMessage, std::vector<std::string>& files) {
  DrawingFileDialog d;
  d.multiSelect = true;
  d.title = PdfMsg(titleMessage);
  d.filter = PdfMsg(kMsgPdfFilter);
  d.defaultExt = PdfMsg(kMsgPdfDefaultExt);
  d.folder = GetPathFolder(PATH_SAVEASPDF, false);
  int filterIndex = 1;
  files.clear();
  if (!RunDrawingFileDialog(d, files, filterIndex) || files.empty()) return false;
  SetPathFolder(files.front(), PATH_SAVEASPDF, false);
  return true;
}

void SecurePdfFilesCommand() {
  std::vector<std::string> files;
  if (!AskPdfFiles(kMsgPdfSecureTitle, files)) return;
  PdfDisableFlags disable{};
  const bool confirmed = PermissionsAsker() ? PermissionsAsker()(disable) : AskPdfPermissions(disable);
  if (!confirmed) return;
  for (const std::string& f : files) SecurePdfFile(f, disable);
}

void PasswordPdfFilesCommand() {
  std::vector<std::string> files;
  if (!AskPdfFiles(kMsgPdfSecureTitle, files)) return;
  std::vector<std::string> open;
  for (const std::string& f : files)
    if (!IsPdfPasswordProtected(f)) open.push_back(f);
  std::vector<std::string> kept;
  for (const std::string& f : open)
    if (!IsPdfRestricted(f, std::string())) kept.push_back(f);
  if (kept.empty()) return;
  std::string password;
  // The confirmation must match exactly: a password differing in case
  // would lock the files with a text the user did not mean.
  if (!AskNewPassword(password, std::string(), kMsgPdfUserTitle, kLblUser, kHintNewUser, kHintEmptyUser, kMsgRetype,
                      kHintUserEqualsOwner, kTitleConfirmUser, kLblConfirmUser, kHintConfirmUser))
    return;
  for (const std::string& f : kept) SetPdfPasswords(password, password, f);
  WipeSecret(password);
}

}  // namespace krvn
