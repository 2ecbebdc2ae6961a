// The PDF kit: reading, securing, merging and stamping existing PDF files
// (qpdf) and drawing their pages (poppler). The tools above decide the
// dialogue with the user; this layer answers in the kit's own numbers so
// that their decisions read as the tools were designed:
//
//   kit number               meaning, taken from qpdf's security data
//   ----------------------   ----------------------------------------------
//   load result              1 loaded; else LastErrorCode():
//     error 404              a password is needed: the one given opens
//                            neither as user nor as owner
//     error 400              the file cannot be opened or read
//     error 402              not a PDF, or damaged beyond qpdf's repair
//     error 405              a security handler qpdf does not know
//     error 406              writing the output failed
//   analysis item 13         "Owner" when the password given matched the
//                            owner password, "User" when only the user
//                            password matched, "" when not encrypted
//   analysis item 21         "1" not encrypted, "2" encrypted and opened
//                            with an empty password, "3" opened with a
//                            typed password
//   analysis item 22         "3" when the file withholds any permission,
//                            "1" when it withholds none
//   analysis item 41         "2" when an open (user) password is set,
//                            "1" when the file opens without one
//   analysis item 42         "3" full access for the password given (owner
//                            matched, or nothing withheld), "2" restricted
//                            access, "1" not encrypted
//   password check 0..3      0 opens nothing, 1 the user password, 2 the
//                            owner password, 3 both (they are the same)
//   permission query 0       1 encrypted, 0 not
//   permission query 3       print: 5 full quality, 10 low quality only,
//                            0 not allowed
//   permission query 4..9    5 allowed, 0 not: 4 change, 5 copy, 6
//                            annotate, 7 fill forms, 8 copy for
//                            accessibility, 9 assemble
//   may change security      true when not encrypted or the owner
//                            password was given
//   strength 4               AES-256 (security handler revision 6)
//
// The eight permission flags, in the tools' order: print, copy, change,
// annotate, fill, copy access, assemble, print full. Passwords pass through
// here only as arguments: nothing is logged or kept after the document.
// Paths are native. Every save writes a temporary file beside the target and
// renames it over the target only once complete; the source of a loaded
// document stays readable until then.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtGui/QImage>

namespace krvn {

inline constexpr int kPdfKitOk = 1;
inline constexpr int kPdfErrPasswordNeeded = 404;
inline constexpr int kPdfErrCannotRead = 400;
inline constexpr int kPdfErrDamaged = 402;
inline constexpr int kPdfErrUnknownSecurity = 405;
inline constexpr int kPdfErrWrite = 406;
inline constexpr int kPdfStrengthAes256 = 4;
// Pages whose rendering would pass this many pixels are refused.
inline constexpr int64_t kPdfMaxRenderPixels = int64_t{1} << 28;

using PdfPermissionFlags = std::array<bool, 8>;  // allowed flags, in the order above

// The analysis items of a file opened with a password.
struct PdfAnalysis {
  std::string item13, item21, item22, item41, item42;
  const std::string& Item(int n) const;
};

class PdfKitDocument {
 public:
  PdfKitDocument();
  ~PdfKitDocument();
  PdfKitDocument(const PdfKitDocument&) = delete;
  PdfKitDocument& operator=(const PdfKitDocument&) = delete;

  // 1 when loaded; else 0 and LastErrorCode().
  int LoadFromFile(const std::string& path, const std::string& password);
  // Analyses a file without keeping it loaded; false: LastErrorCode().
  bool Analyse(const std::string& path, const std::string& password, PdfAnalysis& out);
  // Against the loaded document's file, 0..3.
  int CheckPassword(const std::string& password);
  int PermissionQuery(int kind) const;
  bool CanChangeSecurity() const;
  static int EncodePermissions(const PdfPermissionFlags& allowed);
  // Encryption for the next save; 1 on success.
  int Encrypt(const std::string& owner, const std::string& user, int strength, int permissions);
  // Draws the image over every page at the given opacity (0..1), stretched
  // over the page's box; 1 on success, 0 when the image is empty.
  int OverlayImage(const QImage& image, double opacity);
  // Writes the loaded document, streams compressed; 1 on success.
  int SaveToFile(const std::string& path);
  int PageCount() const;

  int LastErrorCode() const { return error_; }
  const std::string& LastErrorText() const { return errorText_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int error_ = 0;
  std::string errorText_;
};

// Appends every page of the inputs, in order, into one new file; the number
// of files merged (all or none: a failure writes nothing). error gets the
// kit's code of the failure.
int PdfKitMergeFiles(const std::vector<std::string>& inputs, const std::string& output, int& error);

// Poppler: page count, page size in points and rendering. The password is
// tried as owner and as user password. False with an error text on failure.
bool PdfKitPageCount(const std::string& path, const std::string& password, int& count, std::string& error);
bool PdfKitPageSize(const std::string& path, const std::string& password, int page, double& widthPt,
                    double& heightPt, std::string& error);
// Page from 1, at dpi dots per inch, on white.
bool PdfKitRenderPage(const std::string& path, const std::string& password, int page, int dpi, QImage& image,
                      std::string& error);

}  // namespace krvn
