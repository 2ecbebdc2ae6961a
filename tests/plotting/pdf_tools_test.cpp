// The PDF tools over files the tests make themselves (QPdfWriter, then qpdf
// for the protected ones): the kit's answers to qpdf's security data, the
// password dialogue, securing and passwords, merging and the image overlay,
// each checked with qpdf, pdfinfo and pdftoppm as an outside reader would.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "files/drawing_password.h"
#include "platform/dialogs.h"
#include "platform/pdf_kit/pdf_kit.h"
#include "plotting/pdf/pdf_file_tools.h"
#include "plotting/pdf/pdf_page_images.h"
#include "plotting/pdf/pdf_security.h"
#include "shell/drawing_windows.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

struct Run {
  int code;
  std::string out;
};

Run Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Letter pages, white, with a little text so that pages carry content.
void MakePdf(const std::string& file, int pages) {
  QPdfWriter w(QString::fromStdString(file));
  w.setPageSize(QPageSize(QPageSize::Letter));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  w.setResolution(72);
  QPainter p(&w);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) w.newPage();
    p.drawText(QPointF(40, 40), QStringLiteral("page %1").arg(i + 1));
  }
}

void Encrypt(const std::string& in, const std::string& out, const std::string& user, const std::string& owner,
             QStringList restrictions = {}) {
  QStringList args{"--encrypt", QString::fromStdString(user), QString::fromStdString(owner), "256"};
  args << restrictions << "--" << QString::fromStdString(in) << QString::fromStdString(out);
  ASSERT_EQ(Tool("qpdf", args).code, 0);
}

// Messages the tests read back get texts of their own number.
const std::vector<int> kShownMessages = {6787, 6788, 6799, 6803, 6804, 6812, 6815, 6816, 6817, 6818, 6819,
                                         6820, 6821, 6822, 6825, 6827, 6828, 6791, 6789, 6795, 7073, 6742, 6729,
                                         6730, 6731, 6732, 6733, 6728};

class PdfToolsTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
    std::map<int, std::string> texts;
    for (int n : kShownMessages) texts[n] = "M" + std::to_string(n);
    texts[6728] = " - Page ";
    texts[6729] = "BMP";
    texts[6730] = "GIF";
    texts[6731] = "JPG";
    texts[6732] = "PNG";
    texts[6733] = "TIF";
    setMessageTexts("KrvnWin.Msg", texts);
    dir = nativePath("pdf/");
    std::filesystem::create_directories(dir);
    MakePdf(dir + "plain.pdf", 2);
    Encrypt(dir + "plain.pdf", dir + "open.pdf", "u1", "o1");
    Encrypt(dir + "plain.pdf", dir + "restricted.pdf", "", "o2", {"--print=none", "--extract=n"});
    SetPasswordPromptAsker([this](const PasswordPrompt& p, std::string& answer) {
      prompts.push_back(p);
      if (answers.empty() || !answers.front()) {
        if (!answers.empty()) answers.pop_front();
        answer.clear();
        return false;
      }
      answer = *answers.front();
      answers.pop_front();
      return true;
    });
  }
  void TearDown() override {
    SetPasswordPromptAsker(nullptr);
    SetDrawingFileDialogHandler(nullptr);
    KrvnTest::TearDown();
  }
  void Answer(std::initializer_list<std::optional<std::string>> list) { answers.assign(list.begin(), list.end()); }
  void ChooseFiles(std::vector<std::vector<std::string>> choices) {
    SetDrawingFileDialogHandler([choices, n = size_t{0}](const DrawingFileDialog&, std::vector<std::string>& names,
                                                         int& index) mutable {
      if (n >= choices.size()) return false;
      names = choices[n++];
      index = 1;
      return !names.empty();
    });
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const PasswordPrompt& p : prompts) out.push_back(p.label);
    return out;
  }
  std::vector<std::string> hints() const {
    std::vector<std::string> out;
    for (const PasswordPrompt& p : prompts) out.push_back(p.hint);
    return out;
  }
  bool Shown(int message) const {
    for (const DialogCall& d : dialogs)
      if (d.text.rfind(msg_get(message), 0) == 0) return true;
    return false;
  }

  std::string dir;
  std::deque<std::optional<std::string>> answers;
  std::vector<PasswordPrompt> prompts;
};

// The kit's numbers for each kind of file and password, as the table in its
// header gives them.
TEST_F(PdfToolsTest, KitAnswersInItsOwnNumbersForEachKindOfFile) {
  struct Case {
    const char* file;
    const char* password;
    int error;  // 0: loads
    const char *i13, *i21, *i22, *i41, *i42;
  };
  const Case cases[] = {
      {"plain.pdf", "", 0, "", "1", "1", "1", "1"},
      {"open.pdf", "", kPdfErrPasswordNeeded, "", "", "", "", ""},
      {"open.pdf", "wrong", kPdfErrPasswordNeeded, "", "", "", "", ""},
      {"open.pdf", "u1", 0, "User", "3", "1", "2", "3"},
      {"open.pdf", "o1", 0, "Owner", "3", "1", "2", "3"},
      {"restricted.pdf", "", 0, "User", "2", "3", "1", "2"},
      {"restricted.pdf", "o2", 0, "Owner", "3", "3", "1", "3"},
      {"missing.pdf", "", kPdfErrCannotRead, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.password);
    PdfKitDocument doc;
    PdfAnalysis a;
    const bool ok = doc.Analyse(dir + c.file, c.password, a);
    EXPECT_EQ(ok, c.error == 0);
    EXPECT_EQ(doc.LastErrorCode(), c.error);
    EXPECT_EQ(doc.LoadFromFile(dir + c.file, c.password), c.error == 0 ? 1 : 0);
    if (!ok) continue;
    EXPECT_EQ((std::vector<std::string>{a.item13, a.item21, a.item22, a.item41, a.item42}),
              (std::vector<std::string>{c.i13, c.i21, c.i22, c.i41, c.i42}));
  }
  PdfKitDocument open;
  ASSERT_EQ(open.LoadFromFile(dir + "open.pdf", "u1"), 1);
  EXPECT_EQ(open.CheckPassword("u1"), 1);
  EXPECT_EQ(open.CheckPassword("o1"), 2);
  EXPECT_EQ(open.CheckPassword("x"), 0);
  EXPECT_FALSE(open.CanChangeSecurity());
  PdfKitDocument restricted;
  ASSERT_EQ(restricted.LoadFromFile(dir + "restricted.pdf", ""), 1);
  EXPECT_EQ(restricted.PermissionQuery(0), 1);
  EXPECT_EQ(restricted.PermissionQuery(3), 0);
  EXPECT_EQ(restricted.PermissionQuery(5), 0);
  EXPECT_EQ(restricted.PermissionQuery(4), 5);
  EXPECT_FALSE(PermissionAllowed(restricted, 3));
  EXPECT_TRUE(PermissionAllowed(restricted, 0));
  EXPECT_TRUE(PermissionAllowed(restricted, 9));
  EXPECT_FALSE(PermissionAllowed(restricted, 2));
}

TEST_F(PdfToolsTest, DamagedAndTruncatedFilesAreRefusedWithTheirCode) {
  const std::string whole = Bytes(dir + "plain.pdf");
  std::ofstream(dir + "half.pdf", std::ios::binary) << whole.substr(0, whole.size() / 3);
  std::ofstream(dir + "text.pdf", std::ios::binary) << "no pdf here";
  for (const char* f : {"half.pdf", "text.pdf"}) {
    SCOPED_TRACE(f);
    PdfKitDocument doc;
    EXPECT_EQ(doc.LoadFromFile(dir + f, ""), 0);
    EXPECT_EQ(doc.LastErrorCode(), kPdfErrDamaged);
    PdfPasswords pw;
    dialogs.clear();
    EXPECT_FALSE(OpenPdfForUse(dir + f, true, false, pw, 0));
    EXPECT_TRUE(Shown(kMsgPdfAnalyseFailed));
    EXPECT_TRUE(prompts.empty());
  }
}

// A file with an open password: asked again with the wrong-password label
// until the right one; then its first page renders at 150 dpi to a PNG of
// the page's size at that resolution.
TEST_F(PdfToolsTest, OpenPasswordIsAskedUntilRightAndThePageRenders) {
  PdfPasswords pw;
  Answer({"bad", "U1", "u1"});
  EXPECT_TRUE(OpenPdfForUse(dir + "open.pdf", true, false, pw, 0));
  EXPECT_EQ(labels(), (std::vector<std::string>{"M6803", "M6787", "M6787"}));
  EXPECT_EQ(hints().front(), "M6815");
  EXPECT_TRUE(pw.passwordNeeded);
  EXPECT_FALSE(pw.ownerObtained);
  EXPECT_EQ(pw.userPassword, "u1");

  prompts.clear();
  Answer({"u1"});
  const std::string png = dir + "page1.png";
  ASSERT_TRUE(RenderPdfPageToFile(png, dir + "open.pdf", 1, 5, 150));
  QImage image(QString::fromStdString(png));
  EXPECT_EQ(image.size(), QSize(1275, 1650));
  EXPECT_EQ(image.pixel(600, 1000) & 0xFFFFFF, 0xFFFFFFu);

  // A cancelled prompt ends without a message; a plain file asks nothing.
  prompts.clear();
  Answer({std::nullopt});
  PdfPasswords cancelled;
  EXPECT_FALSE(OpenPdfForUse(dir + "open.pdf", true, false, cancelled, 0));
  EXPECT_EQ(prompts.size(), 1u);
  prompts.clear();
  PdfPasswords plain;
  EXPECT_TRUE(OpenPdfForUse(dir + "plain.pdf", false, false, plain, 0));
  EXPECT_TRUE(OpenPdfForUse(dir + "plain.pdf", true, false, plain, 0));
  EXPECT_TRUE(prompts.empty());
  EXPECT_FALSE(plain.passwordNeeded);
}

// The owner password typed at the open prompt is taken as such; a
// restricted file asks for its owner password until the right one.
TEST_F(PdfToolsTest, OwnerPasswordsAreRecognisedAndAsked) {
  PdfPasswords owner;
  Answer({"o1"});
  EXPECT_TRUE(OpenPdfForUse(dir + "open.pdf", true, false, owner, 0));
  EXPECT_TRUE(owner.ownerObtained);
  EXPECT_EQ(owner.password, "o1");
  EXPECT_EQ(owner.userPassword, "");

  prompts.clear();
  PdfPasswords restricted;
  Answer({"u1", "o2"});
  EXPECT_TRUE(OpenPdfForUse(dir + "restricted.pdf", true, false, restricted, 0));
  EXPECT_EQ(labels(), (std::vector<std::string>{"M6804", "M6827"}));
  EXPECT_EQ(hints(), (std::vector<std::string>{"M6816", "M6788"}));
  EXPECT_TRUE(restricted.ownerObtained);
  EXPECT_EQ(restricted.password, "o2");
  // Without permission checks the restriction does not matter.
  prompts.clear();
  PdfPasswords unchecked;
  EXPECT_TRUE(OpenPdfForUse(dir + "restricted.pdf", false, false, unchecked, 0));
  EXPECT_TRUE(prompts.empty());
}

// Securing with print and copy disabled: new user and owner passwords are
// asked and confirmed; qpdf reads the restrictions back with the owner
// password and the file passes its check.
TEST_F(PdfToolsTest, SecuringWritesTheRestrictionsQpdfReadsBack) {
  const std::string file = dir + "plain.pdf";
  PdfDisableFlags disable{};
  disable[0] = true;  // print
  disable[1] = true;  // copy
  Answer({"", "usr", "usr", "usr", "own", "OWN", "own"});
  ASSERT_TRUE(SecurePdfFile(file, disable));
  const std::vector<std::string> h = hints();
  ASSERT_EQ(h.size(), 7u);
  EXPECT_EQ(h[1], "M6818 M6822");  // an empty user password is refused
  EXPECT_EQ(h[4], "M6820 M6821");  // an owner password equal to the user password
  EXPECT_EQ(labels()[6], "M6812");  // a confirmation differing in case
  EXPECT_EQ(Tool("qpdf", {"--check", "--password=own", QString::fromStdString(file)}).code, 0);
  const std::string shown = Tool("qpdf", {"--show-encryption", "--password=own", QString::fromStdString(file)}).out;
  EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
  EXPECT_NE(shown.find("print low resolution: not allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("modify other: allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
  EXPECT_EQ(Tool("qpdf", {"--check", "--password=usr", QString::fromStdString(file)}).code, 0);
  // The summary names every permission, page extraction always disabled.
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().kind, platform::kMtInformation);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3);
}

// One password for three files, of which one is already protected: the
// other two get it as user and owner password, the protected one stays as
// it was; the confirmation must match exactly.
TEST_F(PdfToolsTest, OnePasswordSecuresTheOpenFilesAndSkipsTheProtected) {
  std::filesystem::copy_file(dir + "plain.pdf", dir + "second.pdf");
  const std::string before = Bytes(dir + "open.pdf");
  ChooseFiles({{dir + "plain.pdf", dir + "open.pdf", dir + "second.pdf"}});
  Answer({"Secret", "secret", "Secret"});
  PasswordPdfFilesCommand();
  EXPECT_EQ(labels(), (std::vector<std::string>{"M6803", "M6825", "M6812"}));
  for (const char* f : {"plain.pdf", "second.pdf"}) {
    SCOPED_TRACE(f);
    const QString path = QString::fromStdString(dir + f);
    EXPECT_EQ(Tool("qpdf", {"--check", path}).code, 2);  // needs the password now
    EXPECT_EQ(Tool("qpdf", {"--check", "--password=Secret", path}).code, 0);
  }
  EXPECT_EQ(Bytes(dir + "open.pdf"), before);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(PdfToolsTest, MergeIsAllOrNothing) {
  MakePdf(dir + "three.pdf", 3);
  const std::string out = dir + "merged.pdf";
  // One of three needs a password: refused, nothing written.
  MergePdfFiles(out, {dir + "plain.pdf", dir + "open.pdf", dir + "three.pdf"});
  EXPECT_TRUE(Shown(kMsgPdfMergeRefused));
  EXPECT_FALSE(std::filesystem::exists(out));
  dialogs.clear();
  MergePdfFiles(out, {dir + "plain.pdf"});
  EXPECT_TRUE(Shown(kMsgPdfMergeRefused));
  EXPECT_FALSE(std::filesystem::exists(out));
  // Two open files: one file of five pages.
  MergePdfFiles(out, {dir + "plain.pdf", dir + "three.pdf"});
  const std::string info = Tool("pdfinfo", {QString::fromStdString(out)}).out;
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  // An existing output stays as it was when an input is damaged.
  const std::string merged = Bytes(out);
  std::ofstream(dir + "bad.pdf", std::ios::binary) << "%PDF-1.4 broken";
  dialogs.clear();
  MergePdfFiles(out, {dir + "plain.pdf", dir + "bad.pdf"});
  EXPECT_EQ(Bytes(out), merged);
}

// The merge command asks before it replaces an existing output; No asks for
// the output again.
TEST_F(PdfToolsTest, MergeCommandAsksBeforeReplacingAnOutput) {
  MakePdf(dir + "three.pdf", 3);
  std::filesystem::copy_file(dir + "three.pdf", dir + "out.pdf");
  ChooseFiles({{dir + "out.pdf"}, {dir + "out.pdf"}, {dir + "plain.pdf", dir + "three.pdf"}});
  dialogAnswers = {platform::kMrNo, platform::kMrYes};
  MergePdfFilesCommand();
  ASSERT_GE(dialogs.size(), 2u);
  const std::string info = Tool("pdfinfo", {QString::fromStdString(dir + "out.pdf")}).out;
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
}

// A red image over a white two-page file: both pages half red. An image
// file that is no image leaves the file as it was.
TEST_F(PdfToolsTest, OverlayBlendsTheImageOverEveryPage) {
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(dir + "red.png")));
  std::ofstream(dir + "fake.png", std::ios::binary) << "not an image";
  const std::string file = dir + "plain.pdf";
  const std::string before = Bytes(file);
  EXPECT_FALSE(OverlayImageOnPdf(file, dir + "fake.png"));
  EXPECT_TRUE(Shown(kMsgPdfImageAddFailed));
  EXPECT_EQ(Bytes(file), before);

  ASSERT_TRUE(OverlayImageOnPdf(file, dir + "red.png"));
  EXPECT_EQ(Tool("qpdf", {"--check", QString::fromStdString(file)}).code, 0);
  ASSERT_EQ(Tool("pdftoppm", {"-r", "20", "-png", QString::fromStdString(file), QString::fromStdString(dir + "p")})
                .code,
            0);
  for (const char* page : {"p-1.png", "p-2.png"}) {
    SCOPED_TRACE(page);
    QImage shot(QString::fromStdString(dir + page));
    ASSERT_FALSE(shot.isNull());
    const QColor c = shot.pixelColor(shot.width() / 2, shot.height() * 3 / 4);
    EXPECT_EQ(c.red(), 255);
    EXPECT_NEAR(c.green(), 128, 3);
    EXPECT_NEAR(c.blue(), 128, 3);
  }
}

TEST_F(PdfToolsTest, PageImageNamesTakeThePageAndResolution) {
  const std::string rendered = dir + "plan_dagmarker_3.png";
  std::ofstream(rendered) << "x";
  std::string path = rendered;
  ASSERT_TRUE(pdf_page_image_name(path, 3, 300));
  EXPECT_EQ(path, dir + "plan - Page 03 (300dpi).png");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(rendered));
  // Page 12 takes no leading zero; an existing name is replaced by default.
  std::ofstream(dir + "plan_dagmarker_12.png") << "new";
  std::ofstream(dir + "plan - Page 12 (300dpi).png") << "old";
  path = dir + "plan_dagmarker_12.png";
  ASSERT_TRUE(pdf_page_image_name(path, 12, 300));
  EXPECT_EQ(Bytes(dir + "plan - Page 12 (300dpi).png"), "new");
}

TEST_F(PdfToolsTest, PageCountAndImageSettings) {
  EXPECT_EQ(PdfPageCount(dir + "plain.pdf", ""), 2);
  EXPECT_EQ(PdfPageCount(dir + "open.pdf", "u1"), 2);
  EXPECT_EQ(PdfPageCount(dir + "open.pdf", ""), 0);
  EXPECT_TRUE(Shown(kMsgPdfLoadFailed));
  struct Case {
    uint8_t type, choice;
    int32_t custom, code, resolution;
    const char* ext;
  };
  const Case cases[] = {{1, 3, 150, 0, 300, ".bmp"}, {2, 0, 150, 6, 150, ".gif"}, {3, 6, 0, 1, 600, ".jpg"},
                        {4, 1, 0, 5, 100, ".png"},   {5, 2, 0, 7, 200, ".tif"},   {9, 2, 0, 0, 200, ".bmp"}};
  for (const Case& c : cases) {
    SetSavevarPdfImageType(c.type);
    SetSavevarPdfImageResolutionCode(c.choice);
    SetSavevarPdfImageResolution(c.custom);
    std::string ext;
    int32_t resolution = 0;
    EXPECT_EQ(PdfImageSettings(ext, resolution), c.code) << +c.type;
    EXPECT_EQ(resolution, c.resolution);
    EXPECT_EQ(ext, c.ext);
  }
}

// A page whose rendering would pass 2^28 pixels is refused, not rendered.
TEST_F(PdfToolsTest, OversizedRenderingIsRefused) {
  QImage image;
  std::string error;
  EXPECT_FALSE(PdfKitRenderPage(dir + "plain.pdf", "", 1, 2400, image, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(image.isNull());
  EXPECT_FALSE(PdfKitRenderPage(dir + "plain.pdf", "", 3, 72, image, error));
}

}  // namespace
}  // namespace krvn::test
