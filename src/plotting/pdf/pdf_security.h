// Opening protected PDF files for the PDF tools, and putting passwords and
// reader permissions on existing files. The dialogue with the user (which
// password is asked, with which label and hint, how often) is decided here;
// the PDF kit (platform/pdf_kit) reads and writes the files and answers in
// its own numbers, whose table is in its header. Passwords are at most 81
// characters; they are never written to the error line, a log, the INI
// files or the undo buffer. Paths are program paths.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pdf_kit/pdf_kit.h"

namespace krvn {

inline constexpr int kPdfPasswordMax = 81;

// The eight flags of the tools, each meaning "disable": print, copy,
// change, annotate, fill, copy access, assemble, print full.
using PdfDisableFlags = std::array<bool, 8>;

struct PdfPasswords {
  bool ownerObtained = false;
  bool passwordNeeded = false;
  std::string password;      // the owner password when obtained
  std::string userPassword;
  ~PdfPasswords();
};

std::string PdfNativePath(const std::string& file);
// The message dialog of the tools: text, a line end and the detail.
void ReportPdfError(int32_t message, const std::string& detail);

bool OpenPdfForUse(const std::string& file, bool checkPermissions, bool askUserPassword, PdfPasswords& pw,
                   int permissionKind);
bool IsPdfPasswordProtected(const std::string& file);
bool IsPdfRestricted(const std::string& file, const std::string& password);
bool PermissionAllowed(const PdfKitDocument& doc, int kind);
bool AskNewUserPassword(std::string& newPassword, const std::string& other);
bool AskNewOwnerPassword(std::string& newPassword, const std::string& other);
bool SecurePdfFile(const std::string& file, const PdfDisableFlags& disable);
bool SetPdfPasswords(const std::string& owner, const std::string& user, const std::string& file);
void PermissionSummary(const std::string& file, const PdfDisableFlags& disable);
// The permissions dialog, asked by SecurePdfFilesCommand: true and the
// flags when confirmed with its OK button. Tests replace it.
using PdfPermissionsAsker = std::function<bool(PdfDisableFlags& disable)>;
void SetPdfPermissionsAsker(PdfPermissionsAsker asker);
void SecurePdfFilesCommand();
void PasswordPdfFilesCommand();
// The open dialog of the tools for several existing PDF files; the folder
// chosen is remembered in the folder table. False when cancelled.
bool AskPdfFiles(int32_t titleMessage, std::vector<std::string>& files);

// Message numbers.
inline constexpr int32_t kMsgPdfFilter = 6725;
inline constexpr int32_t kMsgPdfDefaultExt = 6726;
inline constexpr int32_t kMsgPdfSecureTitle = 6773;
inline constexpr int32_t kMsgPdfWrongPassword = 6787;
inline constexpr int32_t kMsgPdfNotOwner = 6788;
inline constexpr int32_t kMsgPdfLoadFailed = 6789;
inline constexpr int32_t kMsgPdfAnalyseFailed = 6791;
inline constexpr int32_t kMsgPdfFlagOff = 6792;
inline constexpr int32_t kMsgPdfFlagOn = 6793;
inline constexpr int32_t kMsgPdfSecured = 6794;
inline constexpr int32_t kMsgPdfSaveFailed = 6795;
inline constexpr int32_t kMsgPdfEncryptFailed = 6796;
inline constexpr int32_t kMsgPdfSecurityLocked = 6797;
inline constexpr int32_t kMsgPdfCannotSecure = 6798;
inline constexpr int32_t kMsgPdfUserTitle = 6813;
inline constexpr int32_t kMsgPdfOwnerTitle = 6814;

}  // namespace krvn
