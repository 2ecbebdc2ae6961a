#include "platform/pdf_kit/pdf_kit.h"

#include <cstdio>
#include <functional>
#include <locale>
#include <sstream>

#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <poppler-qt6.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

namespace krvn {

namespace {

int KitCodeOf(const QPDFExc& e) {
  switch (e.getErrorCode()) {
    case qpdf_e_password: return kPdfErrPasswordNeeded;
    case qpdf_e_system: return kPdfErrCannotRead;
    case qpdf_e_unsupported: return kPdfErrUnknownSecurity;
    default: return kPdfErrDamaged;
  }
}

std::unique_ptr<QPDF> NewQpdf() {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  return q;
}

// Loads path with password into q; 1, or the kit's error code.
int LoadInto(QPDF& q, const std::string& path, const std::string& password, std::string& text) {
  try {
    q.processFile(path.c_str(), password.c_str());
    // Damaged cross-reference data shows only once the pages are read.
    (void)QPDFPageDocumentHelper(q).getAllPages().size();
    return kPdfKitOk;
  } catch (const QPDFExc& e) {
    text = e.getMessageDetail();
    return KitCodeOf(e);
  } catch (const QPDFSystemError& e) {
    text = e.what();
    return kPdfErrCannotRead;
  } catch (const std::exception& e) {
    text = e.what();
    return kPdfErrDamaged;
  }
}

bool Withholds(QPDF& q) {
  return !(q.allowAccessibility() && q.allowExtractAll() && q.allowPrintHighRes() && q.allowModifyAll());
}

std::string Num(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.precision(10);
  s << v;
  return s.str();
}

// The temporary file beside target that a save writes first.
std::string TempBeside(const std::string& target) {
  return target + ".~krvn" + std::to_string(static_cast<long>(::getpid()));
}

// Writes q to target through a temporary file; the kit's code.
int WriteReplacing(QPDF& q, const std::string& target, const std::function<void(QPDFWriter&)>& setup,
                   std::string& text) {
  const std::string temp = TempBeside(target);
  try {
    {
      QPDFWriter w(q, temp.c_str());
      w.setStreamDataMode(qpdf_s_compress);
      w.setCompressStreams(true);
      if (setup) setup(w);
      w.write();
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
      std::remove(temp.c_str());
      text = "rename";
      return kPdfErrWrite;
    }
    return kPdfKitOk;
  } catch (const std::exception& e) {
    std::remove(temp.c_str());
    text = e.what();
    return kPdfErrWrite;
  }
}

std::unique_ptr<Poppler::Document> OpenPoppler(const std::string& path, const std::string& password,
                                               std::string& error) {
  const QString file = QString::fromLocal8Bit(path.c_str());
  const QByteArray pw(password.data(), static_cast<qsizetype>(password.size()));
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(file, pw, pw);
  if (!doc) {
    error = "cannot open " + path;
    return nullptr;
  }
  if (doc->isLocked() && (doc->unlock(pw, pw) || doc->isLocked())) {
    error = "password";
    return nullptr;
  }
  return doc;
}

}  // namespace

const std::string& PdfAnalysis::Item(int n) const {
  static const std::string kNone;
  switch (n) {
    case 13: return item13;
    case 21: return item21;
    case 22: return item22;
    case 41: return item41;
    case 42: return item42;
    default: return kNone;
  }
}

struct PdfKitDocument::Impl {
  std::unique_ptr<QPDF> q;
  std::string path;
  // The encryption of the next save.
  bool encrypt = false;
  std::string owner, user;
  int permissions = 0;
  ~Impl() {
    // The passwords leave memory with the document.
    std::fill(owner.begin(), owner.end(), '\0');
    std::fill(user.begin(), user.end(), '\0');
  }
};

PdfKitDocument::PdfKitDocument() : impl_(std::make_unique<Impl>()) {}
PdfKitDocument::~PdfKitDocument() = default;

int PdfKitDocument::LoadFromFile(const std::string& path, const std::string& password) {
  impl_ = std::make_unique<Impl>();
  auto q = NewQpdf();
  errorText_.clear();
  const int code = LoadInto(*q, path, password, errorText_);
  if (code != kPdfKitOk) {
    error_ = code;
    return 0;
  }
  error_ = 0;
  impl_->q = std::move(q);
  impl_->path = path;
  return kPdfKitOk;
}

bool PdfKitDocument::Analyse(const std::string& path, const std::string& password, PdfAnalysis& out) {
  out = PdfAnalysis{};
  auto q = NewQpdf();
  errorText_.clear();
  const int code = LoadInto(*q, path, password, errorText_);
  if (code != kPdfKitOk) {
    error_ = code;
    return false;
  }
  error_ = 0;
  if (!q->isEncrypted()) {
    out.item13 = "";
    out.item21 = "1";
    out.item22 = "1";
    out.item41 = "1";
    out.item42 = "1";
    return true;
  }
  const bool owner = q->ownerPasswordMatched();
  bool emptyOpens = password.empty();
  if (!emptyOpens) {
    auto probe = NewQpdf();
    std::string ignored;
    emptyOpens = LoadInto(*probe, path, std::string(), ignored) == kPdfKitOk;
  }
  const bool withholds = Withholds(*q);
  out.item13 = owner ? "Owner" : "User";
  out.item21 = password.empty() ? "2" : "3";
  out.item22 = withholds ? "3" : "1";
  out.item41 = emptyOpens ? "1" : "2";
  out.item42 = (owner || !withholds) ? "3" : "2";
  return true;
}

int PdfKitDocument::CheckPassword(const std::string& password) {
  if (!impl_->q) return 0;
  if (!impl_->q->isEncrypted()) return 3;
  auto q = NewQpdf();
  std::string ignored;
  if (LoadInto(*q, impl_->path, password, ignored) != kPdfKitOk) return 0;
  const bool owner = q->ownerPasswordMatched();
  const bool user = q->userPasswordMatched();
  return owner && user ? 3 : owner ? 2 : user ? 1 : 0;
}

int PdfKitDocument::PermissionQuery(int kind) const {
  QPDF* q = impl_->q.get();
  if (!q) return 0;
  const auto allowed = [](bool on) { return on ? 5 : 0; };
  switch (kind) {
    case 0: return q->isEncrypted() ? 1 : 0;
    case 3: return q->allowPrintHighRes() ? 5 : q->allowPrintLowRes() ? 10 : 0;
    case 4: return allowed(q->allowModifyOther());
    case 5: return allowed(q->allowExtractAll());
    case 6: return allowed(q->allowModifyAnnotation());
    case 7: return allowed(q->allowModifyForm());
    case 8: return allowed(q->allowAccessibility());
    case 9: return allowed(q->allowModifyAssembly());
    default: return 0;
  }
}

bool PdfKitDocument::CanChangeSecurity() const {
  QPDF* q = impl_->q.get();
  return q && (!q->isEncrypted() || q->ownerPasswordMatched());
}

int PdfKitDocument::EncodePermissions(const PdfPermissionFlags& allowed) {
  int bits = 0;
  for (size_t i = 0; i < allowed.size(); ++i)
    if (allowed[i]) bits |= 1 << i;
  return bits;
}

int PdfKitDocument::Encrypt(const std::string& owner, const std::string& user, int strength, int permissions) {
  if (!impl_->q || strength != kPdfStrengthAes256) return 0;
  impl_->encrypt = true;
  impl_->owner = owner;
  impl_->user = user;
  impl_->permissions = permissions;
  return kPdfKitOk;
}

int PdfKitDocument::OverlayImage(const QImage& source, double opacity) {
  QPDF* q = impl_->q.get();
  if (!q || source.isNull()) return 0;
  try {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const bool hasAlpha = source.hasAlphaChannel();
    const QImage alpha = hasAlpha ? source.convertToFormat(QImage::Format_ARGB32) : QImage();
    const int w = rgb.width(), h = rgb.height();
    std::string pixels, mask;
    pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
      pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<size_t>(w) * 3);
    if (hasAlpha)
      for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < w; ++x) mask.push_back(static_cast<char>(qAlpha(line[x])));
      }
    QPDFObjectHandle image = QPDFObjectHandle::newStream(q, pixels);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(w));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(h));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    if (hasAlpha) {
      QPDFObjectHandle smask = QPDFObjectHandle::newStream(q, mask);
      QPDFObjectHandle sd = smask.getDict();
      sd.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      sd.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
      sd.replaceKey("/Width", QPDFObjectHandle::newInteger(w));
      sd.replaceKey("/Height", QPDFObjectHandle::newInteger(h));
      sd.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
      sd.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
      dict.replaceKey("/SMask", smask);
    }
    QPDFObjectHandle gs = q->makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /ExtGState /ca " + Num(opacity) + " /CA " + Num(opacity) + " /BM /Normal >>"));

    QPDFPageDocumentHelper pages(*q);
    pages.pushInheritedAttributesToPage();
    for (QPDFPageObjectHelper& page : pages.getAllPages()) {
      QPDFObjectHandle po = page.getObjectHandle();
      QPDFObjectHandle resources = po.getKey("/Resources");
      if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        po.replaceKey("/Resources", resources);
      }
      for (const char* key : {"/XObject", "/ExtGState"})
        if (!resources.getKey(key).isDictionary()) resources.replaceKey(key, QPDFObjectHandle::newDictionary());
      int suffix = 0;
      const std::string imageName = resources.getUniqueResourceName("/KvOverlay", suffix);
      const std::string gsName = resources.getUniqueResourceName("/KvHalf", suffix);
      resources.getKey("/XObject").replaceKey(imageName, image);
      resources.getKey("/ExtGState").replaceKey(gsName, gs);
      const QPDFObjectHandle::Rectangle box = page.getCropBox(false, false).getArrayAsRectangle();
      const double bw = box.urx - box.llx, bh = box.ury - box.lly;
      page.addPageContents(QPDFObjectHandle::newStream(q, "q\n"), true);
      page.addPageContents(QPDFObjectHandle::newStream(q, "\nQ\nq " + gsName + " gs " + Num(bw) + " 0 0 " +
                                                               Num(bh) + " " + Num(box.llx) + " " +
                                                               Num(box.lly) + " cm " + imageName + " Do Q\n"),
                           false);
    }
    return kPdfKitOk;
  } catch (const std::exception& e) {
    errorText_ = e.what();
    error_ = kPdfErrDamaged;
    return 0;
  }
}

int PdfKitDocument::SaveToFile(const std::string& path) {
  if (!impl_->q) return 0;
  Impl& d = *impl_;
  const auto setup = [&d](QPDFWriter& w) {
    if (!d.encrypt) return;
    const auto bit = [&d](int n) { return (d.permissions & (1 << n)) != 0; };
    const qpdf_r3_print_e print = !bit(0) ? qpdf_r3p_none : bit(7) ? qpdf_r3p_full : qpdf_r3p_low;
    w.setR6EncryptionParameters(d.user.c_str(), d.owner.c_str(), bit(5), bit(1), bit(6), bit(3), bit(4), bit(2),
                                print, true);
  };
  errorText_.clear();
  const int code = WriteReplacing(*d.q, path, setup, errorText_);
  error_ = code == kPdfKitOk ? 0 : code;
  return code == kPdfKitOk ? kPdfKitOk : 0;
}

int PdfKitDocument::PageCount() const {
  if (!impl_->q) return 0;
  try {
    return static_cast<int>(QPDFPageDocumentHelper(*impl_->q).getAllPages().size());
  } catch (const std::exception&) {
    return 0;
  }
}

int PdfKitMergeFiles(const std::vector<std::string>& inputs, const std::string& output, int& error) {
  error = 0;
  std::vector<std::unique_ptr<QPDF>> sources;
  auto out = NewQpdf();
  std::string text;
  try {
    out->emptyPDF();
    QPDFPageDocumentHelper target(*out);
    for (const std::string& in : inputs) {
      auto q = NewQpdf();
      const int code = LoadInto(*q, in, std::string(), text);
      if (code != kPdfKitOk) {
        error = code;
        return 0;
      }
      for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*q).getAllPages()) target.addPage(page, false);
      sources.push_back(std::move(q));
    }
  } catch (const std::exception&) {
    error = kPdfErrDamaged;
    return 0;
  }
  const int code = WriteReplacing(*out, output, nullptr, text);
  if (code != kPdfKitOk) {
    error = code;
    return 0;
  }
  return static_cast<int>(inputs.size());
}

bool PdfKitPageCount(const std::string& path, const std::string& password, int& count, std::string& error) {
  count = 0;
  std::unique_ptr<Poppler::Document> doc = OpenPoppler(path, password, error);
  if (!doc) return false;
  count = doc->numPages();
  return count > 0;
}

bool PdfKitPageSize(const std::string& path, const std::string& password, int page, double& widthPt,
                    double& heightPt, std::string& error) {
  std::unique_ptr<Poppler::Document> doc = OpenPoppler(path, password, error);
  if (!doc) return false;
  if (page < 1 || page > doc->numPages()) {
    error = "page " + std::to_string(page);
    return false;
  }
  std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
  if (!p) return false;
  const QSizeF size = p->pageSizeF();
  widthPt = size.width();
  heightPt = size.height();
  return true;
}

bool PdfKitRenderPage(const std::string& path, const std::string& password, int page, int dpi, QImage& image,
                      std::string& error) {
  image = QImage();
  std::unique_ptr<Poppler::Document> doc = OpenPoppler(path, password, error);
  if (!doc) return false;
  if (page < 1 || page > doc->numPages() || dpi <= 0) {
    error = "page " + std::to_string(page);
    return false;
  }
  std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
  if (!p) {
    error = "page " + std::to_string(page);
    return false;
  }
  const QSizeF size = p->pageSizeF();
  const double wpx = size.width() * dpi / 72.0, hpx = size.height() * dpi / 72.0;
  if (!(wpx >= 1 && hpx >= 1) || wpx * hpx > static_cast<double>(kPdfMaxRenderPixels)) {
    error = "page too large to render at " + std::to_string(dpi) + " dpi";
    return false;
  }
  doc->setPaperColor(Qt::white);
  doc->setRenderHint(Poppler::Document::Antialiasing, true);
  doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
  image = p->renderToImage(dpi, dpi);
  if (image.isNull()) {
    error = "rendering failed";
    return false;
  }
  return true;
}

}  // namespace krvn
