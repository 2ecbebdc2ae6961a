#include "plotting/pdf/pdf_recompress.h"

#include <cstdio>

#ifdef KRVN_HAVE_QPDF
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#endif

namespace krvn {

bool RecompressPdf(const std::string& nativePath) {
#ifdef KRVN_HAVE_QPDF
  const std::string temp = nativePath + ".part";
  try {
    QPDF pdf;
    pdf.processFile(nativePath.c_str(), "");
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) page.coalesceContentStreams();
    QPDFWriter writer(pdf, temp.c_str());
    writer.setStreamDataMode(qpdf_s_compress);
    writer.setRecompressFlate(true);
    writer.write();
  } catch (const std::exception&) {
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), nativePath.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
#else
  (void)nativePath;
  return false;
#endif
}

}  // namespace krvn
